// The capture thread on the virtual cabinet: the frame plans with the light commands the board
// received, the exposures the camera was given, the files written, the row texts and the
// signals in order; cancels; a failed camera start; the colour marker and the merges.

#include "wbfixture.h"

#include "apppaths.h"
#include "cabinetstate.h"
#include "testappdir.h"
#include "tucam_test.h"
#include "wbtscapturethread.h"
#include "readonlyfolder.h"

#include <atomic>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <opencv2/imgcodecs.hpp>

namespace {

// One frame plan and what a run of it must leave. The fields up to explicitList are written into
// the settings by configure(); the rest are compared after the run. In the cases, markerCapture
// set leaves out the marker frame: no "01 02" command and no 40 exposure. Without it the plan
// opens with the marker under the light ("light 1") and takes its samples with the light off
// ("light 0").
struct PlanCase {
    const char* name;
    bool single;
    int singleCapExpTime;
    bool markerCapture;
    int multiCapCount;
    // Timing of the multiple capture, each value with its own unit. With count 3, first 1 and
    // delta 2, all in unit 1, the samples are given 1000, 3000 and 5000, that is first plus i
    // times delta, scaled.
    int first, firstUnit, delta, deltaUnit;
    // Integral accumulation. The camera is given only each sample's increment while the row
    // records the running total. For totals 1000, 3000 and 5000 the camera gets 1000, 2000 and
    // 2000.
    bool integral;
    const char* explicitList;   // null: first and delta
    QStringList lights;         // data bytes of the 0xF2 commands
    // Every exposure set on the camera, in order, the marker's included.
    std::vector<double> exposures;
    QString exposureText;
    QString gainText;
    int tifs;                   // in folder A
    // The *.data files in folder A. In the cases there is one per sample frame and none for the
    // marker or the merge.
    int dataFiles;
    // The Recorder's strings in signal order. "image b e g" carries binning, exposure and gain, as
    // the row texts confirm; "image -1 -1 -1" is the merge.
    QStringList events;
};

// Turns each thread signal the tests check into a Recorder entry. The recorder is the context
// object, so every connection ends with it. A save failure is logged as plain text, without its
// path.
void connectRecorder(WBTSCaptureThread& t, Recorder& r)
{
    QObject::connect(&t, &WBTSCaptureThread::sig_CamErrorOccur, &r, &Recorder::onError);
    QObject::connect(&t, &WBTSCaptureThread::sig_SaveFailed, &r, [&r](const QString&) { r.events << "save failed"; });
    QObject::connect(&t, &WBTSCaptureThread::lightStatusChange, &r, &Recorder::onLight);
    QObject::connect(&t, &WBTSCaptureThread::singleImageCaped, &r, &Recorder::onImage);
    QObject::connect(&t, &WBTSCaptureThread::colorMarkerCaped, &r, &Recorder::onColor);
}

} // namespace

// Gives each test two helpers: configure() writes a plan's settings, and start() wires and starts
// a thread. Tests that loop over cases call TearDown() and SetUp() by hand between cases, so each
// case gets a fresh cabinet, database and settings.
class WbCapture : public WbCabinet {
protected:
    // Sets every option the frame plan reads. Options that go through setOption are stored one by
    // one; the five multi-capture values go through opts directly and are stored together by
    // saveMultiCapOpts().
    void configure(const PlanCase& c)
    {
        ctrl->singleCaptureVisible = c.single;
        setOption(UserOpts::OPT_SingleCapExpTime, [&](UserOpts* o) { o->setSingleCapExpTime(c.singleCapExpTime); });
        setOption(UserOpts::OPT_MarkerCapture, [&](UserOpts* o) { o->setMarkerCapture(c.markerCapture); });
        setOption(UserOpts::OPT_IntegralAccumulate, [&](UserOpts* o) { o->setIntegralAccumulate(c.integral); });
        opts->setMultiCapCount(c.multiCapCount);
        opts->setMultiCapFirstTime(c.first);
        opts->setMultiCapFirstTimeUnit(UserOpts::UnitType(c.firstUnit));
        opts->setMultiCapDeltaTime(c.delta);
        opts->setMultiCapDeltaTimeUnit(UserOpts::UnitType(c.deltaUnit));
        opts->saveMultiCapOpts();
        // The explicit list counts only when the changed flag is set, and the flag follows whether
        // the case gives a list at all. Without a list the stored text is empty.
        setOption(UserOpts::OPT_MultiCapExpTimesChanged, [&](UserOpts* o) { o->setMultiCapExpTimesChanged(c.explicitList != nullptr); });
        setOption(UserOpts::OPT_MultiCapExpTimes, [&](UserOpts* o) { o->setMultiCapExpTimes(c.explicitList ? c.explicitList : ""); });
    }

