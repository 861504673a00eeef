/*
 * Runs the virtual controller board on a pseudo-terminal. One thread polls the master side, parses
 * requests, applies the test script and passes requests to BoardModel, whose replies go through
 * send into a time-ordered timer queue that writes them to the line. Other threads reach the board
 * only through post (a queue plus a wake pipe) or through m_script under m_mutex. Timers, the line
 * buffer, hold and collect state and m_lastReply are touched only on the board thread, and cabinet
 * changes arrive through a listener that posts to it.
 */
#include "virtualboard.h"

#include "answerrulesfile.h"
#include "boardcore.h"
#include "cabinetstate.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace vboard {

namespace {
// A request cut off in mid-frame is dropped after this much silence, as the board's UART does.
constexpr auto kPartialTimeout = std::chrono::milliseconds(500);
// Longest poll wait, so the partial-frame timeout is checked even when nothing arrives.
constexpr int kIdlePollMs = 100;
// Bytes the board keeps for a line that does not take them (several floods' worth).
constexpr int kMaxUnwritten = 1 << 20;
} // namespace

BoardCore::BoardCore()
    : m_model(*this)
{
}

BoardCore::~BoardCore()
{
    stop();
}

bool BoardCore::start()
{
    if (m_thread.joinable())
        return true;
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return false;
    char name[128] = {};
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof(name)) != 0) {
        closeAll();
        return false;
    }
    m_slavePath = name;
    // Non-blocking, so neither a read nor a write can stall the loop; flushLine relies on EAGAIN.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    // The board holds a slave descriptor of its own, so the master does not see a hang-up while no
    // client has the device open.
    m_heldSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_heldSlave < 0) {
        closeAll();
        return false;
    }
    // Raw from the start: no echo or line editing by the terminal layer.
    termios tio{};
    if (tcgetattr(m_heldSlave, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B1200);
        cfsetospeed(&tio, B1200);
        tcsetattr(m_heldSlave, TCSANOW, &tio);
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        closeAll();
        return false;
    }
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Reset before the thread exists, so a start after stop does not exit at once.
        m_stopRequested = false;
    }
    m_lineFreeAt = Clock::now();
    // The listener runs on whichever thread changed the cabinet and must not block, so it only
    // posts. Silence is checked when the posted action runs, not when the change happened.
    m_listenerId = vcab::CabinetState::instance().addListener(
        [this](const vcab::CabinetSnapshot& before, const vcab::CabinetSnapshot& after) {
            post([this, before, after] {
                bool silent;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    silent = m_script.silent;
                }
                if (!silent)
                    m_model.cabinetChanged(before, after);
            });
        });
    m_thread = std::thread([this] { loop(); });
    return true;
}

void BoardCore::stop()
{
    // Removed before the join, so cabinet changes stop queueing work for the board.
    if (m_listenerId) {
        vcab::CabinetState::instance().removeListener(m_listenerId);
        m_listenerId = 0;
    }
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopRequested = true;
        }
        wake();
        m_thread.join();
    }
    // Timers, held replies and the parser state are dropped, so a later start begins on an empty
    // line; that start opens a new terminal, whose path may differ.
    closeAll();
    m_timers.clear();
    m_unwritten.clear();
    m_held.clear();
    m_holdRequests = 0;
    m_parser.reset();
    m_slavePath.clear();
}

void BoardCore::closeAll()
{
    for (int* fd : {&m_master, &m_heldSlave, &m_wakeRead, &m_wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void BoardCore::wake()
{
    if (m_wakeWrite >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] ssize_t written = ::write(m_wakeWrite, &byte, 1);
    }
}

void BoardCore::post(std::function<void()> action)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(std::move(action));
    }
    wake();
}

// Takes no lock, because timers are touched only on the board thread, where the model calls this.
void BoardCore::after(int delayMs, std::function<void()> action)
{
    m_timers.emplace(Clock::now() + std::chrono::milliseconds(delayMs), std::move(action));
}

