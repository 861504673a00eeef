// Device model of the virtual camera.

#include "device.h"

#include "cabinetstate.h"
#include "virtualscene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tucamsim {

// Any model other than FL9BW and S20Mini falls to the Cam695 table. Each table is a function-local
// static, so the returned reference stays valid for the whole run.
const ModelSpec& specOf(tucamtest::Model model)
{
    static const ModelSpec cam695 {2720, 2220, {1, 2, 4, 6, 8, 12, 16, 24}, {}, {}, "Cam695"};
    // One resolution only; binning comes from the table capability, and gain selects one of four
    // fixed factors instead of running in steps.
    static const ModelSpec fl9bw {3000, 3000, {1}, {1, 2, 3, 4, 6, 8}, {1.0, 2.0, 4.0, 8.0}, "FL9BW"};
    // Resolution 7 of this sensor sums 2 x 2 pixels; the other modes read the full sensor.
    static const ModelSpec s20 {4656, 3136, {1, 1, 1, 1, 1, 1, 1, 2}, {}, {}, "S20Mini"};
    switch (model) {
    case tucamtest::Model::FL9BW: return fl9bw;
    case tucamtest::Model::S20Mini: return s20;
    default: return cam695;
    }
}

Driver& driver()
{
    // One Driver for the process, built on first use; its constructor already puts one device in
    // place.
    static Driver d;
    return d;
}

const ModelSpec& spec()
{
    // Follows the current configured model, so a model change alters the ranges and binning of
    // every device at once.
    return specOf(driver().config.model);
}

// Lock held. Returns true with the scripted status when a script claims this call.
bool scripted(Driver& d, const char* function, int id, uint32_t& status)
{
    // A non-empty queue wins over an always-script. A queued success is used up but does not claim
    // the call, so the call goes on to the next lookup or runs normally.
    auto take = [&](const std::string& key) {
        auto it = d.scripts.find(key);
        if (it == d.scripts.end())
            return false;
        if (!it->second.queue.empty()) {
            status = it->second.queue.front();
            it->second.queue.pop_front();
            return status != TUCAMRET_SUCCESS;
        }
        if (it->second.always) {
            status = it->second.alwaysStatus;
            return true;
        }
        return false;
    };
    // The per-id key is tried first: function "F" with id 3 looks up "F#3", then "F". A negative
    // id skips the per-id key.
    if (id >= 0 && take(std::string(function) + "#" + std::to_string(id)))
        return true;
    return take(function);
}

uint32_t record(Driver& d, const char* function, std::vector<double> args, uint32_t status,
                const std::string& text)
{
    // A preview waits for a frame many times a second: a run of successful waits is kept as its
    // last one, so that the log of a program left previewing does not grow with every frame.
    if (status == TUCAMRET_SUCCESS && !d.log.empty() && d.log.back().function == function
        && d.log.back().status == status && std::strcmp(function, "TUCAM_Buf_WaitForFrame") == 0) {
        // The replaced entry takes the latest arguments and text, so the log shows the most recent
        // wait of the run.
        d.log.back() = {function, std::move(args), text, status};
        return status;
    }
    d.log.push_back({function, std::move(args), text, status});
    return status;
}

Device* deviceOf(Driver& d, HDTUCAM handle)
{
    for (auto& dev : d.devices) {
        // A matching pointer of a closed device yields null, so handles stay invalid after close.
        if (dev.get() == handle && dev->open)
            return dev.get();
    }
    return nullptr;
}

double scaled(double ms)
{
    // With time scale 0.5, 100 ms becomes 50 ms. A negative product is clamped to 0.
    return std::max(0.0, ms * vcab::timeScale());
}

Clock::duration msDuration(double ms)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

void updateTemperature(Device& dev)
{
    const auto now = Clock::now();
    // Measured from the last update, and the stamp is moved to now, so no interval is counted
    // twice. Call it before reading dev.temperature.
    const double seconds = std::chrono::duration<double>(now - dev.temperatureAt).count();
    dev.temperatureAt = now;
    const double tau = kCoolingTauSeconds * vcab::timeScale();
    const double target = coolingTarget(dev.prop[TUIDP_TEMPERATURE]);
    if (tau <= 0.0) {
        dev.temperature = target;
        return;
    }
    // Exponential approach to the target: after one tau, about 37 % of the gap remains. A time
    // scale of 0 gives tau 0, handled above as a jump straight to the target.
    dev.temperature = target + (dev.temperature - target) * std::exp(-seconds / tau);
}

