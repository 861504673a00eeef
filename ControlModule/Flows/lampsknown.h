#pragma once
// A capture is taken only under lamps and a filter the board has confirmed: it waits until the
// light and filter commands on their way are answered or let pass. A lamp a missed command may
// have lit is put out, and the capture is not taken: the operator is told (captureHeldBack) and
// chooses the light again, as after a filter a missed command may have turned. GUI thread only.

#include <QObject>
#include <QTimer>

#include <functional>

class FlowContext;

class LampsKnown : public QObject {
    Q_OBJECT
public:
    explicit LampsKnown(FlowContext& ctx, QObject* parent = nullptr);

    // Calls then once the lamps and the filter are known, at once when they are: known false when
    // the capture is not to be taken (lamps in doubt were put out, one is still in doubt after
    // its put-out, or the filter is in doubt); lightType is the light asked for.
    void start(int lightType, std::function<void(bool known, int lightType)> then);
    // Forgets a wait under way; its then is not called.
    void stop();
    bool waiting() const { return m_timer.isActive(); }

private:
    void settle(bool timedOut);

    FlowContext& m_ctx;
    QTimer m_timer;
    bool m_putOut = false;
    int m_lightType = 0;
    std::function<void(bool, int)> m_then;
};
