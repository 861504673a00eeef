#pragma once
// A slow board, as real ones are: the wheel turns or the lamp lights before the echo leaves, and
// now and then an answer is lost. Rules come from the tests' control (boardtestcontrol.h) and from
// the operator's virtualCabinet.ini in the application folder; none by default, so the board
// answers at once.

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <string>
#include <vector>

namespace vboard {

// How the board answers the requests a rule matches: a request is carried out when it arrives
// (the lamps switch, the wheel turns), its echo leaves delayMs later or never. A late answer
// leaves on its own: the board serves the requests that follow meanwhile, so their echoes may
// come first (every answer late keeps them in order).
struct AnswerRule {
    bool anyCode = true;        // every request, else those of code
    quint8 code = 0;
    QByteArray dataPrefix;      // the request's data starts with these bytes (empty: any data)
    int delayMs = 0;
    // The answer, and all the board sends after it, leave only once this many further requests
    // have arrived (then delayMs later), ahead of their answers: a late echo that comes at a
    // chosen step of the program's commands, whatever the machine's speed. The tests' control
    // only.
    int afterRequests = 0;
    bool drop = false;          // carried out, never answered
    int count = -1;             // requests it still applies to; -1 for every one
};

// The board's lines of virtualCabinet.ini, one rule a line, bytes in hex:
//   boardDelay=<ms>                       every answer leaves ms after its request
//   boardDelay=<ms> <code> [<data>...]    only the answers of that command (and data prefix),
//                                         the others on time
//   boardDrop=<count> <code> [<data>...]  the next count such requests are never answered
// Lines of other keys and unreadable values are skipped.
std::vector<AnswerRule> parseAnswerRules(const std::string& text);
// Where the operator's file is; asked again until it answers a path. The board reads the file
// before each request when it has changed since its last look and then follows its rules
// alone (a missing file keeps the rules last read). An empty locator stops the watch.
void setAnswerRulesFileLocator(std::function<std::string()> locator);

} // namespace vboard
