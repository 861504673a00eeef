#include "boardechoes.h"

#include "asyncserialportthread.h"
#include "devicecmd.h"
#include "enumobj.h"
#include "lamptable.h"

#include <QDebug>

#include <algorithm>

namespace {
// Frames kept for their echo; a board that stops answering must not make the list grow.
constexpr int kMaxAwaited = 16;
// A request frame: 68 A0 <code> <length> <data...> <checksum>.
constexpr int kRequestHead = 4;
// An echo not in by then means a missed frame (as the link's synchronous exchange waits).
constexpr int kDeadlineMs = ASyncSerialPortThread::kSyncTimeoutMs + 1000;
constexpr int kDeadlinePerFrameAheadMs = ASyncSerialPortThread::kSyncTimeoutMs / 4;
// A command told missed may still be echoed this long after it was sent (a board busy with
// it); later it was lost, and an identical command's echo is that command's.
constexpr int kLateEchoFactor = 3;

quint8 codeOf(const QByteArray& frame)
{
    return frame.size() > 2 ? static_cast<quint8>(frame.at(2)) : 0;
}

QByteArray dataOf(const QByteArray& frame)
{
    if (frame.size() <= kRequestHead)
        return QByteArray();
    return frame.mid(kRequestHead, static_cast<quint8>(frame.at(kRequestHead - 1)));
}

// The codes whose data bytes each switch one unit: lights, the wheel, the door.
bool switchesUnits(const QByteArray& frame)
{
    const quint8 code = codeOf(frame);
    return code == CmdGelLight || code == CmdMainLight || code == CmdMultLight;
}

// The wheel position a frame turns to (its last filter byte); -1 when it turns none.
int filterTarget(const QByteArray& frame)
{
    if (!switchesUnits(frame))
        return -1;
    int target = -1;
    for (const char byte : dataOf(frame)) {
        switch (static_cast<quint8>(byte)) {
        // The reset turns the wheel to its first slot.
        case Filter0:
        case FilterReset: target = EnumOBJ::NoFilter; break;
        case Filter535: target = EnumOBJ::F_535nm; break;
        case Filter590: target = EnumOBJ::F_590nm; break;
        case Filter605: target = EnumOBJ::F_605nm; break;
        case Filter700: target = EnumOBJ::F_700nm; break;
        // One slot carries both filters; the pages' buttons name it 840 nm.
        case Filter715_840: target = EnumOBJ::F_840nm; break;
        case Filter810: target = EnumOBJ::F_810nm; break;
        default: break;
        }
    }
    return target;
}

// The lens position a move frame (0xB2) asks for; -1 for any other frame.
int lensTarget(const QByteArray& frame)
{
    const QByteArray data = dataOf(frame);
    if (codeOf(frame) != CmdSetZoom || data.size() != 2)
        return -1;
    return (static_cast<quint8>(data.at(0)) << 8) | static_cast<quint8>(data.at(1));
}

bool releasesDoor(const QByteArray& frame)
{
    return switchesUnits(frame) && dataOf(frame).contains(static_cast<char>(DoorEject));
}

struct LightSwitch {
    quint8 byte;
    int lightType;
    bool on;
    quint8 offByte;  // what puts the lamp out again (power off for power off)
};

// The light switches of a data list, in the order the board carries them out; power off
// switches all.
QList<LightSwitch> lightSwitches(const QByteArray& data)
{
    QList<LightSwitch> out;
    for (const char c : data) {
        const quint8 byte = static_cast<quint8>(c);
        if (lamps::cutsPower(byte)) {
            out << LightSwitch{byte, EnumOBJ::Unknow_LightType, false, byte};
            continue;
        }
        // The power's on lights nothing by itself.
        const lamps::Lamp* lamp = lamps::lampOf(byte);
        if (lamp && lamp->lightType != EnumOBJ::Unknow_LightType)
            out << LightSwitch{byte, lamp->lightType, lamp->on == byte, lamp->off};
    }
    return out;
}

QList<LightSwitch> lightSwitchesOf(const QByteArray& frame)
{
    return switchesUnits(frame) ? lightSwitches(dataOf(frame)) : QList<LightSwitch>();
}

bool keptFrame(const QByteArray& frame)
{
    return filterTarget(frame) >= 0 || lensTarget(frame) >= 0 || releasesDoor(frame);
}
} // namespace

BoardEchoes::BoardEchoes(ASyncSerialPortThread* link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &BoardEchoes::deadlinePassed);
    if (link) {
        connect(link, &ASyncSerialPortThread::readData, this, &BoardEchoes::replyArrived);
        connect(link, &ASyncSerialPortThread::frameUnanswered, this, &BoardEchoes::frameUnanswered);
    }
}

