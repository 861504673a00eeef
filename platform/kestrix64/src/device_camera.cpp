#include <algorithm>
#include <cmath>
#include <cstring>

#include "cabinetstate.h"
#include "framedelays.h"
#include "samplefile.h"
#include "device.h"
#include "virtualscene.h"

namespace kx {

namespace {

// Time constant of the exponential cooling toward the setpoint, scaled by vcab::timeScale like the
// exposures.
constexpr double kCoolingTimeConstantMs = 20000.0;
// Sensor read-out added to every frame before the cabinet's own delays.
constexpr double kReadoutMs = 20.0;
// Range reported for PARAM_TEMP, in the same hundredths of a degree as kAmbientTemp.
constexpr int16_t kTempMin = -5000, kTempMax = 5000;

// Set only around an end-of-frame callback on this thread. Library reads it through insideCallback
// to refuse close and uninit there.
thread_local bool t_inCallback = false;
// The camera whose producer runs on this thread. It lets start and joinProducer tell that they
// were called from that camera's callback.
thread_local const Camera* t_producing = nullptr;

// One parameter seen through the generic attribute interface.
struct Descriptor {
    uint32_t type;
    int64_t current, min, max, def;
    bool writable;
};

// Writes v in the width of the parameter type: 2 bytes for INT16 and BOOLEAN, and 4 bytes for ENUM
// and every other type, the others taken as unsigned. Higher bits are cut, so -1 stored as UNS32
// reads back as 4294967295.
void storeValue(uint32_t type, int64_t v, void* out)
{
    switch (type) {
    case KX_TYPE_INT16: {
        const int16_t x = static_cast<int16_t>(v);
        std::memcpy(out, &x, sizeof x);
        break;
    }
    case KX_TYPE_ENUM: {
        const int32_t x = static_cast<int32_t>(v);
        std::memcpy(out, &x, sizeof x);
        break;
    }
    case KX_TYPE_BOOLEAN: {
        const uint16_t x = static_cast<uint16_t>(v);
        std::memcpy(out, &x, sizeof x);
        break;
    }
    default: {
        const uint32_t x = static_cast<uint32_t>(v);
        std::memcpy(out, &x, sizeof x);
        break;
    }
    }
}

// Mirrors storeValue with the same widths, sign-extending only INT16 and ENUM. The caller's buffer
// must hold at least that many bytes.
int64_t loadValue(uint32_t type, const void* in)
{
    switch (type) {
    case KX_TYPE_INT16: {
        int16_t x;
        std::memcpy(&x, in, sizeof x);
        return x;
    }
    case KX_TYPE_ENUM: {
        int32_t x;
        std::memcpy(&x, in, sizeof x);
        return x;
    }
    case KX_TYPE_BOOLEAN: {
        uint16_t x;
        std::memcpy(&x, in, sizeof x);
        return x;
    }
    default: {
        uint32_t x;
        std::memcpy(&x, in, sizeof x);
        return x;
    }
    }
}

// Always zero-fills KX_NAME_LEN bytes, then copies at most KX_NAME_LEN - 1 characters. The result
// therefore ends in a zero even when the text is cut.
void storeText(const std::string& text, void* out)
{
    char* dst = static_cast<char*>(out);
    std::memset(dst, 0, KX_NAME_LEN);
    std::memcpy(dst, text.data(), std::min<size_t>(text.size(), KX_NAME_LEN - 1));
}

} // namespace

bool insideCallback()
{
    return t_inCallback;
}

// Copies the library's post-processing table as it is now. The cooling curve starts from ambient
// at the moment of opening, with setpoint 0.
Camera::Camera(int16_t handle, const std::vector<PpFeature>& pp, uint64_t seedBase)
    : m_handle(handle), m_seedBase(seedBase), m_tempSince(std::chrono::steady_clock::now()), m_pp(pp)
{
}

Camera::~Camera()
{
    // Stops and joins a running producer, which uses this object, before the members go.
    abort();
}

int16_t Camera::temperature()
{
    // A scripted reading, when one is left, wins over the model. Otherwise the temperature decays
    // exponentially from m_tempFrom toward m_setpoint. From 2500 to setpoint 0 with a time scale
    // of 1, it reads about 2500 × e^-1 ≈ 920 after 20000 ms. tau is kept above zero, so a zero
    // time scale does not divide by zero.
    int16_t scripted;
    if (Library::instance().nextScriptedTemperature(&scripted))
        return scripted;
    const double tau = std::max(1e-3, kCoolingTimeConstantMs * vcab::timeScale());
    const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_tempSince).count();
    return static_cast<int16_t>(std::lround(m_setpoint + (m_tempFrom - m_setpoint) * std::exp(-t / tau)));
}

