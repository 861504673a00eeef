#include "displayimage.h"

#include <algorithm>
#include <array>

#include <QDebug>
#include <opencv2/imgproc.hpp>

namespace {

const std::array<uint8_t, 65536>& levelTable()
{
    static const std::array<uint8_t, 65536> table = [] {
        std::array<uint8_t, 65536> t {};
        for (int v = 0; v < 65536; ++v)
            t[size_t(v)] = displayLevel(uint16_t(v));
        return t;
    }();
    return table;
}

void toLevels(const cv::Mat& grey16, uint8_t* out, int outStride)
{
    const uint8_t* t = levelTable().data();
    for (int y = 0; y < grey16.rows; ++y) {
        const uint16_t* src = grey16.ptr<uint16_t>(y);
        uint8_t* dst = out + size_t(y) * size_t(outStride);
        for (int x = 0; x < grey16.cols; ++x)
            dst[x] = t[src[x]];
    }
}

// 16-bit grey to opaque B, G, R, 0xff in one pass. The level is displayLevel's (v + 128) / 257
// written with shifts, (x - x / 256) / 256 for x = v + 128 (equal for every 16-bit value), so
// the loop vectorises where a table look-up would not.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
void toGreyBgra(const cv::Mat& grey16, cv::Mat& bgra)
{
    // The sizes in locals: the stores could otherwise reach the matrix's own fields, and the
    // loop would read them again after each one.
    const int rows = grey16.rows, cols = grey16.cols;
    for (int y = 0; y < rows; ++y) {
        const uint16_t* src = grey16.ptr<uint16_t>(y);
        uint32_t* dst = bgra.ptr<uint32_t>(y);
        for (int x = 0; x < cols; ++x) {
            const uint32_t v = uint32_t(src[x]) + 128u;
            const uint32_t level = (v - (v >> 8)) >> 8;
            dst[x] = 0xff000000u | level << 16 | level << 8 | level;
        }
    }
}

// Any displayable picture as opaque 8-bit B, G, R, 0xff into bgra (its size, CV_8UC4), the layout
// of QImage's RGB32: what the painter copies onto its canvas line by line without converting.
void toOpaqueBgra(const cv::Mat& picture, cv::Mat& bgra)
{
    switch (picture.type()) {
    case CV_16UC1:
        toGreyBgra(picture, bgra);
        break;
    case CV_8UC1:
        cv::cvtColor(picture, bgra, cv::COLOR_GRAY2BGRA);
        break;
    case CV_8UC3:
        cv::cvtColor(picture, bgra, cv::COLOR_BGR2BGRA);
        break;
    case CV_8UC4:
        picture.copyTo(bgra);
        bgra.reshape(1, bgra.rows * bgra.cols).col(3).setTo(255);
        break;
    }
}

} // namespace

bool isDisplayable(const cv::Mat& picture)
{
    if (picture.empty())
        return false;
    switch (picture.type()) {
    case CV_16UC1:
    case CV_8UC1:
    case CV_8UC3:
    case CV_8UC4:
        return true;
    default:
        return false;
    }
}

