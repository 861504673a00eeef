// Which paths deletion and renaming may touch, mirrors, and the per-image lists of a row.
#include "touchfile.h"
#include <gtest/gtest.h>

#include "imagefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace imagefiles;

// Builds one temporary tree holding both roots: the program's Images folder and a user's copies
// folder. isLibraryImage must accept only regular files with a .tif suffix, in any letter case,
// that lie below one of the roots returned by imageRoots.
TEST(ImageFiles, OnlyRegularTiffFilesBelowTheRootsMayBeTouched)
{
    QTemporaryDir dir;
    const QString app = dir.path();
    const QString copies = dir.path() + "/copies";
    const QString images = app + "/Images/2026-12-01/Gel-1/";
    QDir().mkpath(images);
    QDir().mkpath(copies + "/2026-12-01/Gel-1");
    // A folder named like a picture, so the check has to look at what the path is and not only at
    // its suffix.
    QDir().mkpath(app + "/Images/folder.tif");
    touch(images + "a.tif");
    touch(images + "b.TIF");
    touch(images + "a.data");
    touch(copies + "/2026-12-01/Gel-1/a.tif");
    touch(app + "/outside.tif");
    // ImagesX starts with the same letters as Images, so a plain string-prefix test on the paths
    // would wrongly accept its files.
    touch(app + "/ImagesX.tif");
    QDir().mkpath(app + "/ImagesX");
    touch(app + "/ImagesX/c.tif");
    // A link placed inside an experiment folder that points beside Images/; the case list expects
    // it to be refused even though its own path is below the root.
    QFile::link(app + "/outside.tif", images + "link.tif");
    // The roots come from the program folder and the user's folder; the last check shows that an
    // empty user folder yields no root for the copies.
    const QStringList roots = imageRoots(app, copies);

    struct Case {
        QString path;
        bool allowed;
    };
    const Case cases[] = {
        {images + "a.tif", true},
        {images + "b.TIF", true},
        {copies + "/2026-12-01/Gel-1/a.tif", true},
        {images + "a.data", false},                    // not a picture
        {images + "missing.tif", false},               // not there
        {app + "/Images/folder.tif", false},           // a folder
        {app + "/outside.tif", false},                 // beside Images/
        {images + "../../../outside.tif", false},      // leaves Images/ through ".."
        {app + "/ImagesX/c.tif", false},               // a sibling whose name starts the same
        {images + "link.tif", false},                  // a link
        {QString(), false},
    };
    // Each failing case streams its path, so the report names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(isLibraryImage(c.path, roots), c.allowed) << c.path.toStdString();
    EXPECT_TRUE(isLibraryFolder(images, roots));
    EXPECT_TRUE(isLibraryFolder(copies + "/2026-12-01/Gel-1/", roots));
    // The root itself is not an experiment folder; only folders below it count.
    EXPECT_FALSE(isLibraryFolder(app + "/Images", roots)); // the root itself
    EXPECT_FALSE(isLibraryFolder(app + "/ImagesX", roots));
    // images + "../../.." resolves to the program folder, which is outside both roots.
    EXPECT_FALSE(isLibraryFolder(images + "../../..", roots));
    // Without a user's folder its pictures are not ours.
    EXPECT_FALSE(isLibraryImage(copies + "/2026-12-01/Gel-1/a.tif", imageRoots(app, QString())));
}

// mirrorOf joins the user's folder with the last date folder, experiment folder and optional file
// name of the path. For example, "/app/Images/2026-12-01/Gel-1/a.tif" becomes
// "/home/u/pictures/2026-12-01/Gel-1/a.tif". A path too short to hold those parts, or an empty
// user folder, gives an empty string.
TEST(ImageFiles, MirrorIsTheUsersFolderFollowedByDateExperimentAndFile)
{
    EXPECT_EQ(mirrorOf("/home/u/pictures", "/app/Images/2026-12-01/Gel-1/"), "/home/u/pictures/2026-12-01/Gel-1/");
    EXPECT_EQ(mirrorOf("/home/u/pictures", "Gel-1/a.tif"), QString());
    EXPECT_EQ(mirrorOf("/home/u/pictures", "/app/Images/2026-12-01/Gel-1/a.tif"), "/home/u/pictures/2026-12-01/Gel-1/a.tif");
    EXPECT_EQ(mirrorOf("", "/app/Images/2026-12-01/Gel-1/a.tif"), QString());
    EXPECT_EQ(mirrorOf("/home/u", "a/b.tif"), QString());
}

// removeEntry drops the k-th entry of a list in which each entry ends with a comma. Any k below 0
// or at least the entry count returns the list unchanged. For example, "a,b,c," has three entries,
// so k=3 changes nothing, while "a,,c," with k=1 removes the empty middle entry.
TEST(ImageFiles, RemovingAnEntryKeepsTheListsShapeAndIgnoresPositionsOutside)
{
    struct Case {
        QString list;
        int k;
        QString expected;
    };
    const Case cases[] = {
        {"a,b,c,", 0, "b,c,"},
        {"a,b,c,", 2, "a,b,"},
        {"a,b,c,", 3, "a,b,c,"}, // the empty part after the last "," is no entry
        {"a,b,c,", -1, "a,b,c,"},
        {"a,", 0, ""},
        {"a,,c,", 1, "a,c,"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeEntry(c.list, c.k), c.expected) << c.list.toStdString() << " " << c.k;
}

// Whether given the plain name or the one marked _OE, frameFilesOf derives the same three names:
// the plain .tif, the _OE.tif, and the .data raw frame sharing the plain base.
TEST(ImageFiles, AFramesCompanionsFollowFromEitherPictureName)
{
    for (const QString& name : {QStringLiteral("10-00-00-000_S.tif"), QStringLiteral("10-00-00-000_S_OE.tif")}) {
        const FrameFiles files = frameFilesOf(name);
        EXPECT_EQ(files.plain, "10-00-00-000_S.tif");
        EXPECT_EQ(files.marked, "10-00-00-000_S_OE.tif");
        EXPECT_EQ(files.data, "10-00-00-000_S.data");
    }
}