void Camera::getParam(uint32_t id, int16_t attribute, void* value)
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    const bool known = id == PARAM_TEMP || id == PARAM_TEMP_SETPOINT || id == PARAM_CLEAR_MODE || id == PARAM_GAIN_INDEX
        || id == PARAM_SPDTAB_INDEX || id == PARAM_PP_INDEX || id == PARAM_PP_FEAT_NAME || id == PARAM_PP_FEAT_ID
        || id == PARAM_PP_PARAM_INDEX || id == PARAM_PP_PARAM_NAME || id == PARAM_PP_PARAM_ID || id == PARAM_PP_PARAM
        || id == PARAM_EXP_RES || id == PARAM_HOT_PIXEL_FIX || id == PARAM_FRAME_AVERAGE;
    // AVAIL is answered for every id, known or not. Any other attribute of an unknown id fails.
    if (attribute == KX_ATTR_AVAIL) {
        storeValue(KX_TYPE_BOOLEAN, known ? 1 : 0, value);
        return;
    }
    if (!known)
        throw Failure{KX_ERR_BAD_PARAM};
    const uint32_t type = KX_PARAM_TYPE(id);
    if (attribute == KX_ATTR_TYPE) {
        // The type travels as a 16-bit value, the BOOLEAN width.
        storeValue(KX_TYPE_BOOLEAN, type, value);
        return;
    }
    // The selected feature and parameter may be absent, for example when the table was empty at
    // open. Only the ids that need them fail with KX_ERR_BAD_INDEX.
    const bool featureOk = m_ppIndex >= 0 && static_cast<size_t>(m_ppIndex) < m_pp.size();
    const PpFeature* feature = featureOk ? &m_pp[static_cast<size_t>(m_ppIndex)] : nullptr;
    const PpParam* param = feature && m_ppParamIndex >= 0 && static_cast<size_t>(m_ppParamIndex) < feature->params.size()
        ? &feature->params[static_cast<size_t>(m_ppParamIndex)]
        : nullptr;

    if (type == KX_TYPE_CHAR_PTR) {
        const std::string* text = nullptr;
        if (id == PARAM_PP_FEAT_NAME && feature)
            text = &feature->name;
        else if (id == PARAM_PP_PARAM_NAME && param)
            text = &param->name;
        if (!text)
            throw Failure{KX_ERR_BAD_INDEX};
        if (attribute == KX_ATTR_CURRENT)
            storeText(*text, value);
        else if (attribute == KX_ATTR_COUNT)
            storeValue(KX_TYPE_UNS32, static_cast<int64_t>(std::min<size_t>(text->size(), KX_NAME_LEN - 1) + 1), value);
        else
            throw Failure{KX_ERR_BAD_ATTR};
        return;
    }

    Descriptor d{type, 0, 0, 0, 0, true};
    switch (id) {
    case PARAM_TEMP:
        d = {type, temperature(), kTempMin, kTempMax, kAmbientTemp, false};
        break;
    case PARAM_TEMP_SETPOINT:
        d = {type, m_setpoint, -2500, 2500, 0, true};
        break;
    case PARAM_CLEAR_MODE:
        d = {type, m_clearMode, 0, 4, 0, true};
        break;
    case PARAM_GAIN_INDEX:
        d = {type, m_gainIndex, 1, 3, 1, true};
        break;
    case PARAM_SPDTAB_INDEX:
        d = {type, m_speedIndex, 0, 2, 0, true};
        break;
    case PARAM_EXP_RES:
        d = {type, m_expRes, 0, 2, 0, true};
        break;
    case PARAM_HOT_PIXEL_FIX:
        d = {type, m_hotPixelFix, 0, 1, 1, true};
        break;
    case PARAM_FRAME_AVERAGE:
        d = {type, m_frameAverage, 0, 1, 0, true};
        break;
    case PARAM_PP_INDEX:
        // With an empty table, max is -1, so COUNT reports 0.
        d = {type, m_ppIndex, 0, static_cast<int64_t>(m_pp.size()) - 1, 0, true};
        break;
    case PARAM_PP_PARAM_INDEX:
        if (!feature)
            throw Failure{KX_ERR_BAD_INDEX};
        d = {type, m_ppParamIndex, 0, static_cast<int64_t>(feature->params.size()) - 1, 0, true};
        break;
    case PARAM_PP_FEAT_ID:
        if (!feature)
            throw Failure{KX_ERR_BAD_INDEX};
        // Ids are read-only and report themselves as current, minimum, maximum and default.
        d = {type, feature->id, feature->id, feature->id, feature->id, false};
        break;
    case PARAM_PP_PARAM_ID:
        if (!param)
            throw Failure{KX_ERR_BAD_INDEX};
        d = {type, param->id, param->id, param->id, param->id, false};
        break;
    case PARAM_PP_PARAM:
        if (!param)
            throw Failure{KX_ERR_BAD_INDEX};
        d = {type, param->value, param->min, param->max, param->def, true};
        break;
    }
    int64_t v = 0;
    switch (attribute) {
    case KX_ATTR_CURRENT: v = d.current; break;
    case KX_ATTR_MIN: v = d.min; break;
    case KX_ATTR_MAX: v = d.max; break;
    case KX_ATTR_DEFAULT: v = d.def; break;
    case KX_ATTR_COUNT:
        // Counts the whole range: gain index 1..3 gives 3, and a threshold of 0..65535 gives
        // 65536.
        storeValue(KX_TYPE_UNS32, std::max<int64_t>(0, d.max - d.min + 1), value);
        return;
    default:
        throw Failure{KX_ERR_BAD_ATTR};
    }
    storeValue(type, v, value);
}