double coolingTarget(double setValue)
{
    // A negative set value counts as 0, so every set value at or below 0 aims at the coldest
    // temperature.
    return tucamtest::kColdestCelsius + std::max(0.0, setValue);
}

double setValueFor(double celsius)
{
    Range r;
    propRange(TUIDP_TEMPERATURE, r);
    // Inverse of coolingTarget, clamped to the property range of -50 to 50.
    return std::clamp(celsius - tucamtest::kColdestCelsius, r.min, r.max);
}

bool capaRange(const Device&, int id, Range& r)
{
    const ModelSpec& s = spec();
    switch (id) {
    // Range is {min, max, default, step}. Cam695 has eight resolutions, so 0 to 7 with default 0.
    case TUIDC_RESOLUTION: r = {0, double(s.resolutionBinning.size() - 1), 0, 1}; return true;
    // Only 8 or 16 bits, with a step of 8 and a default of 16.
    case TUIDC_BITOFDEPTH: r = {8, 16, 16, 8}; return true;
    case TUIDC_ATEXPOSURE: r = {0, 2, 0, 1}; return true;
    case TUIDC_HORIZONTAL:
    case TUIDC_VERTICAL:
    case TUIDC_HISTC: r = {0, 1, 0, 1}; return true;
    case TUIDC_ATLEVELS: r = {0, 3, 0, 1}; return true;
    case TUIDC_IMGMODESELECT: r = {0, 5, 0, 1}; return true;
    case TUIDC_ATEXPOSURE_MODE: r = {0, 2, 0, 1}; return true;
    case TUIDC_BINNING_SUM:
        // Without a binning table the capability does not exist. resetDevice then stores no key
        // for it, and binningOf uses the resolution table instead.
        if (s.tableBinning.empty())
            return false;
        r = {0, double(s.tableBinning.size() - 1), 0, 1};
        return true;
    default: return false;
    }
}

bool propRange(int id, Range& r)
{
    const ModelSpec& s = spec();
    switch (id) {
    case TUIDP_GLOBALGAIN:
        // Stepped gain runs 0 to 500 with default 45. Table gain is an index, 0 to 3 for FL9BW.
        r = s.gainTable.empty() ? Range {0, 500, 45, 1} : Range {0, double(s.gainTable.size() - 1), 0, 1};
        return true;
    // Exposure in milliseconds, from 0.1 ms up to one hour.
    case TUIDP_EXPOSURETM: r = {0.1, 3600000.0, 50.0, 0.1}; return true;
    case TUIDP_BRIGHTNESS: r = {20, 255, 128, 1}; return true;
    case TUIDP_BLACKLEVEL: r = {0, 255, 12, 1}; return true;
    case TUIDP_TEMPERATURE: r = {-50, 50, 25, 1}; return true;
    case TUIDP_GAMMA: r = {0, 255, 100, 1}; return true;
    case TUIDP_CONTRAST: r = {0, 255, 128, 1}; return true;
    case TUIDP_LFTLEVELS: r = {0, 65534, 0, 1}; return true;
    case TUIDP_RGTLEVELS: r = {1, 65535, 65535, 1}; return true;
    case TUIDP_DPCLEVEL: r = {0, 3, 0, 1}; return true;
    case TUIDP_ATEXPOSURE_THRESHOLD: r = {0, 255, 5, 1}; return true;
    case TUIDP_EXPOSUREMAX: r = {1, 3600000.0, 3600000.0, 1}; return true;
    case TUIDP_GAINMAX: r = {0, 500, 500, 1}; return true;
    default: return false;
    }
}

