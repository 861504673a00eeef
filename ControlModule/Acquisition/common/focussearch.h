#pragma once
// The preview side of an autofocus search, shared by the Western-blot, gel and
// multi-fluorescence previews: the window of the latest sharpness values, the decision taken on
// each measured frame, and the turns taken with the lens side through the controller's sem1
// (the preview has rated a frame) and sem2 (the lens has reached its position).

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <vector>

#include "frameview.h"
#include "tucam.h"

class H695ICECamCtrl;

namespace acq {

enum class FocusStep { Continue, Done, Reverse };

// The decision on a window of sharpness values (oldest first) after `reversals` reversals:
// Done on five values that rise and then fall strictly and that isFocusPeak accepts, or once
// three reversals were made (whatever the window holds); Reverse on five values that never
// rise, none of the first four 0, while at most two reversals were made; Continue otherwise.
FocusStep focusDecision(const std::vector<double>& window, int reversals);

// The sharpness of a frame: the focus measure of its centre region; 0 without pixels.
double frameSharpness(const FrameView& frame);
// The mean level of a frame's centre region (the one rated); 0 without pixels.
double frameBrightness(const FrameView& frame);

// Why a search ended without a focus to keep (H695ICECamCtrl::focusFailure); the lens goes back
// to where it stood before the search.
enum class FocusFailure { None = 0, LightLost = 1, NoContrast = 2 };
constexpr const char* kLightLostText = "Autofocus stopped: the light went out; the lens went back where it was";
constexpr const char* kNoContrastText =
    "Autofocus found no focus: the frames show no contrast to rate; the lens went back where it was";

// The frame-to-frame noise of frameSharpness, read from one frame: the focus measure of the
// pixels of one colour of a checkerboard uses only those of the other colour, so the two halves
// carry independent noise over the same detail, and half their difference is the noise of the
// whole. 0 without pixels.
double frameSharpnessNoise(const FrameView& frame);

// What the frames of one search say of its light. A lens step moves light about but does not
// take it away: a centre less than half as bright as the brightest of the search means the light
// went out. Contrast is sharpness that varied over the search by more than kLeastContrast of its
// largest value and by more than kNoiseSpread times its frame-to-frame noise. A sample passing
// through focus changes its sharpness by tenths at the least; in a dark cabinet the sharpness of
// noise alone (or of a faint glow under it) wanders by a few hundredths over a long sweep, which
// a long sweep's noise alone reaches some six times over.
class SearchFrames {
public:
    static constexpr double kLightLostShare = 0.5;
    static constexpr double kLeastContrast = 0.1;
    static constexpr double kNoiseSpread = 10;
    // Frames enough to read the noise from the sweep's steps too.
    static constexpr size_t kSteps = 5;

    void reset() { *this = SearchFrames(); }
    // A rated frame, with the noise of its sharpness (frameSharpnessNoise); false when its
    // light went out.
    bool add(double sharpness, double brightness, double noise = 0);
    bool sawContrast() const;
    // The spread of the sharpness over the noise of one frame.
    double spreadOverNoise() const;
    // The noise of one frame's sharpness: the frames' own (their root mean square), or, over
    // enough frames, what the steps of the sweep show, whichever is less.
    double noise() const;
    double brightest() const { return m_brightest; }

private:
    std::vector<double> m_sharpness;
    double m_brightest = 0;
    double m_sharpest = 0;
    double m_softest = 0;
    double m_noiseSquares = 0;
};

// The latest five sharpness values, oldest first.
class FocusWindow {
public:
    // "valueList:" with the values is logged once the window slides (Western blot), or for
    // every value (gel and multi-fluorescence).
    enum class Log { WhenSliding, EveryValue };

    explicit FocusWindow(Log log) : m_log(log) {}
    void push(double value);
    void clear() { m_values.clear(); }
    const std::vector<double>& values() const { return m_values; }

private:
    Log m_log;
    std::vector<double> m_values;
};

class FocusSearch {
public:
    FocusSearch(H695ICECamCtrl* cam, FocusWindow::Log log);

