// The rules of the Western-blot acquisition as tables: binning, camera region, exposure lists,
// frame plans, the exposure formula with its bounds, the estimation region and focus decisions.

#include <gtest/gtest.h>

#include "wbplan.h"

using namespace wbplan;

namespace {
// Fills a PlanInput field by field so that each frame-plan row below reads as one call in a fixed
// argument order; the exposure list is moved into the input.
PlanInput planOf(bool single, double singleExposure, bool markerCapture, int count, std::vector<int> list,
                 double preview)
{
    PlanInput in;
    in.single = single;
    in.singleExposure = singleExposure;
    in.markerCapture = markerCapture;
    in.multiCapCount = count;
    in.expTimeList = std::move(list);
    in.previewExposure = preview;
    return in;
}
} // namespace

TEST(WbPlan, BinningTablesOfBothCamerasAndTheirEnds)
{
    // Each row gives the camera flag, the binning index and the expected factor. Index 6 for FL9BW
    // and index 8 for the other camera lie past the end of their tables and, like -1, give 0.
    struct Case { bool fl9bw; int index; int factor; } cases[] = {
        {true, 0, 1}, {true, 2, 3}, {true, 5, 8}, {true, 6, 0}, {true, -1, 0},
        {false, 0, 1}, {false, 2, 4}, {false, 7, 24}, {false, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(binningFactor(c.fl9bw, c.index), c.factor) << c.fl9bw << " " << c.index;
}

TEST(WbPlan, CameraRegionFollowsTheOffsetsBinningAndVariant)
{
    // Rows give the camera flag, the mini variant, the binning index, the four offsets and then
    // the expected region. For the other camera, binning 4 divides with truncation: x 60 becomes
    // 15, y 10 becomes 2, and 2658x2200 becomes 664x550. At index 2, the mini FL9BW variant keeps
    // the full 1000 square, while the other variant starts 104 rows down.
    struct Case {
        bool fl9bw, mini;
        int index, x, y, w, h;
        Region expected;
    } cases[] = {
        {true, false, 2, 0, 0, 0, 0, {0, 104, 1000, 896}},
        {true, true, 2, 0, 0, 0, 0, {0, 0, 1000, 1000}},
        {true, false, 3, 6, 0, 0, 0, {4, 80, 752, 672}},       // x 1 aligned up to 4
        {true, false, 3, -8, 0, 0, 0, {0, 80, 752, 672}},      // x -2 becomes 0
        {true, false, 5, 500, 500, 500, 500, {0, 36, 372, 336}},
        {false, false, 0, 0, 0, 0, 0, {60, 10, 2658, 2200}},
        {false, false, 2, 0, 0, 0, 0, {15, 2, 664, 550}},      // not aligned
    };
    for (const Case& c : cases) {
        const Region r = cameraRegion(c.fl9bw, c.mini, c.index, c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
    // alignTo4 rounds up to the next multiple of 4 and turns negatives into 0.
    EXPECT_EQ(alignTo4(4), 4);
    EXPECT_EQ(alignTo4(5), 8);
    EXPECT_EQ(alignTo4(-1), 0);
}

TEST(WbPlan, ExposureListsFromFirstAndDeltaOrFromTheExplicitText)
{
    // The numbers after the text are the count, the first value, its unit, the delta and the
    // delta's unit, followed by the integral flag. Unit 0 is ms, 1 is s and 2 is min, so 1 min
    // plus 500 ms gives 60000, 60500. A unit of 5 yields zeros.
    struct Case {
        const char* name;
        ExpListInput in;
        std::vector<int> expected;
    };
    // The growing mode adds the delta to each entry (1000, 3000, 5000). The integral mode lists
    // the first exposure and then only the delta for each later entry (1000, 2000, 2000).
    const std::vector<Case> cases = {
        {"growing", {false, "", 3, 1, 1, 2, 1, false}, {1000, 3000, 5000}},
        {"integral", {false, "", 3, 1, 1, 2, 1, true}, {1000, 2000, 2000}},
        {"integral of one", {false, "", 1, 1, 1, 2, 1, true}, {1000}},
        {"none", {false, "", 0, 1, 1, 2, 1, false}, {}},
        {"minutes and ms", {false, "", 2, 1, 2, 500, 0, false}, {60000, 60500}},
        {"unknown unit", {false, "", 2, 1, 5, 1, 5, false}, {0, 0}},
        {"explicit", {true, "500, 1000,2000", 9, 1, 1, 1, 1, false}, {500, 1000, 2000}},
        // A list the camera cannot take whole is no list.
        {"trailing comma", {true, "500,", 0, 0, 0, 0, 0, false}, {}},
        {"not a number", {true, "x,7", 0, 0, 0, 0, 0, false}, {}},
        {"a zero", {true, "0,2000", 0, 0, 0, 0, 0, false}, {}},
        {"below zero", {true, "1000,-5", 0, 0, 0, 0, 0, false}, {}},
        {"a fraction", {true, "1000,2000.5", 0, 0, 0, 0, 0, false}, {}},
        {"empty", {true, "", 0, 0, 0, 0, 0, false}, {}},
    };
    // In explicit mode the count is ignored (9 asks, three come back) and spaces around entries
    // are allowed. A single bad entry empties the whole list.
    for (const Case& c : cases)
        EXPECT_EQ(buildExpTimeList(c.in), c.expected) << c.name;
}

TEST(WbPlan, FramePlansOfEveryCaptureKind)
{
    // accumulated is the exposure that earlier sample frames have already summed up, before this
    // frame's own exposure.
    struct Frame { bool sample; Light light; int accumulated; double exposure; bool marker; };
    struct Case {
        const char* name;
        PlanInput in;
        std::vector<Frame> frames;
    };
    // A marker frame, when planned, comes first at the preview exposure with light On. A single
    // exposure of 0 plans only the marker, and markerCapture set plans no marker. In multiple
    // mode, accumulated runs 0, 1000, 4000 (1000 plus 3000). Later frames use Keep after a marker
    // but Off without one.
    const std::vector<Case> cases = {
        {"marker only", planOf(true, 0, false, 0, {}, 40), {{false, Light::On, 0, 40, true}}},
        {"sample only", planOf(true, 700, true, 0, {}, 40), {{true, Light::Off, 0, 700, false}}},
        {"marker and sample", planOf(true, 700, false, 0, {}, 40),
         {{false, Light::On, 0, 40, true}, {true, Light::Off, 0, 700, false}}},
        {"multiple with marker", planOf(false, 0, false, 3, {1000, 3000, 5000}, 40),
         {{false, Light::On, 0, 40, true}, {true, Light::Off, 0, 1000, false},
          {true, Light::Keep, 1000, 3000, false}, {true, Light::Keep, 4000, 5000, false}}},
        {"multiple samples only", planOf(false, 0, true, 2, {1000, 2000}, 40),
         {{true, Light::Off, 0, 1000, false}, {true, Light::Off, 1000, 2000, false}}},
        // The page's count asks for five samples; the list holds two.
        {"bounded by the list", planOf(false, 0, false, 5, {300, 600}, 40),
         {{false, Light::On, 0, 40, true}, {true, Light::Off, 0, 300, false}, {true, Light::Keep, 300, 600, false}}},
    };
    for (const Case& c : cases) {
        bool bounded = false;
        // ASSERT ends the case on a wrong count before frames are planned by index. The bounded
        // row gives 3 frames: one marker plus the two listed samples, not five.
        ASSERT_EQ(framesToAcquire(c.in, &bounded), int(c.frames.size())) << c.name;
        // The flag is expected only in the row whose count exceeds its list.
        EXPECT_EQ(bounded, std::string(c.name) == "bounded by the list") << c.name;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const FramePlan p = planFrame(c.in, int(i));
            EXPECT_EQ(p.sample, c.frames[i].sample) << c.name << " frame " << i;
            EXPECT_EQ(int(p.light), int(c.frames[i].light)) << c.name << " frame " << i;
            EXPECT_EQ(p.accumulated, c.frames[i].accumulated) << c.name << " frame " << i;
            EXPECT_DOUBLE_EQ(p.exposure, c.frames[i].exposure) << c.name << " frame " << i;
            EXPECT_EQ(p.savedAsMarker, c.frames[i].marker) << c.name << " frame " << i;
        }
    }
}

TEST(WbPlan, ExposureFormulaAndItsBounds)
{
    // With the target grey at 150, an exposure of 100 at grey 150 gives 1920 on the other camera
    // at index 0, and an eighth of that, 240, at index 2. A grey of 0 gives 300000. The formula
    // passes 0 and negative inputs through unbounded, which is why clampEstimate exists.
    struct Case { int curExp; double grey; bool fl9bw; int index; int expected; } cases[] = {
        {100, 150, false, 0, 1920},
        {100, 150, false, 2, 240},
        {300, 50, false, 1, 6480},
        {100, 75, true, 5, 240},
        {100, 0, false, 0, 300000},
        {0, 150, false, 0, 0},
        {-100, 150, false, 0, -1920},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calcExposureTime(c.curExp, c.grey, 150, c.fl9bw, c.index), c.expected);
    // An estimate of 0 or below, or above the ceiling, never leaves the thread.
    EXPECT_EQ(clampEstimate(0, 290000), 1);
    EXPECT_EQ(clampEstimate(-1920, 290000), 1);
    EXPECT_EQ(clampEstimate(300000, 290000), 290000);
    // Values between 1 and the ceiling come back unchanged.
    EXPECT_EQ(clampEstimate(1920, 290000), 1920);
}

TEST(WbPlan, EstimationRegionIsClippedToTheImage)
{
    // The fractions scale with the 100x100 image: 0.1 and 0.2 give x 10 and y 20. A start at 0.8
    // with width 0.5 is cut to 20 pixels at the edge.
    struct Case { double x, y, w, h; cv::Rect expected; } cases[] = {
        {0.1, 0.2, 0.5, 0.5, {10, 20, 50, 50}},
        {0.8, 0.8, 0.5, 0.5, {80, 80, 20, 20}},   // runs past the edge
        {1.2, 0.0, 0.5, 0.5, {}},                 // outside: empty
        {0.0, 0.0, 0.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        const cv::Rect r = estimationRect(cv::Size(100, 100), c.x, c.y, c.w, c.h);
        // Empty results are checked only with empty(), so any empty rectangle passes, not just the
        // default one.
        if (c.expected.empty())
            EXPECT_TRUE(r.empty());
        else
            EXPECT_EQ(r, c.expected);
    }
}

TEST(WbPlan, FocusDecisionsOfTheWindow)
{
    struct Case { std::vector<double> window; int reversals; FocusStep step; };
    // A strict rise followed by a strict fall ends the search. A non-strict fall reverses it, and
    // a zero in any of the first four values keeps it going. Once three reversals have happened, a
    // falling window or a one-value window ends it.
    const std::vector<Case> cases = {
        {{1, 2, 3, 2, 1}, 0, FocusStep::Done},
        {{1, 2, 3, 3, 1}, 0, FocusStep::Continue},       // the fall must be strict
        {{5, 4, 4, 3, 3}, 0, FocusStep::Reverse},        // a non-strict fall reverses
        {{5, 4, 0, 0, 0}, 0, FocusStep::Continue},       // a zero among the first four
        {{5, 4, 3, 2, 0}, 0, FocusStep::Reverse},        // the last may be 0
        {{5, 4, 4, 3, 3}, 3, FocusStep::Done},
        {{2}, 3, FocusStep::Done},                       // after the third reversal
        {{1, 1, 1, 1}, 0, FocusStep::Continue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(focusDecision(c.window, c.reversals)), int(c.step));
}

TEST(WbPlan, TheFrameWaitOutlastsEveryExposureAndEndsSoonAfterIt)
{
    // A camera that stops handing frames over is noticed within the frame's own time and some
    // room, not after a fixed hour; the room is real time, which the time scale leaves as it is.
    struct Case { double exposure; double scale; int32_t atLeast; int32_t atMost; } cases[] = {
        {40, 1.0, 20000, 60000},
        {3600000, 1.0, 3610000, 3660000},          // an hour's exposure still gets its read-out
        {10 * 3600000.0, 1.0, 36010000, 36060000},
        {40, 0.02, 15000, 20000},
        {3600000, 0.02, 72000 + 15000, 72000 + 20000},
        {-5, 1.0, 20000, 60000},
    };
    for (const Case& c : cases) {
        const int32_t t = frameWaitMs(c.exposure, c.scale);
        EXPECT_GE(t, c.atLeast) << c.exposure << " at " << c.scale;
        EXPECT_LE(t, c.atMost) << c.exposure << " at " << c.scale;
        // The wait must exceed the scaled exposure in every row, including the negative one.
        EXPECT_GT(double(t), c.exposure * c.scale) << c.exposure;
    }
    // An exposure too long for 32 bits saturates at INT32_MAX.
    EXPECT_EQ(frameWaitMs(1e12, 1.0), INT32_MAX);
}
