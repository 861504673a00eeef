// The preview side of an autofocus search as every preview uses it: the decision on a window of
// sharpness values, the window's log, and the turns taken with the lens side through sem1 and
// sem2 with the flags each decision leaves.

#include <gtest/gtest.h>

#include "focussearch.h"
#include "h695icecamctrl.h"
#include "pacing.h"

#include "logcapture.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

using acq::FocusSearch;
using acq::FocusStep;
using acq::FocusWindow;

TEST(FocusDecision, TheWindowDecidesPeakReversalOrNothing)
{
    struct Case {
        const char* name;
        std::vector<double> window;
        int reversals;
        FocusStep step;
    };
    const std::vector<Case> cases = {
        {"strict rise and fall", {1, 2, 3, 2, 1}, 0, FocusStep::Done},
        {"rise and fall of 10 % steps", {1, 1.1, 1.2, 1.1, 1}, 0, FocusStep::Done},
        {"rise and fall well above the noise", {10, 20, 30, 20, 10}, 2, FocusStep::Done},
        // A pattern flat within 0.5 % of its mean is no peak, and it does not fall all the way.
        {"rise and fall within the noise", {1000, 1001, 1002, 1001, 1000}, 0, FocusStep::Continue},
        {"the fall must be strict", {1, 2, 3, 3, 1}, 0, FocusStep::Continue},
        {"the rise must be strict", {1, 2, 2, 1, 0.5}, 0, FocusStep::Continue},
        {"a non-strict fall reverses", {5, 4, 4, 3, 3}, 0, FocusStep::Reverse},
        {"five equal values reverse", {7, 7, 7, 7, 7}, 1, FocusStep::Reverse},
        {"the last value may be 0", {5, 4, 3, 2, 0}, 0, FocusStep::Reverse},
        {"a 0 among the first four", {5, 4, 0, 0, 0}, 0, FocusStep::Continue},
        {"a dark frame: all 0", {0, 0, 0, 0, 0}, 0, FocusStep::Continue},
        {"a rising window", {1, 2, 3, 4, 5}, 0, FocusStep::Continue},
        {"no third reversal from the window", {5, 4, 4, 3, 3}, 2, FocusStep::Reverse},
        {"after the third reversal", {5, 4, 4, 3, 3}, 3, FocusStep::Done},
        {"after the third reversal, one value", {2}, 3, FocusStep::Done},
        {"fewer than five values", {5, 4, 3, 2}, 0, FocusStep::Continue},
        {"an empty window", {}, 0, FocusStep::Continue},
        // Only the count 3 ends a search: a count beyond it (never reached) reverses no more.
        {"a count beyond three", {5, 4, 4, 3, 3}, 4, FocusStep::Continue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(acq::focusDecision(c.window, c.reversals)), int(c.step)) << c.name;
}

TEST(FocusWindow, KeepsTheLatestFiveAndLogsAsEachPreviewDoes)
{
    struct Case {
        FocusWindow::Log log;
        int values;
        int lines;   // "valueList:" lines
    } cases[] = {
        {FocusWindow::Log::WhenSliding, 5, 0},
        {FocusWindow::Log::WhenSliding, 6, 1},
        {FocusWindow::Log::WhenSliding, 8, 3},
        {FocusWindow::Log::EveryValue, 3, 3},
        {FocusWindow::Log::EveryValue, 7, 7},
    };
    for (const Case& c : cases) {
        LogCapture log;
        FocusWindow window(c.log);
        for (int v = 1; v <= c.values; ++v)
            window.push(v);
        EXPECT_EQ(log.lines().filter("valueList:").size(), c.lines) << c.values;
        std::vector<double> last;
        for (int v = std::max(1, c.values - 4); v <= c.values; ++v)
            last.push_back(v);
        EXPECT_EQ(window.values(), last);
    }
    LogCapture log;
    FocusWindow window(FocusWindow::Log::WhenSliding);
    for (double v : {1.5, 2.5, 3.5, 4.5, 5.5, 6.5})
        window.push(v);
    EXPECT_TRUE(log.contains("valueList: 2.5 3.5 4.5 5.5 6.5"));
}

namespace {

// A 32 x 32 frame of vertical stripes whose contrast sets its sharpness.
class StripedFrame {
public:
    // level: the dark stripes' level, the frame's light.
    explicit StripedFrame(int contrast, int level = 1000)
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels[size_t(y) * 32 + size_t(x)] = uint16_t(level + ((x / 2) % 2) * contrast);
        record.usWidth = 32;
        record.usHeight = 32;
        record.uiImgSize = sizeof pixels;
        record.pBuffer = reinterpret_cast<uint8_t*>(pixels);
    }
    TUCAM_FRAME record {};

private:
    uint16_t pixels[32 * 32];
};

class Search : public ::testing::Test {
protected:
    void SetUp() override
    {
        cam.isRunning = true;
        cam.isFocusStop = false;
        cam.isFocusMeasuring = true;
    }
    // One frame of the given contrast, awaited after the lens reported its position.
    void rate(FocusSearch& search, int contrast, int level = 1000)
    {
        StripedFrame frame(contrast, level);
        cam.sem2.release(1);
        search.beforeFrameWait();
        search.onFrame(&frame.record, [&] { ++published; });
    }
    H695ICECamCtrl cam;
    int published = 0;
};

} // namespace

