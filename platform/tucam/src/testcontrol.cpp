// Test control of the virtual camera (tucam_test.h): configuration, scripted results, call log
// and a view of the device state. Not part of the driver interface.

#include "device.h"

#include <algorithm>

using namespace tucamsim;

// ---------------------------------------------------------------------------------------------
namespace tucamtest {

void reset(const Config& config)
{
    Driver& d = driver();
    // Every step runs under the driver lock, so API calls see either the old state or the new one.
    std::lock_guard<std::mutex> lock(d.mutex);
    for (auto& dev : d.devices) {
        stopCaptureLocked(d, *dev);
        dev->open = false;
    }
    // Woken after every capture is stopped, so waiting threads see the devices closed.
    d.wake.notify_all();
    d.config = config;
    d.apiInitialised = false;
    d.scripts.clear();
    d.log.clear();
    d.seed = config.seed;
    d.delaysSet = false;
    d.delays = vcab::FrameDelays();
    d.framesHeld = false;
    // Devices are only ever added, so a handle held by a stuck thread never dangles.
    while (d.devices.size() < size_t(std::max(1, config.cameraCount)))
        d.devices.push_back(std::make_unique<Device>());
    for (auto& dev : d.devices) {
        // A device with a thread still waiting in it keeps its state. Every other device starts
        // again at the ambient temperature.
        if (dev->pendingWaits == 0)
            resetDevice(*dev, config.ambientTemperature);
    }
}

bool setModel(Model model)
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    for (auto& dev : d.devices) {
        // Refused while any device is open, because the ranges and binning tables follow the
        // model.
        if (dev->open)
            return false;
    }
    d.config.model = model;
    return true;
}

void setSensorTemperature(double celsius)
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    for (auto& dev : d.devices) {
        dev->temperature = celsius;
        // The stamp restarts cooling from the given temperature at this moment.
        dev->temperatureAt = Clock::now();
    }
}

void setFrameDelays(const vcab::FrameDelays& delays)
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.delaysSet = true;
    // Read again at each frame begun, so a running capture picks up the new delays.
    d.delays = delays;
}

void holdFrames(bool held)
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.framesHeld = held;
    // Notified so that waiting threads check the hold again.
    d.wake.notify_all();
}

void scriptResults(const std::string& call, const std::vector<uint32_t>& statuses)
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    Script& s = d.scripts[call];
    // Appends to any queue already present for the key, which is a function name or "name#id".
    s.queue.insert(s.queue.end(), statuses.begin(), statuses.end());
}

void failAlways(const std::string& call, uint32_t status)
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    Script& s = d.scripts[call];
    s.always = true;
    // The always-status applies only once the queue for that key is empty.
    s.alwaysStatus = status;
}

void clearScripts()
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.scripts.clear();
}

std::vector<CallRecord> callLog()
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Returns a copy taken under the lock, so the caller may read it without holding the lock.
    return d.log;
}

std::vector<CallRecord> calls(const std::string& function, int id)
{
    std::vector<CallRecord> out;
    for (const CallRecord& r : callLog()) {
        // The first argument is taken as the id. A negative id matches every record of the
        // function, and a record without arguments never matches a non-negative id.
        if (r.function == function && (id < 0 || (!r.args.empty() && int(r.args[0]) == id)))
            out.push_back(r);
    }
    return out;
}

void clearCallLog()
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.log.clear();
}

DeviceState state()
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    DeviceState s;
    s.apiInitialised = d.apiInitialised;
    if (d.devices.empty())
        return s;
    // Only the first device is reported.
    Device& dev = *d.devices.front();
    s.open = dev.open;
    s.bufferAllocated = !dev.buffer.empty();
    s.capturing = dev.capturing;
    s.pendingWaits = dev.pendingWaits;
    s.width = dev.width;
    s.height = dev.height;
    s.binning = dev.binning;
    s.exposureMs = dev.prop.count(TUIDP_EXPOSURETM) ? dev.prop[TUIDP_EXPOSURETM] : 0.0;
    s.gain = dev.prop.count(TUIDP_GLOBALGAIN) ? dev.prop[TUIDP_GLOBALGAIN] : 0.0;
    // Advances the cooling model to now before reading the temperature.
    updateTemperature(dev);
    s.temperature = dev.temperature;
    s.framesDelivered = dev.framesDelivered;
    s.longestExposureMs = dev.longestExposureMs;
    // The exposure of the frame in progress, which may differ from exposureMs after a change.
    s.frameExposureMs = dev.exposingMs;
    return s;
}

void clearLongestExposure()
{
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    for (auto& dev : d.devices)
        dev->longestExposureMs = 0;
}

void sensorSize(Model model, int& width, int& height)
{
    // Takes no lock, since the model tables are fixed statics.
    const ModelSpec& s = specOf(model);
    width = s.sensorWidth;
    height = s.sensorHeight;
}

} // namespace tucamtest
