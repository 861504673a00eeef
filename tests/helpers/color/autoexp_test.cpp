// Auto-exposure against the kestrix64 stand-in imaging the virtual cabinet, and auto white
// balance on frames built by hand.
#include "colortestutil.h"

#include "cabinetstate.h"
#include "kestrix64_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// An open stand-in camera and a lit cabinet; everything reset afterwards.
class KhColorAutoExposure : public ::testing::Test {
protected:
    // Resets the test camera library and the cabinet, lights the cabinet, then opens the camera
    // reported at index 0 for exclusive use. The context's fields only take effect once
    // kh_color_context_apply_changes returns 0.
    void SetUp() override
    {
        kxtest_reset();
        vcab::CabinetState::instance().reset();
        lamps(vcab::LampPower | vcab::LampSource | vcab::LampWhiteLight);
        ASSERT_EQ(kx_kestrix_init(), KX_SUCCESS);
        char name[KX_NAME_LEN] = {};
        ASSERT_EQ(kx_cam_get_name(0, name), KX_SUCCESS);
        ASSERT_EQ(kx_cam_open(name, &hcam, KX_OPEN_EXCLUSIVE), KX_SUCCESS);
        ctx->forceCpu = 1;
        ctx->algorithm = 0;
        ASSERT_EQ(kh_color_context_apply_changes(ctx), 0);
    }
    // Closes the camera and resets both the library and the cabinet, so the next test starts from
    // the same state.
    void TearDown() override
    {
        kx_cam_close(hcam);
        kx_kestrix_uninit();
        kxtest_reset();
        vcab::CabinetState::instance().reset();
    }
    // Replaces the whole lamp bit set; lamps(0) gives the dark scene.
    static void lamps(uint32_t bits)
    {
        vcab::CabinetState::instance().update([bits](vcab::CabinetSnapshot& s) { s.lamps = bits; });
    }
    uint16_t param(uint32_t id)
    {
        // v stays 0xFFFF if the read does not write it, so a failed read cannot pass for 0 or 1.
        uint16_t v = 0xFFFF;
        kx_get_param(hcam, id, KX_ATTR_CURRENT, &v);
        return v;
    }
    std::string callLog()
    {
        // The first call, with no buffer, gives the log's length; one more byte leaves room for
        // the terminator.
        std::string text(size_t(kxtest_call_log(nullptr, 0)) + 1, '\0');
        kxtest_call_log(text.data(), int32_t(text.size()));
        // The string is cut at the first NUL, dropping the terminator and any padding.
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        return text;
    }
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        // The search resumes one past each match, so overlapping matches count: "aa" occurs twice
        // in "aaa".
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    double meanLevel() const
    {
        // The mean runs over all three channels of the colour buffer, that is 64 * 48 * 3 values.
        double sum = 0;
        for (uint16_t v : color)
            sum += v;
        return sum / double(color.size());
    }

    ContextHolder ctx;
    int16_t hcam = -1;
    // A 64 x 48 region at (1000, 800). raw holds one value per pixel and color holds three.
    rgn_type r = region(1000, 800, 64, 48);
    std::vector<uint16_t> raw = std::vector<uint16_t>(64 * 48);
    std::vector<uint16_t> color = std::vector<uint16_t>(64 * 48 * 3);
};

TEST_F(KhColorAutoExposure, AverageConvergesOnALitScene)
{
    uint32_t exposure = 0;
    ASSERT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 0) << lastError();
    // The colour buffer holds the last frame, taken at the exposure found: inside the window.
    const double target = 65536 * 0.5;
    // The target is 32768 and the window is ±2% of it, roughly 32112 to 33424, with one count of
    // slack at each end.
    EXPECT_GT(meanLevel(), 0.98 * target - 1);
    EXPECT_LT(meanLevel(), 1.02 * target + 1);
    EXPECT_GT(exposure, 10u) << "brighter than the start exposure needs";
    EXPECT_LT(exposure, 1000u);
    EXPECT_EQ(kh_color_context_apply_changes(ctx), 0) << "idle again";
}