void resetDevice(Device& dev, double ambient)
{
    // Replaces all state, so the device is closed, its buffer is emptied and its capture flags are
    // cleared.
    dev = Device();
    dev.temperature = ambient;
    Range r;
    for (int id : {TUIDC_RESOLUTION, TUIDC_BITOFDEPTH, TUIDC_ATEXPOSURE, TUIDC_HORIZONTAL, TUIDC_VERTICAL,
                   TUIDC_ATLEVELS, TUIDC_HISTC, TUIDC_IMGMODESELECT, TUIDC_ATEXPOSURE_MODE, TUIDC_BINNING_SUM}) {
        // Defaults come from the range tables, so a capability the model lacks gets no entry.
        if (capaRange(dev, id, r))
            dev.capa[id] = int32_t(r.def);
    }
    for (int id : {TUIDP_GLOBALGAIN, TUIDP_EXPOSURETM, TUIDP_BRIGHTNESS, TUIDP_BLACKLEVEL, TUIDP_GAMMA,
                   TUIDP_CONTRAST, TUIDP_LFTLEVELS, TUIDP_RGTLEVELS, TUIDP_DPCLEVEL, TUIDP_ATEXPOSURE_THRESHOLD,
                   TUIDP_EXPOSUREMAX, TUIDP_GAINMAX}) {
        if (propRange(id, r))
            dev.prop[id] = r.def;
    }
    // The cooler idles at ambient until a set-point is given.
    dev.prop[TUIDP_TEMPERATURE] = setValueFor(ambient);
    // The cooling clock starts here, so the first update measures from the reset.
    dev.temperatureAt = Clock::now();
}

int binningOf(const Device& dev)
{
    const ModelSpec& s = spec();
    if (!s.tableBinning.empty())
        return s.tableBinning[size_t(dev.capa.at(TUIDC_BINNING_SUM))];
    return s.resolutionBinning[size_t(dev.capa.at(TUIDC_RESOLUTION))];
}

double gainFactor(const Device& dev)
{
    const ModelSpec& s = spec();
    const double g = dev.prop.at(TUIDP_GLOBALGAIN);
    if (!s.gainTable.empty())
        return s.gainTable[size_t(std::clamp(int(g), 0, int(s.gainTable.size()) - 1))];
    // Stepped gain: 0 gives 1, 200 gives 10 and the default 45 gives about 1.68.
    return std::pow(10.0, g / 200.0);
}

double framePeriodMs(double exposureMs)
{
    // The period is at least 0.1 ms before time scaling, so it is never zero at a positive time
    // scale.
    return scaled(std::max(exposureMs, 0.1));
}

namespace {

vcab::FrameDelays delaysNow()
{
    Driver& d = driver();
    // Delays set by the test control override those read from the file.
    return d.delaysSet ? d.delays : vcab::fileFrameDelays();
}

// Frames on their way beyond these are lost, as from a full driver queue.
constexpr size_t kFramesOnTheirWay = 4;

} // namespace

void startCapture(Device& dev)
{
    // Frames still on their way from an earlier capture are dropped before the new one decides
    // between free run and host pace.
    dev.onItsWay.clear();
    dev.freeRun = false;
    beginFrame(dev);
}

void advanceFreeRun(Device& dev, Clock::time_point now)
{
    if (!dev.freeRun)
        return;
    // Loops so that a late call catches up on every frame whose exposure ended since the last one.
    for (;;) {
        if (!dev.exposingStarted) {
            if (now < dev.exposingFrom)
                return;
            dev.exposingStarted = true;
            // The exposure is taken when the frame begins, so a later change applies only to the
            // next frame.
            dev.exposingMs = dev.prop.at(TUIDP_EXPOSURETM);
        }
        const Clock::time_point end = dev.exposingFrom + msDuration(framePeriodMs(dev.exposingMs));
        if (now < end)
            return;
        const vcab::FrameDelays delays = delaysNow();
        // framesBegun counts each frame begun, so every frame draws its own jitter.
        Clock::time_point handAt = end + msDuration(scaled(delays.afterExposureMs(dev.framesBegun++)));
        // Handed over in the order taken.
        if (!dev.onItsWay.empty())
            handAt = std::max(handAt, dev.onItsWay.back().handAt);
        dev.onItsWay.push_back({dev.exposingMs, handAt});
        // The oldest frame is dropped once more than four are waiting.
        if (dev.onItsWay.size() > kFramesOnTheirWay)
            dev.onItsWay.pop_front();
        // The next frame begins at the later of this exposure's end and one read-out after this
        // frame began. With 10 ms exposure and 30 ms read-out from t=0, it begins at 30 ms.
        dev.exposingFrom = std::max(end, dev.exposingFrom + msDuration(scaled(std::max(delays.readoutMs, 0.1))));
        dev.exposingStarted = false;
    }
}

