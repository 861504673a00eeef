#include "asyncserialportthread.h"

#include "lampexitlatch.h"
#include "modbusmaster.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace {
// A reply is whatever arrives until the line stays silent this long.
constexpr int kReplyGapMs = 50;
constexpr int kPassPauseMs = 20;
// A line that never falls silent must not keep the loop from its quit check.
constexpr int kMaxReplyBytes = 4096;
// Frames kept for their echo, and how long: a board that stops answering must not make the list
// grow, nor a frame it let pass take the echo of the same frame sent again much later.
constexpr int kMaxUnechoed = 32;
constexpr int kForgetEchoMs = 10000;
// The board's request to send the last frame again: it did not carry that frame out.
constexpr quint8 kRepeatRequest = 0xEE;
// Repeat requests a synchronous exchange answers by writing its frame again (the main thread
// sends its command again as often); one more and the exchange has no answer.
constexpr int kMaxSyncRepeats = 2;

quint8 replyCode(const QByteArray& reply)
{
    return reply.size() > 3 ? static_cast<quint8>(reply.at(3)) : 0;
}

quint8 frameCode(const QByteArray& frame)
{
    return frame.size() > 2 ? static_cast<quint8>(frame.at(2)) : 0;
}
// QSerialPort's blocking waits do not report a hung-up line (adapter unplugged, the other end
// of a pseudo-terminal closed): they just time out. Ask the descriptor.
bool lineHungUp(QSerialPort& serial)
{
#ifdef Q_OS_UNIX
    pollfd pfd{int(serial.handle()), 0, 0};
    return pfd.fd >= 0 && ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL));
#else
    Q_UNUSED(serial);
    return false;
#endif
}

} // namespace

QMutex ASyncSerialPortThread::mutex;

namespace {
ASyncSerialPortThread* g_instance = nullptr;

// The loop must have ended before the process tears down what it uses (its static mutex, the
// message handler): a thread still serving the line at exit crashed the program on its way out.
void stopAtExit()
{
    if (!g_instance || !g_instance->isRunning())
        return;
    g_instance->closePort();
    if (!g_instance->wait(5000))
        qWarning() << "serial thread did not end before exit";
}
} // namespace

ASyncSerialPortThread* ASyncSerialPortThread::getInstance()
{
    QMutexLocker lock(&mutex);
    if (!g_instance) {
        g_instance = new ASyncSerialPortThread();
        qAddPostRoutine(stopAtExit);
    }
    return g_instance;
}

ASyncSerialPortThread::ASyncSerialPortThread(QObject* parent)
    : QThread(parent)
{
}

ASyncSerialPortThread::~ASyncSerialPortThread()
{
    qDebug() << "~ASyncSerialPortThread";
    closePort();
    if (!wait(5000)) {
        qWarning() << "serial thread did not stop in time";
        wait();
    }
}

QByteArray ASyncSerialPortThread::curCmd() const
{
    QMutexLocker lock(&mutex);
    return m_curCmd;
}

void ASyncSerialPortThread::setCurCmd(const QByteArray& frame)
{
    QMutexLocker lock(&mutex);
    m_curCmd = frame;
    m_curCmdEchoed = false;
}

bool ASyncSerialPortThread::curCmdAwaited() const
{
    QMutexLocker lock(&mutex);
    return !m_curCmd.isEmpty() && !m_curCmdEchoed;
}

void ASyncSerialPortThread::openPort(QString name, QSerialPort::BaudRate baudrate)
{
    {
        QMutexLocker lock(&mutex);
        if (loopActive || isRunning()) {
            qWarning() << "openPort: serial thread already running" << portName;
            return;
        }
        portName = name;
        baudRate = baudrate;
        quitRequested = false;
        fatalError = false;
        // Active from here on, so that an echo made before the port is open waits for it.
        loopActive = true;
    }
    start(QThread::InheritPriority);
}

void ASyncSerialPortThread::closePort()
{
    QMutexLocker lock(&mutex);
    quitRequested = true;
}

void ASyncSerialPortThread::writeData(QByteArray data)
{
    send(data);
}

QByteArray ASyncSerialPortThread::send(const QByteArray& frame)
{
    qDebug() << "发送数据:" << frame.toHex();
    QMutexLocker lock(&mutex);
    const QByteArray data = allowedNow(frame);
    if (data.isEmpty())
        return data;
    if (txQueue.size() >= kMaxQueuedFrames) {
        qWarning() << "serial transmit queue full, dropping" << txQueue.head().frame.toHex();
        txQueue.dequeue();
    }
    txQueue.enqueue({data, 0});
    sendPending = true;
    return data;
}

