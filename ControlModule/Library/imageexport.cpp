/*
 * Turns export requests into written pictures. Filter tables map a dialog or library index to a
 * format, dpi, enlargement and overlay. The overlay is painted by wrapping the cv::Mat's own
 * pixels in a QImage, so it lands in the picture in place. Pictures bound for 8-bit formats become
 * blue-green-red high bytes first, and writeByExtension chooses the TIFF writer or the generic
 * encoder by suffix. isPlainTiffAt reads a TIFF header so that a stored picture already in the
 * target form can be copied without being encoded again.
 */
#include "imageexport.h"

#include "atomicfile.h"
#include "imagesaver.h"
#include "picturefiles.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Each non-empty line is drawn at x = 10 on its own baseline, the first line highest; if no
// painter can open on the canvas, nothing is drawn and a warning is logged.
void drawLines(QImage& canvas, const WatermarkLines& lines)
{
    QPainter painter(&canvas);
    if (!painter.isActive()) {
        qWarning() << "overlay not drawn: no painter on the picture" << canvas.format();
        return;
    }
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(20);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Blue letters in a white outline: readable on dark and light pictures alike (on grey
    // pictures the blue is a dark grey).
    const QPen outline(Qt::white, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const int height = canvas.height();
    const QString* texts[] = {&lines.first, &lines.second, &lines.third};
    // The offsets are measured up from the bottom edge: for a picture 1000 rows high, the
    // baselines fall at 880, 920 and 960.
    const int offsets[] = {120, 80, 40};
    for (int i = 0; i < 3; ++i) {
        if (texts[i]->isEmpty())
            continue;
        QPainterPath letters;
        letters.addText(10, height - offsets[i], font, *texts[i]);
        painter.strokePath(letters, outline);
        painter.fillPath(letters, QColor(Qt::blue));
    }
}

bool isTiffName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

} // namespace

ExportFilter dialogFilter(int index)
{
    // Indices 0 to 5 have no overlay and 6 to 11 repeat them with the overlay, so index 7 gives
    // TIFF at 600 dpi with the overlay; only the 1200 dpi entries enlarge.
    static const ExportFilter filters[] = {
        {ExportFormat::Tiff, 1200, true, false}, {ExportFormat::Tiff, 600, false, false},
        {ExportFormat::Tiff, 300, false, false}, {ExportFormat::Bmp, 0, false, false},
        {ExportFormat::Jpg, 0, false, false},    {ExportFormat::Png, 0, false, false},
        {ExportFormat::Tiff, 1200, true, true},  {ExportFormat::Tiff, 600, false, true},
        {ExportFormat::Tiff, 300, false, true},  {ExportFormat::Bmp, 0, false, true},
        {ExportFormat::Jpg, 0, false, true},     {ExportFormat::Png, 0, false, true},
    };
    // An index outside the table yields the default filter, whose format None makes every exporter
    // return false.
    if (index < 0 || index >= int(std::size(filters)))
        return {};
    return filters[index];
}

ExportFilter libraryFilter(int index)
{
    // These are dialog entries 1 to 5: no enlargement and no overlay.
    static const ExportFilter filters[] = {
        {ExportFormat::Tiff, 600, false, false}, {ExportFormat::Tiff, 300, false, false},
        {ExportFormat::Bmp, 0, false, false},    {ExportFormat::Jpg, 0, false, false},
        {ExportFormat::Png, 0, false, false},
    };
    if (index < 0 || index >= int(std::size(filters)))
        return {};
    return filters[index];
}

const char* imageFormatName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Bmp:
        return "BMP";
    case ExportFormat::Jpg:
        return "JPG";
    // Tiff and None fall here as well.
    default:
        return "PNG";
    }
}

void drawWatermarkGrey(cv::Mat& image, const WatermarkLines& lines)
{
    QImage::Format format = QImage::Format_Invalid;
    // Only one-channel 16-bit and 8-bit pictures have a matching QImage format; any other type
    // keeps Format_Invalid and is refused below.
    if (image.type() == CV_16UC1)
        format = QImage::Format_Grayscale16;
    else if (image.type() == CV_8UC1)
        format = QImage::Format_Grayscale8;
    if (format == QImage::Format_Invalid || image.empty()) {
        qWarning() << "grey overlay refused for picture type" << image.type();
        return;
    }
    // The painter writes straight into the picture's pixels.
    QImage canvas(image.data, image.cols, image.rows, int(image.step), format);
    drawLines(canvas, lines);
}

