// Generated, merged and colour-merged frames of both cameras: the pixels written, the two copies,
// what joins the camera's lists, and the refusals (no record, indexes, sizes, failed writes).
#include "imagesfixture.h"

#include "folderfault.h"
#include "readonlyfolder.h"

#include <QFile>

#include <functional>

#include <atomic>
#include <thread>

// Each case generates from frame 0 with the stretch 1000 to 2000, which maps 900 and 1000 to 0,
// 1500 to 32768 ((1500 - 1000) / 1000 * 65535 = 32767.5, rounded up) and 2100 to 65535. The
// written file, its copy and the new list entry must all hold those four values.
TEST_F(ImagesFixture, GenerateWritesTheShownStretchInBothFolders)
{
    // lowAfter and highAfter are the stretch the list must hold after generating: the western blot
    // mode keeps 1000 to 2000, while gel and fluorescence go back to 0 to 65535.
    const struct {
        const char* name;
        ExperimentImages::TsMode mode;
        ExperimentRecord* record;
        int lowAfter, highAfter;
    } cases[] = {
        {"western blot keeps the range", ExperimentImages::TsMode::WB, &wb, 1000, 2000},
        {"gel resets the range", ExperimentImages::TsMode::Gel, &gel, 0, 65535},
        {"fluorescence resets the range", ExperimentImages::TsMode::Mult, &mult, 0, 65535},
    };
    for (const auto& c : cases) {
        // Emptied per case, so the source is always index 0, the generated frame lands at index 1
        // and the counts of 2 below hold.
        tsFrames.clearFrameList();
        cv::Mat pixels(1, 4, CV_16UC1);
        pixels.at<uint16_t>(0) = 900;
        pixels.at<uint16_t>(1) = 1000;
        pixels.at<uint16_t>(2) = 1500;
        pixels.at<uint16_t>(3) = 2100;
        addTsFrame(pixels);
        // The current index picks the frame to generate from, and stretchLow and stretchHigh are
        // the range written into the new picture.
        tsFrames.currentImageIndex = 0;
        tsFrames.stretchLow = 1000;
        tsFrames.stretchHigh = 2000;

        const QString path = images.generateTS(c.record, c.mode);
        EXPECT_EQ(path, expPath(*c.record, "_Gen")) << c.name;
        const std::vector<int> want = {0, 0, 32768, 65535};
        // The file and its copy are read back; an infinity norm of 0 means they agree on every
        // pixel.
        const cv::Mat written = read(path), copy = read(copyPath(*c.record, "_Gen"));
        ASSERT_EQ(written.type(), CV_16UC1) << c.name;
        EXPECT_EQ(std::vector<int>(written.begin<uint16_t>(), written.end<uint16_t>()), want) << c.name;
        EXPECT_EQ(cv::norm(written, copy, cv::NORM_INF), 0) << c.name;
        ASSERT_EQ(tsFrames.frameCount(), 2) << c.name;
        EXPECT_EQ(pixelsOf(tsFrames.frameAt(1)), want) << c.name;
        // The histogram entry of the generated frame spans 0 to 65535, whichever range produced
        // its pixels.
        ASSERT_EQ(tsFrames.histogramCount(), 2);
        EXPECT_EQ(tsFrames.histogramAt(1)->low, 0);
        EXPECT_EQ(tsFrames.histogramAt(1)->high, 65535);
        EXPECT_EQ(tsFrames.currentImageIndex, 0) << "the page selects the new entry itself";
        EXPECT_EQ(tsFrames.stretchLow, c.lowAfter) << c.name;
        EXPECT_EQ(tsFrames.stretchHigh, c.highAfter) << c.name;
        // Generating must not change the pixels of the frame it read from.
        EXPECT_EQ(pixelsOf(tsFrames.frameAt(0)), (std::vector<int> {900, 1000, 1500, 2100})) << "source frame changed";
    }
}

