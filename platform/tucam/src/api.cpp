// The driver interface of the virtual camera: every call takes the driver's lock, may be claimed
// by a test script, and is written to the call log with its status.

#include "device.h"

#include "cabinetstate.h"
#include "samplefile.h"
#include "virtualscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace tucamsim;

// ---------------------------------------------------------------------------------------------
// Driver interface

#define TUCAM_ENTER(name, id, ...)                                    \
    Driver& d = driver();                                             \
    std::unique_lock<std::mutex> lock(d.mutex);                       \
    const char* fn = name;                                            \
    std::vector<double> args {__VA_ARGS__};                           \
    {                                                                 \
        uint32_t s = 0;                                               \
        if (scripted(d, fn, id, s))                                   \
            return record(d, fn, args, s);                            \
    }

// Must come after TUCAM_ENTER, because it uses d, fn, args and the function's handle. An unknown
// handle is logged and answered with TUCAMRET_INVALID_HANDLE before any device state is touched.
#define TUCAM_DEVICE()                                                \
    Device* dev = deviceOf(d, handle);                                \
    if (!dev)                                                         \
        return record(d, fn, args, TUCAMRET_INVALID_HANDLE);

extern "C" {

TUCAMRET TUCAM_Api_Init(TUCAM_INIT* init, int32_t timeoutMs)
{
    // A scripted status is returned before any check in the function body, so it leaves the driver
    // and device state exactly as they were.
    TUCAM_ENTER("TUCAM_Api_Init", -1, double(timeoutMs))
    if (!init)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    d.apiInitialised = true;
    // A negative configured camera count is reported as 0 cameras, which gives TUCAMRET_NO_CAMERA.
    // The API still counts as initialised in that case.
    init->uiCamCount = uint32_t(std::max(0, d.config.cameraCount));
    return record(d, fn, args, init->uiCamCount ? TUCAMRET_SUCCESS : TUCAMRET_NO_CAMERA);
}

TUCAMRET TUCAM_Api_Uninit(void)
{
    TUCAM_ENTER("TUCAM_Api_Uninit", -1)
    for (auto& dev : d.devices) {
        stopCaptureLocked(d, *dev);
        dev->buffer.clear();
        dev->open = false;
    }
    d.apiInitialised = false;
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Dev_Open(TUCAM_OPEN* open)
{
    TUCAM_ENTER("TUCAM_Dev_Open", -1, open ? double(open->uiIdxOpen) : -1.0)
    if (!open)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    // The handle is cleared first, so every failure below leaves the caller holding a null handle.
    open->hIdxTUCam = nullptr;
    if (!d.apiInitialised || d.config.cameraCount <= 0)
        return record(d, fn, args, TUCAMRET_NO_CAMERA);
    // The index must be below both the configured camera count and the number of device objects.
    if (open->uiIdxOpen >= uint32_t(d.config.cameraCount) || open->uiIdxOpen >= d.devices.size())
        return record(d, fn, args, TUCAMRET_OUT_OF_RANGE);
    Device& dev = *d.devices[open->uiIdxOpen];
    if (dev.open)
        return record(d, fn, args, TUCAMRET_BUSY);
    // Each open starts from a freshly reset device at the configured ambient temperature.
    resetDevice(dev, d.config.ambientTemperature);
    dev.open = true;
    open->hIdxTUCam = &dev;
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Dev_Close(HDTUCAM handle)
{
    TUCAM_ENTER("TUCAM_Dev_Close", -1)
    TUCAM_DEVICE()
    stopCaptureLocked(d, *dev);
    dev->buffer.clear();
    dev->open = false;
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Dev_GetInfo(HDTUCAM handle, TUCAM_VALUE_INFO* info)
{
    // The script key uses the information item id, so a script such as "TUCAM_Dev_GetInfo#<id>"
    // can target a single item.
    TUCAM_ENTER("TUCAM_Dev_GetInfo", info ? info->nID : -1, info ? double(info->nID) : -1.0)
    TUCAM_DEVICE()
    if (!info || !info->pText || info->nTextSize <= 0)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    std::string text;
    if (info->nID == TUIDI_CAMERA_SN)
        text = d.config.identity;
    else if (info->nID == TUIDI_CAMERA_MODEL)
        text = spec().modelName;
    else
        return record(d, fn, args, TUCAMRET_NOT_SUPPORTED);
    // Text longer than nTextSize - 1 is cut off. For example, a 20-character identity with
    // nTextSize 8 gives 7 characters plus the NUL, and nValue becomes 7.
    std::snprintf(info->pText, size_t(info->nTextSize), "%s", text.c_str());
    info->nValue = int32_t(std::min<size_t>(text.size(), size_t(info->nTextSize - 1)));
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Capa_SetValue(HDTUCAM handle, int32_t id, int32_t value)
{
    TUCAM_ENTER("TUCAM_Capa_SetValue", id, double(id), double(value))
    TUCAM_DEVICE()
    Range r;
    if (!capaRange(*dev, id, r))
        return record(d, fn, args, TUCAMRET_NOT_SUPPORTED);
    // The range check comes before the busy check, so an out-of-range value during capture gets
    // TUCAMRET_INVALID_PARAM rather than TUCAMRET_BUSY. Bit depth must also be exactly 8 or 16
    // inside its range.
    if (value < r.min || value > r.max || (id == TUIDC_BITOFDEPTH && value != 8 && value != 16))
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    // Only the capabilities that change frame size or sample width are refused while capturing;
    // any other capability can be changed at any time.
    if ((id == TUIDC_RESOLUTION || id == TUIDC_BINNING_SUM || id == TUIDC_BITOFDEPTH) && dev->capturing)
        return record(d, fn, args, TUCAMRET_BUSY);
    dev->capa[id] = value;
    // A new readout size invalidates the region, as on the real sensor.
    if (id == TUIDC_RESOLUTION || id == TUIDC_BINNING_SUM)
        dev->roi = TUCAM_ROI_ATTR {0, 0, 0, 0, 0};
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Capa_GetValue(HDTUCAM handle, int32_t id, int32_t* value)
{
    TUCAM_ENTER("TUCAM_Capa_GetValue", id, double(id))
    TUCAM_DEVICE()
    Range r;
    // A null output pointer is refused before the capability is looked up, so it gets
    // TUCAMRET_INVALID_PARAM even for an unsupported id.
    if (!value)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    if (!capaRange(*dev, id, r))
        return record(d, fn, args, TUCAMRET_NOT_SUPPORTED);
    *value = dev->capa[id];
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Capa_GetAttr(HDTUCAM handle, TUCAM_CAPA_ATTR* attr)
{
    TUCAM_ENTER("TUCAM_Capa_GetAttr", attr ? attr->idCapa : -1, attr ? double(attr->idCapa) : -1.0)
    TUCAM_DEVICE()
    Range r;
    if (!attr)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    if (!capaRange(*dev, attr->idCapa, r))
        return record(d, fn, args, TUCAMRET_NOT_SUPPORTED);
    attr->nValMin = int32_t(r.min);
    attr->nValMax = int32_t(r.max);
    attr->nValDft = int32_t(r.def);
    attr->nValStep = int32_t(r.step);
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Capa_GetValueText(HDTUCAM handle, TUCAM_VALUE_INFO* info)
{
    TUCAM_ENTER("TUCAM_Capa_GetValueText", info ? info->nID : -1, info ? double(info->nID) : -1.0,
                info ? double(info->nValue) : -1.0)
    TUCAM_DEVICE()
    Range r;
    if (!info || !info->pText || info->nTextSize <= 0)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    if (!capaRange(*dev, info->nID, r))
        return record(d, fn, args, TUCAMRET_NOT_SUPPORTED);
    if (info->nValue < r.min || info->nValue > r.max)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    const ModelSpec& s = spec();
    char text[64];
    // For resolution and summed binning the value is an index into the model's binning table. The
    // text shows the binned frame size: a 2720 x 2220 sensor at binning 4 gives "680x555 (Bin4)".
    if (info->nID == TUIDC_RESOLUTION || info->nID == TUIDC_BINNING_SUM) {
        const int b = info->nID == TUIDC_RESOLUTION ? s.resolutionBinning[size_t(info->nValue)]
                                                    : s.tableBinning[size_t(info->nValue)];
        std::snprintf(text, sizeof text, "%dx%d (Bin%d)", s.sensorWidth / b, s.sensorHeight / b, b);
    } else {
        std::snprintf(text, sizeof text, "%d", info->nValue);
    }
    // The text is cut to fit nTextSize; unlike TUCAM_Dev_GetInfo, nValue keeps the value that was
    // asked about.
    std::snprintf(info->pText, size_t(info->nTextSize), "%s", text);
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Prop_SetValue(HDTUCAM handle, int32_t id, double value, int32_t channel)
{
    TUCAM_ENTER("TUCAM_Prop_SetValue", id, double(id), value, double(channel))
    TUCAM_DEVICE()
    Range r;
    if (!propRange(id, r))
        return record(d, fn, args, TUCAMRET_NOT_SUPPORTED);
    // Only channel 0 is accepted. NaN and infinite values are refused here, before they could
    // reach the range comparison.
    if (channel != 0 || !std::isfinite(value) || value < r.min || value > r.max)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    // The temperature is brought up to now before the new set-point is stored, so the time before
    // this call is worked out from the old set-point.
    if (id == TUIDP_TEMPERATURE)
        updateTemperature(*dev);
    // A new exposure is taken by the next frame: the one in progress keeps its own.
    if (dev->capturing)
        advanceFreeRun(*dev, Clock::now());
    dev->prop[id] = value;
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Prop_GetValue(HDTUCAM handle, int32_t id, double* value, int32_t channel)
{
    TUCAM_ENTER("TUCAM_Prop_GetValue", id, double(id), double(channel))
    TUCAM_DEVICE()
    Range r;
    if (!value || channel != 0)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    if (!propRange(id, r))
        return record(d, fn, args, TUCAMRET_NOT_SUPPORTED);
    // Reading the temperature gives the live sensor temperature, not the stored set value, so a
    // value read back can differ from the one that was set.
    if (id == TUIDP_TEMPERATURE) {
        updateTemperature(*dev);
        *value = dev->temperature;
    } else {
        *value = dev->prop[id];
    }
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Prop_GetAttr(HDTUCAM handle, TUCAM_PROP_ATTR* attr)
{
    TUCAM_ENTER("TUCAM_Prop_GetAttr", attr ? attr->idProp : -1, attr ? double(attr->idProp) : -1.0)
    TUCAM_DEVICE()
    Range r;
    if (!attr)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    if (!propRange(attr->idProp, r))
        return record(d, fn, args, TUCAMRET_NOT_SUPPORTED);
    attr->dbValMin = r.min;
    attr->dbValMax = r.max;
    attr->dbValDft = r.def;
    attr->dbValStep = r.step;
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Buf_Alloc(HDTUCAM handle, TUCAM_FRAME* frame)
{
    TUCAM_ENTER("TUCAM_Buf_Alloc", -1, frame ? double(frame->ucFormatGet) : -1.0,
                frame ? double(frame->uiRsdSize) : -1.0)
    TUCAM_DEVICE()
    if (!frame)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    // The buffer cannot be resized while capturing; TUCAM_Buf_Release stops capture first.
    if (dev->capturing)
        return record(d, fn, args, TUCAMRET_BUSY);
    const ModelSpec& s = spec();
    // Frame size, region and sample width are fixed here from the current capabilities and region.
    // Changes made after this call take effect only at the next TUCAM_Buf_Alloc.
    dev->binning = binningOf(*dev);
    const int fullW = s.sensorWidth / dev->binning, fullH = s.sensorHeight / dev->binning;
    if (dev->roi.bEnable) {
        dev->originX = dev->roi.nHOffset;
        dev->originY = dev->roi.nVOffset;
        // A region reaching past the frame edge is clipped. For example, a 1360-pixel-wide binned
        // frame with offset 1000 and width 500 gives width 360.
        dev->width = std::min(dev->roi.nWidth, fullW - dev->originX);
        dev->height = std::min(dev->roi.nHeight, fullH - dev->originY);
    } else {
        dev->originX = dev->originY = 0;
        dev->width = fullW;
        dev->height = fullH;
    }
    dev->elemBytes = dev->capa[TUIDC_BITOFDEPTH] == 8 ? 1 : 2;
    try {
        // The buffer holds a header of kHeaderBytes followed by the pixels, and starts out zeroed.
        // If allocation fails, the size fields above have already been changed.
        dev->buffer.assign(kHeaderBytes + size_t(dev->width) * size_t(dev->height) * size_t(dev->elemBytes), 0);
    } catch (const std::bad_alloc&) {
        return record(d, fn, args, TUCAMRET_NO_MEMORY);
    }
    // The frame count starts again from 0 for the new buffer.
    dev->frameIndex = 0;
    fillRecord(*dev, frame);
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Buf_Release(HDTUCAM handle)
{
    TUCAM_ENTER("TUCAM_Buf_Release", -1)
    TUCAM_DEVICE()
    stopCaptureLocked(d, *dev);
    dev->buffer.clear();
    // shrink_to_fit gives the memory back, where TUCAM_Dev_Close only clears the buffer. With the
    // buffer empty, TUCAM_Cap_Start returns TUCAMRET_NOT_READY until a new TUCAM_Buf_Alloc.
    dev->buffer.shrink_to_fit();
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Buf_AbortWait(HDTUCAM handle)
{
    TUCAM_ENTER("TUCAM_Buf_AbortWait", -1)
    TUCAM_DEVICE()
    if (dev->pendingWaits > 0) {
        ++dev->abortSeq;
        // With no wait pending and no capture running, the call has no effect but still reports
        // success.
        d.wake.notify_all();
    } else if (dev->capturing) {
        // Latched so that an abort racing the caller's next wait is not lost.
        dev->abortLatched = true;
    }
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Buf_WaitForFrame(HDTUCAM handle, TUCAM_FRAME* frame, int32_t timeoutMs)
{
    TUCAM_ENTER("TUCAM_Buf_WaitForFrame", -1, double(timeoutMs))
    TUCAM_DEVICE()
    if (!frame)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    // Waiting needs both a running capture and an allocated buffer.
    if (!dev->capturing || dev->buffer.empty())
        return record(d, fn, args, TUCAMRET_NOT_READY);
    // A latched abort ends exactly one wait and is then cleared.
    if (dev->abortLatched) {
        dev->abortLatched = false;
        return record(d, fn, args, TUCAMRET_ABORT);
    }
    // These values are noted on entry; if either changes during the wait, or during rendering
    // below, the capture was aborted, stopped or restarted.
    const uint64_t generation = dev->captureGeneration;
    const uint64_t abortSeq = dev->abortSeq;
    // A negative timeout counts as 0: the loop then checks once and times out unless a frame is
    // already due.
    const auto timeoutAt = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    // Counting the pending waits lets TUCAM_Buf_AbortWait choose between waking waiters and
    // latching the abort.
    ++dev->pendingWaits;
    uint32_t status = TUCAMRET_SUCCESS;
    for (;;) {
        if (dev->abortSeq != abortSeq || !dev->capturing || dev->captureGeneration != generation || !dev->open) {
            status = TUCAMRET_ABORT;
            break;
        }
        const auto now = Clock::now();
        bool due;
        Clock::time_point dueAt;
        // In free run, a frame is due once the earliest frame on its way has reached its hand-over
        // time, and the wait sleeps until the next free-run event.
        if (dev->freeRun) {
            advanceFreeRun(*dev, now);
            due = !dev->onItsWay.empty() && now >= dev->onItsWay.front().handAt;
            dueAt = nextFreeRunEvent(*dev);
        } else {
            // In trigger mode 0 frames come by themselves; in mode 1 a frame needs a software
            // trigger first. Until that trigger arrives, the wait sleeps until its timeout or
            // until TUCAM_Cap_DoSoftwareTrigger wakes it.
            const bool ready = dev->trigger.nTgrMode == 0 || dev->triggered;
            due = ready && now >= dev->nextFrameAt;
            dueAt = ready ? dev->nextFrameAt : timeoutAt;
        }
        // While frames are held, a frame that has fallen due is treated as not due. The wait then
        // sleeps until its timeout unless a notification wakes it.
        if (due && d.framesHeld) {
            due = false;
            dueAt = timeoutAt;
        }
        if (due)
            break;
        // The timeout is checked after the due test, so a frame that falls due exactly at the
        // timeout is still delivered.
        if (now >= timeoutAt) {
            status = TUCAMRET_TIMEOUT;
            break;
        }
        // wait_until releases the driver lock while it sleeps. It wakes at the earlier of the due
        // time and the timeout, or on any notify_all.
        d.wake.wait_until(lock, std::min(dueAt, timeoutAt));
    }
    --dev->pendingWaits;
    if (status != TUCAMRET_SUCCESS)
        return record(d, fn, args, status);
    // The trigger is used up by this frame, so the next frame in trigger mode needs another
    // software trigger.
    dev->triggered = false;
    if (dev->freeRun) {
        dev->handedExposureMs = dev->onItsWay.front().exposureMs;
        dev->onItsWay.pop_front();
    } else {
        dev->handedExposureMs = dev->exposingMs;
    }

    vcab::SceneRequest req;
    const ModelSpec& s = spec();
    req.sensorWidth = s.sensorWidth;
    req.sensorHeight = s.sensorHeight;
    // The origin is kept in binned pixels and the scene needs sensor pixels: an origin of 100 at
    // binning 2 becomes 200.
    req.originX = dev->originX * dev->binning;
    req.originY = dev->originY * dev->binning;
    req.width = dev->width;
    req.height = dev->height;
    req.binning = dev->binning;
    req.exposureMs = dev->handedExposureMs;
    req.gain = gainFactor(*dev);
    req.blackLevel = int(dev->prop[TUIDP_BLACKLEVEL]);
    // The seed is shared by all devices and goes up by one for every frame rendered, so no two
    // frames get the same noise.
    req.seed = d.seed++;
    vcab::applySampleFile();
    const vcab::CabinetSnapshot cabinet = vcab::CabinetState::instance().snapshot();
    // The lens position comes from the cabinet snapshot for every model, read from a different
    // source for the S20Mini than for the other models, each with its own focus steps per pixel.
    req.lensPosition = d.config.model == tucamtest::Model::S20Mini ? cabinet.smbusFocus : vcab::boardLensPosition(cabinet);
    req.focusStepsPerPixel =
        d.config.model == tucamtest::Model::S20Mini ? vcab::kSmbusLensStepsPerPixel : vcab::kBoardLensStepsPerPixel;
    const int bytesPerPixel = dev->elemBytes;

    // Rendering takes a while on full frames: done unlocked so that an abort is never held up.
    lock.unlock();
    std::vector<uint16_t> pixels(size_t(req.width) * size_t(req.height));
    const bool rendered = vcab::renderScene(req, cabinet, pixels.data());
    lock.lock();
    // The device is looked up again after the lock is taken back. If capture was stopped or
    // restarted, or the buffer was freed meanwhile, the rendered frame is dropped as an abort.
    dev = deviceOf(d, handle);
    if (!dev || !dev->capturing || dev->captureGeneration != generation || dev->buffer.empty())
        return record(d, fn, args, TUCAMRET_ABORT);
    if (!rendered)
        return record(d, fn, args, TUCAMRET_FAILURE);
    applyDefects(*dev, pixels);
    applyMirror(*dev, pixels);
    uint8_t* out = dev->buffer.data() + kHeaderBytes;
    // 8-bit output keeps the high byte of each 16-bit sample: 0x1234 becomes 0x12.
    if (bytesPerPixel == 1) {
        for (size_t i = 0; i < pixels.size(); ++i)
            out[i] = uint8_t(pixels[i] >> 8);
    } else {
        std::memcpy(out, pixels.data(), pixels.size() * 2);
    }
    ++dev->frameIndex;
    ++dev->framesDelivered;
    dev->longestExposureMs = std::max(dev->longestExposureMs, req.exposureMs);
    fillRecord(*dev, frame);
    // The frame record is also copied to the start of the buffer, into the header area in front of
    // the pixels.
    std::memcpy(dev->buffer.data(), frame, sizeof(TUCAM_FRAME));
    // Without delays the next frame begins as this one is handed over, before the camera has
    // judged this one: what its auto-exposure finds here is taken by the frame after. In free run
    // the frames begun by now keep the exposure they began with.
    if (dev->freeRun)
        advanceFreeRun(*dev, Clock::now());
    else
        beginFrame(*dev);
    // The auto-exposure step sees the frame that was just delivered, after the next frame has
    // begun; as the comment above says, its result is used by the frame after that one.
    autoExposeStep(*dev, pixels, req.exposureMs);
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Cap_Start(HDTUCAM handle, uint32_t mode)
{
    TUCAM_ENTER("TUCAM_Cap_Start", -1, double(mode))
    TUCAM_DEVICE()
    if (mode > 4)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    if (dev->buffer.empty())
        return record(d, fn, args, TUCAMRET_NOT_READY);
    if (dev->capturing)
        return record(d, fn, args, TUCAMRET_BUSY);
    dev->capturing = true;
    // An abort latched before this start is dropped, so it cannot end the first wait of the new
    // capture.
    dev->abortLatched = false;
    dev->triggered = false;
    // The new generation ends any render still running for the previous capture as an abort once
    // it takes the lock back.
    ++dev->captureGeneration;
    startCapture(*dev);
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Cap_Stop(HDTUCAM handle)
{
    TUCAM_ENTER("TUCAM_Cap_Stop", -1)
    TUCAM_DEVICE()
    stopCaptureLocked(d, *dev);
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Cap_SetROI(HDTUCAM handle, TUCAM_ROI_ATTR roi)
{
    TUCAM_ENTER("TUCAM_Cap_SetROI", -1, double(roi.bEnable), double(roi.nHOffset), double(roi.nVOffset),
                double(roi.nWidth), double(roi.nHeight))
    TUCAM_DEVICE()
    if (dev->capturing)
        return record(d, fn, args, TUCAMRET_BUSY);
    // An enabled region must have positive width and height and an offset inside the current
    // binned frame; its size may run past the edge, because TUCAM_Buf_Alloc clips it. A disabled
    // region is stored without any checks.
    if (roi.bEnable) {
        const ModelSpec& s = spec();
        const int b = binningOf(*dev);
        if (roi.nHOffset < 0 || roi.nVOffset < 0 || roi.nWidth <= 0 || roi.nHeight <= 0
            || roi.nHOffset >= s.sensorWidth / b || roi.nVOffset >= s.sensorHeight / b)
            return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    }
    // The region only takes effect at the next TUCAM_Buf_Alloc.
    dev->roi = roi;
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Cap_SetTrigger(HDTUCAM handle, TUCAM_TRIGGER_ATTR trigger)
{
    TUCAM_ENTER("TUCAM_Cap_SetTrigger", -1, double(trigger.nTgrMode), double(trigger.nFrames))
    TUCAM_DEVICE()
    if (dev->capturing)
        return record(d, fn, args, TUCAMRET_BUSY);
    // Only modes 0 and 1 are accepted; nFrames is stored without a check.
    if (trigger.nTgrMode != 0 && trigger.nTgrMode != 1)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    dev->trigger = trigger;
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Cap_GetTrigger(HDTUCAM handle, TUCAM_TRIGGER_ATTR* trigger)
{
    TUCAM_ENTER("TUCAM_Cap_GetTrigger", -1)
    TUCAM_DEVICE()
    if (!trigger)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM);
    *trigger = dev->trigger;
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_Cap_DoSoftwareTrigger(HDTUCAM handle, uint32_t reserved)
{
    TUCAM_ENTER("TUCAM_Cap_DoSoftwareTrigger", -1, double(reserved))
    TUCAM_DEVICE()
    if (!dev->capturing)
        return record(d, fn, args, TUCAMRET_NOT_READY);
    // The trigger flag lets a wait in trigger mode 1 deliver the frame begun here, and notify_all
    // wakes any wait that is sleeping.
    dev->triggered = true;
    beginFrame(*dev);
    d.wake.notify_all();
    return record(d, fn, args, TUCAMRET_SUCCESS);
}

TUCAMRET TUCAM_File_SaveImage(HDTUCAM handle, TUCAM_FILE_SAVE save)
{
    TUCAM_ENTER("TUCAM_File_SaveImage", -1, double(save.nSaveFmt))
    TUCAM_DEVICE()
    const std::string path = save.pstrSavePath ? save.pstrSavePath : "";
    // Only save format 1 is accepted. The path is logged as the text argument on every outcome,
    // including refusals.
    if (save.nSaveFmt != 1 || path.empty() || !save.pFrame || !save.pFrame->pBuffer)
        return record(d, fn, args, TUCAMRET_INVALID_PARAM, path);
    const TUCAM_FRAME& f = *save.pFrame;
    // The data goes to the given path with ".raw" appended; any existing file there is
    // overwritten.
    std::FILE* file = std::fopen((path + ".raw").c_str(), "wb");
    if (!file)
        return record(d, fn, args, TUCAMRET_FAILURE, path);
    // Header and image bytes are written together as one block, starting at the frame's buffer.
    const size_t bytes = size_t(f.usHeader) + f.uiImgSize;
    const bool ok = std::fwrite(f.pBuffer, 1, bytes, file) == bytes;
    const bool closed = std::fclose(file) == 0;
    // A short write and a failed close both count as TUCAMRET_FAILURE.
    return record(d, fn, args, ok && closed ? TUCAMRET_SUCCESS : TUCAMRET_FAILURE, path);
}

} // extern "C"