void Camera::setParam(uint32_t id, const void* value)
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    const uint32_t type = KX_PARAM_TYPE(id);
    // Values are checked after being read in the id's width, so the range applies to the value as
    // that type reads it.
    auto inRange = [](int64_t v, int64_t lo, int64_t hi) {
        if (v < lo || v > hi)
            throw Failure{KX_ERR_OUT_OF_RANGE};
    };
    switch (id) {
    case PARAM_TEMP:
    case PARAM_PP_FEAT_NAME:
    case PARAM_PP_FEAT_ID:
    case PARAM_PP_PARAM_NAME:
    case PARAM_PP_PARAM_ID:
        throw Failure{KX_ERR_READ_ONLY};
    case PARAM_TEMP_SETPOINT: {
        const int64_t v = loadValue(type, value);
        inRange(v, -2500, 2500);
        // Cooling continues from wherever the sensor is now.
        m_tempFrom = temperature();
        m_tempSince = std::chrono::steady_clock::now();
        m_setpoint = static_cast<int16_t>(v);
        return;
    }
    case PARAM_CLEAR_MODE: {
        const int64_t v = loadValue(type, value);
        inRange(v, 0, 4);
        m_clearMode = static_cast<int32_t>(v);
        return;
    }
    case PARAM_GAIN_INDEX: {
        const int64_t v = loadValue(type, value);
        inRange(v, 1, 3);
        m_gainIndex = static_cast<int16_t>(v);
        return;
    }
    case PARAM_SPDTAB_INDEX: {
        const int64_t v = loadValue(type, value);
        inRange(v, 0, 2);
        m_speedIndex = static_cast<int16_t>(v);
        return;
    }
    case PARAM_EXP_RES: {
        const int64_t v = loadValue(type, value);
        inRange(v, 0, 2);
        m_expRes = static_cast<int32_t>(v);
        return;
    }
    case PARAM_HOT_PIXEL_FIX:
    case PARAM_FRAME_AVERAGE: {
        const int64_t v = loadValue(type, value);
        inRange(v, 0, 1);
        (id == PARAM_HOT_PIXEL_FIX ? m_hotPixelFix : m_frameAverage) = static_cast<uint16_t>(v);
        return;
    }
    case PARAM_PP_INDEX: {
        const int64_t v = loadValue(type, value);
        inRange(v, 0, static_cast<int64_t>(m_pp.size()) - 1);
        m_ppIndex = static_cast<int16_t>(v);
        // Choosing a feature moves the parameter selection to the new feature's first parameter.
        m_ppParamIndex = 0;
        return;
    }
    case PARAM_PP_PARAM_INDEX: {
        const int64_t v = loadValue(type, value);
        if (m_ppIndex < 0 || static_cast<size_t>(m_ppIndex) >= m_pp.size())
            throw Failure{KX_ERR_BAD_INDEX};
        inRange(v, 0, static_cast<int64_t>(m_pp[static_cast<size_t>(m_ppIndex)].params.size()) - 1);
        m_ppParamIndex = static_cast<int16_t>(v);
        return;
    }
    case PARAM_PP_PARAM: {
        if (m_ppIndex < 0 || static_cast<size_t>(m_ppIndex) >= m_pp.size())
            throw Failure{KX_ERR_BAD_INDEX};
        auto& params = m_pp[static_cast<size_t>(m_ppIndex)].params;
        if (m_ppParamIndex < 0 || static_cast<size_t>(m_ppParamIndex) >= params.size())
            throw Failure{KX_ERR_BAD_INDEX};
        PpParam& p = params[static_cast<size_t>(m_ppParamIndex)];
        const int64_t v = loadValue(type, value);
        inRange(v, p.min, p.max);
        // Only this camera's copy of the table changes. The library's table and other cameras keep
        // theirs.
        p.value = static_cast<uint32_t>(v);
        return;
    }
    default:
        throw Failure{KX_ERR_BAD_PARAM};
    }
}

