// Generated, merged and colour-merged frames, and what every operation shares: the two copies,
// the time names and the seams.
#include "experimentimages.h"

#include "folderfault.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include <opencv2/core.hpp>

#include "experimentrecord.h"
#include "h695icecamctrl.h"
#include "kestrixctrl.h"
#include "picturefiles.h"
#include "useropts.h"

namespace {

// An index of the page's list, or -1 for anything that is not a whole number.
int indexAt(const QVariantList& list, int at)
{
    // Asking for position 1 of a one-entry list gives -1 instead of reading past the end, so a
    // merge with a single checked entry looks up frame -1 for its second input.
    if (at >= list.size())
        return -1;
    // toInt sets ok to false for anything that is not a whole number, such as "abc" or an empty
    // QVariant. Such an entry maps to -1 rather than toInt's 0, so it never selects the first
    // frame by accident.
    bool ok = false;
    const int index = list.at(at).toInt(&ok);
    return ok ? index : -1;
}

// The pair 0 and 65535 spans the whole 16-bit range. The merges stretch an input only when its
// histogram levels differ from this pair.
bool fullRange(int low, int high)
{
    return low == 0 && high == 65535;
}

// Only width and height are compared. The merges refuse two frames that differ in either one.
bool sameSize(const FrameView& a, const FrameView& b)
{
    return a.width == b.width && a.height == b.height;
}

} // namespace

// The frame store pointer is taken through ts here, so ts must be non-null when this is
// constructed. The default chooser opens the modal colour dialog with no parent window.
ExperimentImages::ExperimentImages(H695ICECamCtrl* ts, KestrixCtrl* qi, UserOpts* opts, QObject* parent)
    : QObject(parent)
    , m_ts(ts)
    , m_frames(&ts->frameStore())
    , m_qi(qi)
    , m_opts(opts)
    , m_chooseColor([](const QColor& initial, const QString& title) {
        return QColorDialog::getColor(initial, nullptr, title);
    })
{
}

// Setting an empty function brings back the system clock, because timeName falls back to the
// current time whenever m_clock is unset.
void ExperimentImages::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void ExperimentImages::setColorChooser(std::function<QColor(const QColor&, const QString&)> chooser)
{
    m_chooseColor = std::move(chooser);
}

QString ExperimentImages::timeName() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // A time of 14:05:09.042 gives "14-05-09-042". Every picture of one operation shares that
    // prefix and differs only by its suffix.
    return now.toString(QStringLiteral("hh-mm-ss-zzz"));
}

int ExperimentImages::backgroundColor()
{
    // The option is reloaded from storage on each call, so a background colour changed since the
    // last operation is seen. generateTS compares the result with UserOpts::Black.
    m_opts->loadUserOptsByName(UserOpts::OPT_SampleImageBkColor);
    return int(m_opts->sampleImageBkColor());
}

