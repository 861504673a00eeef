#include "focussearch.h"

#include "focusmeasure.h"
#include "pacing.h"
#include "h695icecamctrl.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace acq {

namespace {
// A lens reply may never come: the wait is sliced so that a stopped preview or search is seen
// within this time.
constexpr int kLensWaitSliceMs = 50;
constexpr size_t kWindow = 5;
// A frame may take this much longer than the last one measured (a busy machine, a slower
// transfer) before a step is given up.
constexpr double kFrameMargin = 1.5;
// The preview rates the second frame after the lens report at the latest; more frames than this
// without a rating mean it no longer rates.
constexpr int kUnratedFrames = 6;
} // namespace

FocusStep focusDecision(const std::vector<double>& w, int reversals)
{
    const bool five = w.size() == kWindow;
    if (five && w[0] < w[1] && w[1] < w[2] && w[2] > w[3] && w[3] > w[4] && isFocusPeak(w))
        return FocusStep::Done;
    if (reversals == 3)
        return FocusStep::Done;
    if (five && w[0] >= w[1] && w[1] >= w[2] && w[2] >= w[3] && w[3] >= w[4] && w[0] != 0 && w[1] != 0
        && w[2] != 0 && w[3] != 0 && reversals <= 2)
        return FocusStep::Reverse;
    return FocusStep::Continue;
}

double frameSharpness(const FrameView& frame)
{
    if (frame.empty())
        return 0;
    cv::Mat centre;
    cropRoi(frame.mat(), centre);
    return focusMeasure(centre);
}

double frameSharpnessNoise(const FrameView& frame)
{
    if (frame.empty())
        return 0;
    cv::Mat centre;
    cropRoi(frame.mat(), centre);
    // The centre lies inside the frame: every pixel of it has its four neighbours.
    const ptrdiff_t step = ptrdiff_t(frame.width);
    double sums[2] = {0, 0};
    size_t counts[2] = {0, 0};
    for (int y = 0; y < centre.rows; ++y) {
        const uint16_t* row = centre.ptr<uint16_t>(y);
        for (int x = 0; x < centre.cols; ++x) {
            const double gx = double(row[x + 1]) - double(row[x - 1]);
            const double gy = double(row[x + step]) - double(row[x - step]);
            const int colour = (x + y) & 1;
            sums[colour] += std::sqrt(gx * gx + gy * gy);
            ++counts[colour];
        }
    }
    if (counts[0] == 0 || counts[1] == 0)
        return 0;
    return std::fabs(sums[0] / double(counts[0]) - sums[1] / double(counts[1])) / 2;
}

double frameBrightness(const FrameView& frame)
{
    if (frame.empty())
        return 0;
    cv::Mat centre;
    cropRoi(frame.mat(), centre);
    return cv::mean(centre)[0];
}

bool SearchFrames::add(double sharpness, double brightness, double noise)
{
    if (m_sharpness.empty()) {
        m_sharpest = m_softest = sharpness;
    } else {
        m_sharpest = std::max(m_sharpest, sharpness);
        m_softest = std::min(m_softest, sharpness);
    }
    m_sharpness.push_back(sharpness);
    m_noiseSquares += noise * noise;
    m_brightest = std::max(m_brightest, brightness);
    return !(brightness < kLightLostShare * m_brightest);
}

double SearchFrames::noise() const
{
    const size_t n = m_sharpness.size();
    if (n == 0)
        return 0;
    double noise = std::sqrt(m_noiseSquares / double(n));
    if (n >= kSteps) {
        // Frames one step apart differ by their noise and by a curve that is smooth between two
        // steps: the median of the second differences, robust against the few steps of a peak.
        std::vector<double> curvature;
        for (size_t i = 1; i + 1 < n; ++i)
            curvature.push_back(std::fabs(m_sharpness[i - 1] - 2 * m_sharpness[i] + m_sharpness[i + 1]));
        auto middle = curvature.begin() + std::ptrdiff_t(curvature.size() / 2);
        std::nth_element(curvature.begin(), middle, curvature.end());
        // The second difference of independent noise has sqrt(6) times its deviation, and the
        // median of a normal magnitude is 0.6745 deviations.
        noise = std::min(noise, *middle / (0.6745 * std::sqrt(6.0)));
    }
    return noise;
}

