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
}

void LampsKnown::start(int lightType, std::function<void(bool, int)> then)
{
    m_lightType = lightType;
    m_putOut = false;
    m_then = std::move(then);
    m_timer.start();
    if (m_ctx.lightCommandPending())
        qDebug() << "capture waits for the light command's echo";
    settle(false);
}

void LampsKnown::stop()
{
    m_timer.stop();
    m_then = nullptr;
}

void LampsKnown::settle(bool timedOut)
{
    if (!m_then || (!timedOut && m_ctx.lightCommandPending()))
        return;
    if (m_ctx.lampsUncertain() && !m_putOut) {
        m_putOut = true;
        if (m_ctx.putOutEveryLamp()) {
            qWarning() << "a lamp the board did not confirm may be lit: every lamp goes out before the capture";
            m_lightType = EnumOBJ::Unknow_LightType;
            m_timer.start();
            return;
        }
    }
    m_timer.stop();
    const bool known = !m_ctx.lampsUncertain();
    const auto then = std::move(m_then);
    m_then = nullptr;
    then(known, m_lightType);
}