QString ExperimentImages::save(const cv::Mat& picture, const ExperimentRecord& record, const QString& time,
                               const QString& suffix, const QString& mirrorSuffix)
{
    m_opts->loadUserOptsByName(UserOpts::OPT_ImageSavePath);
    const QString mirror = mirrorFolder(m_opts->imageSavePath(), record.date, record.name);
    const QString name = time + suffix + QStringLiteral(".tif");
    // The time "14-05-09-042" with the suffix "_Gen" gives "14-05-09-042_Gen.tif". With an empty
    // mirrorSuffix, the copy gets the same name as the picture.
    const QString mirrorName = time + (mirrorSuffix.isEmpty() ? suffix : mirrorSuffix) + QStringLiteral(".tif");
    QString copyFault;
    const QString path = saveTwoCopies(picture, record.imageSavePath, name, mirror, mirrorName, &copyFault);
    // A failed copy is only reported. The returned path still names the picture written into the
    // experiment folder.
    if (!copyFault.isEmpty())
        emit pictureNotCopied(copyFault);
    if (path.isEmpty()) {
        const QString file = QDir(record.imageSavePath).filePath(name);
        qWarning() << "picture not written:" << file;
        // The operator is told which file and why; the operation lists nothing.
        QString folder = record.imageSavePath;
        // A trailing slash is dropped so that folderFault and its text describe the folder itself,
        // e.g. "exp/" becomes "exp".
        if (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        emit pictureNotWritten(QDir::toNativeSeparators(file) + QLatin1Char('\n') + folderFaultText(folder, folderFault(folder)));
    }
    return path;
}

// The Western-blot signal frames are sharpened like the capture's own: in a single capture the
// frame after the marker (or the only one), in a multiple capture every frame up to the count.
bool ExperimentImages::wbTSSharpens(int index) const
{
    // In a single capture exactly one index qualifies: 0 when markerCapture is set, and 1
    // otherwise. In a multiple capture with a count of 3, every index up to and including 3
    // qualifies.
    if (m_ts->singleCaptureVisible)
        return index == (m_opts->markerCapture() ? 0 : 1);
    return index <= m_opts->multiCapCount();
}

QString ExperimentImages::generateTS(const ExperimentRecord* record, TsMode mode)
{
    if (!record) {
        qWarning() << "generate: no current experiment";
        return QString();
    }
    const int index = m_frames->currentImageIndex;
    const TsFramePtr frame = m_frames->frameAt(index);
    const std::shared_ptr<TsFrame> copy = frame ? frame->clone() : nullptr;
    // A missing frame and a failed clone are refused alike, before anything is stretched or
    // written.
    if (!copy) {
        qWarning() << "generate: no image at index" << index << "of" << m_frames->frameCount();
        return QString();
    }
    // The stretch runs before any sharpening, so the sharpening works on the stretched record of
    // the clone.
    H695ICECamCtrl::stretchLevels(copy->record(), m_frames->stretchLow, m_frames->stretchHigh);
    if (mode == TsMode::WB && wbTSSharpens(index))
        m_ts->sharpen16U(copy->record(), backgroundColor() == UserOpts::Black);

    const QString path = save(copy->view().mat(), *record, timeName(), QStringLiteral("_Gen"));
    if (path.isEmpty())
        return path;
    HistogramInfo info;
    H695ICECamCtrl::computeLogHistogram(copy->record(), info);
    // The stored file name is the last path segment, e.g. ".../14-05-09-042_Gen.tif" gives
    // "14-05-09-042_Gen.tif". The frame and its histogram are appended one after the other, so
    // their indices stay paired.
    m_frames->setFrameFileName(m_frames->appendFrame(copy), path.section(QLatin1Char('/'), -1));
    m_frames->appendHistogram(std::move(info));
    // Gel and Mult generation set the display levels back to the full range after appending. WB
    // keeps the levels it used.
    if (mode != TsMode::WB) {
        m_frames->stretchLow = 0;
        m_frames->stretchHigh = 65535;
    }
    return path;
}

QString ExperimentImages::generateQI(const ExperimentRecord* record)
{
    if (!record) {
        qWarning() << "generate: no current experiment";
        return QString();
    }
    const int index = m_qi->curImageIndex;
    KestrixFrame copy = m_qi->frameAt(index);
    // A frame whose view count differs from the size of its pixel buffer is refused, just like an
    // empty one, before its view is handed to the stretch.
    if (copy.empty() || copy.view().count() != copy.pixels.size()) {
        qWarning() << "generate: no image at index" << index << "of" << m_qi->frameCount();
        return QString();
    }
    m_qi->stretchLevels(copy, m_qi->stretchLow, m_qi->stretchHigh);
    const QString path = save(copy.view().mat(), *record, timeName(), QStringLiteral("_Gen"));
    if (path.isEmpty())
        return path;
    HistogramInfo levels;
    // Unlike the TS path, the appended histogram comes from autoLevels run on the stretched copy.
    m_qi->autoLevels(copy, levels);
    m_qi->setFrameFileName(m_qi->appendFrame(std::move(copy)), path.section(QLatin1Char('/'), -1));
    m_qi->appendHistogram(std::move(levels));
    return path;
}

QString ExperimentImages::mergeTS(const ExperimentRecord* record, const QVariantList& checkedList)
{
    if (!record) {
        qWarning() << "merge: no current experiment";
        return QString();
    }
    // Only the first two checked entries are used, and any further ones are ignored.
    const int a = indexAt(checkedList, 0), b = indexAt(checkedList, 1);
    const TsFramePtr fa = m_frames->frameAt(a), fb = m_frames->frameAt(b);
    if (!fa || !fb) {
        qWarning() << "merge: no images at" << checkedList << "of" << m_frames->frameCount();
        return QString();
    }
    if (!sameSize(fa->view(), fb->view())) {
        qWarning() << "merge: images of different sizes" << fa->width() << fa->height() << fb->width() << fb->height();
        return QString();
    }
    const std::shared_ptr<TsFrame> ca = fa->clone(), cb = fb->clone();
    if (!ca || !cb)
        return QString();
    // Each input is stretched to its own histogram levels only when automatic stretch is on and
    // those levels are not the full range. An input without a histogram goes into the product as
    // it is.
    const bool autoStretch = m_opts->isAutoStretch();
    const std::pair<int, std::shared_ptr<TsFrame>> inputs[] = {{a, ca}, {b, cb}};
    for (const auto& input : inputs) {
        const std::shared_ptr<const HistogramInfo> info = m_frames->histogramAt(input.first);
        if (info && autoStretch && !fullRange(info->low, info->high))
            H695ICECamCtrl::stretchLevels(input.second->record(), info->low, info->high);
    }
    // The product is left in ca, which is what gets saved and appended. A failed multiplication
    // returns "" with nothing written.
    if (!m_ts->multiplyImage(ca->record(), cb->record()))
        return QString();

    const QString path = save(ca->view().mat(), *record, timeName(), QStringLiteral("_Merge"));
    if (path.isEmpty())
        return path;
    HistogramInfo info;
    H695ICECamCtrl::computeLogHistogram(ca->record(), info);
    m_frames->setFrameFileName(m_frames->appendFrame(ca), path.section(QLatin1Char('/'), -1));
    m_frames->appendHistogram(std::move(info));
    return path;
}

QString ExperimentImages::mergeQI(const ExperimentRecord* record, const QVariantList& checkedList)
{
    if (!record) {
        qWarning() << "merge: no current experiment";
        return QString();
    }
    const int a = indexAt(checkedList, 0), b = indexAt(checkedList, 1);
    KestrixFrame ca = m_qi->frameAt(a), cb = m_qi->frameAt(b);
    if (ca.empty() || cb.empty()) {
        qWarning() << "merge: no images at" << checkedList << "of" << m_qi->frameCount();
        return QString();
    }
    if (!sameSize(ca.view(), cb.view()) || ca.view().count() != ca.pixels.size()
        || cb.view().count() != cb.pixels.size()) {
        qWarning() << "merge: images of different sizes" << ca.width() << ca.height() << cb.width() << cb.height();
        return QString();
    }
    const std::pair<int, KestrixFrame*> inputs[] = {{a, &ca}, {b, &cb}};
    for (const auto& input : inputs) {
        // Here the stretch ignores the automatic-stretch option. It is skipped for an input whose
        // histogram has no log data, as well as for full-range levels.
        const HistogramInfo info = m_qi->histogramAt(input.first);
        if (!fullRange(info.low, info.high) && !info.logHist.empty())
            m_qi->stretchLevels(*input.second, info.low, info.high);
    }
    if (!m_qi->multiplyImage(ca, cb))
        return QString();

    const QString path = save(ca.view().mat(), *record, timeName(), QStringLiteral("_Merge"));
    if (path.isEmpty())
        return path;
    HistogramInfo levels;
    m_qi->autoLevels(ca, levels);
    m_qi->setFrameFileName(m_qi->appendFrame(std::move(ca)), path.section(QLatin1Char('/'), -1));
    m_qi->appendHistogram(std::move(levels));
    return path;
}

QString ExperimentImages::colorMergeTS(const ExperimentRecord* record, const QString& colorImageName,
                                       const QVariantList& checkedList)
{
    qDebug() << "colorImageName: " << colorImageName;
    qDebug() << "checkList: " << (checkedList.isEmpty() ? QVariant() : checkedList.first());
    if (!record) {
        qWarning() << "colour merge: no current experiment";
        return QString();
    }
    const int index = indexAt(checkedList, 0);
    const TsFramePtr frame = m_frames->frameAt(index);
    const std::shared_ptr<TsFrame> copy = frame ? frame->clone() : nullptr;
    if (!copy) {
        qWarning() << "colour merge: no image at" << index << "of" << m_frames->frameCount();
        return QString();
    }
    // The colour marker is read from its local path. It must be an 8-bit three-channel picture of
    // exactly the frame's width and height, or the merge is refused.
    const cv::Mat colour = readPicture(localPath(colorImageName));
    if (colour.type() != CV_8UC3 || colour.cols != copy->width() || colour.rows != copy->height()) {
        qWarning() << "colour merge: the colour image is no 8-bit colour picture of the frame's size" << colour.cols
                   << colour.rows << colour.type() << copy->width() << copy->height();
        return QString();
    }
    const std::shared_ptr<const HistogramInfo> info = m_frames->histogramAt(index);
    // The frame is stretched under the same conditions as a TS merge input before it is tinted.
    if (info && m_opts->isAutoStretch() && !fullRange(info->low, info->high))
        H695ICECamCtrl::stretchLevels(copy->record(), info->low, info->high);
    cv::Mat merged;
    // The tinted result is saved but not appended to the frame list, unlike generate and merge, so
    // no histogram is computed for it.
    if (!m_ts->toColorImage(copy->record(), colour, merged))
        return QString();
    return save(merged, *record, timeName(), QStringLiteral("_Merge"));
}