// The beautify filter removes a lone bright pixel: a sharpened copy has lost it.
TEST_F(ImagesFixture, WesternBlotGenerateSharpensTheSignalFramesOnly)
{
    // single sets singleCaptureVisible, marker and count set the capture options, and index is the
    // current frame. Each row states whether that frame comes out sharpened.
    const struct {
        bool single, marker;
        int count, index;
        bool sharpened;
    } cases[] = {
        {true, false, 1, 1, true}, {true, false, 1, 0, false}, {true, true, 1, 0, true}, {true, true, 1, 1, false},
        {false, false, 2, 2, true}, {false, false, 2, 3, false},
    };
    // Beautify is on with sharpen level 0, and the rows with sharpened true still expect the lone
    // pixel to be lost at that level.
    opts->setIsBeautifyPictures(true);
    opts->setSharpenLevel(0);
    for (const auto& c : cases) {
        tsFrames.clearFrameList();
        // A flat 5x5 frame at 10000 with one 60000 pixel at (2, 2), which is flat index 12 (2 * 5
        // + 2); four copies make the generated frame index 4.
        cv::Mat pixels = grey16(5, 5, 10000);
        pixels.at<uint16_t>(2, 2) = 60000;
        for (int i = 0; i < 4; ++i)
            addTsFrame(pixels);
        ts.singleCaptureVisible = c.single;
        opts->setMarkerCapture(c.marker);
        opts->setMultiCapCount(c.count);
        tsFrames.currentImageIndex = c.index;
        tsFrames.stretchLow = 0;
        tsFrames.stretchHigh = 65535;
        ASSERT_FALSE(images.generateTS(&wb, ExperimentImages::TsMode::WB).isEmpty());
        // Sharpening counts as applied when pixel 12 of the generated frame is no longer 60000.
        const bool lost = pixelsOf(tsFrames.frameAt(4))[12] != 60000;
        EXPECT_EQ(lost, c.sharpened) << c.single << c.marker << c.count << c.index;
    }
    // The last rows leave singleCaptureVisible false, so it is put back to true here.
    ts.singleCaptureVisible = true;
}

// With the stretch 2000 to 4000, 2000 becomes 0 and 3000 becomes 32768 (1000 / 2000 * 65535 =
// 32767.5, rounded up); pixels[3] is (1, 1) of the row-major 2x2 frame.
TEST_F(ImagesFixture, GenerateOfTheKestrixFrameJoinsItsLists)
{
    cv::Mat pixels(2, 2, CV_16UC1, cv::Scalar(3000));
    pixels.at<uint16_t>(0, 0) = 2000;
    addQiFrame(pixels);
    qi->curImageIndex = 0;
    qi->stretchLow = 2000;
    qi->stretchHigh = 4000;
    const QString path = images.generateQI(&wb);
    EXPECT_EQ(path, expPath(wb, "_Gen"));
    const cv::Mat written = read(path);
    EXPECT_EQ(written.at<uint16_t>(0, 0), 0);
    EXPECT_EQ(written.at<uint16_t>(1, 1), 32768);
    ASSERT_EQ(qi->frameCount(), 2);
    EXPECT_EQ(qi->frameAt(1).pixels[3], 32768);
    EXPECT_EQ(qi->histogramCount(), 2);
    // The Kestrix generate also writes the second copy.
    EXPECT_TRUE(QFileInfo::exists(copyPath(wb, "_Gen")));
}

// The merge multiplies on the 16-bit scale: 32768 * 32768 / 65535 = 16384.25, which gives 16384.
// With a black background the second frame is inverted first, so 0 becomes 65535 and white stays
// white. Under automatic stretch, 1500 in 1000 to 2000 becomes 32768, and multiplying by white
// keeps it.
TEST_F(ImagesFixture, MergeMultipliesTwoFrames)
{
    const struct {
        const char* name;
        int a, b;
        UserOpts::BkColorType background;
        bool autoStretch;
        int lowA, highA;
        int want;
    } cases[] = {
        {"white on white", 65535, 65535, UserOpts::White, false, 0, 65535, 65535},
        {"mid grey squared", 32768, 32768, UserOpts::White, false, 0, 65535, 16384},
        {"black background inverts the second", 65535, 0, UserOpts::Black, false, 0, 65535, 65535},
        {"range applied with automatic stretch", 1500, 65535, UserOpts::White, true, 1000, 2000, 32768},
        {"range ignored without it", 1500, 65535, UserOpts::White, false, 1000, 2000, 1500},
    };
    for (const auto& c : cases) {
        tsFrames.clearFrameList();
        // Only the first frame carries its own stretch range, so only it is affected by the
        // automatic-stretch rows.
        addTsFrame(grey16(2, 3, c.a), c.lowA, c.highA);
        addTsFrame(grey16(2, 3, c.b));
        setBackground(c.background);
        opts->setIsAutoStretch(c.autoStretch);
        const QString path = images.mergeTS(&wb, {0, 1});
        ASSERT_EQ(path, expPath(wb, "_Merge")) << c.name;
        // The frames are uniform, so checking different pixels in the file and the copy still
        // checks the same value.
        EXPECT_EQ(read(path).at<uint16_t>(1, 2), c.want) << c.name;
        EXPECT_EQ(read(copyPath(wb, "_Merge")).at<uint16_t>(0, 0), c.want) << c.name;
        ASSERT_EQ(tsFrames.frameCount(), 3) << c.name;
        EXPECT_EQ(pixelsOf(tsFrames.frameAt(2))[0], c.want) << c.name;
        EXPECT_EQ(tsFrames.histogramCount(), 3);
        // Inverting for the black background must leave the stored second frame as it was.
        EXPECT_EQ(pixelsOf(tsFrames.frameAt(1))[0], c.b) << "second frame changed";
    }
}