void ASyncSerialPortThread::echo(QByteArray data, QByteArray& reply, int replyWindowMs)
{
    reply = syncExchange(data, true, replyWindowMs, nullptr);
}

QByteArray ASyncSerialPortThread::exchange(const QByteArray& frame, QByteArray* sent)
{
    return syncExchange(frame, false, kSyncTimeoutMs, sent);
}

void ASyncSerialPortThread::latchLampsOut()
{
    QMutexLocker lock(&mutex);
    if (lampsOutLatched)
        return;
    lampsOutLatched = true;
    qDebug() << "exit begun: no lamp is lit from now on";
    // What waits in the queue has not reached the board yet.
    for (int i = txQueue.size() - 1; i >= 0; --i) {
        Outgoing& out = txQueue[i];
        out.frame = allowedNow(out.frame);
        if (!out.frame.isEmpty())
            continue;
        if (out.syncId != 0) {
            syncReplies.insert(out.syncId, QByteArray());
            replyCondition.wakeAll();
        }
        txQueue.removeAt(i);
    }
    sendPending = !txQueue.isEmpty();
}

bool ASyncSerialPortThread::lampsLatched() const
{
    QMutexLocker lock(&mutex);
    return lampsOutLatched;
}

QByteArray ASyncSerialPortThread::allowedNow(const QByteArray& frame) const
{
    if (!lampsOutLatched)
        return frame;
    const QByteArray allowed = lampexit::withoutLighting(frame);
    if (allowed != frame)
        qDebug() << "exit begun, lamp bytes not sent:" << frame.toHex() << "->" << allowed.toHex();
    return allowed;
}

QByteArray ASyncSerialPortThread::syncExchange(const QByteArray& asked, bool endsLink, int replyWindowMs, QByteArray* sent)
{
    QMutexLocker lock(&mutex);
    if (!loopActive)
        return QByteArray();
    const QByteArray frame = allowedNow(asked);
    if (sent)
        *sent = frame;
    if (frame.isEmpty())
        return QByteArray();
    const quint64 id = ++lastSyncId;
    // Frames queued ahead are written first, each with its own reply window.
    QDeadlineTimer deadline(replyWindowMs + 1000 + txQueue.size() * (kSyncTimeoutMs / 4));
    txQueue.enqueue({frame, id, endsLink, replyWindowMs});
    sendPending = true;
    int repeatsSeen = 0;
    while (!syncReplies.contains(id) && loopActive) {
        if (replyCondition.wait(&mutex, deadline))
            continue;
        // A frame written again on the board's request has its reply window again.
        if (currentSyncId != id || syncRepeats <= repeatsSeen)
            break;
        repeatsSeen = syncRepeats;
        deadline.setRemainingTime(replyWindowMs + 1000);
    }
    const QByteArray reply = syncReplies.take(id);
    // Nobody waits for a frame that was still queued when the caller gave up.
    for (int i = 0; i < txQueue.size(); ++i) {
        if (txQueue.at(i).syncId == id) {
            txQueue.removeAt(i);
            break;
        }
    }
    return reply;
}

void ASyncSerialPortThread::errorHandle(QSerialPort::SerialPortError e)
{
    switch (e) {
    case QSerialPort::OpenError:
    // On this platform a port that is missing or not ours fails to open with these codes.
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
        qDebug() << "Err_OpenFail";
        emit sig_SerialPortErrorOccur();
        break;
    case QSerialPort::UnknownError:
        qDebug() << "Err_Unknow.";
        emit sig_SerialPortErrorOccur();
        break;
    case QSerialPort::ResourceError: {
        // The adapter is gone: every further read fails at once, so the loop must end.
        qDebug() << "Err_Unknow." << e;
        {
            QMutexLocker lock(&mutex);
            fatalError = true;
        }
        emit sig_SerialPortErrorOccur();
        break;
    }
    default:
        break;
    }
}

void ASyncSerialPortThread::run()
{
    qDebug() << "异步串口线程开始。";
    QString name;
    QSerialPort::BaudRate rate;
    {
        QMutexLocker lock(&mutex);
        name = portName;
        rate = baudRate;
    }
    QSerialPort serial;
    port = &serial;
    connect(&serial, &QSerialPort::errorOccurred, this, &ASyncSerialPortThread::errorHandle,
            Qt::DirectConnection);
    serial.setPortName(name);
    serial.setBaudRate(rate, QSerialPort::AllDirections);
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::OneStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!serial.open(QIODevice::ReadWrite)) {
        qDebug() << "打开串口失败。";
        finishLoop();
        return;
    }
    qDebug() << "打开串口成功。";
    // Bytes the adapter held from before the port was ours answer nothing we will send; left
    // in place they would be taken for the first reply.
    serial.clear(QSerialPort::Input);
    rxData.clear();
    serveLoop();
    finishLoop();
}

