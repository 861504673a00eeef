/*
 * Lets a test steer and watch a running virtual board. Each call takes the board core's mutex and
 * writes to, or copies from, its script, which the board thread reads and counts down as requests
 * and replies pass. Setters replace the previous value rather than add to it, so
 * corruptNextReplies(2) followed by corruptNextReplies(1) leaves one reply to corrupt. Settings
 * last until they are changed, and clearLogs empties only the logs and the bad-frame count.
 */
#include "boardtestcontrol.h"

#include "boardcore.h"
#include "virtualboard.h"

namespace vboard {

BoardTestControl::BoardTestControl(VirtualBoard& board)
    : m_board(board)
{
}

void BoardTestControl::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.silent = silent;
}

void BoardTestControl::corruptNextReplies(int count)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.corruptCount = count;
}

// The cuts are byte offsets into the next reply only. That send takes them and leaves the list
// empty.
void BoardTestControl::splitNextReply(const std::vector<int>& cuts, int gapMs)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.splitCuts = cuts;
    m_board.d->m_script.splitGapMs = gapMs;
}

void BoardTestControl::requestRepeats(int count)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.repeatCount = count;
}

void BoardTestControl::ignoreRequests(quint8 code, int count)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.ignoredCode = code;
    m_board.d->m_script.ignoreCount = count;
}

void BoardTestControl::delayRequests(quint8 code, int delayMs, int count)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.slowCode = code;
    m_board.d->m_script.slowDelayMs = delayMs;
    m_board.d->m_script.slowCount = count;
}

// Rules added here are searched before those from the rules file, and the first match wins.
void BoardTestControl::addAnswerRule(const AnswerRule& rule)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.answerRules.push_back(rule);
}

void BoardTestControl::clearAnswerRules()
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.answerRules.clear();
}

// Only one hook is kept at a time. It fires once, on the first request with this code whose first
// data byte matches, and it runs outside the mutex so it may call back into this class.
void BoardTestControl::beforeRequest(quint8 code, quint8 firstByte, std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.hookCode = code;
    m_board.d->m_script.hookFirstByte = firstByte;
    m_board.d->m_script.hook = std::move(action);
}

void BoardTestControl::setHandshake(HandshakeMode mode)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.handshake = mode;
}

void BoardTestControl::setFrameGapMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.frameGapMs = ms;
}

void BoardTestControl::setReportLead(quint8 first, quint8 second)
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.reportLead = QByteArray(1, char(first)) + QByteArray(1, char(second));
}

// Goes through post because the send schedule belongs to the board thread. The bytes skip silence,
// corruption and splitting, but still wait their turn on the line.
void BoardTestControl::sendRaw(const QByteArray& bytes)
{
    BoardCore* core = m_board.d.get();
    core->post([core, bytes] { core->sendRaw(bytes); });
}

std::vector<QByteArray> BoardTestControl::receivedFrames() const
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    return m_board.d->m_script.received;
}

int BoardTestControl::badFrameCount() const
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    return m_board.d->m_script.badFrames;
}

std::vector<QByteArray> BoardTestControl::sentFrames() const
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    return m_board.d->m_script.sent;
}

void BoardTestControl::clearLogs()
{
    std::lock_guard<std::mutex> lock(m_board.d->m_mutex);
    m_board.d->m_script.received.clear();
    m_board.d->m_script.sent.clear();
    m_board.d->m_script.badFrames = 0;
}

// The board thread notifies this after logging each request. Returns false if the log holds fewer
// than count frames when timeoutMs runs out; frames logged before the call count too, unless
// clearLogs ran.
bool BoardTestControl::waitForReceived(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_board.d->m_mutex);
    return m_board.d->m_receivedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                                 [&] { return m_board.d->m_script.received.size() >= count; });
}

} // namespace vboard