double SearchFrames::spreadOverNoise() const
{
    const double spread = m_sharpest - m_softest;
    const double n = noise();
    return n > 0 ? spread / n : (spread > 0 ? HUGE_VAL : 0);
}

bool SearchFrames::sawContrast() const
{
    const double spread = m_sharpest - m_softest;
    return !m_sharpness.empty() && spread > kLeastContrast * m_sharpest && spreadOverNoise() > kNoiseSpread;
}

void FocusWindow::push(double value)
{
    const bool sliding = m_values.size() >= kWindow;
    if (sliding)
        m_values.erase(m_values.begin());
    m_values.push_back(value);
    if (sliding || m_log == Log::EveryValue) {
        QDebug line = qDebug();
        line << "valueList:";
        for (double v : m_values)
            line << v;
    }
}

FocusSearch::FocusSearch(H695ICECamCtrl* cam, FocusWindow::Log log)
    : m_cam(cam)
    , m_window(log)
{
}

void FocusSearch::beforeFrameWait()
{
    if (m_cam->isFocusMeasuring && !m_lensArrived && m_cam->sem2.tryAcquire(1))
        m_lensArrived = true;
}

void FocusSearch::measureFrameTime(bool waitedForLens)
{
    if (m_sinceFrame.isValid() && !m_waitedForLens)
        m_cam->previewFrameMs = int(m_sinceFrame.elapsed());
    m_waitedForLens = waitedForLens;
    m_sinceFrame.start();
}

void FocusSearch::onFrame(const TUCAM_FRAME* frame, const std::function<void()>& publish)
{
    ++m_cam->previewFrames;
    if (!m_cam->isFocusMeasuring) {
        measureFrameTime(false);
        m_lensArrived = false;
        publish();
        return;
    }
    if (m_lensArrived) {
        measureFrameTime(false);
        // Rated first, so that the lens side moves on while the views get the frame.
        m_lensArrived = false;
        rate(frame);
        publish();
        return;
    }
    publish();
    // The next frame's time includes the wait for the lens: it is not the camera's.
    measureFrameTime(true);
    m_lensArrived = waitForLens();
}

bool FocusSearch::waitForLens()
{
    for (;;) {
        if (m_cam->sem2.tryAcquire(1, kLensWaitSliceMs))
            return true;
        if (!m_cam->isRunning || !m_cam->isFocusMeasuring || m_cam->isFocusStop)
            return false;
    }
}

void FocusSearch::rate(const TUCAM_FRAME* frame)
{
    if (m_stale.exchange(false)) {
        m_window.clear();
        m_frames.reset();
    }
    const FrameView view = H695ICECamCtrl::viewOf(frame);
    const double sharpness = frameSharpness(view);
    const double brightness = frameBrightness(view);
    if (!m_frames.add(sharpness, brightness, frameSharpnessNoise(view))) {
        // A dark frame would pass for a fall after a peak: the search ends here, found nothing.
        qDebug() << "autofocus frame level:" << brightness << "brightest of the search:" << m_frames.brightest();
        qWarning().noquote() << kLightLostText;
        m_cam->focusFailure = int(FocusFailure::LightLost);
        m_cam->isFocusMeasuring = false;
        m_cam->isFocusStop = true;
        m_window.clear();
        m_cam->sem1.release(1);
        return;
    }
    m_cam->focusContrastSeen = m_frames.sawContrast();
    m_window.push(sharpness);
    switch (focusDecision(m_window.values(), m_cam->reversalCount)) {
    case FocusStep::Done:
        m_cam->isFocusDone = true;
        m_cam->isFocusMeasuring = false;
        m_window.clear();
        break;
    case FocusStep::Reverse:
        m_cam->focusDirection = !m_cam->focusDirection;
        ++m_cam->reversalCount;
        m_window.clear();
        qDebug() << "反转对焦";
        break;
    case FocusStep::Continue:
        break;
    }
    // A search stopped meanwhile takes no more turns: a permit left now would let the next
    // search move twice before its first rating.
    if (!m_cam->isFocusStop)
        m_cam->sem1.release(1);
}

