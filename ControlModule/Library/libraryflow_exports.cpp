// Single exports of the capture pages and of stored pictures.
#include "libraryflow.h"

#include "flowcontext.h"
#include "h695icecamctrl.h"
#include "kestrixctrl.h"
#include "picturefiles.h"
#include "useropts.h"

#include <QDebug>

#include <opencv2/imgcodecs.hpp>

// An empty target is refused silently and a store picture with a log; each call builds StoreImages
// anew, so the tables are read on every export.
QString LibraryFlow::targetPath(const QString& target) const
{
    const QString path = localPath(target);
    if (path.isEmpty())
        return path;
    if (storeImages().contains(path)) {
        qWarning() << "export refused: the target is a picture of the experiment store" << path;
        return QString();
    }
    return path;
}

bool LibraryFlow::exportStored(const QString& fileName, const QString& target, int index)
{
    const QString path = targetPath(target);
    if (path.isEmpty())
        return false;
    // The source may be a URL or a path as well; localPath converts it like the target.
    return exportStoredPicture(localPath(fileName), path, index);
}

bool LibraryFlow::saveExportImage(const QString& target, int index, bool asDisplayed)
{
    const QString path = targetPath(target);
    H695ICECamCtrl* camera = m_ctx.tucsen();
    TsFrameStore* frames = m_ctx.tucsenFrames();
    // Without a path, a camera or any listed frame nothing is written.
    if (path.isEmpty() || !camera || frames->frameCount() == 0)
        return false;
    const int current = frames->currentImageIndex.load();
    const TsFramePtr frame = frames->frameAt(current);
    if (!frame)
        return false;
    // Listed frames are never written: the view's levels go on a copy.
    std::shared_ptr<TsFrame> copy = frame->clone();
    if (!copy)
        return false;
    if (asDisplayed) {
        H695ICECamCtrl::stretchLevels(copy->record(), frames->stretchLow.load(), frames->stretchHigh.load());
        UserOpts* opts = m_ctx.userOpts();
        // Whether the view shows this frame sharpened: with a single capture visible, frame 0 when
        // markerCapture is set, else frame 1; otherwise every frame up to multiCapCount. Example:
        // multiCapCount 3 and current frame 2 gives true.
        const bool sharpened = camera->singleCaptureVisible.load()
                                   ? current == (opts->markerCapture() ? 0 : 1)
                                   : current <= opts->multiCapCount();
        if (sharpened)
            camera->sharpen16U(copy->record(), opts->sampleImageBkColor() != 0);
    }
    // The extra clone gives the export pixels of its own, apart from the copy.
    return exportGreyFrame(copy->view().mat().clone(), path, index, m_exportInfo);
}

bool LibraryFlow::saveExportImageQI(const QString& target, int index, bool asDisplayed)
{
    const QString path = targetPath(target);
    KestrixCtrl* camera = m_ctx.kestrix();
    // Without a path, a camera or any frame nothing is written.
    if (path.isEmpty() || !camera || camera->frameCount() == 0)
        return false;
    KestrixFrame frame = camera->frameAt(camera->curImageIndex.load());
    if (frame.empty())
        return false;
    if (asDisplayed)
        camera->stretchLevels(frame, camera->stretchLow.load(), camera->stretchHigh.load());
    return exportGreyFrame(frame.view().mat().clone(), path, index, m_exportInfo);
}

bool LibraryFlow::exportGel(const QString& curGelImageName, const QString& target, int index)
{
    const QString path = targetPath(target);
    if (path.isEmpty())
        return false;
    const cv::Mat picture = readPicture(localPath(curGelImageName));
    if (picture.empty())
        return false;
    // Eight-bit three-channel pictures go out in colour; every other type takes the grey path.
    if (picture.type() == CV_8UC3) {
        qDebug() << "导出彩色图像";
        return exportColourPicture(picture, path, index, m_exportInfo, true);
    }
    qDebug() << "导出灰色图像";
    // The grey path writes the camera's current frame as captured, not the file read above.
    return saveExportImage(target, index, false);
}

bool LibraryFlow::exportMult(const QString& curMultImageName, const QString& target, int index)
{
    qDebug() << "imageSaveFileName:" << target;
    qDebug() << "multCurImageName:" << curMultImageName;
    const QString path = targetPath(target);
    if (path.isEmpty())
        return false;
    const QString source = localPath(curMultImageName);
    // The dialog's index picks format, DPI and enlargement; a filter of None writes nothing.
    const ExportFilter filter = dialogFilter(index);
    if (filter.format == ExportFormat::None)
        return false;
    // The extension is found by a substring test on the target text. Example: "gel.png" reads the
    // file in colour and marks it only for index 9 and above; "gel.tif" reads it as stored, marks
    // indexes 6 to 8 grey or colour by channel count, may double its size and writes with the
    // filter's DPI.
    if (target.contains(QLatin1String(".bmp")) || target.contains(QLatin1String(".jpg"))
        || target.contains(QLatin1String(".png"))) {
        cv::Mat picture = readPicture(source, cv::IMREAD_COLOR);
        if (picture.empty())
            return false;
        if (index >= 9)
            drawWatermarkColour(picture, m_exportInfo);
        return writePictureAs(path, picture, imageFormatName(filter.format));
    }
    cv::Mat picture = readPicture(source);
    if (picture.empty())
        return false;
    if (index >= 6 && index <= 8) {
        qDebug() << "imageChannels: " << picture.channels();
        if (picture.channels() == 1)
            drawWatermarkGrey(picture, m_exportInfo);
        else
            drawWatermarkColour(picture, m_exportInfo);
    }
    if (filter.enlarge)
        picture = enlargedTwice(picture);
    return writeByExtension(path, picture, filter.dpi);
}

bool LibraryFlow::exportWBTS(const QString& target, int index, const QString& srcPseudoImageName)
{
    // With no pseudo-colour file the current frame is exported as the view shows it.
    if (srcPseudoImageName.isEmpty())
        return saveExportImage(target, index, true);
    return exportPseudoColour(target, index, srcPseudoImageName);
}

bool LibraryFlow::exportWBQI(const QString& target, int index, const QString& srcPseudoImageName)
{
    // With no pseudo-colour file the current WBQI frame is exported as the view shows it.
    if (srcPseudoImageName.isEmpty())
        return saveExportImageQI(target, index, true);
    return exportPseudoColour(target, index, srcPseudoImageName);
}

bool LibraryFlow::exportPseudoColour(const QString& target, int index, const QString& srcPseudoImageName)
{
    const QString path = targetPath(target);
    if (path.isEmpty())
        return false;
    const cv::Mat picture = readPicture(localPath(srcPseudoImageName), cv::IMREAD_COLOR);
    if (picture.empty())
        return false;
    // Passing false here and true in exportGel is the only difference in how exportColourPicture
    // is called.
    return exportColourPicture(picture, path, index, m_exportInfo, false);
}