TEST_F(KhColorAutoExposure, ExposureInTheCameraResolution)
{
    uint32_t inMs = 0, inUs = 0;
    ASSERT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &inMs), 0) << lastError();
    const int32_t us = KX_EXP_RES_US;
    ASSERT_EQ(kx_set_param(hcam, PARAM_EXP_RES, &us), KX_SUCCESS);
    ASSERT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &inUs), 0) << lastError();
    // The same scene: about a thousand times the number in microseconds.
    EXPECT_GT(inUs, inMs * 900);
    // The bounds allow 10% slack: a result of 50 in milliseconds must give between 45000 and 55000
    // in microseconds.
    EXPECT_LT(inUs, inMs * 1100);
}

// In whole seconds the lit scene is either saturated (1 s) or black (0 s): never in the window,
// and the alternation keeps both streaks short, so the iteration limit ends the search.
TEST_F(KhColorAutoExposure, IterationLimit)
{
    const int32_t seconds = KX_EXP_RES_S;
    ASSERT_EQ(kx_set_param(hcam, PARAM_EXP_RES, &seconds), KX_SUCCESS);
    kxtest_clear_call_log();
    uint32_t exposure = 0;
    // 101 is the failure code; the existing comment above explains why the search cannot converge.
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 101);
    EXPECT_EQ(lastError(), "Reached max. number of iterations.");
    // The iteration limit is reached after 25 sequence starts.
    EXPECT_EQ(count(callLog(), "kx_exp_start_seq"), 25u);
}

TEST_F(KhColorAutoExposure, HistogramConvergesOnALitScene)
{
    // Selects the histogram algorithm, which only takes effect after apply_changes.
    ctx->autoExpAlgorithm = 1;
    ASSERT_EQ(kh_color_context_apply_changes(ctx), 0);
    uint32_t exposure = 0;
    ASSERT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 0) << lastError();
    uint16_t top = 0;
    for (uint16_t v : color)
        top = std::max(top, v);
    // The brightest value must pass 0.98 * 65536 * 0.97, about 62300.
    EXPECT_GT(top, 0.98 * 65536 * 0.97);
    // The scaled result puts the brightest percent at the top of the range: a little longer.
    EXPECT_GT(exposure, 10u);
    EXPECT_LT(exposure, 1000u);
}

TEST_F(KhColorAutoExposure, ExposureAndWhiteBalanceTogether)
{
    uint32_t exposure = 0;
    float red = 0, green = 0, blue = 0;
    ASSERT_EQ(kh_color_auto_exposure_and_white_balance(ctx, hcam, &r, &exposure, &red, &green, &blue), 0)
        << lastError();
    EXPECT_GT(exposure, 10u);
    // Green is the reference channel and is exactly 1.
    EXPECT_EQ(green, 1.0f);
    // A grey scene: the scales stay near 1.
    EXPECT_NEAR(red, 1.0f, 0.1f);
    EXPECT_NEAR(blue, 1.0f, 0.1f);
    // Every output is optional.
    EXPECT_EQ(kh_color_auto_exposure_and_white_balance(ctx, hcam, &r, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(KhColorAutoExposure, DarkSceneStopsAfterElevenDarkFrames)
{
    // With every lamp off, no exposure brightens the frame.
    lamps(0);
    kxtest_clear_call_log();
    // 77 is a marker: on failure the output must keep it.
    uint32_t exposure = 77;
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 101);
    EXPECT_EQ(lastError(), "Switch to higher resolution or increase light source intensity.");
    EXPECT_EQ(exposure, 77u) << "no output on failure";
    // The dark search gives up after 11 sequence starts.
    EXPECT_EQ(count(callLog(), "kx_exp_start_seq"), 11u);
}

TEST_F(KhColorAutoExposure, FeatureParametersSwitchedOffAndRestored)
{
    const uint16_t on = 1;
    ASSERT_EQ(kx_set_param(hcam, PARAM_HOT_PIXEL_FIX, &on), KX_SUCCESS);
    ASSERT_EQ(kx_set_param(hcam, PARAM_FRAME_AVERAGE, &on), KX_SUCCESS);
    // Both a run that succeeds and a run that fails on the dark scene must switch the two features
    // and put them back.
    for (bool fail : {false, true}) {
        if (fail)
            lamps(0);
        kxtest_clear_call_log();
        uint32_t exposure = 0;
        EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), fail ? 101 : 0);
        const std::string log = callLog();
        // Each of the two logged parameter ids is set exactly twice per run, and both parameters
        // end at 1 again.
        EXPECT_EQ(count(log, "kx_set_param 0x0B0300A8"), 2u) << log;
        EXPECT_EQ(count(log, "kx_set_param 0x0B0300AA"), 2u) << log;
        EXPECT_EQ(param(PARAM_HOT_PIXEL_FIX), 1);
        EXPECT_EQ(param(PARAM_FRAME_AVERAGE), 1);
    }
    // A parameter that is already off is left alone.
    lamps(vcab::LampPower | vcab::LampSource | vcab::LampWhiteLight);
    const uint16_t off = 0;
    ASSERT_EQ(kx_set_param(hcam, PARAM_FRAME_AVERAGE, &off), KX_SUCCESS);
    kxtest_clear_call_log();
    uint32_t exposure = 0;
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 0);
    // With frame averaging already 0, its id is never set.
    EXPECT_EQ(count(callLog(), "kx_set_param 0x0B0300AA"), 0u);
}

