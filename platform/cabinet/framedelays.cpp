/*
 * Works out how long each frame waits after its exposure (read-out, transfer and a seeded jitter
 * share) and reads those settings from key=value text. afterExposureMs hashes the seed together
 * with the frame number, so the same seed and frame always give the same delay; parseFrameDelays
 * changes only the fields whose keys carry a usable number.
 */
#include "framedelays.h"

#include "watchedfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vcab {

namespace {

uint64_t mixed(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

double FrameDelays::afterExposureMs(uint64_t frame) const
{
    // The top 53 bits of the hash divided by 2^53 give a share in [0, 1); for example, jitter 100
    // with a share of 0.25 adds 25 ms.
    const double share = double(mixed(seed * 0x100000001B3ull ^ mixed(frame)) >> 11) / double(1ull << 53);
    return std::max(0.0, readoutMs) + std::max(0.0, transferMs) + std::max(0.0, jitterMs) * share;
}

bool parseFrameDelays(const std::string& text, FrameDelays& delays)
{
    std::istringstream lines(text);
    std::string line;
    bool found = false;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = trimmedSetting(line.substr(0, eq));
        const std::string value = trimmedSetting(line.substr(eq + 1));
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // A value such as "12ms" is skipped, because end stops at "m" instead of the string's end.
        if (value.empty() || *end != '\0' || !std::isfinite(number) || number < 0)
            continue;
        // For cameraJitterSeed, a fractional number is truncated, so "7.9" gives seed 7.
        if (key == "cameraReadoutMs")
            delays.readoutMs = number;
        else if (key == "cameraTransferMs")
            delays.transferMs = number;
        else if (key == "cameraJitterMs")
            delays.jitterMs = number;
        else if (key == "cameraJitterSeed")
            delays.seed = uint64_t(number);
        else
            continue;
        // Keys that are not recognised reach continue and never set found.
        found = true;
    }
    return found;
}

} // namespace vcab