void FocusSearch::endWithPreview()
{
    m_lensArrived = false;
    if (m_cam->isFocusMeasuring || !m_cam->isFocusStop) {
        m_cam->isFocusStop = true;
        m_cam->isFocusMeasuring = false;
        // Wakes a lens side waiting for either; it empties both when it ends.
        m_cam->sem1.release(1);
        m_cam->sem2.release(1);
    }
}

LensTurns::LensTurns(H695ICECamCtrl* cam, int stepBoundMs)
    : m_cam(cam)
    , m_fixedBoundMs(stepBoundMs)
    , m_reportsAtTurn(cam->lensReports.load())
{
}

int LensTurns::stepBoundMs(const H695ICECamCtrl* cam)
{
    // The board paces its replies in real time; travel and exposures run on cabinet time. Each
    // frame also has its read-out and the rating, which a busy machine stretches: a bound that
    // left them out stopped sound searches half-way.
    // A slow camera's read-out and transfer are its own, in real time: the frame time measured
    // by the preview holds them.
    constexpr int kLinkMs = 2000;
    constexpr int kReadOutMs = 1000;
    constexpr double kTravelMs = 10000;
    constexpr int kFrames = 3;
    const int frameMs = std::max(kReadOutMs, int(kFrameMargin * cam->previewFrameMs.load()));
    const int boundMs = kLinkMs + kFrames * frameMs
        + pacing::scaledMs(kTravelMs + kFrames * std::max(0.0, cam->exposureTime.load()));
    // Never longer than the camera's own wait for a frame: frames that slow are the camera not
    // answering, and a step sized on a slow machine's frame times would outwait it.
    return std::min(boundMs, int(pacing::frameWaitMs(cam->exposureTime.load())));
}

LensTurns::Turn LensTurns::awaitTurn()
{
    QElapsedTimer waited;
    waited.start();
    quint64 frames = m_cam->previewFrames.load();
    int framesSinceReport = 0;
    for (;;) {
        const bool got = m_cam->sem1.tryAcquire(1, kLensWaitSliceMs);
        if (m_cam->isFocusStop || !m_cam->isRunning)
            return Turn::Stopped;
        if (got) {
            m_reportsAtTurn = m_cam->lensReports.load();
            return Turn::Go;
        }
        // Once the lens has reported, each frame the preview receives is the step going on: a
        // busy machine may stretch every frame, and a bound on the whole step gave up sound
        // searches. The step is given up when no frame comes within the bound, or when frames
        // come and none is rated.
        const bool reported = m_cam->lensReports.load() != m_reportsAtTurn;
        const quint64 framesNow = m_cam->previewFrames.load();
        if (framesNow != frames) {
            if (reported) {
                framesSinceReport += int(framesNow - frames);
                waited.restart();
            }
            frames = framesNow;
        }
        // Sized anew while it waits: the preview measures its frames meanwhile.
        const int boundMs = m_fixedBoundMs > 0 ? m_fixedBoundMs : stepBoundMs(m_cam);
        if (waited.elapsed() >= boundMs || framesSinceReport > kUnratedFrames) {
            qWarning() << "autofocus step not answered within" << boundMs << "ms: search stopped";
            // The lens reported the position of this step: the preview had no frame to rate.
            m_framesTooSlow = reported;
            qWarning().noquote() << (m_framesTooSlow ? kTooSlowText : kTimedOutText);
            m_timedOut = true;
            m_cam->isFocusStop = true;
            return Turn::TimedOut;
        }
    }
}

void LensTurns::finish()
{
    m_cam->isFocusMeasuring = false;
    qDebug() << "h695ICECamCtrl->sem1.available():" << m_cam->sem1.available();
    qDebug() << "h695ICECamCtrl->sem2.available():" << m_cam->sem2.available();
    m_cam->sem1.tryAcquire(m_cam->sem1.available());
    m_cam->sem2.tryAcquire(m_cam->sem2.available());
    m_cam->focusDirection = false;
    m_cam->isFocusDone = false;
}

} // namespace acq