    // The thread borrows the fixture's light controller and serial link as raw pointers, so they
    // must outlive it. The recorder is connected before start() so the thread's first signals are
    // not lost.
    void start(WBTSCaptureThread& t, Recorder& r, bool mini = false)
    {
        t.lightCtrl = light.get();
        t.serialPort = link.get();
        t.isMini = mini;
        connectRecorder(t, r);
        t.start();
    }
};

TEST_F(WbCapture, FramePlansGiveTheirLightsExposuresFilesRowsAndSignals)
{
    // The events show the light switched on before the marker and off before the samples. The
    // marker is recorded at gain 5 and every sample at gain 60.
    const std::vector<PlanCase> cases = {
        {"marker only", true, 0, false, 0, 0, 0, 0, 0, false, nullptr,
         {"01 02", "c1"}, {40}, "40,", "5,", 1, 0, {"light 1", "image 4 40 5", "light 0"}},
        {"sample only", true, 700, true, 0, 0, 0, 0, 0, false, nullptr,
         {"c1"}, {700}, "700,", "60,", 1, 1, {"light 0", "image 4 700 60"}},
        {"marker and sample", true, 700, false, 0, 0, 0, 0, 0, false, nullptr,
         {"01 02", "c1"}, {40, 700}, "40,700,", "5,60,", 3, 1,
         {"light 1", "image 4 40 5", "light 0", "image 4 700 60", "image -1 -1 -1"}},
        {"multiple", false, 0, false, 3, 1, 1, 2, 1, false, nullptr,
         {"01 02", "c1"}, {40, 1000, 3000, 5000}, "40,1000,3000,5000,", "5,60,60,60,", 4, 3,
         {"light 1", "image 4 40 5", "light 0", "image 4 1000 60", "image 4 3000 60", "image 4 5000 60"}},
        {"multiple accumulated", false, 0, false, 3, 1, 1, 2, 1, true, nullptr,
         {"01 02", "c1"}, {40, 1000, 2000, 2000}, "40,1000,3000,5000,", "5,60,60,60,", 4, 3,
         {"light 1", "image 4 40 5", "light 0", "image 4 1000 60", "image 4 3000 60", "image 4 5000 60"}},
        {"explicit list, samples only", false, 0, true, 2, 0, 0, 0, 0, false, "300, 600",
         {"c1", "c1"}, {300, 600}, "300,600,", "60,60,", 2, 2,
         {"light 0", "image 4 300 60", "light 0", "image 4 600 60"}},
        // The count asks for four samples, the list has two: the list bounds the plan.
        {"explicit list shorter than the count", false, 0, false, 4, 0, 0, 0, 0, false, "300,600",
         {"01 02", "c1"}, {40, 300, 600}, "40,300,600,", "5,60,60,", 3, 2,
         {"light 1", "image 4 40 5", "light 0", "image 4 300 60", "image 4 600 60"}},
    };
    // n is raised before insertExperiment uses it, so the experiment names run from 1.
    int n = 0;
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case after the first starts from a fresh fixture, so no setting or row carries
        // over from the previous plan.
        if (n++ > 0) {
            TearDown();
            SetUp();
        }
        configure(c);
        insertExperiment(QStringLiteral("WBS-plan-%1").arg(n));
        Recorder rec;
        WBTSCaptureThread thread;
        start(thread, rec);
        ASSERT_TRUE(runToEnd(thread));
        EXPECT_TRUE(thread.captureEnded);
        // No capture permit is left behind, so a later capture or cancel does not find a stale
        // one.
        EXPECT_EQ(ctrl->semCap.available(), 0);
        EXPECT_EQ(rec.events, c.events);
        // The board's commands are awaited by count rather than read at once, so the comparison
        // does not race their delivery.
        ASSERT_TRUE(waitForLightCommands(c.lights.size()));
        EXPECT_EQ(lightCommands(), c.lights);
        EXPECT_EQ(exposuresSet(), c.exposures);
        // Folder A holds the marker, the samples and, for "marker and sample", the merge: that
        // case has 3 TIFFs for 2 exposures.
        EXPECT_EQ(filesIn(folder, "*.tif").size(), c.tifs);
        EXPECT_EQ(filesIn(folder, "*.data").size(), c.dataFiles);
        // The operator's copy lives under imageSavePath/date/experiment and must hold as many
        // TIFFs as folder A.
        EXPECT_EQ(filesIn(opts->imageSavePath() + "/" + QDate::currentDate().toString("yyyy-MM-dd") + "/" + expName,
                          "*.tif").size(), c.tifs);
        std::unique_ptr<WesternBlotExperimentRecord> row(db->selectExperimentByName(expName));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->exposureTime, c.exposureText);
        EXPECT_EQ(row->gain, c.gainText);
        // One row entry per exposure, so the merge adds a file but no entry.
        EXPECT_EQ(row->imageNames.count(','), int(c.exposures.size()));
        EXPECT_EQ(thread.imageSavePath(), folder);
    }
}

