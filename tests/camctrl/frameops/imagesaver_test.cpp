/*
 * Checks the functions that write camera frames to disk as uncompressed 600 dpi TIFF pictures.
 * Each picture goes into a primary folder below the application directory
 * (appDir/Images/day/experiment), and a copy goes below the operator's save path (day/experiment).
 * File names come from the capture time. The Saver fixture gives every test a temporary directory,
 * a seeded 16-bit frame and a SaveContext with a fixed time. The tests then read the files back:
 * through libtiff in readTiff for the tags, through OpenCV for the pixels, and through
 * readParamFile for the data file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <tuple>

#include <opencv2/imgcodecs.hpp>

#include "imagesaver.h"
#include "paramimagefile.h"

// After OpenCV: libtiff re-declares int64/uint64 as deprecated.
#include <tiffio.h>

// QT_BEGIN_NAMESPACE puts PrintTo in Qt's namespace when Qt was built with one. Argument-dependent
// lookup then lets gtest find it and print QString values as quoted text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Every field starts at zero, so a tag that could not be read shows up as 0. opened stays false
// when libtiff could not open the file.
struct TiffInfo {
    bool opened = false;
    uint32_t width = 0, height = 0, rowsPerStrip = 0, strips = 0;
    uint16_t bits = 0, samples = 0, compression = 0, unit = 0, photometric = 0, planar = 0, format = 0;
    float xres = 0, yres = 0;
};

// Width, height and the resolutions use TIFFGetField, which leaves the zero in place for an absent
// tag. The other tags use TIFFGetFieldDefaulted, which returns the TIFF default instead. Two files
// then compare equal whether or not a default tag was written explicitly.
TiffInfo readTiff(const QString& path)
{
    TiffInfo info;
    // libtiff takes a narrow path, so the QString is converted to the local 8-bit encoding.
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tif)
        return info;
    info.opened = true;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &info.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &info.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &info.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &info.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &info.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &info.unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &info.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &info.yres);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &info.rowsPerStrip);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &info.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &info.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &info.format);
    // The strip count is read before TIFFClose, while the handle is still valid.
    info.strips = TIFFNumberOfStrips(tif);
    TIFFClose(tif);
    return info;
}

// ASSERT_TRUE inside a void helper returns only from the helper, so the calling test keeps
// running. Every saved picture must be uncompressed, measured in inches and set to 600 by 600 dpi.
void expectPicture(const QString& path, int width, int height, int bits, int samples)
{
    const TiffInfo t = readTiff(path);
    ASSERT_TRUE(t.opened) << path.toStdString();
    EXPECT_EQ(t.width, uint32_t(width)) << path.toStdString();
    EXPECT_EQ(t.height, uint32_t(height));
    EXPECT_EQ(t.bits, bits);
    EXPECT_EQ(t.samples, samples);
    EXPECT_EQ(t.compression, COMPRESSION_NONE);
    EXPECT_EQ(t.unit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(t.xres, 600);
    EXPECT_FLOAT_EQ(t.yres, 600);
}

// Returns an empty array when the file cannot be opened.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are included so that any dot-file left in a folder shows up. The list is sorted so
// it can be compared with literal lists.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

class Saver : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The frame has 40 rows and 30 columns, so saved pictures are 30 wide and 40 high, with 1200
    // pixels.
    cv::Mat frame = cv::Mat(40, 30, CV_16UC1);
    SaveContext ctx;

    void SetUp() override
    {
        // Seed 1 makes the frame the same on every run. Its values lie between 1000 and 50000, so
        // no pixel is 0 or saturated.
        cv::RNG(1).fill(frame, cv::RNG::UNIFORM, 1000, 50000);
        ctx.appDir = dir.filePath("app");
        ctx.expName = "A";
        ctx.imageSavePath = dir.filePath("D");
        // The fixed time yields the name stem "14-05-09-042" (hour, minute, second, millisecond)
        // and the day folder used by a() and b().
        ctx.when = QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9, 42));
    }
    // a() is the primary folder and b() the copy folder. Both end in a slash so that file names
    // can be appended directly.
    QString a() const { return ctx.appDir + "/Images/2024-03-01/A/"; }
    QString b() const { return ctx.imageSavePath + "/2024-03-01/A/"; }
    FrameView view() { return FrameView::of(frame); }
    // Builds one byte per pixel, with the first `marked` entries (in row-major order) set to 1.
    std::vector<uint8_t> mask(int marked) const
    {
        std::vector<uint8_t> m(frame.total(), 0);
        std::fill(m.begin(), m.begin() + marked, 1);
        return m;
    }
};

} // namespace

TEST_F(Saver, SampleWithOverExposureWritesTheWholeSet)
{
    // 301 of the 1200 pixels are marked, which is enough for the over-exposure picture
    // (OverExposureCondition shows that 300 is not).
    const std::vector<uint8_t> marks = mask(301);
    WBSaveOptions opts;
    opts.autoLevel = true;
    opts.kind = 1;
    opts.isExposure = true;
    opts.isAutoStretch = true;
    opts.histLevelPercent = 0.001;
    opts.overExposureSum = &marks;
    // A clone taken before the save lets the test prove the frame was not changed.
    const cv::Mat before = frame.clone();
    const WBSaveResult r = saveWBImages(view(), ctx, opts);
    EXPECT_TRUE(r.ok);
    // The result names the _OE picture, while folder B receives only the 16-bit picture.
    EXPECT_EQ(r.path, a() + "14-05-09-042_OE.tif");
    EXPECT_EQ(filesIn(a()), (QStringList{"14-05-09-042.data", "14-05-09-042.tif", "14-05-09-042_OE.tif"}));
    EXPECT_EQ(filesIn(b()), QStringList{"14-05-09-042.tif"});
    EXPECT_EQ(cv::norm(frame, before, cv::NORM_INF), 0); // the caller's frame is untouched
    expectPicture(a() + "14-05-09-042.tif", 30, 40, 16, 1);
    expectPicture(b() + "14-05-09-042.tif", 30, 40, 16, 1);
    expectPicture(a() + "14-05-09-042_OE.tif", 30, 40, 8, 3);
    EXPECT_EQ(bytesOf(b() + "14-05-09-042.tif"), bytesOf(a() + "14-05-09-042.tif"));

    const ParamImage data = readParamFile(a() + "14-05-09-042.data");
    EXPECT_EQ(cv::norm(data.image, before, cv::NORM_INF), 0); // raw pixels, not the stretched ones
    EXPECT_EQ(data.stretchLow, r.histogram.low);
    EXPECT_EQ(data.stretchHigh, r.histogram.high);
    // Every pixel is at least 1000, so a low level above 1000 shows that the low end was clipped
    // rather than taken as the minimum.
    EXPECT_GT(r.histogram.low, 1000);

    const cv::Mat oe = cv::imread((a() + "14-05-09-042_OE.tif").toStdString(), cv::IMREAD_UNCHANGED);
    // Pixel (0,0) is the first marked pixel, and it is painted red, which is (0,0,255) in OpenCV's
    // BGR order.
    EXPECT_EQ(oe.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
    const cv::Mat stretched = cv::imread((a() + "14-05-09-042.tif").toStdString(), cv::IMREAD_UNCHANGED);
    // Pixel (39,29) is index 1199, which is unmarked, so it shows the stretched value scaled to 8
    // bits and truncated. For example, 32767 gives 127.498, which becomes 127 for all three
    // channels.
    const uint16_t last = stretched.at<uint16_t>(39, 29);
    const uint8_t g = uint8_t(last / 65535.0 * 255.0);
    EXPECT_EQ(oe.at<cv::Vec3b>(39, 29), cv::Vec3b(g, g, g));
}

TEST_F(Saver, OverExposureCondition)
{
    // The cases cover these conditions: 300 marks give no _OE picture and 301 do; kind 2 produces
    // it too; kind 0 never does; isExposure false switches it off; a mask whose length differs
    // from the pixel count is ignored.
    struct Case { const char* what; int kind; bool isExposure; int marked; size_t maskLength; bool oe; };
    const Case cases[] = {
        {"300 marks", 1, true, 300, 1200, false},
        {"301 marks", 1, true, 301, 1200, true},
        {"merge", 2, true, 400, 1200, true},
        {"marker never", 0, true, 1200, 1200, false},
        {"switched off", 1, false, 1200, 1200, false},
        {"mask of another frame", 1, true, 400, 1199, false},
    };
    // The time moves forward by a growing number of milliseconds (1, 3, 6, ...) so that every case
    // writes under its own name.
    int ms = 0;
    for (const Case& c : cases) {
        ctx.when = ctx.when.addMSecs(++ms);
        std::vector<uint8_t> marks(c.maskLength, 0);
        std::fill(marks.begin(), marks.begin() + c.marked, 1);
        WBSaveOptions opts;
        opts.kind = c.kind;
        opts.isExposure = c.isExposure;
        opts.overExposureSum = &marks;
        const WBSaveResult r = saveWBImages(view(), ctx, opts);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.path.endsWith("_OE.tif"), c.oe) << c.what;
        // Whichever picture the result names must exist on disk.
        EXPECT_EQ(QFile::exists(r.path), true) << c.what;
    }
}

TEST_F(Saver, KindsAndTheirFiles)
{
    struct Case { int kind; QStringList files; };
    const Case cases[] = {
        {0, {"14-05-09-042_Marker.tif"}},
        {1, {"14-05-09-042.data", "14-05-09-042.tif"}},
        {2, {"14-05-09-042_Merge.tif"}},
        {3, {"14-05-09-042.tif"}},
    };
    for (const Case& c : cases) {
        // The primary tree is removed before each case, so the listing shows only that kind's
        // files.
        QDir(ctx.appDir).removeRecursively();
        WBSaveOptions opts;
        opts.kind = c.kind;
        opts.autoLevel = c.kind == 0;
        const WBSaveResult r = saveWBImages(view(), ctx, opts);
        EXPECT_EQ(filesIn(a()), c.files) << c.kind;
        // For every kind the histogram has 65536 bins, one per 16-bit value.
        EXPECT_EQ(r.histogram.logHist.size(), 65536u);
    }
}

TEST_F(Saver, DetectedRectsFollowIntelligentAnalysis)
{
    // A black frame with a single 12 by 12 square at (5,5) must come back as exactly that
    // rectangle.
    frame.setTo(0);
    frame(cv::Rect(5, 5, 12, 12)).setTo(60000);
    WBSaveOptions opts;
    opts.kind = 1;
    opts.sampleImageBkColor = 1;
    opts.intelligentAnalysis = 1;
    opts.autoLevel = true;
    WBSaveResult r = saveWBImages(view(), ctx, opts);
    EXPECT_TRUE(r.rectsChanged);
    EXPECT_EQ(r.rects, (std::vector<cv::Rect>{{5, 5, 12, 12}}));
    opts.autoLevel = false;
    // Without autoLevel no rectangles are found, but rectsChanged is still set and the levels
    // cover the full 0 to 65535 range.
    r = saveWBImages(view(), ctx, opts);
    EXPECT_TRUE(r.rectsChanged);
    EXPECT_TRUE(r.rects.empty());
    EXPECT_EQ(r.histogram.low, 0);
    EXPECT_EQ(r.histogram.high, 65535);
    // With intelligentAnalysis off, the rectangles are reported as unchanged.
    opts.intelligentAnalysis = 0;
    EXPECT_FALSE(saveWBImages(view(), ctx, opts).rectsChanged);
}

TEST_F(Saver, EmptySavePathSkipsTheSecondFolder)
{
    ctx.imageSavePath.clear();
    WBSaveOptions opts;
    opts.kind = 2;
    EXPECT_TRUE(saveWBImages(view(), ctx, opts).ok);
    EXPECT_EQ(filesIn(a()), QStringList{"14-05-09-042_Merge.tif"});
    // The empty path passed to saveCaptureImage means the whole frame is saved.
    const CaptureSaveResult c = saveCaptureImage(view(), false, 0, {}, ctx);
    EXPECT_TRUE(c.ok);
    // An empty save path must not be joined into an absolute path that creates a day folder at the
    // filesystem root.
    EXPECT_FALSE(QDir("/2024-03-01").exists());
}

// The operator's folder may be stored as a URL: the copy goes into that folder, not into a
// "file:" folder below the working directory.
TEST_F(Saver, AFolderStoredAsAUrlGetsItsCopy)
{
    // The URL form carries a trailing slash, which must not change the target folder.
    ctx.imageSavePath = "file://" + dir.filePath("D") + "/";
    EXPECT_TRUE(saveCaptureImage(view(), false, 0, {}, ctx).ok);
    EXPECT_EQ(filesIn(dir.filePath("D/2024-03-01/A")), QStringList{"14-05-09-042_White.tif"});
    EXPECT_FALSE(QDir("file:").exists());
}

// An experiment name that is no single folder puts no picture anywhere: not above the day's
// folder, not below the working directory.
TEST_F(Saver, ANameThatIsNoFolderWritesNothing)
{
    // The working directory moves into the temporary directory, so anything written relative to it
    // is caught by the final scan. The old directory is restored afterwards.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("cwd")));
    QDir::setCurrent(dir.filePath("cwd"));
    const std::vector<uint8_t> marks = mask(400);
    for (const char* name : {"..", ".", "", "x/y"}) {
        ctx.expName = name;
        WBSaveOptions opts;
        opts.kind = 1;
        opts.isExposure = true;
        opts.overExposureSum = &marks;
        EXPECT_FALSE(saveWBImages(view(), ctx, opts).ok) << name;
        EXPECT_FALSE(saveCaptureImage(view(), false, 0, {}, ctx).ok) << name;
        cv::Mat colour(20, 10, CV_8UC3, cv::Scalar(1, 2, 3));
        bool ok = true;
        // saveImages reports success only through the bool pointer.
        saveImages(colour, 3, {}, ctx, &ok);
        EXPECT_FALSE(ok) << name;
    }
    QDir::setCurrent(before);
    QStringList written;
    // The recursive scan includes hidden files and must find nothing, since none of the three
    // functions may leave a file anywhere.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    EXPECT_EQ(written, QStringList{});
}

TEST_F(Saver, FailuresAreReportedNotHidden)
{
    QDir().mkpath(ctx.appDir);
    // Creating a plain file named Images blocks the primary tree.
    QFile blocker(ctx.appDir + "/Images"); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WBSaveOptions opts;
    opts.kind = 1;
    const WBSaveResult r = saveWBImages(view(), ctx, opts);
    EXPECT_FALSE(r.ok);
    // A picture missing from one folder is no picture: the other folder keeps no copy either.
    EXPECT_EQ(filesIn(b()), QStringList{});
    EXPECT_FALSE(saveCaptureImage(view(), true, 1, {}, ctx).ok);
    // writeTiff does not create missing parent folders.
    EXPECT_FALSE(writeTiff(dir.filePath("no/such/folder/x.tif"), frame));
    // A default-constructed FrameView holds no frame and must fail.
    EXPECT_FALSE(saveWBImages(FrameView{}, ctx, opts).ok);
}

// The second folder failing (a pulled stick, a full or read-only share, a file where its folder
// belongs) costs the picture nothing: folder A keeps its whole set, the save succeeds, and the
// result names folder B as the copy that is missing.
TEST_F(Saver, AFailedCopyKeepsThePictureAndNamesTheCopyFolder)
{
    QDir().mkpath(ctx.imageSavePath);
    // Only folder B is blocked, and folder A can still be created.
    QFile blocker(ctx.imageSavePath + "/2024-03-01"); // a file where folder B's day belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::vector<uint8_t> marks = mask(400);
    struct Case {
        const char* name;
        // Each case wraps its save in a lambda that returns (ok, copyFailed), so functions with
        // different result types share one loop.
        std::function<std::pair<bool, QString>()> save;
        QStringList files; // in folder A
    };
    const std::vector<Case> cases = {
        {"capture picture",
         [&] {
             const CaptureSaveResult r = saveCaptureImage(view(), true, 1, {}, ctx);
             return std::make_pair(r.ok, r.copyFailed);
         },
         {"14-05-09-042_UV302.tif"}},
        {"sample with over-exposure and data",
         [&] {
             WBSaveOptions opts;
             opts.kind = 1;
             opts.isExposure = true;
             opts.overExposureSum = &marks;
             const WBSaveResult r = saveWBImages(view(), ctx, opts);
             return std::make_pair(r.ok, r.copyFailed);
         },
         {"14-05-09-042.data", "14-05-09-042.tif", "14-05-09-042_OE.tif"}},
        {"processed picture",
         [&] {
             cv::Mat colour(20, 10, CV_8UC3, cv::Scalar(1, 2, 3));
             bool ok = false;
             QString copyFailed;
             saveImages(colour, 3, {}, ctx, &ok, &copyFailed);
             return std::make_pair(ok, copyFailed);
         },
         {"14-05-09-042_Color.tif"}},
    };
    for (const Case& c : cases) {
        // Folder A is cleared between cases so each listing shows only its own files.
        QDir(a()).removeRecursively();
        const auto [ok, copyFailed] = c.save();
        EXPECT_TRUE(ok) << c.name;
        // copyFailed names folder B with its trailing slash.
        EXPECT_EQ(copyFailed, b()) << c.name;
        // The listing excludes hidden files and is sorted by name.
        QStringList files = QDir(a()).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files, c.files) << c.name;
    }
    // Once folder B can be made again, both folders get their copies and nothing is missing.
    QFile::remove(blocker.fileName());
    QDir(a()).removeRecursively();
    const CaptureSaveResult again = saveCaptureImage(view(), true, 1, {}, ctx);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.copyFailed, QString());
    EXPECT_EQ(filesIn(a()), QStringList{"14-05-09-042_UV302.tif"});
    EXPECT_EQ(filesIn(b()), QStringList{"14-05-09-042_UV302.tif"});
}

// Folder A failing is a failed save, whatever folder B does: nothing stays under a picture's
// name in either folder, and no copy is reported missing.
TEST_F(Saver, AFailedPictureLeavesNoCopyBehind)
{
    // Both folders exist beforehand, so the failure cannot come from creating them.
    QDir().mkpath(a());
    QDir().mkpath(b());
    WBSaveOptions opts;
    opts.kind = 1;
    // The data file cannot be written: a folder takes its name.
    QDir().mkpath(a() + "14-05-09-042.data");
    const WBSaveResult r = saveWBImages(view(), ctx, opts);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.copyFailed, QString());
    // No .tif file may remain in A, and B stays empty.
    EXPECT_EQ(QDir(a()).entryList({"*.tif"}, QDir::Files), QStringList{});
    EXPECT_EQ(filesIn(b()), QStringList{});
}

TEST_F(Saver, CaptureImageCutsToTheRegion)
{
    // The light number chooses the suffix: 0 gives _White, 6 and 10 give _Blue, 9 gives _UV and 11
    // gives none. entry holds the expected roiEntry, with inclusive right and bottom edges; for
    // example, a 10 by 20 region at (2,3) gives right 11 and bottom 22.
    struct Case { int light; bool enabled; cv::Rect region; QString name; cv::Size size; RegionOfInterest entry; };
    // A region running past the 30 by 40 frame is clipped: (20,30,50,50) keeps 10 by 10 and ends
    // at 29,39. A region wholly outside, or one of zero size, falls back to the whole frame with
    // right and bottom at -1.
    const Case cases[] = {
        {0, false, {}, "14-05-09-042_White.tif", {30, 40}, {false, 0, 0, -1, -1}},
        {10, true, {2, 3, 10, 20}, "14-05-09-042_Blue.tif", {10, 20}, {false, 2, 3, 11, 22}},
        {6, true, {20, 30, 50, 50}, "14-05-09-042_Blue.tif", {10, 10}, {false, 20, 30, 29, 39}}, // clipped
        {11, true, {100, 100, 5, 5}, "14-05-09-042.tif", {30, 40}, {false, 0, 0, -1, -1}},       // stale: whole frame
        {9, true, {0, 0, 0, 0}, "14-05-09-042_UV.tif", {30, 40}, {false, 0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        RegionOfInterest roi;
        roi.enabled = c.enabled;
        roi.setCropRect(c.region.x, c.region.y, c.region.width, c.region.height);
        const CaptureSaveResult r = saveCaptureImage(view(), c.light == 0, c.light, roi, ctx);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.path, a() + c.name);
        // Only light 0 is passed true as the second argument, and hasHistogram follows that
        // argument.
        EXPECT_EQ(r.hasHistogram, c.light == 0);
        EXPECT_EQ(r.roiEntry.left, c.entry.left) << c.light;
        EXPECT_EQ(r.roiEntry.top, c.entry.top);
        EXPECT_EQ(r.roiEntry.right, c.entry.right);
        EXPECT_EQ(r.roiEntry.bottom, c.entry.bottom);
        expectPicture(a() + c.name, c.size.width, c.size.height, 16, 1);
        expectPicture(b() + c.name, c.size.width, c.size.height, 16, 1);
        const cv::Mat back = cv::imread((a() + c.name).toStdString(), cv::IMREAD_UNCHANGED);
        // A negative right edge means the whole frame was kept.
        const cv::Rect cut = c.entry.right < 0 ? cv::Rect(0, 0, 30, 40) : cv::Rect(c.entry.left, c.entry.top, c.size.width, c.size.height);
        // The saved pixels must equal the frame's cut pixel for pixel.
        EXPECT_EQ(cv::norm(back, frame(cut), cv::NORM_INF), 0);
    }
}

// The record of a capture describes the picture as saved (the region's pixels only) and, when
// asked, carries the display range that clips that fraction at each end.
TEST_F(Saver, CaptureRecordDescribesTheSavedRegion)
{
    struct Case { bool enabled; cv::Rect region; double percent; };
    const Case cases[] = {
        {true, {2, 3, 10, 20}, 0.001},
        {true, {2, 3, 10, 20}, 0.0},
        {false, {}, 0.05},
    };
    for (const Case& c : cases) {
        RegionOfInterest roi;
        roi.enabled = c.enabled;
        roi.setCropRect(c.region.x, c.region.y, c.region.width, c.region.height);
        const CaptureSaveResult r = saveCaptureImage(view(), true, 1, roi, ctx, c.percent);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.hasHistogram);
        const cv::Rect kept = c.enabled ? c.region : cv::Rect(0, 0, frame.cols, frame.rows);
        // r.cut holds the region's pixels only when a region was enabled, and it is empty
        // otherwise.
        EXPECT_EQ(r.cut.size(), c.enabled ? kept.size() : cv::Size());
        if (c.enabled) {
            EXPECT_EQ(cv::norm(r.cut, frame(kept), cv::NORM_INF), 0);
        }
        double counted = 0;
        for (double v : r.histogram.logHist)
            counted += std::round(std::pow(10.0, v) - 1.1);
        EXPECT_EQ(counted, double(kept.area())) << c.percent;
        cv::Mat saved = frame(kept).clone();
        HistogramInfo expected;
        // The expected levels are computed on a clone of the region. A percent of 0 asks for the
        // plain histogram only.
        if (c.percent > 0)
            computeDisplayLevels(FrameView::of(saved), c.percent, expected);
        else
            computeLogHistogram(FrameView::of(saved), expected);
        EXPECT_EQ(r.histogram.low, expected.low) << c.percent;
        EXPECT_EQ(r.histogram.high, expected.high) << c.percent;
        if (c.percent > 0) {
            // A positive percent must clip at least one end of the range.
            EXPECT_TRUE(r.histogram.low > 0 || r.histogram.high < 65535) << c.percent;
        }
    }
}

TEST_F(Saver, ProcessedPicturesToBothFolders)
{
    cv::Mat colour(40, 30, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::Mat image = colour;
    // saveImages returns the path in folder A. Kind 3 writes _Color, kind 1 writes no suffix and
    // kind 2 writes _Merge.
    EXPECT_EQ(saveImages(image, 3, {}, ctx), a() + "14-05-09-042_Color.tif");
    expectPicture(b() + "14-05-09-042_Color.tif", 30, 40, 8, 3);
    EXPECT_EQ(saveImages(image, 1, {}, ctx), a() + "14-05-09-042.tif");
    EXPECT_EQ(saveImages(image, 2, {}, ctx), a() + "14-05-09-042_Merge.tif");

    RegionOfInterest roi;
    roi.enabled = true;
    roi.setCropRect(10, 20, 100, 50);
    cv::Mat big(100, 150, CV_16UC1, cv::Scalar(9));
    cv::Mat shown = big;
    // One more millisecond gives the stem "14-05-09-043".
    ctx.when = ctx.when.addMSecs(1);
    saveImages(shown, 2, roi, ctx);
    EXPECT_EQ(shown.size(), cv::Size(100, 50)); // the caller's image is the region's view afterwards
    // The caller's Mat now points into big at row 20, column 10, which shows it is a view and not
    // a copy.
    EXPECT_EQ(shown.data, big.ptr(20, 10));
    expectPicture(a() + "14-05-09-043_Merge.tif", 100, 50, 16, 1);
    expectPicture(b() + "14-05-09-043_Merge.tif", 100, 50, 16, 1);
    for (const QString& folder : {a(), b()})
        for (const QString& name : filesIn(folder))
            EXPECT_TRUE(name.endsWith(".tif")) << name.toStdString(); // no temporaries left
}

// Pictures and data files are ordinary files of their folder: the mode a new file gets under the
// process's umask, not the private mode of the temporary file they are written through.
TEST_F(Saver, SavedFilesGetTheModeOfTheUmask)
{
    // Each expected mode is 0666 with the umask's bits cleared; for example, 0666 & ~027 gives
    // 0640.
    struct Case { mode_t umask; mode_t mode; } cases[] = {{022, 0644}, {027, 0640}, {002, 0664}};
    int ms = 0;
    for (const Case& c : cases) {
        const mode_t previous = ::umask(c.umask);
        ctx.when = ctx.when.addMSecs(++ms);
        WBSaveOptions opts;
        opts.kind = 1;
        const WBSaveResult r = saveWBImages(view(), ctx, opts);
        cv::Mat colour(4, 3, CV_8UC3, cv::Scalar(1, 2, 3));
        const QString processed = saveImages(colour, 3, {}, ctx);
        ::umask(previous);
        ASSERT_TRUE(r.ok);
        // chopped(4) removes ".tif", leaving the stem shared with the data file.
        const QString stem = r.path.chopped(4);
        for (const QString& path : {r.path, stem + ".data", b() + QFileInfo(r.path).fileName(), processed}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
            EXPECT_EQ(st.st_mode & 0777, c.mode) << path.toStdString() << " under umask " << std::oct << c.umask;
        }
    }
}

// Pictures as OpenCV's encoder writes them: the same pixels (colour in BGR order in memory, RGB in
// the file) and the same tags and strips, for one strip and many, a short last strip, rows longer
// than a strip, odd byte counts and regions cut out of a larger picture.
TEST_F(Saver, PicturesMatchTheLibraryEncoder)
{
    // By TIFF numbering, resolution unit 2 is inch and compression 1 is none, so OpenCV writes the
    // same settings that expectPicture checks.
    const std::vector<int> params = {cv::IMWRITE_TIFF_RESUNIT, 2, cv::IMWRITE_TIFF_XDPI, 600, cv::IMWRITE_TIFF_YDPI,
                                     600, cv::IMWRITE_TIFF_COMPRESSION, 1};
    // The sizes give one strip and many strips, a short last strip, rows longer than a strip
    // (widths 2000 and 4097), and odd byte counts.
    const cv::Size sizes[] = {{1, 1}, {7, 5}, {3, 1}, {2000, 3}, {4097, 2}, {333, 77}, {13, 17}};
    const int types[] = {CV_16UC1, CV_8UC1, CV_8UC3};
    unsigned seed = 60;
    for (const cv::Size& size : sizes) {
        for (int type : types) {
            // The source is 2 rows and 3 columns larger than the picture, so the region cut at
            // (2,1) is not continuous, while the clone is.
            cv::Mat whole(size.height + 2, size.width + 3, type);
            // The upper bound is exclusive, so the values span the full range of the type.
            cv::RNG(seed++).fill(whole, cv::RNG::UNIFORM, 0, type == CV_16UC1 ? 65536 : 256);
            for (const cv::Mat& image : {cv::Mat(whole(cv::Rect(0, 0, size.width, size.height)).clone()),
                                         whole(cv::Rect(2, 1, size.width, size.height))}) {
                SCOPED_TRACE(testing::Message() << size << " type " << type << (image.isContinuous() ? "" : " region"));
                const QString ours = dir.filePath("ours.tif"), theirs = dir.filePath("theirs.tif");
                ASSERT_TRUE(writeTiff(ours, image));
                ASSERT_TRUE(cv::imwrite(theirs.toStdString(), image, params));
                const cv::Mat back = cv::imread(ours.toStdString(), cv::IMREAD_UNCHANGED);
                // The type read back must match, so the depth and channel count are preserved.
                ASSERT_EQ(back.type(), type);
                EXPECT_EQ(cv::norm(back, image, cv::NORM_INF), 0);
                const TiffInfo o = readTiff(ours), t = readTiff(theirs);
                ASSERT_TRUE(o.opened);
                // Beyond the pixels, the tags and strip layout must match OpenCV's encoder field
                // for field.
                EXPECT_EQ(std::tie(o.width, o.height, o.bits, o.samples, o.compression, o.unit, o.photometric, o.planar,
                                   o.format, o.rowsPerStrip, o.strips),
                          std::tie(t.width, t.height, t.bits, t.samples, t.compression, t.unit, t.photometric, t.planar,
                                   t.format, t.rowsPerStrip, t.strips));
                EXPECT_EQ(std::tie(o.xres, o.yres), std::tie(t.xres, t.yres));
            }
        }
    }
}
