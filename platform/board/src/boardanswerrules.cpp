/*
 * Turns the operator's virtualCabinet.ini lines into answer rules and decides which rule a request
 * falls under. changedAnswerRules asks the watched file for its text and parses it only when the
 * file has changed, so a caller keeps its previous rules otherwise. parseAnswerRules reads one
 * key=value line at a time and skips any line whose amount or bytes do not read.
 */
#include "boardanswerrules.h"

#include "answerrulesfile.h"
#include "watchedfile.h"

#include <sstream>

namespace vboard {

namespace {

vcab::WatchedFile& watchedRules()
{
    static auto* file = new vcab::WatchedFile; // the board thread may still look while the process ends
    return *file;
}

// Accepts one or two hex digits that stoul must consume entirely: "1F" gives 0x1F, while "1G"
// stops after one character and fails.
bool hexByte(const std::string& word, quint8& byte)
{
    if (word.empty() || word.size() > 2)
        return false;
    std::size_t used = 0;
    try {
        const unsigned long value = std::stoul(word, &used, 16);
        byte = static_cast<quint8>(value);
        return used == word.size();
    } catch (...) {
        return false;
    }
}

// The whole word must be decimal, from 0 to 600000: "250" reads, but "250ms" and "-5" do not.
bool number(const std::string& word, int& value)
{
    std::size_t used = 0;
    try {
        const long n = std::stol(word, &used, 10);
        if (used != word.size() || n < 0 || n > 600000)
            return false;
        value = int(n);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::vector<AnswerRule> parseAnswerRules(const std::string& text)
{
    std::vector<AnswerRule> rules;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = vcab::trimmedSetting(line.substr(0, eq));
        if (key != "boardDelay" && key != "boardDrop")
            continue;
        std::istringstream words(line.substr(eq + 1));
        std::vector<std::string> values;
        for (std::string word; words >> word;)
            values.push_back(word);
        AnswerRule rule;
        int amount = 0;
        // The first value is the delay in milliseconds or the drop count; boardDelay=0 is kept and
        // answers at once.
        if (values.empty() || !number(values.front(), amount))
            continue;
        if (key == "boardDelay") {
            rule.delayMs = amount;
        } else {
            // A drop names its command: dropping every answer is a silent board.
            if (values.size() < 2 || amount == 0)
                continue;
            rule.drop = true;
            rule.count = amount;
        }
        bool readable = true;
        // The second value is the command code and later ones the data prefix: "boardDrop=2 F1 05"
        // leaves unanswered the next two F1 requests whose data starts with 05; one unreadable
        // byte discards the line.
        for (std::size_t i = 1; i < values.size() && readable; ++i) {
            quint8 byte = 0;
            readable = hexByte(values[i], byte);
            if (i == 1) {
                rule.anyCode = false;
                rule.code = byte;
            } else {
                rule.dataPrefix.append(char(byte));
            }
        }
        if (readable)
            rules.push_back(rule);
    }
    return rules;
}

void setAnswerRulesFileLocator(std::function<std::string()> locator)
{
    watchedRules().setLocator(std::move(locator));
}

std::optional<std::vector<AnswerRule>> changedAnswerRules()
{
    std::string text;
    if (watchedRules().look(text) != vcab::WatchedFile::Look::Changed)
        return std::nullopt;
    return parseAnswerRules(text);
}

bool ruleMatches(const AnswerRule& rule, const Request& request)
{
    // A count of zero is used up; -1 never reaches it here.
    if (rule.count == 0)
        return false;
    if (!rule.anyCode && rule.code != request.code)
        return false;
    return request.data.startsWith(rule.dataPrefix);
}

} // namespace vboard