TEST_F(KhColorAutoExposure, AbortFromAnotherThread)
{
    kxtest_set_silent(1); // frames never finish: only the abort ends the wait
    const uint16_t on = 1;
    ASSERT_EQ(kx_set_param(hcam, PARAM_HOT_PIXEL_FIX, &on), KX_SUCCESS);
    // The result is written on the worker thread, and -1 shows whether the worker ever returned.
    std::atomic<int32_t> result{-1};
    std::string text;
    std::thread worker([&] {
        uint32_t exposure = 0;
        result = kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure);
        text = lastError();
    });
    // Running: the context refuses changes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls until apply_changes returns 102 (the refusal during a run), which shows the search has
    // started; the 5 s deadline stops the loop if it never does.
    while (kh_color_context_apply_changes(ctx) != 102 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(lastError(), "Unable to change context during auto-exposure.");
    const auto aborted = std::chrono::steady_clock::now();
    ASSERT_EQ(kh_color_auto_exposure_abort(ctx), 0);
    worker.join();
    // The abort must end the wait within 2 s, give 103, and restore the hot-pixel fix.
    EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::seconds(2));
    EXPECT_EQ(result.load(), 103);
    EXPECT_EQ(text, "Operation aborted.");
    EXPECT_EQ(param(PARAM_HOT_PIXEL_FIX), 1);
    EXPECT_EQ(kh_color_context_apply_changes(ctx), 0) << "idle again";
}

TEST_F(KhColorAutoExposure, FailedReadoutEndsTheWait)
{
    // The camera stops the sequence with a failed status and no frame: an error, never a hang.
    kxtest_fail_frames(1000);
    uint32_t exposure = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 101);
    EXPECT_EQ(lastError(), "Failed to get image from camera.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    kxtest_fail_frames(0);
}

TEST_F(KhColorAutoExposure, CameraFailures)
{
    // Each case puts a fault on one SDK call; the two kx_exp_setup_seq cases differ only in skip.
    // The expected code is the SDK's error added to 0x7F0000.
    const struct {
        const char* name;
        const char* call;
        int32_t skip;
        int32_t code;
    } cases[] = {
        {"size query", "kx_exp_setup_seq", 0, 0x7F0000 + KX_ERR_CAMERA_FAILED},
        {"frame setup", "kx_exp_setup_seq", 1, 0x7F0000 + KX_ERR_CAMERA_FAILED},
        {"start", "kx_exp_start_seq", 0, 0x7F0000 + KX_ERR_CAMERA_FAILED},
        // A status that cannot be read is an error, never a frame.
        {"status query", "kx_exp_check_status", 0, 0x7F0000 + KX_ERR_CAMERA_FAILED},
    };
    const uint16_t on = 1;
    ASSERT_EQ(kx_set_param(hcam, PARAM_HOT_PIXEL_FIX, &on), KX_SUCCESS);
    for (const auto& c : cases) {
        kxtest_clear_faults();
        kxtest_inject_fault(c.call, KXTEST_ANY_PARAM, KXTEST_ANY_ATTR, KX_ERR_CAMERA_FAILED, c.skip, -1);
        uint32_t exposure = 0;
        EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), c.code) << c.name;
        const std::string text = lastError();
        // The text must start with the fixed prefix, end with ')' and have something between the
        // parentheses.
        EXPECT_EQ(text.rfind("KESTRIX call error. (", 0), 0u) << c.name << ": " << text;
        EXPECT_EQ(text.back(), ')') << text;
        EXPECT_GT(text.size(), std::string("KESTRIX call error. ()").size()) << "the SDK's own text";
        // Even on an SDK failure the hot-pixel fix is back at 1, and the context accepts changes
        // again.
        EXPECT_EQ(param(PARAM_HOT_PIXEL_FIX), 1) << c.name;
        kxtest_clear_faults();
        EXPECT_EQ(kh_color_context_apply_changes(ctx), 0) << c.name;
    }
    EXPECT_STREQ(kh_color_get_error_message(uint32_t(0x7F0000 + KX_ERR_CAMERA_FAILED)), "KESTRIX call failed.");
}

