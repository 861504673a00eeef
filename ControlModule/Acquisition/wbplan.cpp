/*
 * These functions take no camera action. The capture thread fills an ExpListInput and a PlanInput
 * from the user options, asks framesToAcquire for the frame count and asks planFrame for each
 * frame's light and exposure. calcExposureTime, clampEstimate and estimationRect serve the
 * exposure estimation.
 */
#include "wbplan.h"

#include "pacing.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace wbplan {

// Example: 5 in unit 1 gives 5000 ms, and 2 in unit 2 gives 120000.
int toMilliseconds(int value, int unit)
{
    switch (unit) {
    case 0: return value;
    case 1: return value * 1000;
    case 2: return value * 60000;
    default: return 0;
    }
}

std::vector<int> buildExpTimeList(const ExpListInput& in)
{
    std::vector<int> list;
    if (in.listChanged) {
        for (const QString& piece : in.explicitList.split(QLatin1Char(','))) {
            bool ok = false;
            const int ms = piece.trimmed().toInt(&ok);
            // A list with a piece no camera takes (0, a word, nothing) is no list to run at all.
            if (!ok || ms <= 0)
                return {};
            list.push_back(ms);
        }
        return list;
    }
    const int first = toMilliseconds(in.first, in.firstUnit);
    const int delta = toMilliseconds(in.delta, in.deltaUnit);
    // With accumulation the list holds the first exposure followed by count-1 deltas; otherwise it
    // is a ramp. Example with first 2 s, delta 500 ms and count 3: the ramp is 2000, 2500, 3000,
    // and the accumulated list is 2000, 500, 500.
    if (in.integralAccumulate) {
        list.push_back(first);
        for (int k = 1; k < in.count; ++k)
            list.push_back(delta);
        return list;
    }
    for (int k = 0; k < in.count; ++k)
        list.push_back(first + k * delta);
    return list;
}

int framesToAcquire(const PlanInput& in, bool* bounded)
{
    if (bounded)
        *bounded = false;
    if (in.single)
        return (in.singleExposure == 0 || in.markerCapture) ? 1 : 2;
    // Without markerCapture, one lit marker frame comes before the samples. Example: count 5 with
    // a three-entry list gives n 6 and limit 4, so 4 frames are returned and bounded is set.
    int n = in.markerCapture ? in.multiCapCount : in.multiCapCount + 1;
    // Sample frames take their exposures from the list; never read past it.
    const int limit = int(in.expTimeList.size()) + (in.markerCapture ? 0 : 1);
    if (n > limit) {
        n = limit;
        if (bounded)
            *bounded = true;
    }
    return std::max(n, 0);
}

namespace {
int sumOf(const std::vector<int>& list, int count)
{
    long long s = 0;
    for (int k = 0; k < count && k < int(list.size()); ++k)
        s += list[size_t(k)];
    // The sum is taken in 64 bits and capped at INT32_MAX, so a long list cannot wrap.
    return int(std::min<long long>(s, INT32_MAX));
}
} // namespace

FramePlan planFrame(const PlanInput& in, int i)
{
    FramePlan p;
    auto marker = [&] {
        p.sample = false;
        p.light = Light::On;
        p.exposure = in.previewExposure;
    };
    if (in.single) {
        if (in.singleExposure == 0) {
            marker();
            p.savedAsMarker = true;
        } else if (in.markerCapture || i == 1) {
            p.sample = true;
            p.light = Light::Off;
            p.exposure = in.singleExposure;
        } else if (i == 0) {
            marker();
            p.savedAsMarker = true;
        }
        return p;
    }
    if (in.markerCapture) {
        p.sample = true;
        p.light = Light::Off;
        p.accumulated = sumOf(in.expTimeList, i);
        p.exposure = i < int(in.expTimeList.size()) ? in.expTimeList[size_t(i)] : 0;
    } else if (i == 0) {
        marker();
        p.savedAsMarker = true;
    } else if (i == 1) {
        p.sample = true;
        p.light = Light::Off;
        p.exposure = in.expTimeList.empty() ? 0 : in.expTimeList[0];
    } else {
        p.sample = true;
        p.accumulated = sumOf(in.expTimeList, i - 1);
        p.exposure = i - 1 < int(in.expTimeList.size()) ? in.expTimeList[size_t(i - 1)] : 0;
    }
    return p;
}

int32_t frameWaitMs(double exposureMs, double timeScale)
{
    return pacing::frameWaitMs(exposureMs, timeScale);
}

int calcExposureTime(int curExp, double grey, double target, bool isFL9BW, int binningIndex)
{
    if (grey <= 0)
        return 300000;
    const int b = std::max(binningFactor(isFL9BW, binningIndex), 1);
    const double k = binningIndex == 1 ? 0.9 : (binningIndex >= 2 && binningIndex <= 7) ? 1.2 : 0.6;
    // Example: curExp 100, grey 1000, target 2000, a table factor of 2 and binningIndex 3 on a
    // camera that is not FL9BW. That gives 64/4·100·2 = 3200, halved to 1600, then times 1.2 gives
    // 1920.
    double t = 64.0 / (b * b) * curExp * (target / grey);
    if (!isFL9BW)
        t *= 0.5;
    t *= k;
    if (!std::isfinite(t) || t > double(INT32_MAX))
        return INT32_MAX;
    if (t < double(INT32_MIN))
        return INT32_MIN;
    return int(t);
}

int clampEstimate(int estimate, int maximum)
{
    // A maximum below 1 is taken as 1. An estimate of 0 gives 1, and 5000 with maximum 3000 gives
    // 3000.
    return std::max(1, std::min(estimate, std::max(maximum, 1)));
}

cv::Rect estimationRect(cv::Size image, double x, double y, double width, double height)
{
    const cv::Rect wanted(int(image.width * x), int(image.height * y), int(image.width * width),
                          int(image.height * height));
    // Example: for an image 1000 wide with x 0.9 and width 0.2, the wanted rect spans 900 to 1100,
    // and the intersection keeps 900 to 1000.
    return wanted & cv::Rect(0, 0, image.width, image.height);
}

} // namespace wbplan