uint32_t Camera::ppValue(uint16_t feature, uint16_t param) const
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    if (feature >= m_pp.size() || param >= m_pp[feature].params.size())
        return 0;
    return m_pp[feature].params[param].value;
}

double Camera::exposureMs(uint32_t exposure) const
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    // Converts by the exposure resolution set now: 1500 in microseconds gives 1.5 ms, and 2 in
    // seconds gives 2000 ms. Anything else is taken as milliseconds.
    switch (m_expRes) {
    case KX_EXP_RES_US: return exposure / 1000.0;
    case KX_EXP_RES_S: return exposure * 1000.0;
    default: return exposure;
    }
}

uint32_t Camera::setup(bool continuous, uint16_t frames, const rgn_type& r, int16_t expMode, uint32_t exposure)
{
    if (expMode != KX_EXP_MODE_TIMED && expMode != KX_EXP_MODE_TIMED_OUT)
        throw Failure{KX_ERR_BAD_MODE};
    if (frames < 1)
        throw Failure{KX_ERR_BAD_MODE};
    // One binning for both axes: the sensor bins square blocks.
    if (r.sbin < 1 || r.pbin < 1 || r.sbin != r.pbin || r.s1 > r.s2 || r.p1 > r.p2 || r.s2 >= kSensorWidth
        || r.p2 >= kSensorHeight)
        throw Failure{KX_ERR_BAD_REGION};
    // Region bounds are inclusive, and a remainder smaller than one bin is dropped. s1 0 and s2
    // 2687 give 1344 columns with binning 2, or 896 with binning 3.
    const uint32_t w = (r.s2 + 1u - r.s1) / r.sbin;
    const uint32_t h = (r.p2 + 1u - r.p1) / r.pbin;
    if (w < 1 || h < 1)
        throw Failure{KX_ERR_BAD_REGION};
    {
        // Checked before joining a finished producer and again after. The join must run without
        // m_acqMutex, and a start may come in between.
        std::lock_guard<std::mutex> lock(m_acqMutex);
        if (m_running)
            throw Failure{KX_ERR_BUSY};
    }
    joinProducer();
    std::lock_guard<std::mutex> lock(m_acqMutex);
    if (m_running)
        throw Failure{KX_ERR_BUSY};
    // The metadata size is taken at setup, so a later kxtest_set_frame_metadata applies from the
    // next setup.
    m_metadata = Library::instance().metadata();
    const uint64_t frameBytes = uint64_t(w) * h * 2 + m_metadata;
    // The whole sequence must fit in 32 bits, even in continuous mode, which returns only one
    // frame's size.
    if (frameBytes * frames > UINT32_MAX)
        throw Failure{KX_ERR_BAD_MODE};
    m_frameBytes = static_cast<uint32_t>(frameBytes);
    m_region = r;
    m_frames = frames;
    m_continuous = continuous;
    m_exposure = exposure;
    m_setupDone = true;
    m_status = KX_STATUS_IDLE;
    return continuous ? m_frameBytes : m_frameBytes * frames;
}