TEST_F(KhColorAutoExposure, RefusalsBeforeTheCamera)
{
    uint32_t exposure = 0;
    // Each null output pointer is refused with code 3 and its own message.
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, nullptr, color.data(), &exposure), 3);
    EXPECT_EQ(lastError(), "Must provide a valid pointer to raw buffer.");
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), nullptr, &exposure), 3);
    EXPECT_EQ(lastError(), "Must provide a valid pointer to color buffer.");
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), nullptr), 3);
    EXPECT_EQ(lastError(), "Must provide a valid pointer to found exposure time.");

    // An 8-bit depth with rgbFormat 2 is refused with code 11 before any SDK call, as the call
    // count of 0 shows.
    ctx->rgbFormat = 2;
    ctx->bitDepth = 8;
    ASSERT_EQ(kh_color_context_apply_changes(ctx), 0);
    kxtest_clear_call_log();
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 11);
    EXPECT_EQ(lastError(), "Auto-exposure is supported only with 2-byte based buffers, bit depth from 9 to 16.");
    EXPECT_EQ(kxtest_call_count(), 0) << "no SDK call";
}

TEST_F(KhColorAutoExposure, MetadataIsNotSupported)
{
    // With frame metadata set, both algorithms refuse with 11; each has its own message, checked
    // exactly.
    kxtest_set_frame_metadata(64);
    uint32_t exposure = 0;
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 11);
    EXPECT_EQ(lastError(), "Auto-exposure not supported with KESTRIX metadata enabled.");
    ctx->autoExpAlgorithm = 1;
    ASSERT_EQ(kh_color_context_apply_changes(ctx), 0);
    EXPECT_EQ(kh_color_auto_exposure(ctx, hcam, &r, raw.data(), color.data(), &exposure), 11);
    EXPECT_EQ(lastError(), "Auto-exposure not supported with KESTRIX metadata enabled");
}

// The camera and the region are checked against the frame before buffers are sized by the
// region: a region of 40000 x 40000 once took 30 s and 12.5 GB before the camera refused it.
TEST_F(KhColorAutoExposure, ExposureAndWhiteBalanceRefusesBeforeItAllocates)
{
    // The sentinel outputs 77, 3 and 5 must survive, and no sequence may start. A camera offset of
    // 7 gives a handle that was never opened.
    const struct {
        const char* name;
        rgn_type region;
        int16_t camera;  // offset from the open camera's handle
        bool uninitialised;
        int32_t code;
        const char* text;  // leading part of the error text
    } cases[] = {
        {"one column past the frame", region(2600, 0, 89, 48), 0, false, 2, "The region does not lie within the camera's frame."},
        {"huge region", region(0, 0, 40000, 40000), 0, false, 2, "The region does not lie within the camera's frame."},
        {"huge region, no such camera", region(0, 0, 40000, 40000), 7, false, 0x7F0000 + KX_ERR_BAD_HANDLE, "KESTRIX call error. ("},
        {"huge region, library not initialised", region(0, 0, 40000, 40000), 0, true, 0x7F0000 + KX_ERR_NOT_INIT, "KESTRIX call error. ("},
    };
    for (const auto& c : cases) {
        // The library is shut down before this case's call; TearDown closes and uninitialises
        // again afterwards.
        if (c.uninitialised) {
            kx_cam_close(hcam);
            kx_kestrix_uninit();
        }
        kxtest_clear_call_log();
        uint32_t exposure = 77;
        float red = 3, green = 4, blue = 5;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(kh_color_auto_exposure_and_white_balance(ctx, int16_t(hcam + c.camera), &c.region, &exposure, &red,
                                                           &green, &blue),
                  c.code)
            << c.name;
        // A refusal within 2 s shows the region was checked before any buffer was sized from it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
        EXPECT_EQ(lastError().rfind(c.text, 0), 0u) << c.name << ": " << lastError();
        EXPECT_EQ(count(callLog(), "kx_exp_start_seq"), 0u) << c.name;
        EXPECT_EQ(exposure, 77u) << c.name;
        EXPECT_EQ(red, 3.0f) << c.name;
        EXPECT_EQ(blue, 5.0f) << c.name;
        EXPECT_EQ(kh_color_context_apply_changes(ctx), 0) << "idle again: " << c.name;
    }
}

