// The picture files: URLs from QML, derived names in folders with dots, the user's copy folder,
// the two copies and their failures, and the file formats with their tags.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include <opencv2/imgcodecs.hpp>

#include "picturefiles.h"
#include "readonlyfolder.h"

// After OpenCV: libtiff re-declares int64/uint64 as deprecated.
#include <tiffio.h>

// Declared in Qt's namespace, the one QString lives in, so googletest finds this PrintTo by
// argument lookup and prints a failing QString as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Returns the TIFF's X resolution, -1 when libtiff cannot open the file and -2 when the unit is
// not inches or the data is compressed, so one comparison with 600.0f checks all three at once.
float xResolution(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return -1;
    float x = 0;
    uint16_t unit = 0, compression = 0;
    // An absent X resolution leaves x at 0; the defaulted reads give the TIFF default for a
    // missing unit or compression tag, so a file without those tags still passes as inches and
    // uncompressed.
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    return unit == RESUNIT_INCH && compression == COMPRESSION_NONE ? x : -2;
}

} // namespace

// A percent-encoded UTF-8 folder name is decoded, a plain path with a dot passes unchanged, and an
// empty string stays empty.
TEST(PictureFiles, UrlsFromQmlBecomeLocalPaths)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"file:///tmp/a b/x.tif", "/tmp/a b/x.tif"},
        {"file:///tmp/%E5%9B%BE/x.tif", QString::fromUtf8("/tmp/图/x.tif")},
        {"/plain/path.v1/x.tif", "/plain/path.v1/x.tif"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localPath(c.in), c.out) << c.in.toStdString();
}