namespace {

// scalePicture into out (made anew only when its size or type differs); false when the picture
// cannot be scaled. At its own size the picture itself is the result and out is left alone.
bool scaleInto(const cv::Mat& picture, cv::Size target, cv::Mat& out, const cv::Mat*& result)
{
    result = nullptr;
    if (!isDisplayable(picture) || target.width <= 0 || target.height <= 0)
        return false;
    if (target == picture.size()) {
        result = &picture;
        return true;
    }
    const bool shrinks = target.width <= picture.cols && target.height <= picture.rows;
    try {
        cv::resize(picture, out, target, 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_LINEAR);
    } catch (const cv::Exception& e) {
        qWarning() << "picture cannot be scaled" << picture.cols << picture.rows << target.width << target.height
                   << e.what();
        return false;
    }
    result = &out;
    return true;
}

// An RGB32 image of the given size whose memory this thread may fill: the one painted last when
// nobody holds it any more. A view paints a picture, drops the image and paints the next of the
// same size; fresh pages for each would cost more than filling them.
QImage& paintBuffer(QSize size)
{
    thread_local QImage kept;
    if (kept.size() != size || kept.format() != QImage::Format_RGB32 || !kept.isDetached())
        kept = QImage(size, QImage::Format_RGB32);
    return kept;
}

// The picture as opaque RGB32 into image, made at its size; false, logged, when there was no
// memory to make it.
bool paintInto(const cv::Mat& picture, QImage& image)
{
    if (image.isNull()) {
        qWarning() << "no memory for a picture of" << picture.cols << picture.rows;
        return false;
    }
    cv::Mat target(picture.rows, picture.cols, CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    toOpaqueBgra(picture, target);
    return true;
}

// paintedImage into the thread's paint buffer.
QImage paintedInto(const cv::Mat& picture)
{
    QImage& image = paintBuffer(QSize(picture.cols, picture.rows));
    return paintInto(picture, image) ? image : QImage();
}

} // namespace

cv::Mat scalePicture(const cv::Mat& picture, cv::Size target)
{
    cv::Mat out;
    const cv::Mat* result = nullptr;
    return scaleInto(picture, target, out, result) ? *result : cv::Mat();
}

QImage displayImage(const cv::Mat& picture)
{
    if (!isDisplayable(picture)) {
        qWarning() << "Error: Unsupport image format" << picture.type();
        return QImage();
    }
    const int type = picture.type();
    const bool grey = type == CV_16UC1 || type == CV_8UC1;
    QImage image(picture.cols, picture.rows, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) {
        qWarning() << "no memory for a picture of" << picture.cols << picture.rows;
        return image;
    }
    cv::Mat target(picture.rows, picture.cols, grey ? CV_8UC1 : CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    if (type == CV_16UC1)
        toLevels(picture, image.bits(), image.bytesPerLine());
    else if (type == CV_8UC1)
        picture.copyTo(target);
    else
        toOpaqueBgra(picture, target);
    return image;
}

QImage paintedImage(const cv::Mat& picture)
{
    if (!isDisplayable(picture)) {
        qWarning() << "Error: Unsupport image format" << picture.type();
        return QImage();
    }
    QImage image(picture.cols, picture.rows, QImage::Format_RGB32);
    paintInto(picture, image);
    return image;
}

QImage renderPicture(const cv::Mat& picture, QSize target)
{
    if (!isDisplayable(picture) || target.isEmpty()) {
        if (!picture.empty() && !isDisplayable(picture))
            qWarning() << "Error: Unsupport image format" << picture.type();
        return QImage();
    }
    // The scaled picture only lives until it is converted: the thread keeps its memory too.
    thread_local cv::Mat scaled;
    const cv::Mat* result = nullptr;
    if (!scaleInto(picture, cv::Size(target.width(), target.height()), scaled, result))
        return QImage();
    return paintedInto(*result);
}

cv::Mat overlayCanvas(const cv::Mat& picture)
{
    cv::Mat canvas;
    if (!isDisplayable(picture))
        return canvas;
    canvas.create(picture.rows, picture.cols, CV_8UC4);
    toOpaqueBgra(picture, canvas);
    return canvas;
}

QImage canvasImage(cv::Mat& canvas)
{
    if (canvas.empty() || canvas.type() != CV_8UC4)
        return QImage();
    return QImage(canvas.data, canvas.cols, canvas.rows, int(canvas.step), QImage::Format_RGB32);
}

PictureFit fitPicture(QSize picture, QSize box, double scale, bool adapt, bool origin)
{
    PictureFit fit;
    fit.scale = scale;
    if (picture.isEmpty())
        return fit;
    const double w = picture.width(), h = picture.height();
    const double fitted = std::min(box.height() / h, box.width() / w);
    if (adapt)
        fit.scale = fitted;
    if (origin)
        fit.scale = (box.width() > picture.width() && box.height() > picture.height()) ? 1.0 : fitted;
    const QSize target(int(w * fit.scale), int(h * fit.scale));
    fit.shown = picture.scaled(target, Qt::KeepAspectRatio);
    if (box.width() >= fit.shown.width() && box.height() >= fit.shown.height()) {
        fit.itemSize = box;
        fit.topLeft = QPoint((box.width() - fit.shown.width()) / 2, (box.height() - fit.shown.height()) / 2);
    } else {
        fit.itemSize = fit.shown;
    }
    return fit;
}

PictureFit fitIntoBox(QSize picture, QSize box)
{
    PictureFit fit;
    if (picture.isEmpty())
        return fit;
    const bool fits = box.height() > picture.height() && box.width() > picture.width();
    fit.shown = fits ? picture : picture.scaled(box, Qt::KeepAspectRatio);
    fit.scale = double(fit.shown.width()) / picture.width();
    fit.itemSize = fit.shown;
    return fit;
}
