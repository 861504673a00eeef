#pragma once
// Light, filter-wheel, lens and door commands on their way to the controller board. The board
// echoes a command it carries out, in the order it received them, even when late: an echo
// belongs to the oldest command it can be the echo of. What it echoed last (or reported since) is
// what the cabinet has, and what the pages show again when it lets a command pass unanswered. A
// command is missed when the link reports its reply window silent, when the
// board echoes one sent after it, or when no echo came in time. A miss is told to the pages, never
// raised as a device error: the board still answers, and a device error would keep the
// experiments closed at every later login. A missed command may have been carried out all the
// same: a lamp it switched on is in doubt, and the next light command puts it out first.
//
// The wheel reports the end of a turn without naming the turn, and a report sent just before a
// newer command reached the board arrives after that command was sent: only the turn of the
// latest filter command counts, once, and before its echo (a slow board turns, then echoes)
// only when no earlier turn may still report. A missed filter command may have turned the wheel all the same: the position is in doubt
// until an echo or the wheel's report of a later turn tells it. GUI thread only.

#include "devicecmd.h"
#include "enumobj.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class ASyncSerialPortThread;

class BoardEchoes : public QObject {
    Q_OBJECT
public:
    explicit BoardEchoes(ASyncSerialPortThread* link, QObject* parent = nullptr);

    // A request frame handed to the link. Nothing is awaited from a link that does not run: it
    // answers nothing and reports nothing.
    void sent(const QByteArray& frame);

    // A kept command not echoed this long after it was sent is missed, however many frames were
    // queued ahead of it.
    static int longestAnswerMs();

    // The light (EnumOBJ::LightType) the board has confirmed on by echoing a light command;
    // Unknow_LightType when it confirmed the lights off, or none yet.
    int litLight() const { return m_litLight; }
    // The board put its lamps out by itself (its timed shut-down): none is lit any more.
    void lampsShutDown();
    // A light command is on its way: neither echoed nor let pass by the board yet.
    bool lightCommandPending() const;
    // A lamp may be lit beside litLight: a command the board let pass unanswered switched it on,
    // and no light command it answered since has put it out.
    bool lampsUncertain() const;
    // The off bytes a light command with data sends first: those of the lamps in doubt that it
    // does not switch itself. Nothing for a command that switches no light.
    QList<Data_Bits> putOutFirst(Ctrl_Bits command, const QList<Data_Bits>& data) const;
    // The off bytes of every lamp that may be lit: those in doubt and the confirmed one.
    QList<Data_Bits> everyLampOff() const;
    // A light frame another thread exchanged with the board itself (a capture's lamps), once it
    // is over: answered, it switched its lamps as an echoed command does; unanswered, it may
    // have been carried out or not, so every lamp it switches may be lit (all of them after a
    // power-off) and the pages are told as of a missed command.
    void exchangedElsewhere(const QByteArray& frame, bool answered);

    // The wheel position (EnumOBJ::FilterType) of the filter command the board echoed last; the
    // reset ends at NoFilter, the 715/840 nm slot is F_840nm. -1 before the first, and while a
    // missed filter command may have turned the wheel elsewhere.
    int filterPosition() const { return m_filterDoubt != 0 ? -1 : m_filterPosition; }
    // A filter command is on its way: neither echoed, reported turned nor let pass yet.
    bool filterCommandPending() const;
    bool filterUncertain() const { return m_filterDoubt != 0; }
    // The lens position the board echoed a move to or reported last; -1 before the first.
    int lensPosition() const { return m_lensPosition; }
    // Whether the door is open as the board last confirmed it (an echoed release or its report).
    bool doorOpen() const { return m_doorOpen; }

