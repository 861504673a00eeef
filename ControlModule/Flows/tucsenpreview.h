#pragma once
// The preview role of a Tucsen-camera flow (Western blot, gel, multi-fluorescence): at most one
// preview thread, and its stops. A stop clears the camera's running flag, drops its live frame
// and breaks its frame wait; when the thread has finished, what the stop asked for runs. The
// last request wins: a stop asked while another stop or a restart is under way takes over its
// continuation, so nothing runs for a request that was overtaken; a restart asked while another
// is under way joins it (its settings follow the first's). A restart's settings are never
// dropped: overtaken by a stop, or asked during one, they are set on the stopped camera before
// the stop's continuation runs. A start asked while a stop is under
// way (a page left and entered again before a slow frame came) runs when that stop has ended,
// unless a later stop drops it; so does one asked while the role holds a thread that ended by
// itself (a camera that stopped handing frames over). GUI thread only.

#include "camopts.h"

#include <QMetaObject>

#include <functional>
#include <vector>

class H695ICECamCtrl;
class QObject;
class QThread;

class TucsenPreviewRole {
public:
    // The camera side of the role, for a camera other than the Tucsen one: run before each start
    // of the thread, stop to end its frame loop (and break its frame wait).
    struct CameraSwitch {
        std::function<void()> run;
        std::function<void()> stop;
    };

    // owner receives the thread's finished and the thread's signals to it are cut by a stop.
    TucsenPreviewRole(QObject* owner, H695ICECamCtrl* camera);
    TucsenPreviewRole(QObject* owner, CameraSwitch camera);
    TucsenPreviewRole(const TucsenPreviewRole&) = delete;
    TucsenPreviewRole& operator=(const TucsenPreviewRole&) = delete;

    // The flow counts a preview as running while the role holds a thread, stopping included.
    QThread* thread() const { return m_thread; }
    bool stopping() const { return m_stopping; }

    // Sets the camera running and starts thread as the role's (the role must be empty).
    void start(QThread* thread);
    // Stops the thread and starts the same thread again once it has finished; configure runs
    // just before, with the camera stopped, after those of earlier restarts still under way.
    // While a stop is under way only configure runs, when it has ended (logged with caller).
    void restart(const char* caller, std::function<void()> configure);
    // Stops the thread; once it has finished the settings of restarts it overtook are set, it is
    // deleted, the role is empty and ended runs.
    // The thread's frame and error signals to the owner are cut at once. Nothing without a thread.
    void stop(std::function<void()> ended);
    // While a stop (not a restart) is under way: start runs once it has ended, after its ended;
    // a later call replaces it, a later stop drops it. False, with nothing kept, otherwise.
    bool startAfterStop(std::function<void()> start);
    // A start asked for while the role holds a thread: when that thread stops, or has ended by
    // itself (its camera stopped answering or failed), it is let go and start runs once it has
    // finished, logged with `deferred` (true). False while the thread runs or restarts (the
    // caller hands the running preview its settings) or without a thread.
    bool startWhenEnded(const char* deferred, std::function<void()> start);

private:
    // Runs continuation once the thread has finished, unless a later request took over.
    void whenFinished(std::function<void()> continuation);
    void stopCamera();
    // Runs the restarts' settings still kept, in the order asked.
    void configureCamera();

    QObject* m_owner;
    CameraSwitch m_camera;
    QThread* m_thread = nullptr;
    bool m_stopping = false;
    // A restart is under way; its settings, in the order asked.
    bool m_restarting = false;
    std::vector<std::function<void()>> m_configures;
    std::function<void()> m_startAfterStop;
    QMetaObject::Connection m_end;
    // Counts requests: a continuation queued for an earlier one is stale.
    quint64 m_requestId = 0;
};

// The role with the flow's own thread type.
template <class Thread>
class TucsenPreview : public TucsenPreviewRole {
public:
    using TucsenPreviewRole::TucsenPreviewRole;
    Thread* thread() const { return static_cast<Thread*>(TucsenPreviewRole::thread()); }
};

// The same role for the preview of any camera.
template <class Thread>
using PreviewRole = TucsenPreview<Thread>;

// The Tucsen pages whose preview settings the settings file keeps.
enum class PreviewPage { WesternBlot, Gel, Mult };

// A page's stored preview settings in the settings file, one row per page.
struct StoredPreview {
    void (CamOpts::*load)();
    int (CamOpts::*binning)() const;
    int (CamOpts::*gain)() const;
    int (CamOpts::*gainLevel)() const;
    double (CamOpts::*exposure)() const;
    void (CamOpts::*setExposure)(const double&);
    CamOpts::CamOptType exposureOption;

    static const StoredPreview& of(PreviewPage page);
};

// The exposure and gain of a Tucsen flow's preview, one rule for every flow: they reach the
// camera only through a preview, set between two frames of the running one; a binning change
// restarts it, and the restart gives the camera the binning with the latest exposure and gain
// chosen until it runs (those of the change, then any chosen while the preview stops: set over
// by the restart, they would be lost). GUI thread only.
class TucsenPreviewSettings {
public:
    // Which exposures are kept to whole microseconds (the camera's step), as the flow's pages
    // have them: those the operator chose (a box, a binning's default), and those sent back
    // with their gain while the camera's own automatic exposure settles.
    struct Rounding {
        bool chosen = false;
        bool withGain = false;
    };

    TucsenPreviewSettings(TucsenPreviewRole& preview, H695ICECamCtrl* camera, Rounding rounding, PreviewPage page);

    // The page's stored binning, gain (its level on a camera with gain levels) and exposure,
    // read from the settings file and put on the camera, as a preview starts with them.
    void takeStored(CamOpts& opts, bool gainLevels);

    // Without a preview these set nothing and answer false. apply: the running preview sets
    // the exposure before its next frame (without, it is only noted, as the camera has it).
    bool setExposure(double ms, bool apply);
    bool setGain(int gain);
    // Both noted, as the camera's automatic exposure has set them.
    bool setExposureAndGain(double ms, int gain);
    // Restarts the preview on binning; configure (the thread's flags) runs once the camera's
    // binning, exposure and gain are set.
    void restartOnBinning(const char* caller, int binning, double exposure, int gain,
                          std::function<void()> configure);

    // To whole microseconds.
    static double roundedExposure(double ms);

private:
    double chosen(double ms) const { return m_rounding.chosen ? roundedExposure(ms) : ms; }

    TucsenPreviewRole& m_preview;
    H695ICECamCtrl* m_camera;
    Rounding m_rounding;
    PreviewPage m_page;
    // What the next binning restart sets.
    double m_exposure = 0;
    int m_gain = 0;
};
