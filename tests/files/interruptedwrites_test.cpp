// The temporary files of writes cut short, found at start: the writer's own are removed from
// the experiment folders of both roots; nothing else is.
#include "touchfile.h"
#include <gtest/gtest.h>

#include "atomicfile.h"
#include "atomicfilefaults.h"
#include "interruptedwrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

TEST(InterruptedWrites, TheWritersTemporaryNamesAreKnownAndNoOthers)
{
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {".12-30-05-123_UV302.tavrill-0a1b2c3d.tif", true},
        {".12-30-05-123.tavrill-ffffffff.data", true},
        {".report.tavrill-00000000.docx", true},      // the writer's tag, whatever the suffix
        {".no-suffix.tavrill-0000abcd.", true},
        {"12-30-05-123_UV302.tif", false},            // a picture
        // An earlier build's untagged names are an operator's hidden pictures as well.
        {".12-30-05-123_UV302.a1b2c3.tif", false},
        {".12-30-05-123.data.f.data", false},
        {".export.1f.PNG", false},
        {".export.1f.jpg", false},
        {".export.1f.bmp", false},
        {".scan.1.tif", false},
        {".gel.2a.tiff", false},
        {".scan.2024.png", false},
        {".blot.0a.jpg", false},
        {".notes.txt", false},                        // an operator's hidden files
        {".notes.1.txt", false},
        {".plan.b.docx", false},
        {".lab.2024.csv", false},
        {".report.0.docx", false},
        {".no-suffix.abc.", false},
        {".a.b1c2d3e4.tif", false},                   // a tag longer than the earlier writer's
        {".a.tavrill-0a1b2c.tif", false},             // shorter than the writer's
        {".a.tavrill-0A1B2C3D.tif", false},           // the writer's tags are lower case
        {".a.xyz.tif", false},                        // no hex tag
        {".a.ABC.tif", false},
        {"a.abc.tif", false},                         // not hidden
        {"a.tavrill-0a1b2c3d.tif", false},
        {".abc.tif", false},                          // no name before the tag
        {".tavrill-0a1b2c3d.tif", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAtomicTempName(QString::fromUtf8(c.name)), c.temporary) << c.name;
}

// A write stopped by the fault hook leaves its temporary file, of the name the start-up knows.
TEST(InterruptedWrites, AStoppedWriteLeavesAFileOfTheKnownName)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/12-30-05-123_UV302.tif";
    atomicfiletest::setHook([](const QString&, const QString&) { return false; });
    const QByteArray bytes(1000, 'p');
    EXPECT_FALSE(writeFileAtomically(target, bytes.constData(), bytes.size()));
    atomicfiletest::setHook({});
    EXPECT_FALSE(QFileInfo::exists(target));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(isAtomicTempName(left.first())) << left.first().toStdString();
    // Unhooked, the same write is whole and leaves nothing beside it.
    EXPECT_TRUE(writeFileAtomically(target, bytes.constData(), bytes.size()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(InterruptedWrites, StartUpRemovesOnlyTheWritersFilesInExperimentFolders)
{
    QTemporaryDir dir;
    const QString images = dir.path() + "/Images";
    const QString chosen = dir.path() + "/chosen";
    const QString a = images + "/2026-12-01/Gel-1/";
    const QString b = chosen + "/2026-12-01/Gel-1/";
    const QString other = images + "/notadate/Gel-1/";
    for (const QString& folder : {a, b, other})
        ASSERT_TRUE(QDir().mkpath(folder));
    QStringList removed = {a + ".12-30-05-123_UV302.tavrill-0a1b2c3d.tif", b + ".12-30-05-123.tavrill-00c0ffee.data"};
    // An operator's own hidden files (or another computer's, sharing the image folder), and the
    // untagged names earlier builds gave their temporary files, which are the same.
    QStringList kept = {a + "12-30-05-123_UV302.tif", b + "12-30-05-123_UV302.tif",
                        other + ".x.abc.tif", images + "/.x.abc.tif", images + "/2026-12-01/.x.abc.tif"};
    for (const QString& folder : {a, b})
        for (const char* name : {".notes.txt", ".notes.1.txt", ".plan.b.docx", ".lab.2024.csv", ".scan.1.tif",
                                 ".gel.2a.tiff", ".scan.2024.png", ".blot.0a.jpg", ".12-30-05-123_UV302.a1b2c3.tif",
                                 ".12-30-05-123.77.data"})
            kept << folder + name;
    for (const QString& path : removed + kept)
        touch(path);
    // The temporary file a write stopped where a kill would stop it left.
    atomicfiletest::setHook([](const QString&, const QString&) { return false; });
    EXPECT_FALSE(writeFileAtomically(b + "12-30-05-124_UV302.tif", "pixels", 6));
    atomicfiletest::setHook({});
    const QStringList left = QDir(b).entryList({".12-30-05-124_UV302.*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);
    removed << b + left.first();
    // A link of the pattern to a file elsewhere: neither it nor its target goes.
    const QString outside = dir.path() + "/outside.tif";
    touch(outside);
    ASSERT_TRUE(QFile::link(outside, a + ".link.tavrill-0a1b2c3d.tif"));

    QStringList gone = removeInterruptedWrites({images, chosen, QString()});
    gone.sort();
    QStringList expected = removed;
    expected.sort();
    EXPECT_EQ(gone, expected);
    for (const QString& path : removed)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept + QStringList{outside})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(a + ".link.tavrill-0a1b2c3d.tif").isSymLink());
    // Nothing found the second time; a root that does not exist is passed over.
    EXPECT_TRUE(removeInterruptedWrites({images, chosen, dir.path() + "/missing"}).isEmpty());
}

// The start-up's clean-up may run while a capture writes: the temporary file of a write under way
// is not taken from it.
TEST(InterruptedWrites, AWriteUnderWayKeepsItsTemporaryFile)
{
    QTemporaryDir dir;
    const QString images = dir.path() + "/Images";
    const QString target = images + "/2026-12-01/Gel-1/12-30-05-123_UV302.tif";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    QStringList removedMeanwhile{"<not run>"};
    atomicfiletest::setHook([&](const QString&, const QString&) {
        removedMeanwhile = removeInterruptedWrites({images});
        return true;
    });
    const QByteArray bytes(1000, 'p');
    EXPECT_TRUE(writeFileAtomically(target, bytes.constData(), bytes.size()));
    atomicfiletest::setHook({});
    EXPECT_EQ(removedMeanwhile, QStringList());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
}
