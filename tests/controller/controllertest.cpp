/*
 * Provides the controller-test fixture: a Qt message handler copies every log line into a
 * mutex-guarded list, and ControllerRig starts a virtual board, lists it through a port locator
 * and puts a controller on a serial link of its own. written() finds the frames the controller
 * sent by writing a sentinel request and reading the board's received frames up to it. It keeps
 * its place in m_seen between calls. The Tucsen helpers open a reset camera before a rig exists
 * and, at the end of a case, leave previews, destroy the rig and close the camera, in that order.
 */
#include "controllertest.h"

#include "cabinetstate.h"
#include "framedelays.h"
#include "gelflow.h"
#include "h695icecamctrl.h"
#include "multflow.h"
#include "testappdir.h"
#include "tucam_test.h"
#include "wbtsflow.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <array>

namespace {
QMutex g_logMutex;
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Qt may call the handler from any thread, hence the lock around each append. Every message type
// is kept.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&g_logMutex);
        g_log << message;
    }
    // Warnings still reach the test output.
    if (type != QtDebugMsg && g_previous)
        g_previous(type, context, message);
}

// A request the program never sends: its arrival shows that everything before it arrived.
const QByteArray kSentinel = QByteArray::fromHex("68a0b6007e");
} // namespace

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

void captureLog()
{
    // Installing twice would store collect itself as g_previous, and collect would then call
    // itself for each non-debug message.
    static bool installed = false;
    if (!installed) {
        g_previous = qInstallMessageHandler(collect);
        installed = true;
    }
}

// Builds a rule that fires once (count 1) for the given code when the data starts with firstByte.
vboard::AnswerRule dropped(quint8 code, quint8 firstByte)
{
    vboard::AnswerRule rule;
    rule.anyCode = false;
    rule.code = code;
    rule.dataPrefix = QByteArray(1, char(firstByte));
    rule.drop = true;
    rule.count = 1;
    return rule;
}

void clearLog()
{
    QMutexLocker lock(&g_logMutex);
    g_log.clear();
}

QStringList logLines()
{
    QMutexLocker lock(&g_logMutex);
    return g_log;
}

bool logged(const QString& line)
{
    return logLines().contains(line);
}

ControllerRig::ControllerRig(Port port)
    : link(std::make_unique<ASyncSerialPortThread>())
{
    // The shared cabinet state is reset first so that nothing from an earlier rig shows in this
    // one.
    vcab::CabinetState::instance().reset();
    board.start();
    if (port == Port::Listed) {
        SerialPortEntry entry;
        entry.portName = QString::fromStdString(board.slavePath());
        entry.hasProductIdentifier = true;
        entry.productIdentifier = SerialPortLocator::kBoardProductId;
        locator.ports << entry;
    }
    SerialPortLocator::setInstance(&locator);
    // The controller gets the raw link pointer. The destructor resets ctrl before link, so the
    // controller never outlives its link.
    ctrl = std::make_unique<IC_MainControl>(nullptr, link.get());
    captureLog();
    clearLog();
}

ControllerRig::~ControllerRig()
{
    ctrl.reset();
    link.reset();
    SerialPortLocator::setInstance(nullptr);
    board.stop();
}

void ControllerRig::openLink()
{
    link->openPort(QString::fromStdString(board.slavePath()), QSerialPort::Baud1200);
}

QStringList ControllerRig::written()
{
    // The sentinel is written after the frames to be collected, so reaching it means they have
    // been received.
    link->writeData(kSentinel);
    const std::vector<QByteArray> before = control.receivedFrames();
    size_t count = before.size();
    // The sentinel is the first frame of its kind after m_seen.
    auto sentinelAt = [this](const std::vector<QByteArray>& frames) {
        for (size_t i = m_seen; i < frames.size(); ++i)
            if (frames[i] == kSentinel)
                return i;
        return frames.size();
    };
    std::vector<QByteArray> frames = before;
    size_t at = sentinelAt(frames);
    // Each pass waits up to 5 s for one more frame. If none comes, at stays at frames.size(), and
    // every frame since m_seen is returned.
    while (at == frames.size() && control.waitForReceived(count + 1, 5000)) {
        frames = control.receivedFrames();
        count = frames.size();
        at = sentinelAt(frames);
    }
    QStringList out;
    for (size_t i = m_seen; i < at; ++i)
        out << QString::fromLatin1(frames[i].toHex());
    // This skips the sentinel. With m_seen 0 and frames A, B, S, at is 2, so A and B are returned
    // and m_seen becomes 3.
    m_seen = at + 1;
    return out;
}

bool openFreshTucsen(H695ICECamCtrl* cam, int authorityType)
{
    tucamtest::reset();
    if (!cam->openCamera(authorityType))
        return false;
    cam->frameStore().clearFrameCaches();
    cam->isAbort = false;
    cam->isFocusStop = true;
    return true;
}

void endlessReadOut(bool on)
{
    vcab::FrameDelays delays;
    // Setting 1e9 ms of read-out per frame makes it endless; 0 removes the delay.
    delays.readoutMs = on ? 1e9 : 0;
    tucamtest::setFrameDelays(delays);
}

bool leaveTucsenPreviews(IC_MainControl* ctrl, int deadlineMs)
{
    auto held = [ctrl] {
        return std::array<bool, 3> {ctrl->gel()->preview.thread() != nullptr, ctrl->mult()->preview.thread() != nullptr,
                                    ctrl->wbTS()->preview.thread() != nullptr};
    };
    // The states are captured first so that only the flows holding a preview are asked to exit.
    const std::array<bool, 3> before = held();
    if (before[0])
        ctrl->_GelTSExitExperiment();
    if (before[1])
        ctrl->_MultTSExitExperiment();
    if (before[2])
        ctrl->_WBTSExitExperiment();
    return waitFor([&] { return held() == std::array<bool, 3> {}; }, deadlineMs);
}

std::unique_ptr<ControllerRig> rigOnFreshTucsen(EnumOBJ::AuthorityType authority)
{
    if (!openFreshTucsen(H695ICECamCtrl::getInstance(), authority))
        return nullptr;
    auto rig = std::make_unique<ControllerRig>();
    rig->openLink();
    rig->ctrl->setAuthorityType(authority);
    return rig;
}

bool startChildUntilLine(QProcess& child, const char* variable, QByteArray* said, int deadlineMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForStarted(30000))
        return false;
    const bool ended = QTest::qWaitFor([&] {
        *said += child.readAllStandardOutput();
        return said->contains('\n') || child.state() != QProcess::Running;
    }, deadlineMs);
    // ended alone may mean the child quit, so success also needs a newline in said.
    return ended && said->contains('\n');
}

bool endTucsenCase(std::unique_ptr<ControllerRig>& rig, H695ICECamCtrl* cam, int deadlineMs)
{
    endlessReadOut(false);
    // A flow that still holds a thread is not torn down under it.
    if (!leaveTucsenPreviews(rig->ctrl.get(), deadlineMs))
        return false;
    // Objects queued with deleteLater are destroyed before the rig and camera go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rig.reset();
    cam->closeCamera();
    return true;
}