// The Kestrix merge maps 1500 through 1000 to 2000 to 32768 without the automatic-stretch option
// being set.
TEST_F(ImagesFixture, KestrixMergeAppliesItsRangesAlways)
{
    addQiFrame(grey16(2, 2, 1500), 1000, 2000);
    addQiFrame(grey16(2, 2, 65535));
    const QString path = images.mergeQI(&wb, {0, 1});
    ASSERT_EQ(path, expPath(wb, "_Merge"));
    EXPECT_EQ(read(path).at<uint16_t>(1, 1), 32768);
    EXPECT_EQ(qi->frameCount(), 3);
    EXPECT_EQ(qi->histogramCount(), 3);
}

// Each camera gets a 2x3 frame and a 3x2 frame, so {0, 1} is a pair of valid indexes whose sizes
// differ. Each other row fails on its indexes alone, and the colour merge also gets a file that
// does not exist.
TEST_F(ImagesFixture, MergesRefuseWhatTheyCannotPair)
{
    addTsFrame(grey16(2, 3, 100));
    addTsFrame(grey16(3, 2, 100));
    addQiFrame(grey16(2, 3, 100));
    addQiFrame(grey16(3, 2, 100));
    const struct {
        const char* name;
        QVariantList list;
    } cases[] = {
        {"index past the list", {0, 2}},
        {"negative index", {-1, 0}},
        {"one entry", {0}},
        {"no number", {QString("x"), 1}},
        {"frames of different sizes", {0, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(images.mergeTS(&wb, c.list), "") << c.name;
        EXPECT_EQ(images.mergeQI(&wb, c.list), "") << c.name;
        EXPECT_EQ(images.colorMergeTS(&wb, root.filePath("none.tif"), c.list), "") << c.name;
    }
    // No refusal may append a frame or leave a merged file behind.
    EXPECT_EQ(tsFrames.frameCount(), 2);
    EXPECT_EQ(qi->frameCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(expPath(wb, "_Merge")));
    // The size row reaches the size check, which logs this line.
    EXPECT_TRUE(log.contains("merge: images of different sizes"));
}

// Every operation returns an empty path when given a null record, even with otherwise valid
// indexes such as {0, 0}, and the frame lists keep their single entry.
TEST_F(ImagesFixture, NothingIsMadeWithoutARecord)
{
    addTsFrame(grey16(2, 2, 100));
    addQiFrame(grey16(2, 2, 100));
    tsFrames.currentImageIndex = 0;
    qi->curImageIndex = 0;
    EXPECT_EQ(images.generateTS(nullptr, ExperimentImages::TsMode::Gel), "");
    EXPECT_EQ(images.generateQI(nullptr), "");
    EXPECT_EQ(images.mergeTS(nullptr, {0, 0}), "");
    EXPECT_EQ(images.mergeQI(nullptr, {0, 0}), "");
    EXPECT_EQ(images.colorMergeTS(nullptr, "x.tif", {0}), "");
    EXPECT_EQ(tsFrames.frameCount(), 1);
    EXPECT_EQ(qi->frameCount(), 1);
}

// A picture that cannot be written is not reported as made and leaves the lists as they were.
TEST_F(ImagesFixture, AFailedWriteAddsNothing)
{
    // An ordinary file named "blocked" sits where the folder must go, so "blocked/exp" cannot be
    // created.
    QFile blocker(root.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    wb.imageSavePath = root.filePath("blocked/exp/");
    addTsFrame(grey16(2, 2, 100));
    addQiFrame(grey16(2, 2, 100));
    tsFrames.currentImageIndex = 0;
    qi->curImageIndex = 0;
    // The operator is told each time, with the file and the cause.
    QStringList told;
    // Collects each detail text sent with pictureNotWritten, one per failed operation.
    QObject::connect(&images, &ExperimentImages::pictureNotWritten, [&](const QString& detail) { told << detail; });
    EXPECT_EQ(images.generateTS(&wb, ExperimentImages::TsMode::WB), "");
    EXPECT_EQ(images.generateQI(&wb), "");
    EXPECT_EQ(images.mergeTS(&wb, {0, 0}), "");
    // Three failed operations give three messages; the first names the folder, the file suffix and
    // the cause, and the third names the merge file.
    ASSERT_EQ(told.size(), 3);
    EXPECT_TRUE(told[0].contains(root.filePath("blocked/exp/")) && told[0].contains("_Gen.tif")) << told[0].toStdString();
    EXPECT_TRUE(told[2].contains("_Merge.tif")) << told[2].toStdString();
    EXPECT_TRUE(told[0].contains("The folder is missing and cannot be created: " + root.filePath("blocked/exp")))
        << told[0].toStdString();
    // A failed write leaves the frame and histogram counts at 1 and writes no copy.
    EXPECT_EQ(tsFrames.frameCount(), 1);
    EXPECT_EQ(tsFrames.histogramCount(), 1);
    EXPECT_EQ(qi->frameCount(), 1);
    EXPECT_TRUE(log.contains("picture not written:"));
    EXPECT_FALSE(QFileInfo::exists(copyPath(wb, "_Gen")));
}

// A picture whose copy the user's folder refuses (a read-only share) is made and listed as
// always; each operation tells the folder and the cause once, and none tells a failed write.
TEST_F(ImagesFixture, ACopyNotWrittenIsToldOncePerPictureAndThePictureKept)
{
    // The folder made here is the one named in the expected copy message once it turns read-only.
    const QString share = root.filePath("copies");
    ASSERT_TRUE(QDir().mkpath(share));
    // Two frames per camera let both merges use {0, 1}, and index 0 serves both generates.
    addTsFrame(grey16(2, 2, 100));
    addTsFrame(grey16(2, 2, 200));
    addQiFrame(grey16(2, 2, 100));
    addQiFrame(grey16(2, 2, 200));
    tsFrames.currentImageIndex = 0;
    qi->curImageIndex = 0;
    QStringList copyTold, writeTold;
    QObject::connect(&images, &ExperimentImages::pictureNotCopied, [&](const QString& detail) { copyTold << detail; });
    QObject::connect(&images, &ExperimentImages::pictureNotWritten, [&](const QString& detail) { writeTold << detail; });
    const struct {
        const char* name;
        std::function<QString()> run;
        const ExperimentRecord* record;
        const char* suffix;
    } cases[] = {
        {"Tucsen generate", [&] { return images.generateTS(&gel, ExperimentImages::TsMode::Gel); }, &gel, "_Gen"},
        {"Kestrix generate", [&] { return images.generateQI(&wb); }, &wb, "_Gen"},
        {"Tucsen merge", [&] { return images.mergeTS(&mult, {0, 1}); }, &mult, "_Merge"},
        {"Kestrix merge", [&] { return images.mergeQI(&wb, {0, 1}); }, &wb, "_Merge"},
    };
    // While readOnly is held the share refuses writes; the test is skipped when ok() reports that
    // it could not be made so.
    ReadOnlyFolder readOnly(share);
    if (!readOnly.ok())
        GTEST_SKIP() << "no read-only folder can be made here";
    // Counts taken before the runs: the two Tucsen runs and the two Kestrix runs must each add
    // exactly two frames.
    const int tsCount = tsFrames.frameCount(), qiCount = qi->frameCount();
    for (const auto& c : cases) {
        // Cleared per case, so each operation must send exactly one copy message.
        copyTold.clear();
        EXPECT_EQ(c.run(), expPath(*c.record, c.suffix)) << c.name;
        EXPECT_TRUE(QFileInfo::exists(expPath(*c.record, c.suffix))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(copyPath(*c.record, c.suffix))) << c.name;
        EXPECT_EQ(copyTold, QStringList {folderFaultText(share, FolderFault::ReadOnly)}) << c.name;
    }
    EXPECT_EQ(tsFrames.frameCount(), tsCount + 2);
    EXPECT_EQ(qi->frameCount(), qiCount + 2);
    // The copy failures must never be reported as failed writes.
    EXPECT_EQ(writeTold, QStringList());

    // With the folder writable again, a generate writes its copy and sends no copy message.
    readOnly.release();
    copyTold.clear();
    EXPECT_EQ(images.generateTS(&gel, ExperimentImages::TsMode::Gel), expPath(gel, "_Gen"));
    EXPECT_TRUE(QFileInfo::exists(copyPath(gel, "_Gen")));
    EXPECT_EQ(copyTold, QStringList());
}

// The grey frame shows at 40000 / 256 = 156.25, giving 156, on white, and at (65535 - 40000) / 256
// = 99.7, giving 100, on black. Each colour channel is then multiplied by that grey, so channel
// 200 on white gives int(200 * 156 / 255) = 122.
TEST_F(ImagesFixture, ColourMergeTintsTheFrameWithTheMarker)
{
    addTsFrame(grey16(2, 3, 40000), 0, 65535);
    const QString colourFile = wb.imageSavePath + "07-00-00-000_Color.tif";
    cv::imwrite(colourFile.toStdString(), cv::Mat(2, 3, CV_8UC3, cv::Scalar(10, 200, 255)));
    const struct {
        UserOpts::BkColorType background;
        int grey;
    } cases[] = {{UserOpts::White, 156}, {UserOpts::Black, 100}}; // 40000 / 256 and 25535 / 256, rounded
    for (const auto& c : cases) {
        setBackground(c.background);
        const QString path = images.colorMergeTS(&wb, "file://" + colourFile, {0});
        ASSERT_EQ(path, expPath(wb, "_Merge"));
        const cv::Mat written = read(path);
        ASSERT_EQ(written.type(), CV_8UC3);
        const int channels[] = {10, 200, 255};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(written.at<cv::Vec3b>(1, 2)[k], int((channels[k] / 255.0) * (c.grey / 255.0) * 255.0));
    }
    // A colour merge writes a file but adds no frame to the list.
    EXPECT_EQ(tsFrames.frameCount(), 1) << "a colour merge is a file, not a frame";
    EXPECT_TRUE(log.contains("colorImageName: "));
    // A colour picture of another size, or a grey one, is refused.
    cv::imwrite(colourFile.toStdString(), cv::Mat(3, 3, CV_8UC3, cv::Scalar(1, 2, 3)));
    // A colour picture of 3x3 against the 2x3 frame is refused.
    EXPECT_EQ(images.colorMergeTS(&wb, colourFile, {0}), "");
    cv::imwrite(colourFile.toStdString(), cv::Mat(2, 3, CV_8UC1, cv::Scalar(1)));
    // A single-channel colour file is refused even at the matching size.
    EXPECT_EQ(images.colorMergeTS(&wb, colourFile, {0}), "");
}

// The capture thread appends while the page generates: the lists stay whole and in step.
TEST_F(ImagesFixture, GenerateWhileACaptureAppends)
{
    // The capture thread appends 200 frames of 64x64 while this thread keeps generating from frame
    // 0.
    addTsFrame(grey16(64, 64, 1000));
    tsFrames.currentImageIndex = 0;
    std::atomic<bool> done {false};
    std::thread capture([&] {
        for (int i = 0; i < 200; ++i)
            addTsFrame(grey16(64, 64, i));
        done = true;
    });
    int generated = 0;
    // The loop runs until the capture is done and at least five generates have succeeded, so it
    // still generates five times if the capture finishes first.
    while (!done || generated < 5) {
        if (!images.generateTS(&gel, ExperimentImages::TsMode::Gel).isEmpty())
            ++generated;
    }
    capture.join();
    // Every appended and generated frame must be in the list, and each must have its histogram
    // entry.
    EXPECT_EQ(tsFrames.frameCount(), 1 + 200 + generated);
    EXPECT_EQ(tsFrames.histogramCount(), tsFrames.frameCount());
}