// Only the file name is replaced, by the stamp, the suffix and .tif; dots in folder names and in
// the old name x.y.tif are never taken for the extension.
TEST(PictureFiles, DerivedNamesKeepDottedFolders)
{
    const struct {
        QString source, suffix, want;
    } cases[] = {
        {"/data/Images.v2/2024-01-02/WBS20240102-101010/10-10-10-123.tif", "_Gen",
         "/data/Images.v2/2024-01-02/WBS20240102-101010/08-09-10-011_Gen.tif"},
        {"/a.b/c.d/x.y.tif", "_Merge", "/a.b/c.d/08-09-10-011_Merge.tif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(derivedPath(c.source, "08-09-10-011", c.suffix), c.want);
}

TEST(PictureFiles, UserCopyFollowsTheCaptureLayout)
{
    // The copy folder is root/date/experiment/ with a trailing slash; a file URL root that ends in
    // a slash gives no doubled slash, and an empty root means no copy.
    EXPECT_EQ(mirrorFolder("/home/u/pics", "2024-01-02", "Gel20240102-101010"), "/home/u/pics/2024-01-02/Gel20240102-101010/");
    EXPECT_EQ(mirrorFolder("file:///home/u/pics/", "2024-01-02", "G"), "/home/u/pics/2024-01-02/G/");
    EXPECT_EQ(mirrorFolder("", "2024-01-02", "G"), "");
    // The picture's date and experiment folders are repeated under the copy root.
    EXPECT_EQ(mirrorFolderOf("/app.1/Images/2024-01-02/WBS1/x.tif", "/copies"), "/copies/2024-01-02/WBS1/");
    // A picture outside an experiment folder has no user copy.
    EXPECT_EQ(mirrorFolderOf("/tmp/pictures/x.tif", "/copies"), "");
    EXPECT_EQ(mirrorFolderOf("x.tif", "/copies"), "");
}

// A 4 x 5 16-bit picture of 1234s goes into two folders that do not exist yet, so the save has to
// create them; pixel (3, 4), the last one, shows that the second copy is complete.
TEST(PictureFiles, TwoCopiesAreWrittenAndTheFirstOneCounts)
{
    QTemporaryDir dir;
    const cv::Mat picture(4, 5, CV_16UC1, cv::Scalar(1234));
    const QString folder = dir.filePath("exp.1/");
    const QString mirror = dir.filePath("copies/2024-01-02/exp.1/");

    const QString path = saveTwoCopies(picture, folder, "t_Gen.tif", mirror, "t_Gen.tif");
    EXPECT_EQ(path, QDir(folder).filePath("t_Gen.tif"));
    EXPECT_EQ(xResolution(path), 600.0f);
    EXPECT_TRUE(QFileInfo::exists(mirror + "t_Gen.tif"));
    EXPECT_EQ(cv::imread((mirror + "t_Gen.tif").toStdString(), cv::IMREAD_UNCHANGED).at<uint16_t>(3, 4), 1234);

    // The second copy may fail (a file where its folder belongs); the first stands.
    QFile(dir.filePath("blocked")).open(QIODevice::WriteOnly);
    // blocked is a plain file, so blocked/sub/ cannot be made; the result is still the first
    // copy's path.
    EXPECT_EQ(saveTwoCopies(picture, folder, "u.tif", dir.filePath("blocked/sub/"), "u.tif"), folder + "u.tif");
    EXPECT_TRUE(QFileInfo::exists(folder + "u.tif"));

    // An empty picture or an unwritable folder: nothing, and no exception.
    EXPECT_EQ(saveTwoCopies(cv::Mat(), folder, "e.tif", mirror, "e.tif"), "");
    EXPECT_FALSE(QFileInfo::exists(folder + "e.tif"));
    // With the first folder under the blocking file the save returns empty, and the second copy is
    // not written either.
    EXPECT_EQ(saveTwoCopies(picture, dir.filePath("blocked/x/"), "f.tif", mirror, "f.tif"), "");
    EXPECT_FALSE(QFileInfo::exists(mirror + "f.tif"));
}

// A copy the image folder refuses leaves the first file and says which folder and why; a copy
// written, or none asked for, says nothing, and neither does a first write that failed.
TEST(PictureFiles, ACopyNotWrittenIsToldWithTheFolderAndTheCause)
{
    QTemporaryDir dir;
    const cv::Mat picture(4, 5, CV_16UC1, cv::Scalar(1234));
    const QString folder = dir.filePath("Images/2024-01-02/exp.1/");
    const QString share = dir.filePath("share");
    const QString mirror = share + "/2024-01-02/exp.1/";
    QFile(dir.filePath("blocked")).open(QIODevice::WriteOnly);
    const struct {
        const char* name;
        QString folder, mirror;
        // Made before the save (a read-only folder, by path; "" for none).
        QString readOnly;
        bool written;
        QString fault;
    } cases[] = {
        {"copied", folder, mirror, "", true, ""},
        {"no image folder", folder, "", "", true, ""},
        {"the experiment's folder in the share is read-only", folder, mirror, mirror,
         true, "The folder is read-only: " + QDir::cleanPath(mirror)},
        {"the share is read-only and its experiment folder missing", folder, share + "/2024-01-03/exp.1/", share,
         true, "The folder is read-only: " + share},
        {"a file where the folder belongs", folder, dir.filePath("blocked/sub/"), "",
         true, "The folder is missing and cannot be created: " + dir.filePath("blocked/sub")},
        {"the first write fails", dir.filePath("blocked/x/"), mirror, "", false, ""},
    };
    // The mirror folder exists before the loop so the read-only case can be made on it; the
    // 2024-01-03 case instead leaves its folder missing under the read-only share.
    QDir().mkpath(mirror);
    for (const auto& c : cases) {
        // Each case is named by its index, 0.tif to 5.tif, so no case sees a file left in the
        // shared folders by an earlier one.
        const QString name = QString("%1.tif").arg(&c - cases);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (!c.readOnly.isEmpty()) {
            readOnly = std::make_unique<ReadOnlyFolder>(QDir::cleanPath(c.readOnly));
            if (!readOnly->ok())
                GTEST_SKIP() << "no read-only folder can be made here";
        }
        // Filled before the call: cases expecting no fault check that the save empties it instead
        // of leaving the old text.
        QString fault = "left from before";
        const QString path = saveTwoCopies(picture, c.folder, name, c.mirror, name, &fault);
        readOnly.reset();
        EXPECT_EQ(path, c.written ? c.folder + name : QString()) << c.name;
        EXPECT_EQ(QFileInfo::exists(c.folder + name), c.written) << c.name;
        // The second file exists only when the first was written, a mirror was asked for and no
        // fault is expected.
        EXPECT_EQ(QFileInfo::exists(c.mirror + name), c.written && !c.mirror.isEmpty() && c.fault.isEmpty()) << c.name;
        if (c.fault.isEmpty()) {
            EXPECT_EQ(fault, QString()) << c.name;
            continue;
        }
        // Both languages, the folder named itself (not one below it).
        EXPECT_TRUE(fault.contains(QString::fromUtf8("文件夹"))) << c.name << ": " << fault.toStdString();
        // The English cause must close the text and name the expected folder, for the missing
        // 2024-01-03 folder the read-only share itself.
        EXPECT_TRUE(fault.endsWith(c.fault)) << c.name << ": " << fault.toStdString();
    }
}

// Each TIFF carries the dpi it was given. For BMP, JPG and PNG, the 8-bit BGR (10, 20, 30) reads
// back through QImage as red 30 and blue 10, so the third channel is stored as red; the tolerance
// of 2 covers JPEG loss.
TEST(PictureFiles, ExportFormatsCarryTheirTags)
{
    QTemporaryDir dir;
    const cv::Mat grey(3, 3, CV_16UC1, cv::Scalar(500));
    ASSERT_TRUE(writeTiffAt(dir.filePath("a.tif"), grey, 300));
    EXPECT_EQ(xResolution(dir.filePath("a.tif")), 300.0f);
    ASSERT_TRUE(writeTiffAt(dir.filePath("b.tif"), grey, 600));
    EXPECT_EQ(xResolution(dir.filePath("b.tif")), 600.0f);

    const cv::Mat bgr(2, 2, CV_8UC3, cv::Scalar(10, 20, 30));
    const char* formats[] = {"BMP", "JPG", "PNG"};
    for (const char* f : formats) {
        const QString path = dir.filePath(QString("c.") + f);
        ASSERT_TRUE(writePictureAs(path, bgr, f)) << f;
        const QImage back(path, f);
        ASSERT_FALSE(back.isNull()) << f;
        EXPECT_NEAR(qRed(back.pixel(0, 0)), 30, 2) << f;
        EXPECT_NEAR(qBlue(back.pixel(0, 0)), 10, 2) << f;
    }
    // A 16-bit grey picture is refused for PNG, an empty one for TIFF, and a missing file reads
    // back as an empty picture.
    EXPECT_FALSE(writePictureAs(dir.filePath("d.png"), grey, "PNG"));
    EXPECT_FALSE(writeTiffAt(dir.filePath("e.tif"), cv::Mat(), 300));
    EXPECT_TRUE(readPicture(dir.filePath("none.tif")).empty());
    // No temporary file is left behind by the refused writes.
    EXPECT_TRUE(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());
}