void drawWatermarkColour(cv::Mat& image, const WatermarkLines& lines)
{
    if (image.empty())
        return;
    try {
        if (image.channels() != 3) {
            cv::Mat eight;
            // The factor is 1/256, which maps a 16-bit value to its high byte.
            image.convertTo(eight, CV_8U, 0.00390625);
            cv::Mat bgr;
            // Four channels lose their alpha channel; every other count is treated as grey, and a
            // count that cvtColor cannot take throws and is caught below.
            cv::cvtColor(eight, bgr, eight.channels() == 4 ? cv::COLOR_BGRA2BGR : cv::COLOR_GRAY2BGR);
            image = bgr;
        } else if (image.depth() != CV_8U) {
            cv::Mat eight;
            image.convertTo(eight, CV_8U, 0.00390625);
            image = eight;
        }
    } catch (const cv::Exception& e) {
        qWarning() << "colour overlay refused" << e.what();
        return;
    }
    // By this point the picture is 8-bit with three channels, which is the byte layout of
    // Format_BGR888.
    QImage canvas(image.data, image.cols, image.rows, int(image.step), QImage::Format_BGR888);
    drawLines(canvas, lines);
}

cv::Mat highByteBgr(const cv::Mat& grey)
{
    cv::Mat eight;
    // The scaled values this produces are overwritten by the truncating loop below; convertTo
    // serves here to allocate the 8-bit Mat.
    if (grey.type() == CV_16UC1)
        grey.convertTo(eight, CV_8U, 1.0 / 256.0);
    else if (grey.type() == CV_8UC1)
        eight = grey;
    else if (grey.type() == CV_8UC3)
        return grey;
    else
        return cv::Mat();
    // convertTo rounds; the high byte is the value shifted, so truncate instead.
    if (grey.type() == CV_16UC1) {
        // Truncation differs from rounding: 0x12FF gives 0x12 here, where convertTo would round
        // 18.996 up to 0x13.
        for (int y = 0; y < grey.rows; ++y) {
            const uint16_t* in = grey.ptr<uint16_t>(y);
            uint8_t* out = eight.ptr<uint8_t>(y);
            for (int x = 0; x < grey.cols; ++x)
                out[x] = uint8_t(in[x] >> 8);
        }
    }
    cv::Mat bgr;
    cv::cvtColor(eight, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

cv::Mat enlargedTwice(const cv::Mat& image)
{
    cv::Mat bigger;
    // With an empty target size the output size follows the factors, so 100×50 becomes 200×100.
    cv::resize(image, bigger, cv::Size(), 2.0, 2.0, cv::INTER_LINEAR);
    return bigger;
}

bool writeByExtension(const QString& path, const cv::Mat& image, int dpi)
{
    if (path.isEmpty() || image.empty())
        return false;
    // The suffix test ignores case and takes "tif" and "tiff"; every other suffix goes to the
    // encoder with no parameters.
    if (isTiffName(path))
        return writeTiffAt(path, image, dpi);
    return encodePicture(path, image, {});
}

bool exportGreyFrame(cv::Mat frame, const QString& path, int index, const WatermarkLines& lines)
{
    const ExportFilter filter = dialogFilter(index);
    if (filter.format == ExportFormat::None || path.isEmpty() || frame.empty())
        return false;
    try {
        if (filter.format == ExportFormat::Tiff) {
            // The overlay goes on before the enlargement, so the text is doubled together with the
            // pixels.
            if (filter.overlay)
                drawWatermarkGrey(frame, lines);
            if (filter.enlarge)
                frame = enlargedTwice(frame);
            return writeByExtension(path, frame, filter.dpi);
        }
        // BMP, JPG and PNG take only 8-bit data, so the frame is reduced to its high bytes before
        // the colour overlay is drawn.
        cv::Mat bgr = highByteBgr(frame);
        if (filter.overlay)
            drawWatermarkColour(bgr, lines);
        return writePictureAs(path, bgr, imageFormatName(filter.format));
    } catch (const cv::Exception& e) {
        qWarning() << "export failed" << path << e.what();
        return false;
    }
}

bool exportColourPicture(cv::Mat picture, const QString& path, int index, const WatermarkLines& lines,
                         bool eightBitByCodec)
{
    const ExportFilter filter = dialogFilter(index);
    if (filter.format == ExportFormat::None || path.isEmpty() || picture.empty())
        return false;
    try {
        // The colour overlay can turn the picture into 8-bit three-channel data, so a TIFF written
        // with the overlay holds 8-bit pixels.
        if (filter.overlay)
            drawWatermarkColour(picture, lines);
        if (filter.format == ExportFormat::Tiff) {
            if (filter.enlarge)
                picture = enlargedTwice(picture);
            return writeByExtension(path, picture, filter.dpi);
        }
        // With dpi 0 the target's own extension chooses the codec, whatever format the filter
        // names.
        if (eightBitByCodec)
            return writeByExtension(path, picture, 0);
        return writePictureAs(path, picture, imageFormatName(filter.format));
    } catch (const cv::Exception& e) {
        qWarning() << "export failed" << path << e.what();
        return false;
    }
}

bool exportStoredPicture(const QString& source, const QString& path, int index)
{
    const ExportFilter filter = libraryFilter(index);
    if (filter.format == ExportFormat::None || path.isEmpty())
        return false;
    const cv::Mat picture = readPicture(source);
    if (picture.empty())
        return false;
    try {
        // TIFF filters write the pixels exactly as read; only the resolution tag differs between
        // 600 and 300.
        if (filter.format == ExportFormat::Tiff)
            return writeByExtension(path, picture, filter.dpi);
        const cv::Mat bgr = highByteBgr(picture);
        // An empty result means the picture's type is not 16-bit grey, 8-bit grey or 8-bit colour.
        if (bgr.empty()) {
            qWarning() << "export refused for picture type" << picture.type() << source;
            return false;
        }
        return writePictureAs(path, bgr, imageFormatName(filter.format));
    } catch (const cv::Exception& e) {
        qWarning() << "export failed" << path << e.what();
        return false;
    }
}

bool isPlainTiffAt(const QString& file, int dpi)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool plain = isPlainTiffAt(fd, dpi);
    ::close(fd);
    return plain;
}

// Positioned reads only: the header, the first directory and its two resolutions take four
// calls, and the file's position is left for a copy from the same descriptor.
bool isPlainTiffAt(int fd, int dpi)
{
    // A read counts as done only when every requested byte arrived; a short read fails the check.
    auto readAt = [fd](char* into, size_t size, quint32 offset) {
        return ::pread(fd, into, size, off_t(offset)) == ssize_t(size);
    };
    char head[8];
    if (!readAt(head, 8, 0))
        return false;
    // The byte-order mark decides how all later 16- and 32-bit fields are decoded.
    const bool little = head[0] == 'I' && head[1] == 'I';
    if (!little && !(head[0] == 'M' && head[1] == 'M'))
        return false;
    auto u16 = [little](const char* p) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    auto u32 = [little](const char* p) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    // 42 is the TIFF magic number, and the four bytes after it hold the offset of the first
    // directory.
    if (u16(head + 2) != 42)
        return false;
    const quint32 directory = u32(head + 4);
    // The count and the entries in one read: at most 512 entries are taken.
    char entries[2 + 512 * 12];
    // A read shorter than the buffer is accepted as long as it covers the entries: a count of 20
    // needs 2 + 20 × 12 = 242 bytes.
    const ssize_t got = ::pread(fd, entries, sizeof entries, off_t(directory));
    if (got < 2)
        return false;
    const int count = u16(entries);
    if (count <= 0 || count > 512 || got < 2 + count * 12)
        return false;
    auto rationalAt = [&](quint32 offset, double& value) {
        char pair[8];
        // A zero denominator makes the whole check fail instead of dividing by zero.
        if (!readAt(pair, 8, offset) || u32(pair + 4) == 0)
            return false;
        value = double(u32(pair)) / double(u32(pair + 4));
        return true;
    };
    // Compression 1 (none) and unit 2 (inch) are the TIFF defaults when their tags are absent.
    int compression = 1; // the default when the tag is absent
    int unit = 2;
    // Resolutions start at -1, so a file without both resolution tags never matches.
    double x = -1, y = -1;
    for (int i = 0; i < count; ++i) {
        const char* e = entries + 2 + i * 12;
        const quint16 tag = u16(e);
        const quint16 type = u16(e + 2);
        // Compression (259) and resolution unit (296) take their SHORT value from inside the
        // entry; the X and Y resolutions (282, 283) are RATIONALs stored at the offset the entry
        // holds. A tag with any other type is skipped and keeps its default.
        if ((tag == 259 || tag == 296) && type == 3) {
            (tag == 259 ? compression : unit) = u16(e + 8);
        } else if ((tag == 282 || tag == 283) && type == 5) {
            if (!rationalAt(u32(e + 8), tag == 282 ? x : y))
                return false;
        }
    }
    // The comparison is on the ratio, so 600/1 and 1200/2 both match a dpi of 600.
    return compression == 1 && unit == 2 && x == dpi && y == dpi;
}
