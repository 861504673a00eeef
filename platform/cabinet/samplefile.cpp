#include "samplefile.h"

#include "cabinetstate.h"
#include "framedelays.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace vcab {

namespace {

struct Watch {
    std::mutex mutex;
    std::function<std::string()> locator;
    std::string path;
    // What the file was at the last look; a change of either reads it again.
    std::filesystem::file_time_type stamp{};
    std::uintmax_t size = 0;
    bool seen = false;
    FrameDelays delays;   // of the file as last read
};

Watch& watch()
{
    static Watch* w = new Watch; // the camera threads may still look while the process ends
    return *w;
}

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

void setSampleFileLocator(std::function<std::string()> locator)
{
    Watch& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.locator = std::move(locator);
    w.path.clear();
    w.seen = false;
    w.delays = FrameDelays();
}

bool parseSampleSwitch(const std::string& text, bool& inPlace)
{
    std::istringstream lines(text);
    std::string line;
    bool found = false;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || trimmed(line.substr(0, eq)) != "sample")
            continue;
        const std::string value = trimmed(line.substr(eq + 1));
        if (value == "out" || value == "in") {
            inPlace = value == "in";
            found = true;
        }
    }
    return found;
}

namespace {

// Reads the file again when it changed since the last look: the sample switch goes to the
// cabinet, the cameras' delays are kept for fileFrameDelays().
FrameDelays refresh()
{
    Watch& w = watch();
    std::string text;
    FrameDelays delays;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (w.path.empty()) {
            if (!w.locator)
                return w.delays;
            w.path = w.locator();
            if (w.path.empty())
                return w.delays;
        }
        std::error_code error;
        const auto stamp = std::filesystem::last_write_time(w.path, error);
        if (error) {
            w.seen = false;
            w.delays = FrameDelays();
            return w.delays;
        }
        const std::uintmax_t size = std::filesystem::file_size(w.path, error);
        if (error || (w.seen && stamp == w.stamp && size == w.size))
            return w.delays;
        w.seen = true;
        w.stamp = stamp;
        w.size = size;
        std::ifstream in(w.path);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        w.delays = FrameDelays();
        parseFrameDelays(text, w.delays);
        delays = w.delays;
    }
    bool inPlace = true;
    if (parseSampleSwitch(text, inPlace))
        CabinetState::instance().update([inPlace](CabinetSnapshot& s) { s.sampleInPlace = inPlace; });
    return delays;
}

} // namespace

void applySampleFile()
{
    refresh();
}

FrameDelays fileFrameDelays()
{
    return refresh();
}

} // namespace vcab