QByteArray BoardCore::report(quint8 code, quint8 status, const QByteArray& data)
{
    QByteArray lead;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lead = m_script.reportLead;
    }
    return reportFrame(code, status, data, lead);
}

void BoardCore::send(const QByteArray& frame)
{
    QByteArray bytes = frame;
    std::vector<int> cuts;
    int splitGap = 0;
    int frameGap;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Order of precedence: silence or a dropped answer discards the frame, while collecting or
        // holding keeps it unaltered. Only a frame about to be scheduled is corrupted or split,
        // and held frames pass through here again when released.
        if (m_script.silent || m_droppingAnswer)
            return;
        if (m_collecting) {
            m_collected.push_back(frame);
            return;
        }
        if (m_holdRequests > 0) {
            m_held.push_back(frame);
            return;
        }
        if (frame.size() >= 3 && m_script.corruptCount > 0) {
            --m_script.corruptCount;
            // The third byte from the end is the checksum, since frames end with the checksum and
            // two '<', so the receiver sees a bad frame.
            bytes[bytes.size() - 3] = static_cast<char>(bytes.at(bytes.size() - 3) ^ 0x01);
        }
        cuts.swap(m_script.splitCuts);
        splitGap = m_script.splitGapMs;
        frameGap = m_script.frameGapMs;
    }
    // Kept as it was meant, so that a repeat request can be answered with the good frame.
    if (frame.size() != 8 || static_cast<quint8>(frame.at(3)) != ReportRepeatRequest)
        m_lastReply = frame;

    // Pieces queue behind whatever the line still owes. Example: 10 bytes, cuts {3,7}, split gap
    // 20, frame gap 5, line free at t gives bytes 0..2 at t, 3..6 at t+20 and 7..9 at t+40, with
    // the line free again at t+45.
    Clock::time_point due = std::max(Clock::now(), m_lineFreeAt);
    Clock::time_point last = due;
    int begin = 0;
    // The end is always a cut, so the last piece always goes out. Cuts out of order or past the
    // end are skipped, and a cut equal to the size adds no empty piece.
    cuts.push_back(bytes.size());
    for (int cut : cuts) {
        if (cut <= begin || cut > bytes.size())
            continue;
        const QByteArray piece = bytes.mid(begin, cut - begin);
        m_timers.emplace(due, [this, piece] { writeNow(piece); });
        begin = cut;
        last = due;
        due += std::chrono::milliseconds(splitGap);
    }
    m_lineFreeAt = last + std::chrono::milliseconds(frameGap);
}

void BoardCore::sendRaw(const QByteArray& bytes)
{
    const Clock::time_point due = std::max(Clock::now(), m_lineFreeAt);
    m_timers.emplace(due, [this, bytes] { writeNow(bytes); });
    int frameGap;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        frameGap = m_script.frameGapMs;
    }
    m_lineFreeAt = due + std::chrono::milliseconds(frameGap);
}

void BoardCore::writeNow(const QByteArray& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Logged as it is written, so a split reply appears as several entries.
        m_script.sent.push_back(bytes);
    }
    // Past 1 MiB pending, everything still unwritten is discarded and the new bytes are queued
    // after.
    if (m_unwritten.size() + bytes.size() > kMaxUnwritten) {
        // A line nobody drains for this long: the board gives up on the oldest bytes.
        std::fprintf(stderr, "virtual board: line full, %d bytes lost\n", int(m_unwritten.size()));
        m_unwritten.clear();
    }
    m_unwritten += bytes;
    flushLine();
}

