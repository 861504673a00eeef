/*
 * Queues auto-exposure values and hands them one at a time to a SetH695ICEAEThread, started in
 * startNext and released when its finished signal leads to settingEnded. A non-zero value met
 * while a light command is pending stays at the front of the queue: m_lightWait runs until the
 * board's echoes settle or the interval runs out, then m_frameWait counts imageChanged signals
 * before startNext takes the value. settingEnded emits setAEFinished, starts any value still
 * queued and, once all is idle, flags the camera to set its exposure again if a preview exposure
 * was chosen meanwhile.
 */
#include "tucsenautoexposure.h"

#include "boardechoes.h"
#include "flowcontext.h"
#include "h695icecamctrl.h"
#include "seth695iceaethread.h"

#include <QDebug>

#include <algorithm>

TucsenAutoExposure::TucsenAutoExposure(FlowContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
{
    // Every light awaited was sent before the wait began, so each is answered, let pass or no
    // longer on its way by then.
    m_lightWait.setSingleShot(true);
    // The interval outlasts the longest board answer by 100 ms; a timeout counts as unlit and
    // drops the request.
    m_lightWait.setInterval(BoardEchoes::longestAnswerMs() + 100);
    connect(&m_lightWait, &QTimer::timeout, this, [this] { endLightWait(false); });
    // Frames that do not come (a preview stopped meanwhile) are not waited for long.
    m_frameWait.setSingleShot(true);
    connect(&m_frameWait, &QTimer::timeout, this, &TucsenAutoExposure::startNext);
    connect(&m_ctx, &FlowContext::imageChanged, this, &TucsenAutoExposure::frameArrived);
    connect(&m_ctx, &FlowContext::lightCommandAnswered, this, &TucsenAutoExposure::lightAnswered);
    connect(&m_ctx, &FlowContext::lightCommandUnanswered, this, &TucsenAutoExposure::lightMissed);
}

TucsenAutoExposure::~TucsenAutoExposure() = default;

void TucsenAutoExposure::request(int aeVal)
{
    m_waiting.push_back(aeVal);
    // A request made while one runs or waits only queues; the one in front calls back into
    // startNext or settingEnded.
    if (m_thread || waitingForLight()) {
        qDebug() << "auto-exposure setting already running, queued:" << aeVal;
        return;
    }
    startNext();
}

void TucsenAutoExposure::exposureChosen()
{
    if (!idle())
        m_exposureAgain = true;
}

void TucsenAutoExposure::startNext()
{
    m_frameWait.stop();
    // Only a value that switches auto-exposure on waits for the light; it is not popped while
    // waiting, so later callbacks find it at the front.
    if (m_waiting.front() != 0 && m_ctx.lightCommandPending()) {
        qDebug() << "auto-exposure waits for the light command's echo";
        m_lightMissed = false;
        m_lightWait.start();
        return;
    }
    auto* thread = new SetH695ICEAEThread(nullptr);
    m_thread = thread;
    thread->aeVal = m_waiting.front();
    m_cameraValue = thread->aeVal;
    m_waiting.pop_front();
    // Disconnecting first keeps any further signal of the dying thread from reaching this object.
    connect(thread, &QThread::finished, this, [this, thread] {
        thread->disconnect(this);
        thread->deleteLater();
        m_thread = nullptr;
        settingEnded();
    });
    thread->start(QThread::InheritPriority);
}

void TucsenAutoExposure::lightAnswered()
{
    // While other light commands are still pending the wait goes on; it ends lit only if none of
    // them went unanswered meanwhile.
    if (m_lightWait.isActive() && !m_ctx.lightCommandPending())
        endLightWait(!m_lightMissed);
}

void TucsenAutoExposure::lightMissed()
{
    if (!m_lightWait.isActive())
        return;
    // The flag remembers a miss while more commands are pending, so a later answer still ends the
    // wait unlit.
    m_lightMissed = true;
    if (!m_ctx.lightCommandPending())
        endLightWait(false);
}

void TucsenAutoExposure::endLightWait(bool lit)
{
    m_lightWait.stop();
    if (lit) {
        m_framesSinceLight = 0;
        const double exposureMs = m_ctx.tucsen() ? double(m_ctx.tucsen()->exposureTime) : 0.0;
        // Example: a 300 ms exposure gives 2*300+1000 = 1600 ms; above 14500 ms the cap of 30000
        // ms holds; without a Tucsen camera it is 1000 ms.
        m_frameWait.start(int(std::min(2.0 * exposureMs + 1000.0, 30000.0)));
        return;
    }
    qWarning() << "灯光指令无应答，自动曝光未开启:" << m_waiting.front();
    m_waiting.pop_front();
    settingEnded();
}

void TucsenAutoExposure::frameArrived()
{
    // The count restarts from zero at the echo, so the second frame after it starts the setting.
    if (m_frameWait.isActive() && ++m_framesSinceLight >= 2)
        startNext();
}

void TucsenAutoExposure::settingEnded()
{
    // A page may ask for the next setting from its handler of setAEFinished.
    emit m_ctx.setAEFinished();
    // The page's handler may already have started the next setting through request; this check
    // keeps it from starting twice.
    if (!m_thread && !waitingForLight() && !m_waiting.empty())
        startNext();
    if (idle() && m_exposureAgain) {
        m_exposureAgain = false;
        // m_cameraValue is the value last handed to a thread; a request dropped for its light
        // never changes it.
        if (m_cameraValue == 0)
            m_ctx.tucsen()->isExposureChanged = true;
    }
}
