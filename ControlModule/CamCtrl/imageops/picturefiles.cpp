/*
 * Reads, sizes, writes and copies the picture files of the image operations, turning each failure
 * into a log line and an empty result or false rather than an exception. readPicture asks
 * pictureFileSize for the size in the file's header before OpenCV decodes anything, then checks
 * the decoded picture again. The writers hand the actual file work to helpers (writeTiff,
 * encodePicture, writeFileAtomically); writePictureAs first turns the matrix into a QImage through
 * toQImage. saveTwoCopies chains makeFolder, writeTiffAt and copyFileAtomically, and the path
 * helpers build the names and the copy folder it is given.
 */
#include "picturefiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <opencv2/imgproc.hpp>

#include <new>

#include "atomicfile.h"
#include "experimentfolder.h"
#include "folderfault.h"
#include "imagesaver.h"
#include "picturelimits.h"
#include "regularfile.h"

namespace {

bool makeFolder(const QString& folder)
{
    // An existing folder counts as success; mkpath also creates any missing parent folders.
    if (QDir(folder).exists() || QDir().mkpath(folder))
        return true;
    qWarning() << "folder cannot be created" << folder;
    return false;
}

// A QImage over a copy of the picture's pixels in the toolkit's byte order.
QImage toQImage(const cv::Mat& image)
{
    cv::Mat rgb;
    QImage::Format format = QImage::Format_Invalid;
    try {
        // 8-bit grey is shared as it is, BGR and BGRA are converted to RGB (the alpha channel is
        // dropped), and any other type, 16-bit grey among them, yields a null image.
        switch (image.type()) {
        case CV_8UC1:
            rgb = image;
            format = QImage::Format_Grayscale8;
            break;
        case CV_8UC3:
            cv::cvtColor(image, rgb, cv::COLOR_BGR2RGB);
            format = QImage::Format_RGB888;
            break;
        case CV_8UC4:
            cv::cvtColor(image, rgb, cv::COLOR_BGRA2RGB);
            format = QImage::Format_RGB888;
            break;
        default:
            return QImage();
        }
    } catch (const cv::Exception& e) {
        qWarning() << "picture conversion failed" << e.what();
        return QImage();
    }
    // The QImage only wraps rgb's buffer, which is released when rgb goes out of scope, so copy()
    // gives the image pixels of its own; passing step as the bytes per line keeps padded rows
    // aligned.
    return QImage(rgb.data, rgb.cols, rgb.rows, int(rgb.step), format).copy();
}

} // namespace

QString localPath(const QString& pathOrUrl)
{
    // Only a "file:" prefix, in any case, is taken as a URL; relative and absolute paths come back
    // unchanged.
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(pathOrUrl).toLocalFile();
    return pathOrUrl;
}

