#pragma once
// A capture is taken only under lamps the board has confirmed: it waits until the light
// commands on their way are answered or let pass, and a lamp a missed command may have lit is
// put out first (the capture is then taken under no light). GUI thread only.

#include <QObject>
#include <QTimer>

#include <functional>

class FlowContext;

class LampsKnown : public QObject {
    Q_OBJECT
public:
    explicit LampsKnown(FlowContext& ctx, QObject* parent = nullptr);

    // Calls then once the lamps are known, at once when they are: known false when a lamp is
    // still in doubt after its put-out (the board let that pass too); lightType is the light
    // asked for, or none when lamps in doubt were put out.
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