    // From another thread when an autofocus run has ended: the window is emptied before the next
    // frame is rated.
    void clearValues() { m_stale = true; }

    // Before each frame wait of the preview: a lens position reported by now is shown by the
    // frame about to be awaited.
    void beforeFrameWait();

    // Each frame a preview receives: the views get it through publish(), and while a search
    // measures, the first frame awaited after the lens side reported its position is rated (a
    // frame on its way while the lens moved would show it between two positions). A rated frame
    // whose light went out ends the search (focusFailure LightLost). A frame that
    // arrives before the report is shown, and the preview waits for the report. The wait for the
    // lens ends without a rating when the preview or the search stops.
    void onFrame(const TUCAM_FRAME* frame, const std::function<void()>& publish);

    // A preview that ends takes its search with it: the lens side sees the stop (woken by one
    // permit on each semaphore) and empties both instead of waiting for a rating that will
    // never come.
    void endWithPreview();

    const std::vector<double>& values() const { return m_window.values(); }

private:
    bool waitForLens();
    void rate(const TUCAM_FRAME* frame);
    // Measures the time since the last frame, unless the preview waited for the lens between
    // them; waitedForLens: it waits after this frame.
    void measureFrameTime(bool waitedForLens);

    H695ICECamCtrl* m_cam;
    FocusWindow m_window;
    SearchFrames m_frames;
    std::atomic<bool> m_stale {false};
    // The lens has reported its position and the next frame awaited shows it (preview thread only).
    bool m_lensArrived = false;
    QElapsedTimer m_sinceFrame;
    bool m_waitedForLens = false;
};

// The lens side of a search (the autofocus threads): its turns and its end.
class LensTurns {
public:
    // stepBoundMs: the longest wait for one turn (a lens that never reports its position, a
    // preview that stops rating); 0 takes stepBoundMs(cam) at each turn.
    explicit LensTurns(H695ICECamCtrl* cam, int stepBoundMs = 0);

    // The bound of one step: the lens's travel and the board's reply (2 s, and 10 s of cabinet
    // time) and three preview frames, each its exposure and the frame time the preview measured
    // with half again as margin (at least 1 s for read-out and rating), and no more than the
    // camera's own wait for one frame (pacing::frameWaitMs).
    static int stepBoundMs(const H695ICECamCtrl* cam);

    enum class Turn { Go, Stopped, TimedOut };
    // Waits for the next turn (the first permit, or the preview's rating of the last step) in
    // slices: Stopped once the search or the preview stops (even when the stop left a permit to
    // wake the wait), TimedOut after the bound, which also stops the search: a failure, logged
    // as kTimedOutText, that the search's owner reports (timedOut()). Once the lens has
    // reported, the bound counts from the preview's latest frame, and more frames than a step
    // needs without a rating also time the step out.
    Turn awaitTurn();
    // A turn timed out: the search did not end, it was given up.
    bool timedOut() const { return m_timedOut; }
    // It timed out after the lens had reported the step's position: the frames came too slowly.
    bool framesTooSlow() const { return m_framesTooSlow; }
    static constexpr const char* kTimedOutText = "autofocus stopped: the lens did not answer";
    static constexpr const char* kTooSlowText = "Autofocus stopped: the frames came too slowly";

    // Ends the search: the preview stops rating first (so that no lens report lands after the
    // semaphores were emptied), then both semaphores are emptied with their counts logged, and
    // direction and peak cleared.
    void finish();

private:
    H695ICECamCtrl* m_cam;
    int m_fixedBoundMs;
    bool m_timedOut = false;
    bool m_framesTooSlow = false;
    // lensReports when the last turn was given.
    quint64 m_reportsAtTurn = 0;
};

} // namespace acq