Clock::time_point nextFreeRunEvent(const Device& dev)
{
    // A pending hand-over is reported first. Otherwise the event is the next begin, or the end of
    // the exposure in progress.
    if (!dev.onItsWay.empty())
        return dev.onItsWay.front().handAt;
    if (!dev.exposingStarted)
        return dev.exposingFrom;
    return dev.exposingFrom + msDuration(framePeriodMs(dev.exposingMs));
}

void beginFrame(Device& dev)
{
    const vcab::FrameDelays delays = delaysNow();
    // Delays given (also during a capture): the camera runs on by itself from here.
    if (dev.trigger.nTgrMode == 0 && delays.any()) {
        dev.freeRun = true;
        dev.exposingStarted = false;
        dev.exposingFrom = Clock::now();
        advanceFreeRun(dev, dev.exposingFrom);
        return;
    }
    dev.exposingMs = dev.prop.at(TUIDP_EXPOSURETM);
    const double handOverMs = scaled(delays.afterExposureMs(dev.framesBegun++));
    // At 50 ms exposure, time scale 1 and a 5 ms hand-over, the frame is due 55 ms from now.
    dev.nextFrameAt = Clock::now() + msDuration(framePeriodMs(dev.exposingMs) + handOverMs);
}

void stopCaptureLocked(Driver& d, Device& dev)
{
    dev.onItsWay.clear();
    dev.freeRun = false;
    if (dev.capturing) {
        dev.capturing = false;
        // The generation change, with the notify, tells waiting threads that the capture they
        // waited on has ended. Nothing is notified when no capture was running.
        ++dev.captureGeneration;
        d.wake.notify_all();
    }
    // Cleared in every case, so a new capture never starts with an abort still latched.
    dev.abortLatched = false;
}

void fillRecord(const Device& dev, TUCAM_FRAME* frame)
{
    // Copies eight bytes, the seven letters and their terminating zero.
    std::memcpy(frame->szSignature, "TUFRAME", 8);
    frame->usHeader = kHeaderBytes;
    frame->usOffset = 0;
    frame->usWidth = uint16_t(dev.width);
    frame->usHeight = uint16_t(dev.height);
    // Row stride in bytes: a width of 2720 at 2 bytes gives 5440.
    frame->uiWidthStep = uint32_t(dev.width * dev.elemBytes);
    frame->ucDepth = uint8_t(dev.elemBytes * 8);
    frame->ucFormat = TUFRM_FMT_RAW;
    frame->ucChannels = 1;
    frame->ucElemBytes = uint8_t(dev.elemBytes);
    frame->uiIndex = dev.frameIndex;
    frame->uiImgSize = uint32_t(dev.width) * uint32_t(dev.height) * uint32_t(dev.elemBytes);
    frame->uiHstSize = 0;
    // The exposure this frame was taken at, in microseconds, in the record's spare word.
    frame->uiReserved = uint32_t(std::lround(dev.handedExposureMs * 1000.0));
    // Points into the device's buffer, so it is valid only until that buffer is resized or freed.
    frame->pBuffer = const_cast<uint8_t*>(dev.buffer.data());
}