void Camera::start(bool continuous, void* buffer, uint32_t size)
{
    // A start from this camera's own callback would join the thread it runs on.
    if (onProducerThread())
        throw Failure{KX_ERR_BUSY};
    // Lock order: join, then acquisition; the producer itself only ever takes the latter.
    std::lock_guard<std::mutex> joinLock(m_joinMutex);
    // Checked under the lock, which is then released for the join. It is checked again afterwards
    // because state can change while unlocked.
    auto check = [&] {
        if (m_running)
            throw Failure{KX_ERR_BUSY};
        if (!m_setupDone || m_continuous != continuous)
            throw Failure{KX_ERR_NOT_SETUP};
        if (!buffer)
            throw Failure{KX_ERR_NULL_POINTER};
        if (m_continuous && size < m_frameBytes)
            throw Failure{KX_ERR_BUFFER_SMALL};
    };
    {
        std::lock_guard<std::mutex> lock(m_acqMutex);
        check();
    }
    if (m_producer.joinable())
        m_producer.join();
    std::lock_guard<std::mutex> lock(m_acqMutex);
    check();
    m_buffer = static_cast<uint8_t*>(buffer);
    // A continuous buffer is a ring of whole frames: 3.5 frames' worth gives 3 slots. A sequence
    // writes frame i at offset i × frame size.
    m_slots = m_continuous ? size / m_frameBytes : m_frames;
    m_running = true;
    m_abort = false;
    m_status = KX_STATUS_EXPOSING;
    m_bytesDone = 0;
    m_latest = nullptr;
    m_frameNr = 0;
    m_producer = std::thread(&Camera::produce, this);
}

void Camera::status(int16_t* status, uint32_t* bytes)
{
    std::lock_guard<std::mutex> lock(m_acqMutex);
    *status = m_status;
    *bytes = m_bytesDone;
}

void Camera::abort()
{
    {
        std::lock_guard<std::mutex> lock(m_acqMutex);
        m_abort = true;
        m_running = false;
        // A final COMPLETE or FAILED stays, so status can still report it. Anything else reads
        // idle. The producer wakes from its wait, sees m_abort and returns, and is then joined.
        if (m_status != KX_STATUS_COMPLETE && m_status != KX_STATUS_FAILED)
            m_status = KX_STATUS_IDLE;
        m_wake.notify_all();
    }
    joinProducer();
}

bool Camera::onProducerThread() const
{
    return t_producing == this;
}

void Camera::joinProducer()
{
    // From the producer's own callback the thread cannot wait for itself; it ends after the
    // callback returns, and the next start joins it.
    if (onProducerThread())
        return;
    std::lock_guard<std::mutex> joinLock(m_joinMutex);
    if (m_producer.joinable())
        m_producer.join();
}

void Camera::finish()
{
    abort();
    std::lock_guard<std::mutex> lock(m_acqMutex);
    m_status = KX_STATUS_IDLE;
    // After this, a new setup is needed before start.
    m_setupDone = false;
}

void* Camera::latestFrame()
{
    std::lock_guard<std::mutex> lock(m_acqMutex);
    // Cleared at start and set at each finished frame, so there is none before an acquisition's
    // first frame.
    if (!m_latest)
        throw Failure{KX_ERR_NO_FRAME};
    return m_latest;
}

void Camera::setCallback(kx_eof_callback callback, void* context)
{
    std::lock_guard<std::mutex> lock(m_acqMutex);
    m_callback = callback;
    m_context = context;
}

