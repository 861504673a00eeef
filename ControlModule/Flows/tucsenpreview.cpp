/*
 * Keeps the preview thread and routes every stop through whenFinished: stopCamera sets m_stopping
 * and calls the camera switch's stop, and the continuation tied to the thread's finished signal
 * then runs. restart starts the same QThread object again, whereas stop deletes it and empties the
 * role. Settings queued in m_configures run in order right before either continuation goes on.
 * StoredPreview maps each PreviewPage to its CamOpts accessors, and TucsenPreviewSettings writes
 * exposure and gain onto the H695ICECamCtrl while a thread exists, keeping copies for a binning
 * restart.
 */
#include "tucsenpreview.h"

#include "h695icecamctrl.h"

#include <QDebug>
#include <QThread>

#include <cmath>
#include <utility>

TucsenPreviewRole::TucsenPreviewRole(QObject* owner, H695ICECamCtrl* camera)
    : m_owner(owner)
{
    // The lambdas hold the raw camera pointer, so the camera must outlive the role.
    m_camera.run = [camera] { camera->isRunning = true; };
    m_camera.stop = [camera] {
        camera->isRunning = false;
        camera->frameStore().clearCurrentFrame();
        camera->abortWait();
    };
}

TucsenPreviewRole::TucsenPreviewRole(QObject* owner, CameraSwitch camera)
    : m_owner(owner)
    , m_camera(std::move(camera))
{
}

void TucsenPreviewRole::start(QThread* thread)
{
    m_thread = thread;
    m_stopping = false;
    m_camera.run();
    thread->start(QThread::InheritPriority);
}

void TucsenPreviewRole::restart(const char* caller, std::function<void()> configure)
{
    QThread* thread = m_thread;
    if (!thread)
        return;
    // A restart or a stop under way takes these settings too, after its own: dropped, the camera
    // would run on (or a capture that stop makes way for be taken) with settings other than
    // those the page shows.
    m_configures.push_back(std::move(configure));
    // A joining restart adds only its settings; the first one's continuation runs them all.
    if (m_restarting)
        return;
    // A stop under way ends the preview; the settings are set once it has.
    if (m_stopping) {
        qDebug() << caller << "set when the stopping preview has ended";
        return;
    }
    m_restarting = true;
    // Both flags are cleared before the thread starts again, so a later stop or restart finds a
    // running preview.
    whenFinished([this, thread] {
        m_stopping = false;
        m_restarting = false;
        configureCamera();
        m_camera.run();
        thread->start(QThread::InheritPriority);
    });
    stopCamera();
}

void TucsenPreviewRole::stop(std::function<void()> ended)
{
    QThread* thread = m_thread;
    if (!thread)
        return;
    // This also cuts m_end; whenFinished below connects anew.
    QObject::disconnect(thread, nullptr, m_owner, nullptr);
    // A restart's settings stay: the camera is set up with them once stopped, before ended (a
    // capture) runs.
    m_restarting = false;
    // Leaving again drops the start asked for since the last stop.
    m_startAfterStop = nullptr;
    whenFinished([this, thread, ended] {
        configureCamera();
        thread->deleteLater();
        m_thread = nullptr;
        m_stopping = false;
        ended();
        // exchange empties the member before the call, so a start that asks for another stop or
        // start does not find the old one.
        if (std::function<void()> start = std::exchange(m_startAfterStop, nullptr))
            start();
    });
    // With a stop already under way the camera is stopping; only the continuation is replaced.
    if (!m_stopping)
        stopCamera();
}

bool TucsenPreviewRole::startAfterStop(std::function<void()> start)
{
    if (!m_thread || !m_stopping || m_restarting)
        return false;
    m_startAfterStop = std::move(start);
    return true;
}

bool TucsenPreviewRole::startWhenEnded(const char* deferred, std::function<void()> start)
{
    if (!m_thread || m_restarting)
        return false;
    // Nothing else would ever end a thread that left by itself: the page would wait for its
    // frames for good.
    if (!m_stopping && m_thread->isFinished())
        stop([] {});
    if (!startAfterStop(std::move(start)))
        return false;
    qDebug().noquote() << deferred;
    return true;
}

void TucsenPreviewRole::whenFinished(std::function<void()> continuation)
{
    QThread* thread = m_thread;
    QObject::disconnect(m_end);
    // Example: a thread that finishes between the connect and the isFinished check fires both
    // finished and the queued call; the first run raises m_requestId, so the second sees id !=
    // m_requestId and returns.
    const quint64 id = ++m_requestId;
    auto run = [this, thread, id, continuation] {
        // m_thread != thread catches a role emptied or given a new thread since.
        if (id != m_requestId || m_thread != thread)
            return;
        ++m_requestId;
        QObject::disconnect(m_end);
        continuation();
    };
    m_end = QObject::connect(thread, &QThread::finished, m_owner, run);
    // A thread that ended on its own (a camera error) sends no further finished.
    if (thread->isFinished())
        QMetaObject::invokeMethod(m_owner, run, Qt::QueuedConnection);
}

