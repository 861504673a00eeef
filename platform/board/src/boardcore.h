#pragma once
// The board's I/O thread: reads requests from the pseudo-terminal, hands them to the model,
// paces and writes the frames, runs the motors' timers, and applies the scripted faults.

#include "boardmodel.h"
#include "boardprotocol.h"
#include "boardtestcontrol.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vboard {

class BoardCore : public BoardOutput {
public:
    using Clock = std::chrono::steady_clock;

    BoardCore();
    ~BoardCore() override;

    bool start();
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    std::string slavePath() const { return m_slavePath; }

    // BoardOutput, board thread only.
    void send(const QByteArray& frame) override;
    void after(int delayMs, std::function<void()> action) override;
    QByteArray report(quint8 code, quint8 status, const QByteArray& data) override;

    // Runs action on the board thread (any thread may call).
    void post(std::function<void()> action);

    // Scripted faults and logs, guarded by m_mutex.
    struct Script {
        bool silent = false;
        int corruptCount = 0;
        std::vector<int> splitCuts;
        int splitGapMs = 0;
        int repeatCount = 0;
        quint8 ignoredCode = 0;
        int ignoreCount = 0;
        quint8 slowCode = 0;
        int slowCount = 0;
        int slowDelayMs = 0;
        std::vector<AnswerRule> answerRules;      // the tests', before the file's
        std::vector<AnswerRule> fileAnswerRules;  // virtualCabinet.ini's, as read last
        quint8 hookCode = 0;
        quint8 hookFirstByte = 0;
        std::function<void()> hook;
        HandshakeMode handshake = HandshakeMode::Normal;
        int frameGapMs = 120;
        QByteArray reportLead = QByteArray("\x68\xA0", 2);
        std::vector<QByteArray> received;
        std::vector<QByteArray> sent;
        int badFrames = 0;
    };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_receivedChanged;
    Script m_script;

    // Writes bytes as they are, after the frames already queued (board thread).
    void sendRaw(const QByteArray& bytes);

private:
    void loop();
    void handleInput();
    void handleRequest(const Request& request);
    void runDue();
    void writeNow(const QByteArray& bytes);
    // Hands the line what it takes now; the rest waits for room.
    void flushLine();
    void wake();
    void closeAll();

    int m_master = -1;
    int m_heldSlave = -1;  // keeps the line up while the program has the port closed
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::string m_slavePath;
    std::thread m_thread;
    bool m_stopRequested = false;  // under m_mutex

    std::vector<std::function<void()>> m_posted;  // under m_mutex
    int m_listenerId = 0;

    // Board thread only.
    BoardModel m_model;
    RequestParser m_parser;
    Clock::time_point m_lastInput;
    std::multimap<Clock::time_point, std::function<void()>> m_timers;
    Clock::time_point m_lineFreeAt;
    // Written and not yet taken by the line: a full line holds the board back, as a wire that
    // carries the bytes at its own pace does, instead of losing them to a slow reader.
    QByteArray m_unwritten;
    bool m_droppingAnswer = false;  // the request carried out now goes unanswered
    // An answer held until that many more requests arrived; what the board sends meanwhile
    // waits behind it, in order.
    int m_holdRequests = 0;
    int m_holdDelayMs = 0;  // from the last of those requests
    // The answer of the request carried out now, to leave late on its own.
    bool m_collecting = false;
    std::vector<QByteArray> m_collected;
    std::vector<QByteArray> m_held;
    QByteArray m_lastReply;
};

} // namespace vboard