void ASyncSerialPortThread::serveLoop()
{
    QDeadlineTimer replyDeadline;
    int replyWindowMs = kSyncTimeoutMs;
    // An asynchronous frame's reply window: a board that lets it pass unanswered is logged.
    QDeadlineTimer asyncDeadline;
    forever {
        Outgoing out;
        bool haveFrame = false;
        {
            QMutexLocker lock(&mutex);
            if (quitRequested || fatalError)
                return;
            // While a synchronous exchange waits for its answer nothing else goes out.
            if (!(syncMode && waitingReply) && !txQueue.isEmpty()) {
                out = txQueue.dequeue();
                haveFrame = true;
                sendPending = !txQueue.isEmpty();
                txData = out.frame;
                syncMode = out.syncId != 0;
                currentSyncId = out.syncId;
                silenceEndsLink = out.silenceEndsLink;
                replyWindowMs = out.replyWindowMs;
                replyReady = false;
                syncRepeats = 0;
            }
        }
        if (haveFrame) {
            writeFrame(out.frame, out.syncId);
            QMutexLocker lock(&mutex);
            waitingReply = true;
            emptyReadCount = 0;
            if (syncMode)
                replyDeadline.setRemainingTime(replyWindowMs);
            else
                asyncDeadline.setRemainingTime(kSyncTimeoutMs);
        }

        bool syncWaiting;
        {
            QMutexLocker lock(&mutex);
            if (quitRequested || fatalError)
                return;
            syncWaiting = syncMode && waitingReply;
        }
        if (syncWaiting && replyDeadline.hasExpired()) {
            qDebug() << "syncserialport timeout";
            QMutexLocker lock(&mutex);
            answerExchange(QByteArray());
            emptyReadCount = 0;
            if (silenceEndsLink)
                return;
            continue;
        }

        QElapsedTimer readTime;
        readTime.start();
        const bool cutShort = readUntilSilent();
        if (rxData.isEmpty()) {
            if (lineHungUp(*port)) {
                errorHandle(QSerialPort::ResourceError);
                return;
            }
            QByteArray unanswered;
            {
                QMutexLocker lock(&mutex);
                if (syncWaiting)
                    ++emptyReadCount;
                if (waitingReply && !syncMode && asyncDeadline.hasExpired()) {
                    waitingReply = false;
                    unanswered = txData;
                }
            }
            if (!unanswered.isEmpty()) {
                qWarning() << "指令无应答:" << unanswered.toHex();
                emit frameUnanswered(unanswered);
            }
            // A port that fails its waits at once must not turn this into a busy loop.
            if (readTime.elapsed() < kReplyGapMs / 5)
                msleep(kPassPauseMs);
            continue;
        }

        QByteArray read = rxData;
        const QList<QByteArray> replies = ModbusMaster::takeWholeReplies(rxData, cutShort);
        read.chop(rxData.size());
        const Routed routed = routeReplies(read, replies);
        if (routed.dropped) {
            qDebug() << "丢弃无法作为应答的数据:" << read.size() << "bytes";
            continue;
        }
        if (!routed.writeAgain.isEmpty()) {
            qDebug() << "board asked for the frame again:" << routed.writeAgain.toHex();
            writeFrame(routed.writeAgain, routed.syncId);
            QMutexLocker lock(&mutex);
            replyDeadline.setRemainingTime(replyWindowMs);
        }
        for (const QByteArray& reply : routed.passOn)
            emit readData(reply);
        msleep(kPassPauseMs);
    }
}

bool ASyncSerialPortThread::readUntilSilent()
{
    // A read cut short by the size cap ends anywhere, a reply's first bytes in this one and its
    // last in the next: what may still start a reply is kept for the next read.
    rxData += port->readAll();
    forever {
        if (rxData.size() >= kMaxReplyBytes)
            return true;
        if (!port->waitForReadyRead(kReplyGapMs))
            return false;
        rxData += port->readAll();
        QMutexLocker lock(&mutex);
        if (quitRequested || fatalError)
            return false;
    }
}

void ASyncSerialPortThread::writeFrame(const QByteArray& frame, quint64 syncId)
{
    // A frame written again is awaited once, from now on.
    for (int i = 0; syncId != 0 && i < unechoed.size(); ++i) {
        if (unechoed.at(i).syncId == syncId) {
            unechoed.removeAt(i);
            break;
        }
    }
    if (unechoed.size() >= kMaxUnechoed)
        unechoed.removeFirst();
    unechoed.append({frame, syncId, QDeadlineTimer(kForgetEchoMs)});
    port->write(frame);
    // Only while bytes remain: a further wait would also swallow the start of the reply and
    // stretch its end-of-reply silence.
    while (port->bytesToWrite() > 0 && port->waitForBytesWritten(kReplyGapMs)) {
    }
}

