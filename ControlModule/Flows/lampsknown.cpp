/*
 * Holds a capture back until every light and filter command on its way has been answered or let
 * pass, then calls its callback once with whether the lamps and filter are confirmed. start arms a
 * single-shot timer and tries to settle at once. Every answer or non-answer signal, and the
 * timeout, tries again. Lamps in doubt are put out once and waited on anew, and the capture then
 * gets false.
 */
#include "lampsknown.h"

#include "boardechoes.h"
#include "enumobj.h"
#include "flowcontext.h"

#include <QDebug>

LampsKnown::LampsKnown(FlowContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
{
    // Every light awaited was sent before the wait began: each is answered, let pass or no
    // longer on its way by then.
    m_timer.setSingleShot(true);
    m_timer.setInterval(BoardEchoes::longestAnswerMs() + 100);
    connect(&m_timer, &QTimer::timeout, this, [this] { settle(true); });
    connect(&m_ctx, &FlowContext::lightCommandAnswered, this, [this] { settle(false); });
    connect(&m_ctx, &FlowContext::lightCommandUnanswered, this, [this] { settle(false); });
    connect(&m_ctx.echoes(), &BoardEchoes::filterCommandAnswered, this, [this] { settle(false); });
    connect(&m_ctx.echoes(), &BoardEchoes::filterCommandUnanswered, this, [this] { settle(false); });
}

void LampsKnown::start(int lightType, std::function<void(bool, int)> then)
{
    m_lightType = lightType;
    m_putOut = false;
    m_then = std::move(then);
    m_timer.start();
    if (m_ctx.lightCommandPending() || m_ctx.echoes().filterCommandPending())
        qDebug() << "capture waits for the light or filter command's echo";
    settle(false);
}

void LampsKnown::stop()
{
    m_timer.stop();
    m_then = nullptr;
}

void LampsKnown::settle(bool timedOut)
{
    // A timeout settles even while commands are still pending.
    if (!m_then || (!timedOut && (m_ctx.lightCommandPending() || m_ctx.echoes().filterCommandPending())))
        return;
    // m_putOut lets the put-out happen only once. When putOutEveryLamp returns true, the timer
    // restarts to wait for those commands' echoes.
    if (m_ctx.lampsUncertain() && !m_putOut) {
        m_putOut = true;
        if (m_ctx.putOutEveryLamp()) {
            qWarning() << "a lamp the board did not confirm may be lit: every lamp goes out before the capture";
            m_timer.start();
            return;
        }
    }
    m_timer.stop();
    // A picture under lamps put out, or through a filter nobody knows, is not the one asked for.
    bool known = !m_ctx.lampsUncertain() && !m_putOut;
    if (m_putOut && !m_ctx.lampsUncertain()) {
        qWarning() << "capture not taken: the lamps were put out as the board did not confirm them";
        emit m_ctx.captureHeldBack(false);
    } else if (known && m_ctx.echoes().filterUncertain()) {
        qWarning() << "capture not taken: the board did not confirm the filter wheel's position";
        emit m_ctx.captureHeldBack(true);
        known = false;
    }
    // m_then is cleared before the call, so a then that starts a new wait keeps its own callback.
    const auto then = std::move(m_then);
    m_then = nullptr;
    then(known, m_lightType);
}
