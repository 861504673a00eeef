/*
 * Brings the instrument's devices up at start. The machine model row picks one of two paths: the
 * Kestrix camera path (initQIDevice) or the H695 camera path (initTSDevice). Both paths then open
 * the board's serial port, handshake with it and send the lights' timed shutdown. On the H695 path
 * the camera starts in its own thread while the board comes up, and camInitFinish is emitted from
 * cameraReady once that thread ends. Each failure is reported through reportError or the context
 * and ends bring-up with false; only a full success on a gel 20BW model goes on to start the lens
 * thread.
 */
#include "ic_maincontrol.h"

#include "asyncserialportthread.h"
#include "pacing.h"
#include "flowcontext.h"
#include "h695icecamctrl.h"
#include "inith695icecamerathread.h"
#include "initlensthread.h"
#include "kestrixctrl.h"
#include "lightctrl.h"
#include "machinemodel.h"
#include "modbusmaster.h"
#include "serialportlocator.h"
#include "useropts.h"

#include <QDebug>
#include <QThread>

namespace {
// Summed-binning index of the gel configuration once the Tucsen camera is up.
constexpr int kSum2BinIndex = 7;
} // namespace

// Blocks the calling thread for the requested time, scaled by pacing::scaledMs, so every pause in
// bring-up delays the caller by that much.
void IC_MainControl::pause(int ms)
{
    QThread::msleep(static_cast<unsigned long>(pacing::scaledMs(ms)));
}

// A machine name with no model row reports MachineErr and returns before any device is touched.
void IC_MainControl::initDevice()
{
    const MachineModel::Row* row = MachineModel::rowOf(m_machineName);
    if (!row) {
        m_context->reportError(EnumOBJ::MachineErr, unknownModelText());
        return;
    }
    // The authority type of the row chooses the camera path; a false result means an error was
    // already reported, so nothing more is logged or started.
    const bool up = MachineModel::isKestrix(row->authorityType) ? initQIDevice() : initTSDevice();
    if (!up)
        return;
    qDebug() << row->bringUpLine;
    // Only after a good handshake, and after the success line.
    if (MachineModel::isGelTS20BW(row->authorityType))
        startLensThread();
}

// The thread has no parent; it is kept by keepBringUpThread until it finishes and deleteLater
// frees it. Because the lambda's context is this object, lens errors are reported on this object's
// thread.
void IC_MainControl::startLensThread()
{
    auto* thread = new InitLensThread(nullptr);
    connect(thread, &InitLensThread::sig_LensErrorOccur, this, [this] { reportError(EnumOBJ::LensErr); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    keepBringUpThread(thread);
    thread->start(QThread::InheritPriority);
}

bool IC_MainControl::initTSDevice()
{
    // The camera thread runs alongside bringUpBoard below. When it finishes, its error signal is
    // disconnected first, then the thread is scheduled for deletion, and only then does
    // cameraReady emit camInitFinish.
    auto* cameraThread = new InitH695ICECameraThread(authorityType(), nullptr);
    connect(cameraThread, &InitH695ICECameraThread::sig_CamErrorOccur, this,
            [this] { reportError(EnumOBJ::CameraErr); });
    connect(cameraThread, &QThread::finished, this, [this, cameraThread] {
        disconnect(cameraThread, &InitH695ICECameraThread::sig_CamErrorOccur, this, nullptr);
        cameraThread->deleteLater();
        cameraReady();
    });
    keepBringUpThread(cameraThread);
    cameraThread->start(QThread::InheritPriority);

    // A failed board bring-up returns false at once; the camera thread started above keeps running
    // and still calls cameraReady when it ends.
    if (!bringUpBoard())
        return false;

    // Serial-lens models ask for zoom and then focus, 300 ms apart before scaling; the replies
    // come back through readDataHandle as MReadZoom and MReadFocus.
    if (MachineModel::hasSerialLens(authorityType())) {
        pause(300);
        lensCmd(CmdReadZoom, {});
        pause(300);
        lensCmd(CmdReadFocus, {});
    }
    return true;
}

void IC_MainControl::cameraReady()
{
    // The page reading sum2BinIndex on camInitFinish must already see the camera's index.
    h695ICECamCtrl->sum2BinIndex = kSum2BinIndex;
    setSum2BinIndex(kSum2BinIndex);
    emit camInitFinish();
}

// Here the camera starts synchronously, so camInitFinish is emitted before the board is opened.
// Once the board is up, the main light is switched off with filter 0.
bool IC_MainControl::initQIDevice()
{
    if (!kestrixCtrl->initCamera()) {
        qDebug() << "初始化和打开第一个QI695相机失败。";
        // Without an error the login page would wait for the camera for ever; the camera may
        // have reported it already.
        if (errorCode() != EnumOBJ::CameraErr)
            reportError(EnumOBJ::CameraErr);
        return false;
    }
    emit camInitFinish();

    if (!bringUpBoard())
        return false;

    m_context->sendLightCmd(CmdMainLight, {PowerOff, Filter0});
    return true;
}

// Order of steps: open the port and handshake, ask for the init status (whose reply gives the door
// and cover state), then load the stored auto-shutdown time and send it. The pauses space these
// frames out for the board.
bool IC_MainControl::bringUpBoard()
{
    if (!openSerialPort(SerialPortLocator::kBoardProductId)) {
        qDebug() << "初始化串口失败。";
        return false;
    }
    m_context->sendFrame(CmdInitStatus, {});
    pause(300);
    userOpt->loadUserOptsByName(UserOpts::OPT_LightAutoShutDownTime);
    qDebug() << "userOpt->lightAutoShutDownTime():" << userOpt->lightAutoShutDownTime();
    lightAutoShutDown(userOpt->lightAutoShutDownTime());
    pause(300);
    return true;
}

// Only the first port whose product id matches is opened, at 1200 baud. serialPortFound is set
// here and never cleared in this method.
bool IC_MainControl::openSerialPort(quint16 productId)
{
    const QList<SerialPortEntry> ports = SerialPortLocator::instance()->availablePorts();
    for (const SerialPortEntry& entry : ports) {
        if (entry.hasProductIdentifier && entry.productIdentifier == productId) {
            serialPortFound = true;
            serialPortThread->openPort(entry.portName, QSerialPort::Baud1200);
            pause(100);
            break;
        }
    }
    if (!serialPortFound) {
        reportError(EnumOBJ::SerialPortErr);
        return false;
    }

    pause(200);
    // The handshake is made the current command so that parseReply can match the reply to it. An
    // empty reply within kHandshakeWindowMs reports CommunicateErr; a reply that parses to
    // anything other than HandShake reports HandShakeErr.
    const QByteArray handshake = ModbusMaster::packFrame(CmdHandShake, 0, QList<Data_Bits>());
    serialPortThread->setCurCmd(handshake);
    QByteArray reply;
    serialPortThread->echo(handshake, reply, ASyncSerialPortThread::kHandshakeWindowMs);
    if (reply.isEmpty()) {
        reportError(EnumOBJ::CommunicateErr);
        return false;
    }
    if (ModbusMaster::parseReply(reply, serialPortThread->curCmd()) == HandShake) {
        qDebug() << "握手成功。";
        return true;
    }
    qDebug() << "握手失败。";
    reportError(EnumOBJ::HandShakeErr);
    return false;
}