void ASyncSerialPortThread::answerExchange(const QByteArray& reply)
{
    syncReplies.insert(currentSyncId, reply);
    replyReady = true;
    syncMode = false;
    waitingReply = false;
    replyCondition.wakeAll();
}

ASyncSerialPortThread::Routed ASyncSerialPortThread::routeReplies(const QByteArray& read,
                                                                  const QList<QByteArray>& replies)
{
    Routed routed;
    QMutexLocker lock(&mutex);
    // Whole replies go on one by one, whatever noise surrounds them. Bytes without one are
    // handed on only as the answer to the frame written last, and only when no longer than a
    // reply (a bad reply asks for a repeat); anything else cannot be a reply, and passing it on
    // would make every burst of a flooding board a repeat request queued ahead of the next real
    // command.
    if (replies.isEmpty()) {
        if (!waitingReply || read.size() > ModbusMaster::kLongestReply) {
            routed.dropped = true;
            return routed;
        }
        if (syncMode)
            syncReplies.insert(currentSyncId, read);
        else
            routed.passOn << read;
    }
    // A synchronous exchange takes the echo of its own frame, or an answer of its code. A repeat
    // request is no answer: the board did not carry the frame out, which goes again (as the
    // main thread sends its command again) until the board asks too often. The board may still
    // be sending echoes of frames written before, and reports of its own: those go on to the
    // listeners, who would miss a light or a wheel's end if the exchange took them.
    for (const QByteArray& reply : replies) {
        Unechoed echoed;
        const bool isEcho = takeEchoed(reply, &echoed);
        if (isEcho && echoed.frame == m_curCmd)
            m_curCmdEchoed = true;
        const bool inFlight = syncMode && !syncReplies.contains(currentSyncId);
        if (inFlight && !isEcho && replyCode(reply) == kRepeatRequest) {
            if (syncRepeats < kMaxSyncRepeats) {
                ++syncRepeats;
                routed.writeAgain = txData;
                routed.syncId = currentSyncId;
            } else {
                qWarning() << "board keeps asking for the frame again, given up:" << txData.toHex();
                syncReplies.insert(currentSyncId, QByteArray());
            }
        } else if (inFlight && (isEcho ? echoed.syncId == currentSyncId : replyCode(reply) == frameCode(txData))) {
            syncReplies.insert(currentSyncId, reply);
        } else if (isEcho && echoed.syncId != 0) {
            qDebug() << "同步指令应答超时后到达，忽略:" << reply.toHex();
        } else {
            routed.passOn << reply;
        }
    }
    emptyReadCount = 0;
    if (!syncMode) {
        waitingReply = false;
    } else if (syncReplies.contains(currentSyncId)) {
        answerExchange(syncReplies.value(currentSyncId));
        routed.writeAgain.clear();
    }
    return routed;
}

bool ASyncSerialPortThread::takeEchoed(const QByteArray& reply, Unechoed* echoed)
{
    while (!unechoed.isEmpty() && unechoed.first().forgetAt.hasExpired())
        unechoed.removeFirst();
    for (int i = 0; i < unechoed.size(); ++i) {
        if (!reply.contains(unechoed.at(i).frame))
            continue;
        // An exchange that gave up waits no more; the same frame sent again and still awaited
        // (a lamp command tried again after a lost answer, or queued by another thread) takes
        // the echo. Both switch alike.
        const auto awaited = [this](quint64 syncId) { return syncId == 0 || (syncMode && syncId == currentSyncId); };
        if (!awaited(unechoed.at(i).syncId)) {
            for (int k = i + 1; k < unechoed.size(); ++k) {
                if (awaited(unechoed.at(k).syncId) && unechoed.at(k).frame == unechoed.at(i).frame) {
                    i = k;
                    break;
                }
            }
        }
        *echoed = unechoed.takeAt(i);
        return true;
    }
    return false;
}

void ASyncSerialPortThread::finishLoop()
{
    if (port && port->isOpen()) {
        port->close();
        qDebug() << "关闭串口成功。";
    }
    port = nullptr;
    qDebug() << "异步串口线程退出。";
    QMutexLocker lock(&mutex);
    loopActive = false;
    syncMode = false;
    waitingReply = false;
    replyCondition.wakeAll();
}
