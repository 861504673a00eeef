/*
 * A Qt Quick painted item that shows one picture of the image library and writes the pictures made
 * from it. m_detailMat holds the picture as opened (from its ".data" file through the camera
 * controller, else from the picture file) and m_displayMat the stretched, and for data files
 * sharpened, copy that painting, generating and exporting use. setDetailImage loads a picture and
 * resets the item's state; updateHistogramInfo computes levels from the shown picture and then
 * calls updateDetailHistoShowAndImageShow, which redraws the chart line and stretches again
 * through updateDetailImageShow. Generated and merged pictures go through saveDerived, which fills
 * writeError and copyFault for the page to query.
 */
#include "detailimageitem.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPen>

#include <opencv2/imgproc.hpp>

#include "blends.h"
#include "displayimage.h"
#include "folderfault.h"
#include "h695icecamctrl.h"
#include "histograminfo.h"
#include "ic_maincontrol.h"
#include "imagerefresh.h"
#include "picturefiles.h"
#include "picturelevels.h"
#include "regionofinterest.h"
#include "storeimages.h"
#include "useropts.h"

namespace {

// An empty matrix reports type CV_8UC1: it is no picture at all.
bool isGrey(const cv::Mat& m)
{
    return !m.empty() && (m.type() == CV_8UC1 || m.type() == CV_16UC1);
}

// What the detail view shows and writes: grey pictures and 8-bit colour ones.
bool isShownType(const cv::Mat& m)
{
    return !m.empty() && (isGrey(m) || m.type() == CV_8UC3);
}

// 8-bit BGR of a shown picture: the high byte of 16-bit grey values, 8-bit grey expanded.
cv::Mat eightBitColour(cv::Mat& picture)
{
    cv::Mat grey;
    // A non-continuous 16-bit picture is cloned into one block before FrameView::of wraps it.
    if (picture.type() == CV_16UC1) {
        cv::Mat packed = picture.isContinuous() ? picture : picture.clone();
        grey = highByteImage(FrameView::of(packed));
    } else if (picture.type() == CV_8UC1) {
        grey = picture;
    } else if (picture.type() == CV_8UC3) {
        // 8-bit colour is returned as it is; any other type leaves grey empty and returns an empty
        // matrix, which writePictureAs then refuses.
        return picture;
    }
    cv::Mat bgr;
    if (!grey.empty())
        cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

const char* exportFormat(int suffix)
{
    // Suffixes 0 and 1 are TIFF and handled by exportImage before this; any value outside 2 to 4
    // yields nullptr.
    switch (suffix) {
    case 2: return "BMP";
    case 3: return "JPG";
    case 4: return "PNG";
    default: return nullptr;
    }
}

} // namespace

DetailImageItem::DetailImageItem(QQuickItem* parent)
    : DetailImageItem(H695ICECamCtrl::getInstance(), UserOpts::getInstance(), parent)
{
}

DetailImageItem::DetailImageItem(H695ICECamCtrl* camCtrl, UserOpts* opts, QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_camCtrl(camCtrl)
    , m_opts(opts)
    , m_warn([](const QString& title, const QString& text) { QMessageBox::warning(nullptr, title, text); })
{
    // Registers cv::Mat with the meta-type system so it can travel through the detailMat property
    // and queued signals.
    qRegisterMetaType<cv::Mat>("cv::Mat");
    // A QQuickPaintedItem without ItemHasContents is not rendered, so paint would not be called.
    setFlag(ItemHasContents, true);
}

DetailImageItem::~DetailImageItem() = default;

void DetailImageItem::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void DetailImageItem::setWarningPresenter(std::function<void(const QString&, const QString&)> presenter)
{
    m_warn = std::move(presenter);
}

QString DetailImageItem::timeName() const
{
    // Example: 14:05:09.007 becomes "14-05-09-007", the time part of every generated or merged
    // file name.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("hh-mm-ss-zzz"));
}

void DetailImageItem::warn(const char* text)
{
    qWarning() << text;
    // The text is logged even without a presenter; tr translates the string that the callers
    // marked with QT_TR_NOOP.
    if (m_warn)
        m_warn(tr("Error"), tr(text));
}

void DetailImageItem::setDetailMat(const cv::Mat& mat)
{
    // An equal data pointer means the same buffer, so nothing is redrawn; the display copy is
    // cloned so stretching never alters the picture as opened.
    if (mat.empty() || mat.data == m_detailMat.data)
        return;
    m_detailMat = mat;
    m_displayMat = mat.clone();
    update();
}

void DetailImageItem::setDetailImage(QString filePath)
{
    m_path = localPath(filePath);
    const QFileInfo picture(m_path);
    // completeBaseName keeps all but the last suffix: "a.b.tif" looks for "a.b.data" in the same
    // folder.
    const QString dataFile = picture.dir().filePath(picture.completeBaseName() + QStringLiteral(".data"));
    m_detailMat = cv::Mat();
    if (QFileInfo::exists(dataFile)) {
        m_detailMat = m_camCtrl->readParamFile(dataFile);
        // An unusable data file is not fatal: the empty result makes the code below read the
        // picture file instead.
        if (m_detailMat.empty())
            qWarning() << "image data file unusable, the picture is opened instead" << dataFile;
    }
    m_isDataFile = !m_detailMat.empty();
    if (!m_isDataFile) {
        m_detailMat = readPicture(m_path, cv::IMREAD_UNCHANGED);
        // A picture file starts with the stretch option off.
        m_opts->setIsDetailStretch(false);
    }
    m_displayMat = m_detailMat.clone();
    m_isGenerate = false;
    if (m_detailMat.empty())
        qWarning() << "picture cannot be shown" << m_path;
    // The signal fires only when readability changes, not on every open.
    if (m_unreadable != m_detailMat.empty()) {
        m_unreadable = m_detailMat.empty();
        emit unreadableChanged();
    }
    // The item goes back to the page's box size before paint fits the new picture, and the signals
    // tell the page.
    setWidth(m_width);
    setHeight(m_height);
    emit widthChanged();
    emit heightChanged();
    emit isGrayImage(isGrey(m_displayMat));
    // Picture files are drawn at once over the full 16-bit range; data-file pictures wait for
    // updateHistogramInfo to set their range.
    if (!m_isDataFile)
        updateDetailImageShow(0, 65535);
}

void DetailImageItem::updateImage()
{
    update(QRect());
}

void DetailImageItem::setDetaiLineSeries(QtCharts::QLineSeries* lineSeries)
{
    m_lineSeries = lineSeries;
}

void DetailImageItem::updateDetailImageShow(int minInten, int maxInten)
{
    // The range is recorded even for colour pictures, which are not stretched.
    m_info.low = minInten;
    m_info.high = maxInten;
    // Colour pictures have no grey levels to stretch: they are shown as stored.
    if (isGrey(m_detailMat))
        stretchPicture(m_detailMat, minInten, maxInten, m_displayMat);
    else
        m_displayMat = m_detailMat.clone();
    // Sharpening follows the stretch and is applied only to data-file pictures, to the fresh
    // display copy each time.
    if (m_isDataFile)
        m_camCtrl->detailSharpen(m_displayMat);
    update();
}

void DetailImageItem::updateHistogramInfo()
{
    HistogramInfo info;
    bool counted = false;
    const int low = m_opts->curDetailMinInten(), high = m_opts->curDetailMaxInten();
    // For a data file a stored range of 0 to 0 means automatic: the levels come from
    // pictureDisplayLevels at the controller's histLevelPercent; otherwise the plain histogram is
    // taken and a data file keeps the stored range.
    if (m_isDataFile && low == 0 && high == 0) {
        counted = pictureDisplayLevels(m_displayMat, m_camCtrl->histLevelPercent, info);
    } else {
        counted = pictureHistogram(m_displayMat, info);
        if (m_isDataFile) {
            info.low = low;
            info.high = high;
        }
    }
    // When nothing could be counted, the previous levels stay and no signal is sent.
    if (!counted)
        return;
    m_info = std::move(info);
    emit changeAxisYMaxAndSliderValueDetail(m_isDataFile, m_info.maxLog, m_info.low, m_info.high);
    updateDetailHistoShowAndImageShow();
}

void DetailImageItem::updateDetailHistoShowAndImageShow()
{
    if (m_lineSeries) {
        m_lineSeries->setPen(QPen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        m_lineSeries->replace(imagerefresh::histogramPoints(m_info.logHist));
    }
    // With the stretch option on, the range from the histogram is used; otherwise the full 16-bit
    // range.
    if (m_opts->isDetailStretch())
        updateDetailImageShow(m_info.low, m_info.high);
    else
        updateDetailImageShow(0, 65535);
}

bool DetailImageItem::saveDerived(const cv::Mat& picture, const QString& target)
{
    const QFileInfo file(target);
    // The save path option is loaded again before it is used, so the copy goes to the current
    // folder.
    m_opts->loadUserOptsByName(UserOpts::OPT_ImageSavePath);
    const QString mirror = mirrorFolderOf(target, m_opts->imageSavePath());
    if (!saveTwoCopies(picture, file.absolutePath(), file.fileName(), mirror, file.fileName(), &m_copyFault).isEmpty())
        return true;
    const QString folder = file.absolutePath();
    // writeError holds the native path, a line break and the cause that folderFault finds for the
    // target's folder.
    m_writeError = QDir::toNativeSeparators(target) + QLatin1Char('\n') + folderFaultText(folder, folderFault(folder));
    qWarning() << "picture not written:" << target;
    return false;
}

bool DetailImageItem::_WBTSGenerateImage()
{
    m_writeError.clear();
    m_copyFault.clear();
    // Both fields are cleared first so the page never reads a fault left by an earlier call.
    if (!isShownType(m_displayMat)) {
        qWarning() << "no picture to generate from" << m_path;
        return false;
    }
    const QString target = derivedPath(m_path, timeName(), QStringLiteral("_Gen"));
    qDebug() << "详情页生成图片: " << target;
    if (!saveDerived(m_displayMat, target))
        return false;
    // isGenerate is set only once the picture is on disk.
    m_isGenerate = true;
    return true;
}

bool DetailImageItem::exportImage(QString savedPath, int suffix)
{
    const QString path = localPath(savedPath);
    qDebug() << "保存路径: " << path << suffix;
    if (!isShownType(m_displayMat) || path.isEmpty()) {
        qWarning() << "nothing to export" << path;
        return false;
    }
    // Pictures of the experiment store are never overwritten by an export.
    if (StoreImages::ofProcess().contains(path)) {
        qWarning() << "export refused: the target is a picture of the experiment store" << path;
        return false;
    }
    if (suffix == 0 || suffix == 1)
        return writeTiffAt(path, m_displayMat.clone(), suffix == 0 ? 600 : 300);
    const char* format = exportFormat(suffix);
    if (!format) {
        qWarning() << "export format unknown" << suffix;
        return false;
    }
    // BMP, JPG and PNG get 8-bit BGR through eightBitColour, so 16-bit grey keeps only its high
    // byte.
    return writePictureAs(path, eightBitColour(m_displayMat), format);
}

bool DetailImageItem::mergeImage(QVariantList selectedImageNameList)
{
    m_writeError.clear();
    m_copyFault.clear();
    if (selectedImageNameList.size() < 2) {
        qWarning() << "merge needs two pictures, got" << selectedImageNameList.size();
        return false;
    }
    const QString first = localPath(selectedImageNameList.first().toString());
    cv::Mat a = readPicture(first, cv::IMREAD_UNCHANGED);
    qDebug() << "type1: " << a.type();
    cv::Mat b;
    for (int i = 1; i < selectedImageNameList.size(); ++i) {
        b = readPicture(localPath(selectedImageNameList.at(i).toString()), cv::IMREAD_UNCHANGED);
        qDebug() << "type2: " << b.type();
    }
    // Only 16-bit grey and 8-bit colour can be merged; 8-bit grey and empty pictures are refused.
    const auto mergeable = [](const cv::Mat& m) { return !m.empty() && (m.type() == CV_16UC1 || m.type() == CV_8UC3); };
    if (!mergeable(a) || !mergeable(b)) {
        warn(QT_TR_NOOP("Incorrect picture type"));
        return false;
    }
    if (a.size() != b.size()) {
        warn(QT_TR_NOOP("Inconsistent picture size"));
        return false;
    }
    // When one side is colour, 16-bit grey is scaled to 8 bits (51200 becomes 200) and expanded to
    // BGR, so both sides are 8-bit three-channel for multiplyBytes.
    if (a.type() == CV_8UC3 || b.type() == CV_8UC3) {
        qDebug() << "执行彩色图片合并";
        for (cv::Mat* m : {&a, &b}) {
            if (m->type() == CV_16UC1) {
                cv::Mat eight;
                m->convertTo(eight, CV_8U, 1.0 / 256);
                cv::cvtColor(eight, *m, cv::COLOR_GRAY2BGR);
            }
        }
        // The product ends up in b, which is the picture saved below.
        multiplyBytes(b, a);
    } else {
        qDebug() << "执行灰度图合并";
        multiplyImage(FrameView::of(b), FrameView::of(a), 0);
    }
    // The merged file lies beside the first picture, named from the time and "_Merge".
    const QString target = derivedPath(first, timeName(), QStringLiteral("_Merge"));
    if (!saveDerived(b, target)) {
        if (m_warn)
            m_warn(tr("Error"), tr("The merged picture could not be written.") + QLatin1Char('\n') + m_writeError);
        return false;
    }
    emit mergeNewImage();
    return true;
}

void DetailImageItem::paint(QPainter* painter)
{
    if (!painter) {
        qDebug() << "painter is nullptr";
        return;
    }
    if (m_displayMat.empty()) {
        qDebug() << "m_detailMat is empty";
        return;
    }
    if (!isShownType(m_displayMat)) {
        qDebug() << "Error: Unsupport image format";
        return;
    }
    // adapt and origin act once: they are cleared after this fit, while the scale it returns is
    // kept for the next paint.
    const PictureFit fit = fitPicture(QSize(m_displayMat.cols, m_displayMat.rows), QSize(m_width, m_height), m_scale,
                                      m_adapt, m_origin);
    m_scale = fit.scale;
    m_adapt = false;
    m_origin = false;
    // An empty fitted size leaves the item unchanged and draws nothing.
    if (fit.shown.isEmpty())
        return;
    // The item takes the size the fit chose and signals it, so the page sees the new width and
    // height.
    setWidth(fit.itemSize.width());
    setHeight(fit.itemSize.height());
    emit widthChanged();
    emit heightChanged();
    // renderPicture scales to the shown size before converting, so the conversion touches only the
    // shown pixels.
    const QImage image = renderPicture(m_displayMat, fit.shown);
    if (image.isNull())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRect(fit.topLeft, fit.shown), image);
}
