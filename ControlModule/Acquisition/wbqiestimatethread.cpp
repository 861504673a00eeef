/*
 * Runs the exposure estimate on a worker thread. run hands qiestimate::estimateExposure a callback
 * that sets the reference exposure and takes one frame through captureReferenceImage. Each
 * reference is a single-frame sequence at a fixed gain into a buffer this thread owns. The frame
 * is read as soon as its end-of-frame wake arrives and is then converted to 8 bits. The Grab
 * outcome maps onto the estimator's answer: an image, a failed attempt it may retry, or a stop
 * that ends run without emitting.
 */
#include "wbqiestimatethread.h"

#include "kestrixbuffer.h"
#include "kestrixctrl.h"
#include "pacing.h"
#include "wbqicommon.h"
#include "wbqiestimate.h"

#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Gain index set for every reference frame, whatever gain the capture itself uses.
constexpr int16_t kReferenceGain = 3;
const wbqi::WaitTexts kWaitTexts {"Processing aborted on camera est ", "Camera %1 timed out waiting for a est frame"};

} // namespace

WBQIEstimateThread::WBQIEstimateThread(QObject* parent)
    : QThread(parent)
    , kx(KestrixCtrl::getInstance())
{
}

WBQIEstimateThread::~WBQIEstimateThread() = default;

void WBQIEstimateThread::reportError(const char* text)
{
    wbqi::logError("camera errorCode:", text);
    emit sig_CamErrorOccur();
}

int WBQIEstimateThread::randomOffset()
{
    // Uniform in 0..9999. run uses it only when offsetSource is not set.
    return int(QRandomGenerator::global()->bounded(10000));
}

WBQIEstimateThread::Grab WBQIEstimateThread::captureReferenceImage(cv::Mat& image)
{
    image.release();
    KestrixCameraContext* ctx = kx->context();
    const int16_t h = ctx->hcam;
    // Registered again for each reference, so the end-of-frame wake lands in ctx->sequence, the
    // set waited on below.
    if (kx_cam_register_callback_ex3(h, KX_EVENT_EOF, kestrixSequenceFrameReady, ctx) != KX_SUCCESS) {
        reportError("kx_cam_register_callback() error.");
        return Grab::Failed;
    }
    const int16_t gain = kReferenceGain;
    if (kx_set_param(h, PARAM_GAIN_INDEX, &gain) != KX_SUCCESS) {
        reportError("kx_set_param(PARAM_GAIN_INDEX) error.");
        return Grab::Failed;
    }
    const uint16_t b = uint16_t(qiestimate::kReferenceBinning);
    referenceRegion = rgn_type {0, 2687, b, 0, 2199, b};
    qDebug() << "开始采集参考图像：" << wbqi::now();
    uint32_t frameBytes = 0;
    // A negative curExpTime is clamped to 0 ms before the unsigned cast.
    if (kx_exp_setup_seq(h, 1, 1, &referenceRegion, KX_EXP_MODE_TIMED_OUT, uint32_t(std::max(curExpTime, 0)),
                         &frameBytes)
        != KX_SUCCESS) {
        reportError("kx_exp_setup_seq() error.");
        return Grab::Failed;
    }
    KestrixBuffer buffer(frameBytes);
    if (!buffer) {
        reportError("unable to allocate buffer for camera.");
        return Grab::Failed;
    }
    // A wake left by an earlier run is no frame of this one.
    ctx->sequence.clear();
    if (kx_exp_start_seq(h, buffer.data()) != KX_SUCCESS) {
        reportError("kx_exp_start_seq() error.");
        return Grab::Failed;
    }

    void* frame = nullptr;
    const KestrixFrameSet::WaitResult got =
        wbqi::waitForEofEvent(ctx->sequence, ctx->estimateAbort,
                              frameTimeoutMs > 0 ? frameTimeoutMs : pacing::frameWaitMs(curExpTime), h,
                              kWaitTexts, &frame);
    if (got == KestrixFrameSet::Frame) {
        // The frame lies in the buffer, which this thread still owns: read it before anything else.
        KestrixFrame reference = KestrixFrame::fromBuffer(frame, referenceRegion);
        // The finish and the stop both run even when one of them fails. If the camera may still
        // write, the buffer is abandoned instead of released under it.
        if (kx_exp_finish_seq(h, buffer.data(), 0) != KX_SUCCESS)
            reportError("kx_exp_finish_seq() error.");
        qDebug() << "结束采集图像：" << wbqi::now();
        bool stopped = false;
        if (!wbqi::stopAcquisition(h, &stopped))
            reportError("kx_exp_abort() error.");
        if (!stopped)
            buffer.abandon();
        image = kx->frameToMat8(reference);
        // An empty conversion is NoFrame, which run maps to Reference::Failed rather than to a
        // stop.
        return image.empty() ? Grab::NoFrame : Grab::Frame;
    }
    // No frame: nothing to convert; the sequence ends and the buffer is released once.
    if (kx_exp_finish_seq(h, buffer.data(), 0) != KX_SUCCESS) {
        reportError("kx_exp_finish_seq() error.");
        bool stopped = false;
        wbqi::stopAcquisition(h, &stopped);
        if (!stopped)
            buffer.abandon();
        return Grab::Failed;
    }
    // A time-out gives NoFrame, so the estimator may try again; an abort gives Aborted, which
    // stops it.
    return got == KestrixFrameSet::Aborted ? Grab::Aborted : Grab::NoFrame;
}

void WBQIEstimateThread::run()
{
    qDebug() << "预估线程开始运行。";
    // The capture's pbin, raised to at least 1, so a zero binning still yields a ceiling.
    const int b = std::max<int>(kx->context()->region.pbin, 1);
    const int maximum = qiestimate::maximumFor(b, offsetSource ? offsetSource() : randomOffset());
    const qiestimate::Estimate estimate =
        qiestimate::estimateExposure(b, maximum, curExpTime, [this](int referenceMs, cv::Mat& image) {
            // captureReferenceImage reads curExpTime for both the sequence setup and the frame
            // wait, so it must be set before the call.
            curExpTime = referenceMs;
            switch (captureReferenceImage(image)) {
            case Grab::Frame: return qiestimate::Reference::Image;
            case Grab::NoFrame: return qiestimate::Reference::Failed;
            case Grab::Aborted:
            case Grab::Failed: break;
            }
            // Aborted and Failed both land here; the estimator then returns with stopped set.
            return qiestimate::Reference::Stop;
        });
    // Kept so that a later run of the same object goes on from the last reference exposure.
    curExpTime = estimate.referenceExposure;
    // An estimate that was stopped emits nothing.
    if (estimate.stopped)
        return;
    qDebug() << "预估时间：" << estimate.exposure;
    emit updateEstimateTime(estimate.exposure);
}