QSize pictureFileSize(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return QSize();
    QImageReader reader(&file);
    // The format is taken from the content, so a wrong file extension does not matter; size()
    // reads the header only and yields an invalid size when it cannot.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

cv::Mat readPicture(const QString& path, int flags)
{
    cv::Mat picture;
    if (path.isEmpty()) {
        qWarning() << "no picture path";
        return picture;
    }
    // The header first: a damaged file or one that claims a giant picture is never decoded.
    const QSize size = pictureFileSize(path);
    if (!size.isValid()) {
        qWarning() << "picture cannot be read" << path;
        return picture;
    }
    // The header's claim is checked before imread, so a file that claims a giant picture never
    // gets a buffer allocated for it.
    if (!picturelimits::fitsPictureFile(size.width(), size.height())) {
        qWarning() << "picture too large, not read" << path << size;
        return picture;
    }
    try {
        // encodeName gives the path in the local file system's 8-bit encoding, the form imread's
        // std::string path takes.
        picture = cv::imread(QFile::encodeName(path).toStdString(), flags);
    } catch (const cv::Exception& e) {
        qWarning() << "picture cannot be read" << path << e.what();
        return cv::Mat();
    } catch (const std::bad_alloc&) {
        qWarning() << "picture too large for memory" << path;
        return cv::Mat();
    }
    // The decoded picture is checked again, since the flags or the decoder can yield other
    // dimensions or channels than the header claimed.
    if (picture.empty())
        qWarning() << "picture cannot be read" << path;
    else if (!picturelimits::fitsPictureFile(picture.cols, picture.rows) || picture.channels() > picturelimits::kMaxChannels) {
        qWarning() << "picture too large, not used" << path << picture.cols << picture.rows << picture.channels();
        return cv::Mat();
    }
    return picture;
}

bool writeTiffAt(const QString& path, const cv::Mat& image, int dpi)
{
    if (image.empty()) {
        qWarning() << "empty picture not written" << path;
        return false;
    }
    // 600 dpi goes through writeTiff; any other value, such as the 300 of a 300 dpi export, is
    // encoded here with resolution unit 2 (inch) and compression 1 (none).
    if (dpi == 600)
        return writeTiff(path, image);
    return encodePicture(path, image, {cv::IMWRITE_TIFF_RESUNIT, 2, cv::IMWRITE_TIFF_XDPI, dpi, cv::IMWRITE_TIFF_YDPI, dpi,
                                       cv::IMWRITE_TIFF_COMPRESSION, 1});
}

bool writePictureAs(const QString& path, const cv::Mat& image, const char* format)
{
    const QImage picture = toQImage(image);
    if (picture.isNull()) {
        qWarning() << "picture not written" << path << format << "type" << image.type() << "empty" << image.empty();
        return false;
    }
    // The lambda writes to the temporary name writeFileAtomically hands it, at quality 100;
    // returning false tells the helper the encoding failed.
    return writeFileAtomically(path, [&](const QString& temp) {
        if (picture.save(temp, format, 100))
            return true;
        qWarning() << "picture encoding failed" << path << format;
        return false;
    });
}

QString derivedPath(const QString& sourcePath, const QString& time, const QString& suffix)
{
    const QFileInfo source(sourcePath);
    QString name = time + suffix;
    // Only the last suffix is kept, and none is added when the source has none:
    // "/data/x.y/pic.v1.tif" with time "10-20-30-400" and "_Gen" gives
    // "/data/x.y/10-20-30-400_Gen.tif".
    if (!source.suffix().isEmpty())
        name += QLatin1Char('.') + source.suffix();
    return source.dir().filePath(name);
}

QString mirrorFolder(const QString& imageSavePath, const QString& date, const QString& name)
{
    return experimentFolder(imageSavePath, dayOfFolder(date), name);
}

QString mirrorFolderOf(const QString& picturePath, const QString& imageSavePath)
{
    // By name only: the folders need not exist here.
    const ExperimentPath experiment = parseExperimentPath(picturePath);
    return experiment.isValid() ? experimentFolder(imageSavePath, experiment.day, experiment.name) : QString();
}

QString saveTwoCopies(const cv::Mat& image, const QString& folder, const QString& fileName, const QString& mirror,
                      const QString& mirrorName, QString* copyFault)
{
    // Cleared first, so a call that succeeds or fails before the copy leaves no stale fault
    // behind.
    if (copyFault)
        copyFault->clear();
    if (folder.isEmpty() || fileName.isEmpty()) {
        qWarning() << "no folder for the picture" << fileName;
        return QString();
    }
    const QString path = QDir(folder).filePath(fileName);
    // makeFolder short-circuits the write; writeTiffAt uses its default 600 dpi.
    if (!makeFolder(folder) || !writeTiffAt(path, image))
        return QString();
    if (mirror.isEmpty()) {
        qWarning() << "imageSavePath empty, second copy not written" << fileName;
        return path;
    }
    const QString copy = QDir(mirror).filePath(mirrorName);
    // When the mirror resolves to the very file just written, the copy is skipped rather than
    // copied onto itself.
    if (QFileInfo(copy).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return path;
    // Even a failed copy returns path, because the first file is already on disk.
    if (makeFolder(mirror) && copyFileAtomically(path, copy))
        return path;
    // The cause is asked with the picture's size: a disk with less room than that is full.
    const QString fault = copyFaultText(mirror, QFileInfo(path).size());
    qWarning() << "second copy not written" << copy << fault;
    if (copyFault)
        *copyFault = fault;
    return path;
}