TEST_F(Search, EachRatedFrameGivesTheLensOneTurnAndTheViewsTheFrame)
{
    const StripedFrame sharper(200), softer(100);
    EXPECT_GT(acq::frameSharpness(H695ICECamCtrl::viewOf(&sharper.record)),
              acq::frameSharpness(H695ICECamCtrl::viewOf(&softer.record)));
    FocusSearch search(&cam, FocusWindow::Log::WhenSliding);
    for (int contrast : {100, 200, 300})
        rate(search, contrast);
    EXPECT_EQ(published, 3);
    EXPECT_EQ(cam.sem1.available(), 3);
    EXPECT_EQ(cam.sem2.available(), 0);
    EXPECT_EQ(search.values().size(), 3u);
    EXPECT_TRUE(cam.isFocusMeasuring);
}

TEST_F(Search, DecisionsLeaveTheirFlags)
{
    struct Case {
        const char* name;
        std::vector<int> contrasts;
        int reversals;
        bool done;
        bool reversed;
    } cases[] = {
        {"peak", {100, 200, 300, 200, 100}, 0, true, false},
        {"fall", {500, 400, 300, 200, 100}, 0, false, true},
        {"third reversal", {100}, 3, true, false},
        {"nothing yet", {100, 200, 300, 400}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cam.isFocusDone = false;
        cam.focusDirection = false;
        cam.reversalCount = c.reversals;
        while (cam.sem1.tryAcquire(1)) {
        }
        LogCapture log;
        FocusSearch search(&cam, FocusWindow::Log::WhenSliding);
        for (int contrast : c.contrasts)
            rate(search, contrast);
        EXPECT_EQ(cam.isFocusDone.load(), c.done);
        EXPECT_EQ(cam.isFocusMeasuring.load(), !c.done);
        EXPECT_EQ(cam.focusDirection.load(), c.reversed);
        EXPECT_EQ(cam.reversalCount.load(), c.reversals + (c.reversed ? 1 : 0));
        EXPECT_EQ(log.contains("反转对焦"), c.reversed);
        EXPECT_EQ(search.values().empty(), c.done || c.reversed) << "a decision starts a new window";
        EXPECT_EQ(cam.sem1.available(), int(c.contrasts.size())) << "one turn per rated frame";
    }
}

TEST_F(Search, AnEndedSearchEmptiesTheWindowAndAStoppedOneTakesNoTurn)
{
    FocusSearch search(&cam, FocusWindow::Log::WhenSliding);
    for (int contrast : {100, 200, 300})
        rate(search, contrast);
    search.clearValues();
    rate(search, 400);
    EXPECT_EQ(search.values().size(), 1u);

    cam.isFocusStop = true;
    const int turns = cam.sem1.available();
    rate(search, 500);
    EXPECT_EQ(cam.sem1.available(), turns) << "no turn is left for the next search";
}

TEST_F(Search, AWaitForTheLensEndsWhenThePreviewOrTheSearchStops)
{
    struct Case {
        const char* name;
        std::function<void(H695ICECamCtrl&)> stop;
    } cases[] = {
        {"preview stopped", [](H695ICECamCtrl& c) { c.isRunning = false; }},
        {"search stopped", [](H695ICECamCtrl& c) { c.isFocusStop = true; }},
        {"measuring ended", [](H695ICECamCtrl& c) { c.isFocusMeasuring = false; }},
    };
    for (const Case& c : cases) {
        SetUp();
        published = 0;
        FocusSearch search(&cam, FocusWindow::Log::WhenSliding);
        StripedFrame frame(100);
        c.stop(cam);
        QElapsedTimer waited;
        waited.start();
        search.onFrame(&frame.record, [&] { ++published; });
        EXPECT_LT(waited.elapsed(), 5000) << c.name;
        EXPECT_EQ(published, 1) << c.name << ": the frame is shown before any wait";
        EXPECT_TRUE(search.values().empty()) << c.name;
        EXPECT_EQ(cam.sem1.available(), 0) << c.name;
    }
    // A preview that ends takes its search with it.
    SetUp();
    FocusSearch search(&cam, FocusWindow::Log::WhenSliding);
    search.endWithPreview();
    EXPECT_TRUE(cam.isFocusStop);
    EXPECT_FALSE(cam.isFocusMeasuring);
}

// The lens side's wait for a step once the lens has reported: a preview whose frames keep coming,
// each well within the bound, is waited for however long the step takes in all; one whose frames
// come without a rating, or that has no frame within the bound, ends the search as too slow.
TEST_F(Search, AStepGoesOnWhileItsFramesKeepComing)
{
    using acq::LensTurns;
    constexpr int kBoundMs = 2000;
    struct Case {
        const char* name;
        int frames;       // frames the preview receives after the report, 600 ms apart
        bool rated;       // then it rates one
        LensTurns::Turn turn;
    } cases[] = {
        {"slow frames, rated at last", 4, true, LensTurns::Turn::Go},
        {"frames, none rated", 12, false, LensTurns::Turn::TimedOut},
        {"no frame", 0, false, LensTurns::Turn::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        while (cam.sem1.tryAcquire(1)) {
        }
        LensTurns turns(&cam, kBoundMs);
        ++cam.lensReports;
        std::atomic<bool> over {false};
        std::thread preview([&] {
            for (int i = 0; i < c.frames && !over; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                ++cam.previewFrames;
            }
            if (c.rated && !over)
                cam.sem1.release(1);
        });
        QElapsedTimer waited;
        waited.start();
        const LensTurns::Turn turn = turns.awaitTurn();
        over = true;
        preview.join();
        EXPECT_EQ(int(turn), int(c.turn));
        EXPECT_EQ(turns.timedOut(), c.turn == LensTurns::Turn::TimedOut);
        EXPECT_EQ(turns.framesTooSlow(), c.turn == LensTurns::Turn::TimedOut) << "the lens had reported";
        if (c.rated) {
            EXPECT_GT(waited.elapsed(), kBoundMs) << "the step took longer than the bound in all";
        }
    }
}

// What the frames of a search say of its light: sharpness that falls under the same light is a
// lens step (rated on), a centre that turns dark is the light going out (the search ends at that
// frame with nothing to keep, its lens side woken), and sharpness that never varies is no
// contrast to rate, whatever the light.
TEST_F(Search, DarkFramesEndTheSearchAndFlatOnesShowNoContrast)
{
    struct Frame {
        int contrast;
        int level;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        size_t given;  // frames awaited before the search ended (or all of them)
        int rated;     // frames in the window then
        bool lightLost;
        bool contrastSeen;
    };
    const std::vector<Case> cases = {
        {"a rise and a fall under one light", {{100, 1000}, {300, 1000}, {150, 1000}, {20, 1000}}, 4, 4, false, true},
        {"a dimmer light goes on", {{300, 1000}, {300, 600}, {200, 600}}, 3, 3, false, true},
        {"the light goes out after a rise", {{100, 1000}, {200, 1000}, {300, 1000}, {4, 20}, {4, 20}}, 4, 0, true, true},
        {"the light goes out at once", {{200, 1000}, {6, 30}}, 2, 0, true, false},
        {"dark from the start: noise alone", {{6, 30}, {6, 30}, {6, 30}, {6, 30}}, 4, 4, false, false},
        {"lit without detail", {{2, 1000}, {2, 1000}, {2, 1000}}, 3, 3, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        cam.focusFailure = 0;
        cam.focusContrastSeen = false;
        cam.sem1.acquire(cam.sem1.available());
        FocusSearch search(&cam, FocusWindow::Log::WhenSliding);
        size_t given = 0;
        for (const Frame& f : c.frames) {
            if (cam.isFocusStop)
                break;
            rate(search, f.contrast, f.level);
            ++given;
        }
        EXPECT_EQ(given, c.given) << c.name;
        EXPECT_EQ(search.values().size(), size_t(c.rated)) << c.name;
        EXPECT_EQ(cam.focusFailure == int(acq::FocusFailure::LightLost), c.lightLost) << c.name;
        EXPECT_EQ(bool(cam.isFocusStop), c.lightLost) << c.name;
        EXPECT_EQ(bool(cam.isFocusMeasuring), !c.lightLost) << c.name;
        // Every rated frame gives the lens side its turn; the dark one wakes it to see the end.
        EXPECT_EQ(cam.sem1.available(), int(given)) << c.name;
        EXPECT_EQ(bool(cam.focusContrastSeen), c.contrastSeen) << c.name;
    }
}

// A step's bound follows the frame times the preview measured, and never outwaits the camera's
// own wait for a frame: a busy machine's long frame times make a search give up no later than
// the camera is said not to answer.
TEST(StepBound, FollowsTheFrameTimeUpToTheCamerasOwnWait)
{
    using acq::LensTurns;
    struct Case {
        const char* name;
        int frameMs;        // as the preview measured it
        double exposureMs;
    } cases[] = {
        {"quick frames", 100, 10},
        {"frames of 2 s", 2000, 10},
        {"frames of 20 s", 20000, 10},
        {"long exposure, slow frames", 20000, 5000},
    };
    H695ICECamCtrl cam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cam.previewFrameMs = c.frameMs;
        cam.exposureTime = c.exposureMs;
        const int bound = LensTurns::stepBoundMs(&cam);
        const int cameraWait = int(pacing::frameWaitMs(c.exposureMs));
        EXPECT_LE(bound, cameraWait);
        // Three frames with half again as margin, as long as the camera's wait allows.
        EXPECT_GE(bound, std::min(cameraWait, 3 * std::max(1000, c.frameMs * 3 / 2)));
    }
}