    // A door report of the board.
    void doorReported(bool open) { m_doorOpen = open; }
    // A lens position report of the board.
    void lensReported(int position) { m_lensPosition = position; }
    // A filter-finished report: true when it ends the turn of the latest filter command; that
    // turn is then over, and a command whose echo has not come was carried out (its lamps too).
    // False for a report that may be of an earlier turn, a second report, or one with no filter
    // command of ours under way.
    bool filterTurnFinished();

signals:
    // The board echoed a light command; litLight is up to date.
    void lightCommandAnswered();
    // The board let a light command pass unanswered (the last light it switches, and how);
    // litLight is what it last confirmed.
    void lightCommandUnanswered(int lightType, bool on);
    // The board let a command of that unit pass unanswered; the argument is what it last
    // confirmed (as filterPosition, lensPosition, doorOpen). withLight: the same frame switched a
    // light, whose miss is told too (one message is enough for the operator).
    void filterCommandUnanswered(int position, bool withLight);
    void lensCommandUnanswered(int position);
    void doorCommandUnanswered(bool open);
    // The board echoed a command after it was told missed: the light or the wheel is as the
    // command asked after all, and no longer as the pages were told. light: the command switched
    // a light (else it only turned the wheel).
    void confirmedLate(bool light);
    // A command of unit ("light", "filter", "lens", "door") told missed was carried out after all;
    // a frame that switched a light as well counts as the light's.
    void answeredLate(const QString& unit);
    // The board echoed a filter command, or the wheel reported its turn; filterPosition is up to date.
    void filterCommandAnswered();

private:
    struct Awaited {
        QByteArray frame;
        quint64 id = 0;
        bool unanswered = false;  // reported, still taken by an echo that comes late
        bool kept = false;        // switches a light, turns the wheel, moves the lens or opens the door
        bool light = false;       // switches a light
        bool done = false;        // carried out (the wheel reported its turn): its echo only ends the wait
        QDeadlineTimer deadline;  // missed when not echoed by then (kept frames)
        QDeadlineTimer lateLimit; // once told missed, forgotten by then: its echo was lost
    };
    // A lamp a missed command switched on, and the byte that puts it out.
    struct MaybeLit {
        quint64 id;
        int lightType;
        quint8 offByte;
    };
    void replyArrived(const QByteArray& reply);
    void frameUnanswered(const QByteArray& frame);
    // Marks the awaited frames before end missed; returns those not marked before.
    QList<QByteArray> markMissed(int end);
    // Logs each missed frame and tells the pages of its units.
    void reportMissed(const QList<QByteArray>& frames);
    // Kept frames past their deadline, and all before them, are missed.
    void deadlinePassed();
    void armDeadline();
    // Commands told missed whose echo can no longer come.
    void forgetLostEchoes();
    // The lamps of an answered light frame (id), as the cabinet now has them.
    void applyLightSwitches(const QByteArray& frame, quint64 id);
    // lamp may be lit (replacing what was in doubt of it).
    void addMaybeLit(quint64 id, int lightType, quint8 offByte);
    // The board carried out the awaited frame (echoed, or the wheel reported its turn); missed:
    // the frames its echo told missed.
    void carriedOut(const Awaited& frame, const QList<QByteArray>& missed);

    ASyncSerialPortThread* m_link;
    QList<Awaited> m_awaited;
    QTimer m_deadlineTimer;
    quint64 m_lastId = 0;
    // The latest filter command, and whether the board has echoed it and its turn not yet ended.
    quint64 m_filterTurn = 0;
    bool m_filterTurnEchoed = false;
    Awaited m_filterTurnFrame;
    // The turn before the latest had not reported when the latest was sent: the next report
    // before the latest's echo may be that turn's.
    bool m_earlierTurnMayReport = false;
    // The newest missed filter command that may have turned the wheel; 0 when none.
    quint64 m_filterDoubt = 0;
    int m_filterPosition = -1;
    // The frames whose echoes set the filter and the light: an older one's late echo changes neither.
    quint64 m_filterFrom = 0;
    quint64 m_lightFrom = 0;
    int m_lensPosition = -1;
    bool m_doorOpen = false;
    int m_litLight = EnumOBJ::Unknow_LightType;
    quint8 m_litOff = PowerOff;
    QList<MaybeLit> m_maybeLit;
};