void Camera::produce()
{
    t_producing = this;
    const auto started = std::chrono::steady_clock::now();
    auto micros = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    };
    // Exposure and gain are taken once per start, so setParam changes reach the next start.
    const double expMs = exposureMs(m_exposure);
    int16_t gainIndex;
    {
        std::lock_guard<std::mutex> lock(m_paramMutex);
        gainIndex = m_gainIndex;
    }
    vcab::SceneRequest request;
    request.sensorWidth = kSensorWidth;
    request.sensorHeight = kSensorHeight;
    request.originX = m_region.s1;
    request.originY = m_region.p1;
    request.binning = m_region.sbin;
    request.width = (m_region.s2 + 1 - m_region.s1) / m_region.sbin;
    request.height = (m_region.p2 + 1 - m_region.p1) / m_region.pbin;
    request.exposureMs = expMs;
    // Gain index 1, 2 or 3 gives gain 1, 2 or 4.
    request.gain = static_cast<double>(1 << (gainIndex - 1));
    request.blackLevel = kBlackLevel;

    for (uint32_t i = 0;; ++i) {
        const int64_t begin = micros();
        {
            // The sensor's own read-out, then the cabinet's read-out and transfer delays.
            const vcab::FrameDelays delays = Library::instance().frameDelays();
            std::unique_lock<std::mutex> lock(m_acqMutex);
            // m_framesBegun runs on across starts, so each frame draws a fresh share of jitter.
            // With a 100 ms exposure, no cabinet delays and a time scale of 1, a frame is handed
            // over about 120 ms after it began.
            const double frameMs = expMs + kReadoutMs + delays.afterExposureMs(m_framesBegun++);
            const auto deadline = std::chrono::steady_clock::now()
                + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double, std::milli>(frameMs * vcab::timeScale()));
            // True only when aborted before the deadline. The status then stays as abort left it.
            if (m_wake.wait_until(lock, deadline, [&] { return m_abort; }))
                return;
            // A silent camera stays exposing until aborted and never delivers.
            if (Library::instance().silent()) {
                m_wake.wait(lock, [&] { return m_abort; });
                return;
            }
        }
        // A scripted failure ends the acquisition with no frame and no callback. m_latest keeps
        // the previous frame.
        if (Library::instance().takeFrameFailure()) {
            std::lock_guard<std::mutex> lock(m_acqMutex);
            m_status = KX_STATUS_FAILED;
            m_running = false;
            return;
        }
        // Continuous mode wraps round its slots: frame 5 with 3 slots lands in slot 2.
        uint8_t* slot = m_buffer + static_cast<size_t>(m_continuous ? i % m_slots : i) * m_frameBytes;
        // The metadata bytes come before the pixels and stay zero.
        std::memset(slot, 0, m_metadata);
        // The sample file and cabinet state are read again for every frame, so lamp, filter and
        // lens changes show in the next frame.
        vcab::applySampleFile();
        const vcab::CabinetSnapshot cabinet = vcab::CabinetState::instance().snapshot();
        request.lensPosition = vcab::boardLensPosition(cabinet);
        // Seeds differ per frame and per opening. They repeat for the same frame index in a later
        // start of the same opening.
        request.seed = m_seedBase + i + 1;
        vcab::renderScene(request, cabinet, reinterpret_cast<uint16_t*>(slot + m_metadata));

        kx_frame_info info{};
        kx_eof_callback callback;
        void* context;
        bool last;
        {
            std::lock_guard<std::mutex> lock(m_acqMutex);
            // An abort during rendering drops the frame, with no status change and no callback.
            if (m_abort)
                return;
            last = !m_continuous && i + 1 == m_frames;
            m_latest = slot;
            // Continuous mode reports one frame's size; a sequence reports the bytes delivered so
            // far.
            m_bytesDone = m_continuous ? m_frameBytes : m_bytesDone + m_frameBytes;
            m_status = last ? KX_STATUS_COMPLETE : KX_STATUS_EXPOSING;
            if (last)
                m_running = false;
            info.frame_nr = ++m_frameNr;
            info.hcam = m_handle;
            // Timestamps count microseconds since this start began.
            info.timestamp_bof = begin;
            info.timestamp_eof = micros();
            info.exposure_time = m_exposure;
            info.frame_bytes = m_frameBytes;
            info.width = static_cast<uint16_t>(request.width);
            info.height = static_cast<uint16_t>(request.height);
            // The callback and context are copied under the lock and called after it is released.
            // The callback can therefore call status, latestFrame or setCallback, which take
            // m_acqMutex.
            callback = m_callback;
            context = m_context;
        }
        Library::instance().frameDelivered();
        if (callback) {
            // While set, close and uninit called from the callback fail with KX_ERR_BUSY instead
            // of joining this thread.
            t_inCallback = true;
            callback(&info, context);
            t_inCallback = false;
        }
        if (last)
            return;
    }
}

} // namespace kx