// ---- auto white balance ------------------------------------------------------------------------

TEST(KhColorAutoWhiteBalance, ScalesFromChannelMeans)
{
    const rgn_type r = region(0, 0, 2, 2);
    // Every pixel of the 2 x 2 region has R 100, G 200, B 400: the interleaved case stores them
    // per pixel, and the planar case stores all reds, then greens, then blues. So red = 200/100 =
    // 2 and blue = 200/400 = 0.5. The BGRA bytes 40, 20, 10, 255 give the same scales, 20/10 and
    // 20/40.
    const struct {
        const char* name;
        int format;
        uint16_t depth;
        std::vector<uint16_t> wide;
        std::vector<uint8_t> narrow;
    } cases[] = {
        {"interleaved 16-bit", 0, 16, {100, 200, 400, 100, 200, 400, 100, 200, 400, 100, 200, 400}, {}},
        {"planar 16-bit", 1, 12, {100, 100, 100, 100, 200, 200, 200, 200, 400, 400, 400, 400}, {}},
        {"BGRA", 6, 8, {}, {40, 20, 10, 255, 40, 20, 10, 255, 40, 20, 10, 255, 40, 20, 10, 255}},
    };
    for (const auto& c : cases) {
        ContextHolder ctx;
        ctx->rgbFormat = uint32_t(c.format);
        ctx->bitDepth = c.depth;
        ASSERT_EQ(kh_color_context_apply_changes(ctx), 0);
        float red = 0, green = 0, blue = 0;
        // The 8-bit frame is used when the 16-bit vector is empty.
        const void* frame = c.wide.empty() ? static_cast<const void*>(c.narrow.data()) : c.wide.data();
        ASSERT_EQ(kh_color_auto_white_balance(ctx, &r, frame, &red, &green, &blue), 0) << c.name;
        EXPECT_FLOAT_EQ(red, 2.0f) << c.name;
        EXPECT_EQ(green, 1.0f) << c.name;
        EXPECT_FLOAT_EQ(blue, 0.5f) << c.name;
    }
}

// A channel without light has no scale (inf without red, NaN on a black frame): refused, and the
// caller's scales stay as they were.
TEST(KhColorAutoWhiteBalance, DarkChannelIsRefusedAndOtherRefusals)
{
    ContextHolder ctx;
    const rgn_type r = region(0, 0, 2, 2);
    // The "black" frame is all zeros through value-initialisation.
    const struct {
        const char* name;
        uint16_t frame[12];
    } dark[] = {
        {"no red", {0, 200, 400, 0, 200, 400, 0, 200, 400, 0, 200, 400}},
        {"no blue", {100, 200, 0, 100, 200, 0, 100, 200, 0, 100, 200, 0}},
        {"black", {}},
    };
    for (const auto& c : dark) {
        // Values other than the defaults show that a refusal leaves them untouched.
        float red = 1.25f, green = 1.0f, blue = 0.75f;
        EXPECT_EQ(kh_color_auto_white_balance(ctx, &r, c.frame, &red, &green, &blue), 101) << c.name;
        EXPECT_EQ(lastError(), "Unable to compute white balance: a colour channel of the frame is black.") << c.name;
        EXPECT_EQ(red, 1.25f) << c.name;
        EXPECT_EQ(green, 1.0f) << c.name;
        EXPECT_EQ(blue, 0.75f) << c.name;
    }
    const uint16_t frame[12] = {100, 200, 400, 100, 200, 400, 100, 200, 400, 100, 200, 400};
    float red = 0, green = 0, blue = 0;
    // A null frame and a null green pointer are each refused with code 3.
    EXPECT_EQ(kh_color_auto_white_balance(ctx, &r, nullptr, &red, &green, &blue), 3);
    EXPECT_EQ(lastError(), "Must provide a valid pointer to color buffer.");
    EXPECT_EQ(kh_color_auto_white_balance(ctx, &r, frame, &red, nullptr, &blue), 3);
    EXPECT_EQ(lastError(), "Must provide a valid pointer to RGB scale results.");
}

} // namespace
