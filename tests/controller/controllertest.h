#pragma once
// Fixture of the controller tests: one virtual cabinet per test case (a started board, a port
// locator that lists it, a serial link of its own and a controller on that link), and the log
// lines the code under test wrote.

#include "asyncserialportthread.h"
#include "boardtestcontrol.h"
#include "ic_maincontrol.h"
#include "serialportlocator.h"
#include "virtualboard.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <memory>

QByteArray hex(const char* text);
// The board carries out the next request of that command and first data byte, and its echo is
// lost (as boardDrop=1 in virtualCabinet.ini).
vboard::AnswerRule dropped(quint8 code, quint8 firstByte);

// Installs the process's log capture (once); clearLog forgets what was written so far.
void captureLog();
void clearLog();
QStringList logLines();
// Whether a line with exactly this text was written since the last clearLog().
bool logged(const QString& line);

class H695ICECamCtrl;

// The virtual Tucsen camera reset and opened for the configuration, with no frames kept and no
// abort or focus search left from an earlier case.
bool openFreshTucsen(H695ICECamCtrl* cam, int authorityType);
// Every frame's read-out endless (a camera that hands nothing over), or back to none.
void endlessReadOut(bool on);
// Leaves each of the gel, multi-fluorescence and Western-blot (Tucsen) pages whose flow holds a
// preview; true once none does, false at the deadline.
bool leaveTucsenPreviews(IC_MainControl* ctrl, int deadlineMs);

class ListLocator : public SerialPortLocator {
public:
    QList<SerialPortEntry> ports;
    QList<SerialPortEntry> availablePorts() override { return ports; }
};

class ControllerRig {
public:
    enum class Port { Listed, NotListed };
    explicit ControllerRig(Port port = Port::Listed);
    ~ControllerRig();

    // Opens the rig's link on the board without a handshake (tests of commands and replies).
    void openLink();
    // Every frame written since the last call, as hexadecimal text in order of writing: a
    // sentinel frame is written behind them and awaited, so none can still be on its way.
    QStringList written();

    vboard::VirtualBoard board;
    vboard::BoardTestControl control {board};
    ListLocator locator;
    std::unique_ptr<ASyncSerialPortThread> link;
    std::unique_ptr<IC_MainControl> ctrl;

private:
    size_t m_seen = 0;
};

// The virtual Tucsen camera reset and opened for authority, its frames, abort and focus
// flags as a fresh start leaves them, then a rig whose controller works in that mode; none when
// the camera did not open.
std::unique_ptr<ControllerRig> rigOnFreshTucsen(EnumOBJ::AuthorityType authority);

// This test program started again as a child with variable set (the child's own road in main),
// its errors forwarded; what it printed up to its first whole line, or up to its end. False when
// it did not start or printed no line before it ended or the deadline passed.
bool startChildUntilLine(QProcess& child, const char* variable, QByteArray* said, int deadlineMs = 180000);

// The end of a case on the Tucsen camera: the camera answers again, every preview is left (false
// when one is still held at the deadline), the rig goes and the camera is closed.
bool endTucsenCase(std::unique_ptr<ControllerRig>& rig, H695ICECamCtrl* cam, int deadlineMs);