void TucsenPreviewRole::configureCamera()
{
    // The list is emptied before running, so a configure that asks for a restart queues into a
    // fresh list.
    const std::vector<std::function<void()>> configures = std::exchange(m_configures, {});
    for (const std::function<void()>& configure : configures)
        configure();
}

void TucsenPreviewRole::stopCamera()
{
    m_stopping = true;
    m_camera.stop();
}

const StoredPreview& StoredPreview::of(PreviewPage page)
{
    static const StoredPreview pages[] = {
        {&CamOpts::loadCurWBTSCamOpts, &CamOpts::wBTSCurBinning, &CamOpts::wBTSCurGain, &CamOpts::wBTSCurGainIndex,
         &CamOpts::wBTSCurExposurePre, &CamOpts::setWBTSCurExposurePre, CamOpts::WBTS_CurExposurePre},
        {&CamOpts::loadCurGelTSCamOpts, &CamOpts::gelTSCurBinning, &CamOpts::gelTSCurGain, &CamOpts::gelTSCurGainIndex,
         &CamOpts::gelTSCurExposurePre, &CamOpts::setGelTSCurExposurePre, CamOpts::GelTS_CurExposurePre},
        {&CamOpts::loadCurMultTSCamOpts, &CamOpts::multTSCurBinning, &CamOpts::multTSCurGain,
         &CamOpts::multTSCurGainIndex, &CamOpts::multTSCurExposurePre, &CamOpts::setMultTSCurExposurePre,
         CamOpts::MultTS_CurExposurePre},
    };
    // The enum's value indexes the rows directly: WesternBlot, Gel, Mult must keep the row order.
    return pages[static_cast<int>(page)];
}

TucsenPreviewSettings::TucsenPreviewSettings(TucsenPreviewRole& preview, H695ICECamCtrl* camera, Rounding rounding,
                                             PreviewPage page)
    : m_preview(preview)
    , m_camera(camera)
    , m_rounding(rounding)
    , m_page(page)
{
}

void TucsenPreviewSettings::takeStored(CamOpts& opts, bool gainLevels)
{
    const StoredPreview& stored = StoredPreview::of(m_page);
    (opts.*stored.load)();
    m_camera->binningIndex = (opts.*stored.binning)();
    m_camera->gain = gainLevels ? (opts.*stored.gainLevel)() : (opts.*stored.gain)();
    m_camera->exposureTime = (opts.*stored.exposure)();
}

double TucsenPreviewSettings::roundedExposure(double ms)
{
    // Example: 12.34567 ms becomes 12345.67, rounds to 12346 and gives 12.346 ms.
    return std::round(ms * 1000.0) / 1000.0;
}

bool TucsenPreviewSettings::setExposure(double ms, bool apply)
{
    if (!m_preview.thread())
        return false;
    // Kept in m_exposure as well, so a binning restart still pending sets this value rather than
    // its own.
    m_exposure = chosen(ms);
    m_camera->exposureTime = m_exposure;
    if (apply)
        m_camera->isExposureChanged = true;
    return true;
}

bool TucsenPreviewSettings::setGain(int gain)
{
    if (!m_preview.thread())
        return false;
    m_gain = gain;
    m_camera->gain = gain;
    m_camera->isGainChanged = true;
    return true;
}

bool TucsenPreviewSettings::setExposureAndGain(double ms, int gain)
{
    if (!m_preview.thread())
        return false;
    // Rounded only under Rounding.withGain, not under chosen.
    m_exposure = m_rounding.withGain ? roundedExposure(ms) : ms;
    m_gain = gain;
    m_camera->exposureTime = m_exposure;
    m_camera->gain = gain;
    // No change flags: both are only noted, not sent.
    return true;
}

void TucsenPreviewSettings::restartOnBinning(const char* caller, int binning, double exposure, int gain,
                                             std::function<void()> configure)
{
    // The configure reads m_exposure and m_gain when it runs, so values set later by setExposure
    // or setGain win; without a thread restart drops the configure.
    m_exposure = chosen(exposure);
    m_gain = gain;
    m_preview.restart(caller, [this, binning, configure = std::move(configure)] {
        m_camera->binningIndex = binning;
        m_camera->exposureTime = m_exposure;
        m_camera->gain = m_gain;
        if (configure)
            configure();
    });
}