void BoardCore::flushLine()
{
    int offset = 0;
    while (offset < m_unwritten.size()) {
        // Writes as much as the pty takes. On EAGAIN the rest waits for POLLOUT in the loop; any
        // other error discards everything pending.
        const ssize_t n = ::write(m_master, m_unwritten.constData() + offset, size_t(m_unwritten.size() - offset));
        if (n > 0) {
            offset += int(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;  // the loop writes the rest once the line has room
        } else {
            std::fprintf(stderr, "virtual board: write failed (%d)\n", errno);
            offset = m_unwritten.size();
        }
    }
    m_unwritten.remove(0, offset);
}

void BoardCore::loop()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopRequested)
                return;
        }
        int timeoutMs = kIdlePollMs;
        if (!m_timers.empty()) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_timers.begin()->first - Clock::now());
            // One millisecond is added because the cast rounds down: a timer 2.7 ms away gives 2,
            // so the wait is 3 and the timer is due when poll returns.
            timeoutMs = std::max<int>(0, std::min<int>(timeoutMs, int(wait.count()) + 1));
        }
        // Asks for POLLOUT only while bytes wait; otherwise poll would return at once on every
        // pass.
        const short lineEvents = short(POLLIN | (m_unwritten.isEmpty() ? 0 : POLLOUT));
        pollfd fds[2] = {{m_master, lineEvents, 0}, {m_wakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            // Drained completely, since several wakes may have piled up and one pass serves them
            // all.
            char drain[64];
            while (::read(m_wakeRead, drain, sizeof(drain)) > 0) {
            }
        }
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Taken under the lock and run outside it, so an action may post again or lock m_mutex
            // itself.
            posted.swap(m_posted);
        }
        for (auto& action : posted)
            action();
        if (ready > 0 && (fds[0].revents & POLLOUT))
            flushLine();
        if (ready > 0 && (fds[0].revents & POLLIN))
            handleInput();
        if (m_parser.hasPartial() && Clock::now() - m_lastInput > kPartialTimeout)
            m_parser.reset();
        runDue();
    }
}

void BoardCore::runDue()
{
    // Each action is moved out and erased before it runs, because it may add timers; ones it adds
    // that are already due can run in this same pass.
    while (!m_timers.empty() && m_timers.begin()->first <= Clock::now()) {
        auto action = std::move(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
        action();
    }
}

void BoardCore::handleInput()
{
    char buffer[4096];
    // One read per wake-up. Bytes beyond 4096 stay in the pty and poll reports them again on the
    // next pass.
    const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
    if (n <= 0)
        return;
    m_lastInput = Clock::now();
    const RequestParser::Result result = m_parser.feed(QByteArray(buffer, int(n)));
    bool silent;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script.badFrames += result.badFrames;
        silent = m_script.silent;
    }
    // A garbled request is answered with a repeat request, as the board does.
    for (int i = 0; i < result.badFrames && !silent; ++i)
        send(report(ReportRepeatRequest, 0x00, QByteArray()));
    // Repeat requests for garbled frames are queued ahead of the answers to good frames from the
    // same read.
    for (const Request& request : result.requests)
        handleRequest(request);
}