// The camera's auto-exposure, after each new frame.
void autoExposeStep(Device& dev, const std::vector<uint16_t>& pixels, double frameExposureMs)
{
    // Mode 0 is off. Mode 2 switches itself off once settled, as a one-shot.
    const int mode = dev.capa[TUIDC_ATEXPOSURE];
    if (mode == 0 || pixels.empty())
        return;
    // Reused per thread, so the 65536 bins are not allocated again for every frame.
    static thread_local std::vector<uint32_t> histogram;
    histogram.assign(65536, 0);
    double sum = 0;
    for (uint16_t v : pixels) {
        sum += v;
        ++histogram[v];
    }
    // Dividing by 257 maps 16-bit values onto 0 to 255, the scale of the brightness property.
    const double mean8 = sum / double(pixels.size()) / 257.0;
    // The level below which 99.9 % of the pixels lie.
    const size_t top = pixels.size() / 1000;
    size_t above = 0;
    int peak = 65535;
    while (peak > 0 && above + histogram[size_t(peak)] <= top)
        above += histogram[size_t(peak--)];
    // In image mode 2 (the FL9BW's wide-range mode) the target counts on half the full scale.
    const double share = dev.capa[TUIDC_IMGMODESELECT] == 2 ? 0.5 : 1.0;
    const double target = dev.prop[TUIDP_BRIGHTNESS] * share;
    // The mean is floored at 0.5, so a black frame gives a large but finite factor.
    const double meanFactor = target / std::max(mean8, 0.5);
    // A peak at full scale gives 0.88, a shortening step.
    const double peakFactor = kPeakShare * 65535.0 / std::max(peak, 1);
    const bool meanOk = std::fabs(mean8 - target) <= dev.prop[TUIDP_ATEXPOSURE_THRESHOLD] * share;
    // Settled when the peak is the limit and is already within 4 % of its target.
    const bool peakHolds = peakFactor < meanFactor && std::fabs(peakFactor - 1.0) <= 0.04;
    if ((meanOk && peakFactor >= 1.0) || peakHolds) {
        if (mode == 2)
            dev.capa[TUIDC_ATEXPOSURE] = 0;
        return;
    }
    // Bounded to a factor of 0.25 to 4 per frame. With target 128, mean 64 and peak 30000,
    // meanFactor is 2 and peakFactor about 1.92, so the exposure grows by 1.92.
    const double factor = std::clamp(std::min(meanFactor, peakFactor), 0.25, 4.0);
    Range r;
    propRange(TUIDP_EXPOSURETM, r);
    // The exposure maximum property caps the step below the range limit.
    const double ceiling = std::min(r.max, dev.prop[TUIDP_EXPOSUREMAX]);
    dev.prop[TUIDP_EXPOSURETM] = std::clamp(frameExposureMs * factor, r.min, ceiling);
}

void applyDefects(const Device& dev, std::vector<uint16_t>& pixels)
{
    // Any defect-correction level above 0 hides every defect pixel.
    if (dev.prop.at(TUIDP_DPCLEVEL) > 0)
        return;
    const ModelSpec& s = spec();
    for (int i = 1; i <= kDefectPixels; ++i) {
        // Positions are derived from i alone, so the same sensor pixels are defective in every
        // frame. On Cam695, i=1 gives (997, 613), which is (498, 306) at binning 2 with origin 0.
        const int sx = (i * 997) % s.sensorWidth;
        const int sy = (i * 613) % s.sensorHeight;
        const int x = sx / dev.binning - dev.originX;
        const int y = sy / dev.binning - dev.originY;
        // Defects outside the region of interest are skipped.
        if (x >= 0 && y >= 0 && x < dev.width && y < dev.height)
            pixels[size_t(y) * size_t(dev.width) + size_t(x)] = 65535;
    }
}

void applyMirror(const Device& dev, std::vector<uint16_t>& pixels)
{
    const size_t w = size_t(dev.width), h = size_t(dev.height);
    if (dev.capa.at(TUIDC_HORIZONTAL)) {
        // Horizontal: each row is reversed in place.
        for (size_t y = 0; y < h; ++y)
            std::reverse(pixels.begin() + long(y * w), pixels.begin() + long((y + 1) * w));
    }
    if (dev.capa.at(TUIDC_VERTICAL)) {
        // Vertical: row y swaps with row h-1-y, and the middle row of an odd height stays put.
        // With both flags set, the image is turned by half a turn.
        for (size_t y = 0; y < h / 2; ++y)
            std::swap_ranges(pixels.begin() + long(y * w), pixels.begin() + long((y + 1) * w),
                             pixels.begin() + long((h - 1 - y) * w));
    }
}

} // namespace tucamsim
