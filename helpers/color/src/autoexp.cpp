/*
 * Finds an exposure time for a camera by taking one frame at a time, debayering it, measuring its
 * brightness and scaling the exposure until the level lands within 2 % of a target. It also
 * derives white-balance scales from channel means. checkAutoExposure makes the cheap refusals
 * before any buffer exists. autoExposure repeats them, then loops acquireSingleFrame →
 * debayerFrame → histogram or mean → exposure step, with FeatureGuard switching two camera
 * parameters off for the run. The run shares the context's abortFlag and runningCamera with other
 * threads: abort is polled while each frame is awaited and between steps, and runningCamera holds
 * the camera until the guard resets it to -1.
 */
#include "autoexp.h"

#include "formattraits.h"

#include "kh/exception.h"
#include "kh/log.h"

#include "kestrix64.h"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

namespace khc {

namespace {

constexpr uint32_t kFeatureParams[2] = {0x0B0300A8u, 0x0B0300AAu};
constexpr uint32_t kExposureResolution = 0x09030002u;
// Caps a run at 25 frames.
constexpr int kMaxIterations = 25;
// More than 10 consecutive steps in the same direction ends the run with advice on resolution or
// light.
constexpr int kMaxStreak = 10;

// What the SDK says about its last failure on this thread. The text buffer keeps its last byte
// NUL whatever the SDK writes into it.
kh::ExceptionKestrix kestrixError(const std::string& leading)
{
    const int16_t code = kx_error_code();
    char text[KX_ERROR_MSG_LEN + 1] = {};
    const bool ok = kx_error_message(code, text) == KX_SUCCESS;
    text[sizeof text - 1] = '\0';
    // When the message lookup fails, the exception gets a null text and carries only the code.
    return kh::ExceptionKestrix(leading, code, ok ? text : nullptr);
}

constexpr const char* kCallError = "KESTRIX call error.";

// Feature parameters switched off for the run and set back on every way out.
class FeatureGuard {
public:
    // Each of the two parameters is touched only when it is available and currently non-zero. It
    // is recorded, with its old value, only if setting it to 0 succeeded, so the destructor
    // restores exactly what was changed. SDK failures here are skipped, not thrown, and m_count
    // never exceeds the two slots.
    FeatureGuard(ContextPrivate& priv, int16_t hcam) : m_priv(priv), m_hcam(hcam)
    {
        for (uint32_t id : kFeatureParams) {
            uint16_t avail = 0, current = 0;
            if (kx_get_param(hcam, id, KX_ATTR_AVAIL, &avail) != KX_SUCCESS || !avail)
                continue;
            if (kx_get_param(hcam, id, KX_ATTR_CURRENT, &current) != KX_SUCCESS || current == 0)
                continue;
            const uint16_t off = 0;
            if (kx_set_param(hcam, id, &off) == KX_SUCCESS)
                m_switched[m_count++] = {id, current};
        }
    }
    // Runs on normal return and on every exception thrown after the guard is built. Restore
    // failures are ignored, and runningCamera goes back to -1 last.
    ~FeatureGuard()
    {
        for (int i = 0; i < m_count; ++i)
            kx_set_param(m_hcam, m_switched[i].id, &m_switched[i].value);
        m_priv.runningCamera.store(-1);
    }
    // A copy would restore the parameters and reset runningCamera a second time.
    FeatureGuard(const FeatureGuard&) = delete;
    FeatureGuard& operator=(const FeatureGuard&) = delete;

private:
    struct Switched {
        uint32_t id;
        uint16_t value;
    };
    ContextPrivate& m_priv;
    int16_t m_hcam;
    Switched m_switched[2] = {};
    int m_count = 0;
};

// Polls every 5 ms until the frame is complete, the camera is idle or failed, or an abort is
// requested. COMPLETE and IDLE both return normally. When several reasons apply, the exceptions
// take precedence in this order: abort, then status query failure, then failed readout.
void acquireSingleFrame(ContextPrivate& priv, int16_t hcam, const rgn_type& region, uint32_t exposure, uint16_t* raw)
{
    uint32_t bytes = 0;
    if (kx_exp_setup_seq(hcam, 1, 1, &region, 0, exposure, &bytes) != KX_SUCCESS)
        throw kestrixError(kCallError);
    if (kx_exp_start_seq(hcam, raw) != KX_SUCCESS)
        throw kestrixError(kCallError);
    int16_t status = KX_STATUS_EXPOSING;
    uint32_t count = 0;
    bool queryFailed = false;
    // Placeholder; it is thrown only once queryFailed is set.
    kh::ExceptionKestrix queryError(kCallError, 0, "");
    for (;;) {
        if (kx_exp_check_status(hcam, &status, &count) != KX_SUCCESS) {
            // Read before abort and finish, which may overwrite the SDK's last error.
            queryError = kestrixError(kCallError);
            queryFailed = true;
            break;
        }
        // A failed readout ends the acquisition too; waiting on would never see a frame.
        if (status == KX_STATUS_COMPLETE || status == KX_STATUS_IDLE || status == KX_STATUS_FAILED
            || priv.abortFlag.load())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Halt and finish run on every exit from the loop, so the sequence is closed before any
    // exception leaves.
    kx_exp_abort(hcam, KX_ABORT_HALT);
    kx_exp_finish_seq(hcam, raw, 0);
    if (priv.abortFlag.load())
        throw kh::ExceptionOpAborted("Operation aborted.");
    // A status that could not be read is no frame.
    if (queryFailed)
        throw queryError;
    if (status == KX_STATUS_FAILED)
        throw kh::ExceptionOpFailed("Failed to get image from camera.");
}

// Maps the runtime format to Format<F>, then calls fn for channels 0, 1 and 2 with the channel's
// first sample and the stride between its successive samples. The sample type depends on the
// format, so fn must be generic.
template <class Fn>
void forChannels(int format, const void* color, std::size_t pixels, Fn&& fn)
{
    withFormat(format, [&](auto f) {
        constexpr int F = decltype(f)::value;
        using Fm = Format<F>;
        const auto* base = static_cast<const typename Fm::T*>(color);
        for (int c = 0; c < 3; ++c)
            fn(c, Fm::at(base, pixels, 0, c), Fm::step);
    });
}

// Channel means, summed in 64 bits.
void channelMeans(int format, const void* color, std::size_t pixels, uint64_t means[3])
{
    forChannels(format, color, pixels, [&](int c, const auto* p, std::size_t step) {
        uint64_t sum = 0;
        for (std::size_t i = 0; i < pixels; ++i)
            sum += p[i * step];
        // Integer mean, truncated: a sum of 10 over 4 pixels gives 2.
        means[c] = sum / pixels;
    });
}

} // namespace

// Sets up a one-frame sequence at exposure 0 only to learn the frame's byte size. A frame must be
// exactly 2 bytes per pixel, and any surplus is taken as metadata. Algorithms above 1 return
// early.
void checkAutoExposure(const ContextPrivate& priv, int16_t hcam, const rgn_type& region, FrameSize size)
{
    if (priv.applied->bitDepth <= 8)
        throw kh::ExceptionNotSupported(
            "Auto-exposure is supported only with 2-byte based buffers, bit depth from 9 to 16.");
    if (priv.applied->autoExpAlgorithm > 1)
        return;
    uint32_t frameBytes = 0;
    if (kx_exp_setup_seq(hcam, 1, 1, &region, 0, 0, &frameBytes) != KX_SUCCESS) {
        if (kx_error_code() == KX_ERR_BAD_REGION)
            throw kh::ExceptionArgument("The region does not lie within the camera's frame.");
        throw kestrixError(kCallError);
    }
    const uint64_t pixels = uint64_t(size.width) * size.height;
    if (uint64_t(frameBytes) != pixels * 2)
        throw kh::ExceptionNotSupported(priv.applied->autoExpAlgorithm == 1
                                            ? "Auto-exposure not supported with KESTRIX metadata enabled"
                                            : "Auto-exposure not supported with KESTRIX metadata enabled.");
}

void autoExposure(ContextPrivate& priv, int16_t hcam, const rgn_type& region, FrameSize size, uint16_t* raw,
                  uint16_t* color, uint32_t* foundExposureTime)
{
    const kh_color_context& a = *priv.applied;
    if (a.bitDepth <= 8)
        throw kh::ExceptionNotSupported(
            "Auto-exposure is supported only with 2-byte based buffers, bit depth from 9 to 16.");
    // Clears any abort left from an earlier call, so only requests made after this point stop the
    // run.
    priv.abortFlag.exchange(0);
    // Set before the guard so that the guard's destructor is what resets it.
    priv.runningCamera.store(hcam);
    FeatureGuard guard(priv, hcam);

    const bool histogram = a.autoExpAlgorithm == 1;
    const char* name = histogram ? "AutoExposureHistogram" : "AutoExposureAverage";
    // The guard still restores the parameters, and *foundExposureTime is left untouched.
    if (a.autoExpAlgorithm > 1) {
        KH_ASSERT_LOG("auto_exp_white_balance", "Unsupported auto-exposure algorithm");
        return;
    }
    const std::size_t pixels = std::size_t(size.width) * size.height;

    uint32_t frameBytes = 0;
    if (kx_exp_setup_seq(hcam, 1, 1, &region, 0, 0, &frameBytes) != KX_SUCCESS)
        throw kestrixError(kCallError);
    if (uint64_t(frameBytes) != uint64_t(pixels) * 2)
        throw kh::ExceptionNotSupported(histogram ? "Auto-exposure not supported with KESTRIX metadata enabled"
                                                  : "Auto-exposure not supported with KESTRIX metadata enabled.");

    int32_t resolution = 0;
    if (kx_get_param(hcam, kExposureResolution, KX_ATTR_CURRENT, &resolution) != KX_SUCCESS)
        resolution = 0;
    const char* unit;
    double x;
    // x is the starting exposure in the camera's current unit; a failed read falls back to unit 0,
    // and unknown units throw.
    switch (resolution) {
    case 0: unit = "ms"; x = 10; break;
    case 1: unit = "us"; x = 10000; break;
    case 2: unit = "s"; x = 1; break;
    default:
        throw kestrixError("The exp. time resolution " + std::to_string(resolution) + " is invalid.");
    }

    // Example, bit depth 12: bins 4096. The histogram target is about 3973.12 with window
    // (3893.66, 4052.58); the average target is 2048 with window (2007.04, 2088.96).
    const uint32_t bins = 1u << a.bitDepth;
    const double target = double(float(bins) * (histogram ? 0.97f : 0.5f));
    const double low = 0.98 * target, high = 1.02 * target;
    // Step factor: the exposure is multiplied or divided by f, and each change of direction takes
    // its square root, so steps shrink 2 → 1.414 → 1.189.
    double f = 2.0;
    int iteration = 1, bright = 0, dark = 0;
    uint32_t exposure = 0;
    AutoExpWorker& w = *priv.worker;
    while (!priv.abortFlag.load()) {
        // Rounds to the nearest unit and saturates at the 32-bit maximum: x = 28.28 gives 28.
        const double e = std::floor(x + 0.5);
        exposure = e >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                      : uint32_t(e);
        acquireSingleFrame(priv, hcam, region, exposure, raw);
        debayerFrame(priv, raw, region, size, color, false);
        double level;
        if (histogram) {
            // Samples above the depth's range land in the top bin.
            forChannels(int(a.rgbFormat), color, pixels, [&](int c, const auto* p, std::size_t step) {
                // fillHistogram takes 16-bit samples, so only formats with 2-byte samples are
                // binned.
                if constexpr (sizeof(*p) == 2)
                    w.level[c] = fillHistogram(p, step, pixels, a.bitDepth, w.histogram[c]);
            });
            // Histogram mode judges the brightest channel's largest binned value; average mode
            // judges the mean of the three channel means.
            level = double(std::max({w.level[0], w.level[1], w.level[2]}));
        } else {
            uint64_t means[3];
            channelMeans(int(a.rgbFormat), color, pixels, means);
            level = double(means[0] + means[1] + means[2]) / 3.0;
        }
        if (level > low && level < high) {
            tq::Log::Instance()->PrintMessage("%s: Target %u ADU found in %u steps at %u%s with %u ADU", name,
                                              unsigned(target), unsigned(iteration), exposure, unit, unsigned(level));
            if (!histogram) {
                *foundExposureTime = exposure;
                return;
            }
            // The brightest channel wins, and ties go to the later channel. Its histogram then
            // scales the last exposure, instead of reporting that exposure as is.
            int best = 0;
            for (int c = 1; c < 3; ++c)
                if (w.level[c] >= w.level[best])
                    best = c;
            *foundExposureTime = exposureFromHistogram(w.histogram[best], pixels, exposure, a.bitDepth);
            return;
        }
        // Example: 10 dark → 20 dark → 40 bright. Now f = √2 and x = 40 / 1.414 = 28.28.
        if (level > target) {
            if (dark)
                f = std::sqrt(f);
            // The streak counts consecutive steps one way; the 11th in a row throws.
            if (++bright > kMaxStreak)
                throw kh::ExceptionOpFailed("Switch to lower resolution or decrease light source intensity.");
            dark = 0;
            x /= f;
        } else {
            if (bright) {
                f = std::sqrt(f);
                bright = 0;
            }
            if (++dark > kMaxStreak)
                throw kh::ExceptionOpFailed("Switch to higher resolution or increase light source intensity.");
            x *= f;
        }
        // iteration counts frames taken; after the 25th out-of-window frame it reaches 26 and the
        // loop ends.
        if (++iteration > kMaxIterations)
            break;
    }
    // An abort seen at the loop's top is told apart from running out of iterations.
    if (priv.abortFlag.load())
        throw kh::ExceptionOpAborted("Operation aborted.");
    throw kh::ExceptionOpFailed("Reached max. number of iterations.");
}

// The histogram is resized and zeroed on each call. Samples are clamped to bins − 1: at bit depth
// 10, 1500 counts in bin 1023. Zero pixels give level 0.
uint32_t fillHistogram(const uint16_t* samples, std::size_t step, std::size_t pixels, unsigned bitDepth,
                       std::vector<uint32_t>& histogram)
{
    const uint32_t bins = 1u << bitDepth;
    histogram.assign(bins, 0);
    uint32_t level = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint32_t v = std::min<uint32_t>(samples[i * step], bins - 1);
        ++histogram[v];
        level = std::max(level, v);
    }
    return level;
}

// Walks down from the top bin, accumulating counts. edge is the first bin where the count exceeds
// 1 % of the pixels, and the exposure is scaled so that edge moves to full scale. Example: depth
// 12, exposure 100, edge 3900 gives 409600 / 3900 = 105.
uint32_t exposureFromHistogram(const std::vector<uint32_t>& histogram, std::size_t pixels, uint32_t exposure,
                               unsigned bitDepth)
{
    uint64_t cumulative = 0;
    uint64_t edge = 0;
    for (std::size_t bin = histogram.size(); bin-- > 0;) {
        cumulative += histogram[bin];
        // With 1,000,000 pixels the count must exceed 10,000.
        if (cumulative * 100 > pixels) {
            edge = bin;
            break;
        }
    }
    const uint64_t result = edge ? (uint64_t(exposure) << bitDepth) / edge : 0;
    if (edge == 0 || result > std::numeric_limits<uint32_t>::max())
        throw kh::ExceptionOpFailed("Unable to compute the exposure time from the histogram.");
    return uint32_t(result);
}

// The formula reduces to red = G/R and blue = G/B, apart from float rounding. Means 100, 200, 50
// give red 2, green 1, blue 4.
void autoWhiteBalance(const ContextPrivate& priv, FrameSize size, const void* color, float scales[3])
{
    const std::size_t pixels = std::size_t(size.width) * size.height;
    uint64_t m[3] = {0, 0, 0};
    channelMeans(int(priv.applied->rgbFormat), color, pixels, m);
    // A channel without light has no scale: the division would give inf, or NaN on a black frame,
    // and a caller applying it would blank or saturate every picture after.
    if (m[0] == 0 || m[1] == 0 || m[2] == 0)
        throw kh::ExceptionOpFailed("Unable to compute white balance: a colour channel of the frame is black.");
    const float R = float(m[0]), G = float(m[1]), B = float(m[2]);
    const float g = float(m[1] + m[2] + m[0]) / 3.0f;
    scales[0] = g / R * (1.0f / (g / G));
    scales[1] = 1.0f;
    scales[2] = g / B * (1.0f / (g / G));
    tq::Log::Instance()->PrintMessage("%s: AutoWhiteBalance found optimal scales: red=%f, green=%f, blue=%f",
                                      "AutoWhiteBalance", double(scales[0]), double(scales[1]), double(scales[2]));
}

} // namespace khc
