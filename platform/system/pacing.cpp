#include "pacing.h"

#include "scaledtime.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pacing {

namespace {
// Constant-initialised: a scale handed in before main() is never overwritten.
std::atomic<double> current{1.0};
} // namespace

void setScale(double scale)
{
    current.store(scaledtime::valid(scale));
}

double scale()
{
    return current.load();
}

int scaledMs(double ms)
{
    return scaledtime::ms(ms, scale());
}

int32_t frameWaitMs(double exposureMs, double timeScale)
{
    // Read-out and transfer of the largest frame take seconds on the camera's time; the room is
    // real time, which a loaded machine stretches and no time scale shortens.
    constexpr double kReadOutMs = 10000.0;
    constexpr double kRoomMs = 15000.0;
    const double exposure = std::isfinite(exposureMs) ? std::max(0.0, exposureMs) : 0.0;
    const double t = (exposure + kReadOutMs) * scaledtime::valid(timeScale) + kRoomMs;
    return int32_t(std::min(t, double(INT32_MAX)));
}

int32_t frameWaitMs(double exposureMs)
{
    return frameWaitMs(exposureMs, scale());
}

} // namespace pacing
