#include "samplefile.h"

#include "cabinetstate.h"
#include "framedelays.h"
#include "watchedfile.h"

#include <mutex>
#include <sstream>

namespace vcab {

namespace {

struct Watch {
    WatchedFile file;
    std::mutex mutex;
    FrameDelays delays;   // of the file as last read
};

Watch& watch()
{
    static Watch* w = new Watch; // the camera threads may still look while the process ends
    return *w;
}

} // namespace

void setSampleFileLocator(std::function<std::string()> locator)
{
    Watch& w = watch();
    w.file.setLocator(std::move(locator));
    std::lock_guard<std::mutex> lock(w.mutex);
    w.delays = FrameDelays();
}

bool parseSampleSwitch(const std::string& text, bool& inPlace)
{
    std::istringstream lines(text);
    std::string line;
    bool found = false;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || trimmedSetting(line.substr(0, eq)) != "sample")
            continue;
        const std::string value = trimmedSetting(line.substr(eq + 1));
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
    const WatchedFile::Look look = w.file.look(text);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (look == WatchedFile::Look::Unchanged)
            return w.delays;
        w.delays = FrameDelays();
        if (look == WatchedFile::Look::Missing)
            return w.delays;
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