void BoardEchoes::sent(const QByteArray& frame)
{
    if (!m_link || !m_link->isRunning())
        return;
    forgetLostEchoes();
    // Every frame is kept, those of other units too: the board answers in order, so an echo
    // tells that what was sent before it and is still awaited was missed.
    if (m_awaited.size() >= kMaxAwaited) {
        // Those told missed go first: one still awaited may yet be answered.
        const auto missed = std::find_if(m_awaited.begin(), m_awaited.end(), [](const Awaited& a) { return a.unanswered; });
        m_awaited.erase(missed != m_awaited.end() ? missed : m_awaited.begin());
    }
    Awaited awaited;
    awaited.frame = frame;
    awaited.id = ++m_lastId;
    awaited.light = !lightSwitchesOf(frame).isEmpty();
    awaited.kept = awaited.light || keptFrame(frame);
    if (awaited.kept) {
        // The link tells a frame missed only when the line stays silent through its reply
        // window, which a report of the board's own (a timer, the door, the cover) breaks. The
        // deadline is the link's own for an exchange behind the frames queued ahead.
        int ahead = 0;
        for (const Awaited& a : qAsConst(m_awaited))
            ahead += a.unanswered ? 0 : 1;
        awaited.deadline.setRemainingTime(kDeadlineMs + ahead * kDeadlinePerFrameAheadMs);
    }
    awaited.lateLimit.setRemainingTime(longestAnswerMs() * kLateEchoFactor);
    m_awaited.append(awaited);
    if (filterTarget(frame) >= 0) {
        m_earlierTurnMayReport = m_filterTurn != 0;
        m_filterTurn = awaited.id;
        m_filterTurnEchoed = false;
        m_filterTurnFrame = awaited;
    }
    armDeadline();
}

int BoardEchoes::longestAnswerMs()
{
    return kDeadlineMs + kMaxAwaited * kDeadlinePerFrameAheadMs;
}

void BoardEchoes::lampsShutDown()
{
    m_litLight = EnumOBJ::Unknow_LightType;
    m_maybeLit.clear();
}

bool BoardEchoes::lampsUncertain() const
{
    return !m_maybeLit.isEmpty();
}

QList<Data_Bits> BoardEchoes::putOutFirst(Ctrl_Bits command, const QList<Data_Bits>& data) const
{
    if (command != CmdGelLight && command != CmdMainLight && command != CmdMultLight)
        return {};
    QByteArray bytes;
    for (Data_Bits b : data)
        bytes.append(static_cast<char>(b));
    const QList<LightSwitch> switches = lightSwitches(bytes);
    if (switches.isEmpty())
        return {};
    QList<Data_Bits> out;
    for (const MaybeLit& lamp : m_maybeLit) {
        // A lamp the command switches itself, or all of them, needs no byte of its own.
        const bool switched = std::any_of(switches.begin(), switches.end(), [&](const LightSwitch& s) {
            return s.offByte == lamp.offByte || s.lightType == EnumOBJ::Unknow_LightType;
        });
        const Data_Bits off = static_cast<Data_Bits>(lamp.offByte);
        if (!switched && !out.contains(off))
            out << off;
    }
    return out;
}

QList<Data_Bits> BoardEchoes::everyLampOff() const
{
    QList<Data_Bits> out;
    for (const MaybeLit& lamp : m_maybeLit) {
        if (!out.contains(static_cast<Data_Bits>(lamp.offByte)))
            out << static_cast<Data_Bits>(lamp.offByte);
    }
    if (m_litLight != EnumOBJ::Unknow_LightType && !out.contains(static_cast<Data_Bits>(m_litOff)))
        out << static_cast<Data_Bits>(m_litOff);
    return out;
}

bool BoardEchoes::lightCommandPending() const
{
    for (const Awaited& a : m_awaited) {
        if (!a.unanswered && a.light)
            return true;
    }
    return false;
}

bool BoardEchoes::filterCommandPending() const
{
    return std::any_of(m_awaited.begin(), m_awaited.end(),
                       [](const Awaited& a) { return !a.unanswered && filterTarget(a.frame) >= 0; });
}

bool BoardEchoes::filterTurnFinished()
{
    if (m_filterTurn == 0)
        return false;
    if (!m_filterTurnEchoed) {
        if (m_earlierTurnMayReport) {
            m_earlierTurnMayReport = false;
            return false;
        }
        // With no earlier turn left to end, the report is of the latest command: the board has
        // carried it out, though its echo is late or lost. It stays awaited, done, so that a
        // late echo is still taken as its own.
        qWarning() << "滤光轮已报告转动完成，其指令的应答未到，视为已执行:" << m_filterTurnFrame.frame.toHex();
        const auto awaited = std::find_if(m_awaited.begin(), m_awaited.end(),
                                          [this](const Awaited& a) { return a.id == m_filterTurn; });
        if (awaited != m_awaited.end()) {
            m_filterTurnFrame = *awaited;
            awaited->unanswered = true;
            awaited->done = true;
        } else {
            m_filterTurnFrame.unanswered = true;  // forgotten: told missed long ago
        }
        armDeadline();
        carriedOut(m_filterTurnFrame, {});
    }
    m_filterTurn = 0;
    m_filterTurnEchoed = false;
    return true;
}