void BoardCore::handleRequest(const Request& request)
{
    bool silent;
    bool repeat = false;
    int delayMs = 0;
    HandshakeMode handshake;
    std::function<void()> hook;
    AnswerRule answer;
    // Read outside the lock. When the rules file has changed, its rules replace the previous file
    // rules as a whole.
    std::optional<std::vector<AnswerRule>> fileRules = changedAnswerRules();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (fileRules)
            m_script.fileAnswerRules = std::move(*fileRules);
        // Every request is logged, silenced or not, before any script rule applies.
        m_script.received.push_back(request.frame);
        silent = m_script.silent;
        if (!silent && m_script.ignoreCount > 0 && request.code == m_script.ignoredCode) {
            --m_script.ignoreCount;
            silent = true;
        }
        // A silenced request uses up no repeat, and a repeated one uses up no delay.
        if (!silent && m_script.repeatCount > 0) {
            --m_script.repeatCount;
            repeat = true;
        }
        handshake = m_script.handshake;
        if (!silent && !repeat && m_script.slowCount > 0 && request.code == m_script.slowCode) {
            --m_script.slowCount;
            delayMs = m_script.slowDelayMs;
        }
        // A matching rule is taken even if the request is silenced, and its count drops only while
        // it is above zero.
        for (auto* rules : {&m_script.answerRules, &m_script.fileAnswerRules}) {
            auto rule = std::find_if(rules->begin(), rules->end(), [&](const AnswerRule& r) { return ruleMatches(r, request); });
            if (rule != rules->end()) {
                answer = *rule;
                if (rule->count > 0)
                    --rule->count;
                break;
            }
        }
        if (m_script.hook && request.code == m_script.hookCode && !request.data.isEmpty()
            && quint8(request.data.at(0)) == m_script.hookFirstByte)
            hook = std::exchange(m_script.hook, {});
    }
    // Notified after the unlock, so waitForReceived finds the new frame when it wakes.
    m_receivedChanged.notify_all();
    // Every request counts down a hold, whatever its answer. Example: a rule with afterRequests 2
    // holds A's answer; B brings the count to 1 and its answer is held too; C brings it to 0, A's
    // and B's answers are sent, then C's.
    if (m_holdRequests > 0 && --m_holdRequests == 0) {
        // The held answer leaves now (or its delay later), ahead of this request's.
        if (m_holdDelayMs > 0)
            m_lineFreeAt = std::max(m_lineFreeAt, Clock::now() + std::chrono::milliseconds(m_holdDelayMs));
        std::vector<QByteArray> held;
        held.swap(m_held);
        for (const QByteArray& frame : held)
            send(frame);
    }
    // Runs before this request is answered, so it can change the script or the cabinet first.
    if (hook)
        hook();
    if (silent)
        return;
    if (repeat) {
        send(report(ReportRepeatRequest, 0x00, QByteArray()));
        return;
    }
    // 0xEE asks for the last reply again, sent as built before any corruption.
    if (request.code == 0xEE) {
        if (!m_lastReply.isEmpty())
            send(m_lastReply);
        return;
    }
    if (request.code == 0xA1 && handshake != HandshakeMode::Normal) {
        // A status byte no handshake carries: the frame is well formed but means something else.
        if (handshake == HandshakeMode::Wrong)
            send(reportFrame(0xA1, 0x03));
        return;
    }
    if (delayMs > 0) {
        // A slowed request is carried out later as a whole, so the cabinet changes late too.
        after(delayMs, [this, request] { m_model.execute(request); });
        return;
    }
    // Carried out now, answered later or never.
    if (answer.afterRequests > 0 && !answer.drop) {
        // Everything the board sends waits behind the held answer.
        m_holdRequests = answer.afterRequests;
        m_holdDelayMs = answer.delayMs;
    } else if (answer.delayMs > 0 && !answer.drop) {
        // The answer leaves on its own; the board serves the requests that follow meanwhile.
        m_collecting = true;
        // Collection catches only what execute sends right away. Reports the model schedules with
        // after go out at their own time.
        m_model.execute(request);
        m_collecting = false;
        std::vector<QByteArray> frames;
        frames.swap(m_collected);
        after(answer.delayMs, [this, frames] {
            for (const QByteArray& frame : frames)
                send(frame);
        });
        return;
    }
    // A dropped answer still changes the cabinet, and only the frames are discarded; with drop
    // set, a rule's hold or delay is ignored.
    m_droppingAnswer = answer.drop;
    m_model.execute(request);
    m_droppingAnswer = false;
}

VirtualBoard::VirtualBoard()
    : d(std::make_unique<BoardCore>())
{
    // The cabinet must outlive the process board, which is a static too.
    vcab::CabinetState::instance();
}

VirtualBoard::~VirtualBoard() = default;

bool VirtualBoard::start()
{
    return d->start();
}

void VirtualBoard::stop()
{
    d->stop();
}

bool VirtualBoard::isRunning() const
{
    return d->isRunning();
}

std::string VirtualBoard::slavePath() const
{
    return d->slavePath();
}

VirtualBoard& VirtualBoard::processBoard()
{
    // The cabinet state is created before the board, hence destroyed after it.
    vcab::CabinetState::instance();
    static VirtualBoard board;
    return board;
}

} // namespace vboard