// A programme the camera cannot take: a list the settings refuse at load (0, beyond the limit,
// text) is captured not at all, not even its marker frame, and leaves no row and no picture; an
// exposure the camera refuses is never taken nor recorded as taken (the camera would keep the
// one it had).
TEST_F(WbCapture, ExposuresTheCameraCannotTakeAreNeverCaptured)
{
    // A list the settings may refuse, plus an optional exposure setting the camera refuses.
    struct Case {
        const char* name;
        const char* list;
        int refusedSet;             // the exposure setting the camera refuses, 0 for none
        QStringList pictures;       // the pictures signalled (the lamps are read from the cabinet)
        QString exposureText;       // of the row; null: no row
    };
    const Case cases[] = {
        {"a zero", "0,2000", 0, {}, QString()},
        {"beyond the limit", "5000000,6000000", 0, {}, QString()},
        {"text", "abc,def", 0, {}, QString()},
        {"the camera refuses the first sample", "300,600", 2, {"image 4 40 5"}, "40,"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (n++ > 0) {
            TearDown();
            SetUp();
        }
        // markerCapture is off and the count is 2, so a plan that loads would start with the
        // marker and then take the two listed samples.
        configure({c.name, false, 0, false, 2, 0, 0, 0, 0, false, c.list, {}, {}, "", "", 0, 0, {}});
        insertExperiment(QStringLiteral("WBM-refused-%1").arg(n));
        if (c.refusedSet > 0) {
            // refusedSet successes with the last one turned into a failure. With 2, the marker's
            // 40 is taken and the first sample's 300 is refused, so only the marker frame is
            // signalled and recorded.
            std::vector<uint32_t> statuses(size_t(c.refusedSet), TUCAMRET_SUCCESS);
            statuses.back() = 0x80000000u;
            // The script is keyed to the exposure property only, so other property writes are left
            // alone.
            tucamtest::scriptResults("TUCAM_Prop_SetValue#" + std::to_string(TUIDP_EXPOSURETM), statuses);
        }
        Recorder rec;
        WBTSCaptureThread thread;
        start(thread, rec);
        ASSERT_TRUE(runToEnd(thread));
        const QStringList pictures = rec.events.filter(QStringLiteral("image "));
        EXPECT_EQ(pictures, c.pictures);
        EXPECT_EQ(filesIn(folder, "*.tif").size(), c.pictures.size());
        std::unique_ptr<WesternBlotExperimentRecord> row(db->selectExperimentByName(expName));
        // A row is expected exactly when the case gives a non-null exposure text, so an
        // empty-but-non-null text would still require a row.
        ASSERT_EQ(row != nullptr, !c.exposureText.isNull());
        if (row) {
            EXPECT_EQ(row->exposureTime, c.exposureText);
            EXPECT_EQ(row->imageNames.count(','), c.pictures.size());
        }
        // Whether the plan ran, stopped or never started, no lamp is left on.
        EXPECT_EQ(vcab::CabinetState::instance().snapshot().lamps, 0u);
    }
}

TEST_F(WbCapture, AccumulatedSamplesHoldTheRunningSum)
{
    // No marker, three samples at 1, 2 and 3 (unit 1), accumulated, so the frames hold totals of
    // 1000, 2000 and 3000 while the camera is given 1000 each time.
    configure({"acc", false, 0, true, 3, 1, 1, 1, 1, true, nullptr, {}, {}, "", "", 0, 0, {}});
    insertExperiment("WBM-sum");
    Recorder rec;
    WBTSCaptureThread thread;
    start(thread, rec);
    ASSERT_TRUE(runToEnd(thread));
    ASSERT_EQ(ctrl->frameStore().frameCount(), 3);
    // Each sample adds its own exposure, so the integral grows frame by frame.
    const auto mean = [&](int i) { return cv::mean(ctrl->frameStore().frameAt(i)->view().mat())[0]; };
    // With totals in the ratio 1:2:3 the ideal growth is twofold and then 1.5-fold; the bounds of
    // 1.5 and 1.2 leave room below those.
    EXPECT_GT(mean(1), mean(0) * 1.5);
    EXPECT_GT(mean(2), mean(1) * 1.2);
}

TEST_F(WbCapture, CancelDuringTheFirstFrameRemovesTheRowAndALaterOneKeepsIt)
{
    struct Case {
        const char* name;
        const char* list;   // the long exposure is the one cancelled
        int framesKept;
    } cases[] = {{"first", "100000,20", 0}, {"later", "20,100000", 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (n++ > 0) {
            TearDown();
            SetUp();
        }
        configure({c.name, false, 0, true, 2, 0, 0, 0, 0, false, c.list, {}, {}, "", "", 0, 0, {}});
        insertExperiment(QStringLiteral("WBM-cancel-%1").arg(n));
        Recorder rec;
        WBTSCaptureThread thread;
        start(thread, rec);
        if (c.framesKept > 0) {
            // The short frame must be stored first, so the cancel lands in the long exposure and
            // not between frames.
            ASSERT_TRUE(waitFor([&] { return ctrl->frameStore().frameCount() == c.framesKept; }, 20000));
        }
        ASSERT_EQ(cancelCapture(thread), Cancel::Aborted) << "the cancel lands in the running exposure";
        ASSERT_TRUE(runToEnd(thread, 20000)) << "a cancelled exposure ends at once";
        // The abort flag stays set after a cancel that landed; the failed-start test expects the
        // opposite.
        EXPECT_TRUE(ctrl->isAbort);
        EXPECT_EQ(ctrl->frameStore().frameCount(), c.framesKept);
        EXPECT_EQ(ctrl->semCap.available(), 0);
        std::unique_ptr<WesternBlotExperimentRecord> row(db->selectExperimentByName(expName));
        // The row is removed when the cancel leaves no frame, and kept with the completed frames
        // otherwise.
        EXPECT_EQ(row != nullptr, c.framesKept > 0);
        if (row) {
            EXPECT_EQ(row->imageNames.count(','), c.framesKept);
        }
        EXPECT_FALSE(rec.events.contains("error"));
        ASSERT_TRUE(waitForLightCommands(2));
        // The last command the board gets switches the light off, even after a cancel.
        EXPECT_EQ(lightCommands().last(), "c1");
    }
}

TEST_F(WbCapture, AFailedCameraStartEndsTheRunSoThatACancelDoesNotSpin)
{
    // A marker and a 700 sample are planned, but since every camera start fails, no frame arrives.
    configure({"start", true, 700, false, 0, 0, 0, 0, 0, false, nullptr, {}, {}, "", "", 0, 0, {}});
    insertExperiment("WBS-nostart");
    tucamtest::failAlways("TUCAM_Cap_Start", 0x80000000);
    Recorder rec;
    WBTSCaptureThread thread;
    start(thread, rec);
    ASSERT_TRUE(runToEnd(thread, 20000));
    EXPECT_TRUE(thread.captureEnded);
    EXPECT_EQ(ctrl->semCap.available(), 0);
    EXPECT_TRUE(rec.events.contains("error"));
    // The light is switched off last, after the error.
    EXPECT_EQ(rec.events.last(), "light 0");
    std::unique_ptr<WesternBlotExperimentRecord> row(db->selectExperimentByName(expName));
    EXPECT_FALSE(row) << "no frame completed: the row goes";
    // The page's cancel returns at once instead of looping.
    EXPECT_EQ(cancelCapture(thread, 1000), Cancel::CaptureEnded);
    // Because the run had already ended, the cancel leaves the abort flag clear rather than
    // setting it.
    EXPECT_FALSE(ctrl->isAbort);
    ASSERT_TRUE(waitForLightCommands(2));
    // The light was still switched on for the marker and off again, though no frame came.
    EXPECT_EQ(lightCommands(), QStringList({"01 02", "c1"}));
}

TEST_F(WbCapture, ColourMarkerSwitchesItsLightsOrFiltersInOrder)
{
    struct Case {
        const char* name;
        bool mini;
        // The light commands of the whole run in order, marker included. The mini cabinet has
        // eight single-byte commands for its coloured lights; the other switches white light and
        // steps through filters 12, 14, 16 and 11.
        QStringList lights;
    } cases[] = {
        {"mini: red, green and blue lights", true, {"2c", "2d", "28", "29", "26", "27", "2a", "2b"}},
        {"filters under white light", false, {"01 02", "c1", "01 02", "12", "14", "16", "11", "c1"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (n++ > 0) {
            TearDown();
            SetUp();
        }
        configure({c.name, true, 0, false, 0, 0, 0, 0, 0, false, nullptr, {}, {}, "", "", 0, 0, {}});
        setOption(UserOpts::OPT_ColorMarker, [](UserOpts* o) { o->setColorMarker(true); });
        insertExperiment(QStringLiteral("WBS-colour-%1").arg(n));
        Recorder rec;
        WBTSCaptureThread thread;
        start(thread, rec, c.mini);
        ASSERT_TRUE(runToEnd(thread));
        ASSERT_TRUE(waitForLightCommands(c.lights.size()));
        EXPECT_EQ(lightCommands(), c.lights);
        ASSERT_TRUE(rec.events.contains("color -1"));
        // The colour picture is the last path signalled, an 8-bit three-channel TIFF of 664 by
        // 550.
        const QString colour = rec.paths.last();
        EXPECT_TRUE(colour.endsWith("_Color.tif"));
        const cv::Mat picture = cv::imread(colour.toStdString(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(picture.type(), CV_8UC3);
        EXPECT_EQ(picture.cols, 664);
        EXPECT_EQ(picture.rows, 550);
        EXPECT_FALSE(thread.colorMarkerImage().empty());
    }
}

TEST_F(WbCapture, MergesOfASingleCapture)
{
    struct Case {
        const char* name;
        bool colorMarker;
        bool failColourFrames;
        QStringList tail;     // the last signals
        // Frames left in the list. The coloured merge leaves 2, so neither its colour picture nor
        // its merge is listed, while the plain merge is the third frame.
        int framesKept;
    } cases[] = {
        {"plain merge", false, false, {"image 4 700 60", "image -1 -1 -1"}, 3},
        {"coloured merge", true, false, {"color -1", "light 0", "color -1"}, 2},
        // Colour frames that never arrive leave no marker: the plain merge stands.
        {"incomplete colour marker", true, true, {"image -1 -1 -1"}, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (n++ > 0) {
            TearDown();
            SetUp();
        }
        configure({c.name, true, 700, false, 0, 0, 0, 0, 0, false, nullptr, {}, {}, "", "", 0, 0, {}});
        setOption(UserOpts::OPT_ColorMarker, [&](UserOpts* o) { o->setColorMarker(c.colorMarker); });
        insertExperiment(QStringLiteral("WBS-merge-%1").arg(n));
        Recorder rec;
        WBTSCaptureThread thread;
        if (c.failColourFrames) {
            // The colour marker switches the white light on a second time: from then on no frame comes.
            auto ons = std::make_shared<int>(0);
            QObject::connect(&thread, &WBTSCaptureThread::lightStatusChange, &thread, [ons](bool on) {
                if (on && ++*ons == 2)
                    tucamtest::failAlways("TUCAM_Buf_WaitForFrame", 0x80000000);
            }, Qt::DirectConnection);
        }
        start(thread, rec);
        ASSERT_TRUE(runToEnd(thread, 90000));
        ASSERT_GE(rec.events.size(), c.tail.size());
        // Only the tail is compared, since earlier events are the same in every case.
        EXPECT_EQ(rec.events.mid(rec.events.size() - c.tail.size()), c.tail);
        EXPECT_EQ(ctrl->frameStore().frameCount(), c.framesKept);
        const QString merge = rec.paths.last();
        EXPECT_TRUE(merge.endsWith("_Merge.tif")) << merge.toStdString();
        const cv::Mat picture = cv::imread(merge.toStdString(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(picture.empty());
        // The merge is colour only when the colour marker completed; otherwise it stays a 16-bit
        // grey merge, and no _Color file is left.
        EXPECT_EQ(picture.type(), c.colorMarker && !c.failColourFrames ? CV_8UC3 : CV_16UC1);
        EXPECT_EQ(filesIn(folder, "*_Color.tif").size(), c.colorMarker && !c.failColourFrames ? 1 : 0);
    }
}

TEST_F(WbCapture, OverExposedSampleNamesItsPlainAndMarkedPictures)
{
    // A 200000 sample with no marker and the over-exposure option on, so one frame yields a plain
    // and a marked picture.
    configure({"oe", true, 200000, true, 0, 0, 0, 0, 0, false, nullptr, {}, {}, "", "", 0, 0, {}});
    setOption(UserOpts::OPT_IsExposure, [](UserOpts* o) { o->setIsExposure(true); });
    insertExperiment("WBS-oe");
    Recorder rec;
    WBTSCaptureThread thread;
    start(thread, rec);
    ASSERT_TRUE(runToEnd(thread));
    std::unique_ptr<WesternBlotExperimentRecord> row(db->selectExperimentByName(expName));
    ASSERT_TRUE(row);
    const QStringList names = row->imageNames.split(',', Qt::SkipEmptyParts);
    ASSERT_EQ(names.size(), 2);
    // The marked picture's name is the plain one with _OE before the extension, and both get the
    // same exposure and gain entries.
    EXPECT_EQ(names[1], QString(names[0]).replace(".tif", "_OE.tif"));
    EXPECT_EQ(row->exposureTime, "200000,200000,");
    EXPECT_EQ(row->gain, "60,60,");
    ASSERT_EQ(ctrl->frameStore().overExposureMarkCount(), 1);
    // One mask byte per pixel of the 664 by 550 frame.
    EXPECT_EQ(ctrl->frameStore().overExposureMarkAt(0)->size(), size_t(664 * 550)) << "one byte per pixel";
}

// Stored frames and masks live in reused memory. A frame and mask a view still holds keep their
// pixels while later frames are captured; each later mask marks its own frame's saturated square
// and nothing an earlier frame left in the recycled buffer.
TEST_F(WbCapture, HeldFramesAndMasksKeepTheirPixelsWhileLaterFramesReuseTheMemory)
{
    // A synthetic 96 by 64 frame of 16-bit pixels behind a 32-byte header.
    constexpr int kW = 96, kH = 64, kHeader = 32;
    // Frame k: a gentle ramp and a saturated square that shrinks and moves with k.
    auto square = [](int k) { return cv::Rect(4 + 5 * k, 3 + 3 * k, 24 - 3 * k, 24 - 3 * k); };
    auto frameBytes = [&](int k) {
        // The buffer is filled with 0xA5 first, then the pixels are written over it, so only the
        // header keeps that byte.
        std::vector<uint8_t> bytes(kHeader + size_t(kW) * kH * 2, uint8_t(0xA5));
        auto* px = reinterpret_cast<uint16_t*>(bytes.data() + kHeader);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                px[y * kW + x] = square(k).contains({x, y}) ? 65535 : uint16_t(1000 + (7 * x + 13 * y + 31 * k) % 500);
        return bytes;
    };
    // 1 inside frame k's square and 0 elsewhere; all zeros when the background marks nothing.
    auto expectedMask = [&](int k, bool marks) {
        std::vector<uint8_t> m(size_t(kW) * kH, 0);
        for (int y = 0; marks && y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                m[y * kW + x] = square(k).contains({x, y});
        return m;
    };
    struct Case {
        const char* name;
        int bk;
        bool marks;
    } cases[] = {
        {"black background", UserOpts::Black, true},
        // Stored inverted: the saturated square is the darkest part.
        {"white background", UserOpts::White, true},
        // A background of no known kind marks nothing, whatever the buffer held before.
        {"unknown background", 2, false},
    };
    setOption(UserOpts::OPT_IsExposure, [](UserOpts* o) { o->setIsExposure(true); });
    insertExperiment("WBS-reuse");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WBTSCaptureThread thread;
        // A sample plan, so processFrame treats each frame as a sample and builds its mask.
        wbplan::FramePlan plan;
        plan.sample = true;
        // Feeds processFrame a frame record pointing at local bytes, with no camera involved. The
        // bytes live until the call returns, so any stored pixels must be copies. Success requires
        // both a non-empty result and the written flag.
        auto capture = [&](int k) {
            std::vector<uint8_t> bytes = frameBytes(k);
            TUCAM_FRAME record {};
            record.usHeader = kHeader;
            record.usWidth = kW;
            record.usHeight = kH;
            record.uiImgSize = uint32_t(kW * kH * 2);
            record.pBuffer = bytes.data();
            bool written = false;
            return !thread.processFrame(&record, plan, k, false, c.bk, &written).isEmpty() && written;
        };
        ctrl->frameStore().clearFrameCaches();
        ASSERT_TRUE(capture(0));
        const TsFramePtr heldFrame = ctrl->frameStore().captureFrame();
        // Held copies of the first frame and mask, which keep them in use while later frames
        // recycle the pools.
        const OverExposureMask heldMask = ctrl->frameStore().overExposureMarkAt(0);
        ASSERT_TRUE(heldFrame && heldMask);
        const FrameView view = heldFrame->view();
        // The pixels and mask bytes are copied now, to be compared once later frames have run.
        const std::vector<uint16_t> framePixels(view.pixels, view.pixels + view.count());
        const std::vector<uint8_t> maskBytes = *heldMask;
        EXPECT_EQ(maskBytes, expectedMask(0, c.marks));

        // More frames than the pools keep, each list cleared as a new experiment does.
        for (int k = 1; k <= 6; ++k) {
            SCOPED_TRACE(k);
            // Each round clears the list, so the only mask is the new frame's and sits at index
            // zero.
            ctrl->frameStore().clearFrameCaches();
            ASSERT_TRUE(capture(k));
            const OverExposureMask mask = ctrl->frameStore().overExposureMarkAt(0);
            ASSERT_TRUE(mask);
            EXPECT_EQ(*mask, expectedMask(k, c.marks));
        }
        // The held frame and mask must be untouched by the six frames captured after them.
        const FrameView after = heldFrame->view();
        EXPECT_EQ(std::vector<uint16_t>(after.pixels, after.pixels + after.count()), framePixels);
        EXPECT_EQ(*heldMask, maskBytes);
    }
}

TEST_F(WbCapture, EveryColourMarkerEndsWithItsLampsOff)
{
    struct Case {
        const char* name;
        bool cancel;
    } cases[] = {{"complete", false}, {"cancelled", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (n++ > 0) {
            TearDown();
            SetUp();
        }
        configure({c.name, true, 0, false, 0, 0, 0, 0, 0, false, nullptr, {}, {}, "", "", 0, 0, {}});
        setOption(UserOpts::OPT_ColorMarker, [](UserOpts* o) { o->setColorMarker(true); });
        insertExperiment(QStringLiteral("WBS-lamps-%1").arg(n));
        Recorder rec;
        WBTSCaptureThread thread;
        // The mini cabinet, so the colour marker switches its own coloured lights.
        start(thread, rec, true);
        if (c.cancel) {
            // After the marker frame the colour marker's camera start is the exposure a cancel takes.
            ASSERT_TRUE(waitFor([&] { return ctrl->frameStore().frameCount() == 1; }, 20000));
            ASSERT_EQ(cancelCapture(thread), Cancel::Aborted);
        }
        ASSERT_TRUE(runToEnd(thread));
        EXPECT_EQ(rec.events.contains("color -1"), !c.cancel);
        EXPECT_EQ(filesIn(folder, "*_Color.tif").isEmpty(), c.cancel);
        // A last command behind the thread's ones: once the board has it, it has them all.
        const int sent = lightCommands().size();
        light->sendCmd(CmdMainLight, Filter0);
        ASSERT_TRUE(waitFor([&] { return lightCommands().size() > sent && lightCommands().last() == "11"; }, 20000));
        // Any of the four lamps still on after the run, finished or cancelled, would show here.
        const uint32_t coloured = vcab::LampRedLight | vcab::LampGreenLight | vcab::LampBlueLight | vcab::LampWhiteLight;
        EXPECT_EQ(vcab::CabinetState::instance().snapshot().lamps & coloured, 0u)
            << lightCommands().join(' ').toStdString();
        // In both cases only the marker frame is listed; the colour picture adds no frame.
        EXPECT_TRUE(ctrl->frameStore().frameCount() == 1);
    }
}

TEST_F(WbCapture, TheFl9bwCameraRecordsItsGainIndexesAndAlignedRegion)
{
    // The camera is reopened as the FL9BW model, since the model is chosen when the simulator is
    // reset.
    ctrl->closeCamera();
    tucamtest::Config config;
    config.model = tucamtest::Model::FL9BW;
    tucamtest::reset(config);
    ASSERT_TRUE(ctrl->openCamera(7));
    ctrl->binningIndex = 2;   // factor 3
    ctrl->gain = 1;           // gain index
    configure({"fl9bw", true, 700, false, 0, 0, 0, 0, 0, false, nullptr, {}, {}, "", "", 0, 0, {}});
    setOption(UserOpts::OPT_WBX, [](UserOpts* o) { o->setWbX(6); });
    insertExperiment("WBS-fl9bw");
    tucamtest::clearCallLog();
    Recorder rec;
    WBTSCaptureThread thread;
    thread.isFL9BW = true;
    start(thread, rec);
    ASSERT_TRUE(runToEnd(thread));
    std::unique_ptr<WesternBlotExperimentRecord> row(db->selectExperimentByName(expName));
    ASSERT_TRUE(row);
    // Two gain entries, marker and then sample, both written as FL9BW gain indexes.
    EXPECT_EQ(row->gain, "2,3,");
    const auto rois = tucamtest::calls("TUCAM_Cap_SetROI");
    ASSERT_FALSE(rois.empty());
    // x 6 / 3 = 2, aligned up to 4; y (0 + 312) / 3 = 104; 3000 / 3 = 1000; 2688 / 3 = 896.
    EXPECT_EQ(rois.front().args, std::vector<double>({1, 4, 104, 1000, 896}));
    // The binning capability is given index 2, not the factor 3.
    EXPECT_EQ(tucamtest::calls("TUCAM_Capa_SetValue", TUIDC_BINNING_SUM).front().args[1], 2.0);
}

TEST_F(WbCapture, AFailedPictureWriteEndsTheCaptureAndRecordsNoMissingFile)
{
    struct Case {
        const char* name;
        bool fromTheStart;     // else from the sample frame on
        int framesKept;
        QStringList events;
    } cases[] = {
        // The experiment's own folder cannot be made: the marker is never on disk.
        {"first frame", true, 0, {"light 1", "save failed", "light 0"}},
        // The experiment's own folder turns read-only before the sample: the marker stays, the
        // sample is not recorded.
        {"sample frame", false, 1, {"light 1", "image 4 40 5", "light 0", "save failed"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (n++ > 0) {
            TearDown();
            SetUp();
        }
        configure({c.name, true, 700, false, 0, 0, 0, 0, 0, false, nullptr, {}, {}, "", "", 0, 0, {}});
        insertExperiment(QStringLiteral("WBS-nowrite-%1").arg(n));
        // The operator's copy folder for this experiment.
        const QString folderB = opts->imageSavePath() + "/" + QDate::currentDate().toString("yyyy-MM-dd") + "/" + expName;
        // A plain file where a folder has to be: nothing can be written below it.
        auto block = [](const QString& dir) {
            // The old folder is removed, its parent is made, and an empty file takes the folder's
            // name; this returns whether that file could be created.
            QDir(dir).removeRecursively();
            QDir().mkpath(QFileInfo(dir).path());
            QFile file(dir);
            return file.open(QIODevice::WriteOnly);
        };
        Recorder rec;
        WBTSCaptureThread thread;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (c.fromTheStart) {
            // chopped(1) drops the trailing slash, so the file takes the name of the experiment's
            // folder itself.
            ASSERT_TRUE(block(folder.chopped(1)));
        } else {
            // Folder A turns read-only when the light goes out, after the marker and before the
            // sample.
            readOnlyWhenTheLightGoesOut(thread, readOnly, folder);
        }
        start(thread, rec);
        ASSERT_TRUE(runToEnd(thread));
        // Where the platform cannot make a read-only folder, the case is skipped rather than
        // judged.
        if (readOnly && !readOnly->ok())
            GTEST_SKIP() << "no read-only folder can be made here";
        if (readOnly)
            readOnly->release();
        EXPECT_TRUE(thread.captureEnded);
        EXPECT_EQ(ctrl->semCap.available(), 0);
        EXPECT_EQ(rec.events, c.events);
        EXPECT_EQ(ctrl->frameStore().frameCount(), c.framesKept) << "a frame without its pictures leaves the list";
        // The exposure of the failed frame was set, but no later one, so the capture stops at the
        // first failed write.
        EXPECT_EQ(exposuresSet().size(), size_t(c.framesKept + 1)) << "no exposure after the failed one";
        ASSERT_TRUE(waitForLightCommands(2));
        // The light ends off even when the capture ends on a failed write.
        EXPECT_EQ(lightCommands().last(), "c1");
        std::unique_ptr<WesternBlotExperimentRecord> row(db->selectExperimentByName(expName));
        EXPECT_EQ(row != nullptr, c.framesKept > 0);
        if (row) {
            const QStringList names = row->imageNames.split(',', Qt::SkipEmptyParts);
            EXPECT_EQ(names.size(), c.framesKept);
            // Every name the row keeps exists in folder A, so no entry points at a missing file.
            for (const QString& name : names)
                EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();
        }
    }
}

// The operator's image folder cannot take the copies (a read-only share from the start, or a
// stick pulled half-way, which leaves its mount point read-only): the capture goes on, and every
// frame is on disk in the experiment folder, in the list and in the row; the camera tells the
// copy failure. The merge is listed as in a sound capture.
TEST_F(WbCapture, AnImageFolderThatTakesNoCopyKeepsEveryFrame)
{
    for (const bool halfway : {false, true}) {
        SCOPED_TRACE(halfway ? "removed half-way" : "read-only");
        // Only the second pass needs a fresh fixture; the first uses the one the test started
        // with.
        if (halfway) {
            TearDown();
            SetUp();
        }
        configure({"copy", true, 700, false, 0, 0, 0, 0, 0, false, nullptr, {}, {}, "", "", 0, 0, {}});
        insertExperiment(QStringLiteral("WBS-copy-%1").arg(halfway ? 2 : 1));
        const QString stick = AppPaths::appDir() + "/stick";
        setOption(UserOpts::OPT_ImageSavePath, [&](UserOpts* o) { o->setImageSavePath(stick + "/images"); });
        ASSERT_TRUE(QDir().mkpath(opts->imageSavePath()));
        std::unique_ptr<ReadOnlyFolder> readOnly;
        Recorder rec;
        WBTSCaptureThread thread;
        std::atomic<int> copyFailed {0};
        QObject counter; // the count ends with it
        // The signal comes from the capture thread; a direct connection counts it there, hence the
        // atomic counter.
        QObject::connect(ctrl, &H695ICECamCtrl::imageCopyFailed, &counter, [&](const QString&) { ++copyFailed; }, Qt::DirectConnection);
        if (!halfway) {
            readOnly = std::make_unique<ReadOnlyFolder>(opts->imageSavePath());
        } else {
            const QString images = opts->imageSavePath();
            // When the light goes out, the images folder is removed and the stick's folder is left
            // read-only, so the marker's copy may succeed while the sample's cannot.
            readOnlyWhenTheLightGoesOut(thread, readOnly, stick, [images] { QDir(images).removeRecursively(); });
        }
        start(thread, rec);
        ASSERT_TRUE(runToEnd(thread));
        // Both paths must have made the read-only folder by the end of the run.
        ASSERT_TRUE(readOnly);
        if (!readOnly->ok())
            GTEST_SKIP() << "no read-only folder can be made here";
        readOnly->release();
        EXPECT_FALSE(rec.events.contains("save failed"));
        EXPECT_FALSE(rec.events.contains("error"));
        // Marker, sample and merge are each signalled, just as in a capture whose copies succeed.
        EXPECT_EQ(rec.events.filter("image").size(), 3) << rec.events.join("; ").toStdString();
        EXPECT_EQ(ctrl->frameStore().frameCount(), 3) << "marker, sample and merge";
        EXPECT_GE(copyFailed.load(), 1);
        std::unique_ptr<WesternBlotExperimentRecord> row(db->selectExperimentByName(expName));
        ASSERT_TRUE(row);
        const QStringList names = row->imageNames.split(',', Qt::SkipEmptyParts);
        // Marker and sample only: the merge is signalled and listed but takes no row entry.
        EXPECT_EQ(names.size(), 2);
        for (const QString& name : names)
            EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();
        for (const QString& path : rec.paths)
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        // The merge is written in folder A even though its copy could not be made.
        EXPECT_EQ(filesIn(folder, "*_Merge.tif").size(), 1);
    }
}