void BoardEchoes::replyArrived(const QByteArray& reply)
{
    forgetLostEchoes();
    // The echo contains the request frame; other replies contain none. The board answers in
    // order: an echo is the oldest command's it can be, also of one told missed (a slow board
    // echoes late), unless that one was followed by an identical command with nothing awaited
    // between them: then the echo is the newer one's (the older was lost, or its late echo
    // comes in the newer one's stead and the newer one's own takes the older's place).
    int at = -1;
    for (int i = 0; i < m_awaited.size(); ++i) {
        if (reply.contains(m_awaited.at(i).frame)) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return;
    if (m_awaited.at(at).unanswered) {
        for (int i = at + 1; i < m_awaited.size(); ++i) {
            if (m_awaited.at(i).unanswered)
                continue;
            if (reply.contains(m_awaited.at(i).frame))
                at = i;
            break;
        }
    }
    // The link's reply window of a frame ends when the next one is written: a frame the board
    // skipped is told by the echo of a later one. It is kept, told missed: a board busy with it
    // (a wheel that turns before it echoes) may still echo it after the later ones.
    const QList<QByteArray> missed = markMissed(at);
    const Awaited echoed = m_awaited.takeAt(at);
    if (echoed.done) {
        armDeadline();
        reportMissed(missed);
        return;
    }
    if (echoed.id == m_filterTurn)
        m_filterTurnEchoed = true;
    carriedOut(echoed, missed);
}

void BoardEchoes::carriedOut(const Awaited& echoed, const QList<QByteArray>& missed)
{
    // A late echo of a frame older than one already echoed for the same unit changes nothing:
    // the board carried them out in order, the newer last.
    const int filter = filterTarget(echoed.frame);
    if (filter >= 0 && echoed.id > m_filterFrom) {
        m_filterPosition = filter;
        m_filterFrom = echoed.id;
        if (echoed.id >= m_filterDoubt)
            m_filterDoubt = 0;
    }
    const int lens = lensTarget(echoed.frame);
    if (lens >= 0)
        m_lensPosition = lens;
    if (releasesDoor(echoed.frame))
        m_doorOpen = true;
    const QList<LightSwitch> switches = lightSwitchesOf(echoed.frame);
    applyLightSwitches(echoed.frame, echoed.id);
    armDeadline();
    // Told last: what the pages hear may send the next command.
    reportMissed(missed);
    if (!switches.isEmpty())
        emit lightCommandAnswered();
    if (filter >= 0)
        emit filterCommandAnswered();
    if (!echoed.unanswered)
        return;
    if (!switches.isEmpty() || filter >= 0)
        emit confirmedLate(!switches.isEmpty());
    // The unit whose miss the pages were told: a frame with a light told the light's alone.
    if (!switches.isEmpty())
        emit answeredLate(QStringLiteral("light"));
    else if (filter >= 0)
        emit answeredLate(QStringLiteral("filter"));
    if (lens >= 0)
        emit answeredLate(QStringLiteral("lens"));
    if (releasesDoor(echoed.frame))
        emit answeredLate(QStringLiteral("door"));
}

void BoardEchoes::applyLightSwitches(const QByteArray& frame, quint64 id)
{
    const bool newestLight = id >= m_lightFrom;
    for (const LightSwitch& s : lightSwitchesOf(frame)) {
        // A lamp a missed command may have lit is out once a later command put it out, and no
        // longer in doubt once its own late echo made it the confirmed light. One lit by a late
        // echo behind a newer light stays in doubt: nothing has put it out. A lamp is known by
        // its off byte: several lamps serve one light on different cabinets and paths.
        m_maybeLit.erase(std::remove_if(m_maybeLit.begin(), m_maybeLit.end(), [&](const MaybeLit& lamp) {
            const bool sameLamp = s.lightType == EnumOBJ::Unknow_LightType || s.offByte == lamp.offByte;
            if (!sameLamp)
                return false;
            return s.on ? newestLight && lamp.id <= id : lamp.id < id;
        }), m_maybeLit.end());
        if (!newestLight)
            continue;
        m_lightFrom = id;
        if (s.on) {
            m_litLight = s.lightType;
            m_litOff = s.offByte;
        } else if (s.lightType == EnumOBJ::Unknow_LightType || s.offByte == m_litOff) {
            m_litLight = EnumOBJ::Unknow_LightType;
        }
    }
}

void BoardEchoes::addMaybeLit(quint64 id, int lightType, quint8 offByte)
{
    m_maybeLit.erase(std::remove_if(m_maybeLit.begin(), m_maybeLit.end(),
                                    [&](const MaybeLit& lamp) { return lamp.offByte == offByte; }),
                     m_maybeLit.end());
    m_maybeLit << MaybeLit{id, lightType, offByte};
}

void BoardEchoes::exchangedElsewhere(const QByteArray& frame, bool answered)
{
    const QList<LightSwitch> switches = lightSwitchesOf(frame);
    if (switches.isEmpty())
        return;
    // Newer than every command sent here so far: the thread exchanged it after they went out.
    const quint64 id = ++m_lastId;
    if (answered) {
        applyLightSwitches(frame, id);
        emit lightCommandAnswered();
        return;
    }
    for (const LightSwitch& s : switches) {
        if (s.lightType != EnumOBJ::Unknow_LightType)
            addMaybeLit(id, s.lightType, s.offByte);
        else if (m_litLight != EnumOBJ::Unknow_LightType)
            addMaybeLit(id, m_litLight, m_litOff);
    }
    reportMissed({frame});
}

void BoardEchoes::frameUnanswered(const QByteArray& frame)
{
    // The line stayed silent for the frame written last: it was missed, and so was whatever
    // went before it and is still awaited.
    for (int i = 0; i < m_awaited.size(); ++i) {
        if (m_awaited.at(i).frame == frame && !m_awaited.at(i).unanswered) {
            const QList<QByteArray> missed = markMissed(i + 1);
            armDeadline();
            reportMissed(missed);
            return;
        }
    }
}

QList<QByteArray> BoardEchoes::markMissed(int end)
{
    QList<QByteArray> missed;
    for (int i = 0; i < end; ++i) {
        Awaited& a = m_awaited[i];
        if (a.unanswered)
            continue;
        a.unanswered = true;
        missed << a.frame;
        // The wheel may have turned to it (or not): no position is certain until it is told.
        const int filter = filterTarget(a.frame);
        if (filter >= 0 && a.id > m_filterFrom && (filter != m_filterPosition || m_filterDoubt != 0))
            m_filterDoubt = std::max(m_filterDoubt, a.id);
        // The board may have carried it out all the same: each lamp it switches on may be lit,
        // unless it is the confirmed light and stays lit either way.
        for (const LightSwitch& s : lightSwitchesOf(a.frame)) {
            if (!s.on || (s.lightType == m_litLight && a.id > m_lightFrom))
                continue;
            addMaybeLit(a.id, s.lightType, s.offByte);
        }
    }
    return missed;
}

void BoardEchoes::forgetLostEchoes()
{
    m_awaited.erase(std::remove_if(m_awaited.begin(), m_awaited.end(),
                                   [](const Awaited& a) { return a.unanswered && a.lateLimit.hasExpired(); }),
                    m_awaited.end());
}

void BoardEchoes::reportMissed(const QList<QByteArray>& frames)
{
    for (const QByteArray& frame : frames) {
        const QList<LightSwitch> switches = lightSwitchesOf(frame);
        if (!switches.isEmpty()) {
            qWarning() << "灯光指令无应答，灯光保持原状态:" << frame.toHex() << "lit:" << m_litLight;
            emit lightCommandUnanswered(switches.constLast().lightType, switches.constLast().on);
        }
        if (filterTarget(frame) >= 0) {
            qWarning() << "滤光轮指令无应答，滤光轮保持原位置:" << frame.toHex() << "position:" << filterPosition();
            emit filterCommandUnanswered(filterPosition(), !switches.isEmpty());
        }
        if (lensTarget(frame) >= 0) {
            qWarning() << "镜头指令无应答，镜头保持原位置:" << frame.toHex() << "position:" << m_lensPosition;
            emit lensCommandUnanswered(m_lensPosition);
        }
        if (releasesDoor(frame)) {
            qWarning() << "门指令无应答，门保持原状态:" << frame.toHex() << "open:" << m_doorOpen;
            emit doorCommandUnanswered(m_doorOpen);
        }
    }
}

void BoardEchoes::deadlinePassed()
{
    int end = 0;
    for (int i = 0; i < m_awaited.size(); ++i) {
        const Awaited& a = m_awaited.at(i);
        if (a.kept && !a.unanswered && a.deadline.hasExpired())
            end = i + 1;
    }
    const QList<QByteArray> missed = markMissed(end);
    armDeadline();
    reportMissed(missed);
}

void BoardEchoes::armDeadline()
{
    qint64 next = -1;
    for (const Awaited& a : qAsConst(m_awaited)) {
        if (!a.kept || a.unanswered)
            continue;
        const qint64 left = a.deadline.remainingTime();
        next = next < 0 ? left : std::min(next, left);
    }
    if (next < 0)
        m_deadlineTimer.stop();
    else
        m_deadlineTimer.start(int(next));
}
