// The copies into the operator's image folder are noted while they are made; a start makes the
// ones a kill cut short, whole, and no copy whose note had ended.
#include "testappdir.h"
#include "touchfile.h"
#include <gtest/gtest.h>

#include "atomicfile.h"
#include "atomicfilefaults.h"
#include "copyjournal.h"
#include "imagesaver.h"
#include "interruptedwrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QStringList notesIn(const QString& appDir)
{
    return QDir(copyNotesFolder(appDir)).entryList(QDir::Files | QDir::Hidden);
}

// A picture in the application's Images folder and where its copy goes in the image folder.
struct Picture {
    QString from;
    QString to;
    QByteArray bytes;
};

Picture pictureIn(const TestAppDir& app, const QString& name, char fill)
{
    Picture p{app.path() + "/Images/2026-12-01/Gel-1/" + name, app.path() + "/chosen/2026-12-01/Gel-1/" + name,
              QByteArray(300000, fill)};
    write(p.from, p.bytes);
    QDir().mkpath(QFileInfo(p.to).absolutePath());
    return p;
}

// What a kill in the middle of an image-folder copy leaves: the note, as a run that is no more
// left it (this process's own notes are its copies under way), and the copy's temporary file
// half written.
void killedCopy(const TestAppDir& app, const Picture& p)
{
    const QString note = noteCopies(app.path(), {{p.from, p.to}});
    ASSERT_FALSE(note.isEmpty());
    ASSERT_TRUE(QFile::copy(note, QFileInfo(note).absolutePath() + "/0-earlier.json"));
    endCopyNote(note);
    write(QFileInfo(p.to).absolutePath() + "/." + QFileInfo(p.to).completeBaseName() + ".tavrill-0123abcd.tif",
          p.bytes.left(1000));
}

} // namespace

TEST(CopyNotes, ACopyIsNotedWhileItIsMadeAndTheNoteEndsWithIt)
{
    TestAppDir app;
    const Picture p = pictureIn(app, "12-30-05-123_UV302.tif", 'p');
    QStringList notedDuringCopy;
    QByteArray noteText;
    atomicfiletest::setHook([&](const QString&, const QString& target) {
        if (target == p.to) {
            notedDuringCopy = notesIn(app.path());
            if (!notedDuringCopy.isEmpty())
                noteText = contents(copyNotesFolder(app.path()) + "/" + notedDuringCopy.first());
        }
        return true;
    });
    HeldCopies held{{p.from, p.to}};
    EXPECT_EQ(copyHeld(held), QString());
    atomicfiletest::setHook({});
    ASSERT_EQ(notedDuringCopy.size(), 1);
    EXPECT_TRUE(notedDuringCopy.first().endsWith(".json"));
    EXPECT_TRUE(noteText.contains(p.to.toUtf8())) << noteText.constData();
    EXPECT_EQ(contents(p.to), p.bytes);
    EXPECT_TRUE(notesIn(app.path()).isEmpty());
    // The operator removes the copy: a start does not bring it back.
    ASSERT_TRUE(QFile::remove(p.to));
    EXPECT_TRUE(makeNotedCopies(app.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p.to));
}

TEST(CopyNotes, AStartMakesTheCopiesKillsCutShortAndOnlyWhereTheyStillBelong)
{
    struct Case {
        const char* what;
        std::function<void(const Picture&)> after; // what happened between the kill and the start
        bool made;
        bool folderThere; // the experiment's folder in the image folder after the start
    };
    const Case cases[] = {
        {"cut short", [](const Picture&) {}, true, true},
        {"cut short, the half copy's temporary file already cleaned up",
         [](const Picture& p) {
             for (const QFileInfo& f : QDir(QFileInfo(p.to).absolutePath()).entryInfoList(QDir::Files | QDir::Hidden))
                 if (isAtomicTempName(f.fileName()))
                     QFile::remove(f.absoluteFilePath());
         },
         true, true},
        {"killed after the copy was in place", [](const Picture& p) { write(p.to, p.bytes); }, true, true},
        {"a stale copy of another picture in its place", [](const Picture& p) { write(p.to, "old"); }, true, true},
        {"the picture deleted since", [](const Picture& p) { QFile::remove(p.from); }, false, true},
        {"the experiment removed from the image folder",
         [](const Picture& p) { QDir(QFileInfo(p.to).absolutePath()).removeRecursively(); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestAppDir app;
        const Picture p = pictureIn(app, "12-30-05-123_UV302.tif", 'q');
        killedCopy(app, p);
        ASSERT_EQ(notesIn(app.path()), QStringList{"0-earlier.json"});
        ASSERT_FALSE(QFileInfo::exists(p.to));
        c.after(p);

        const QStringList made = makeNotedCopies(app.path());
        EXPECT_EQ(made, c.made ? QStringList{p.to} : QStringList());
        if (c.made)
            EXPECT_EQ(contents(p.to), p.bytes);
        else
            EXPECT_FALSE(QFileInfo::exists(p.to));
        // An experiment folder the operator removed is not made again.
        EXPECT_EQ(QFileInfo(QFileInfo(p.to).absolutePath()).isDir(), c.folderThere);
        EXPECT_TRUE(notesIn(app.path()).isEmpty());
        EXPECT_TRUE(makeNotedCopies(app.path()).isEmpty());
    }
}

// A start may run while a capture copies: the note of that copy is its own, and the clean-up
// leaves the copy's temporary file alone.
TEST(CopyNotes, AStartLeavesTheCopiesOfThisRunToThemselves)
{
    TestAppDir app;
    const Picture p = pictureIn(app, "12-30-05-123_UV302.tif", 'r');
    QStringList madeMeanwhile;
    QStringList removedMeanwhile;
    atomicfiletest::setHook([&](const QString&, const QString& target) {
        if (target == p.to) {
            madeMeanwhile = makeNotedCopies(app.path());
            removedMeanwhile = removeInterruptedWrites({app.path() + "/Images", app.path() + "/chosen"});
        }
        return true;
    });
    HeldCopies held{{p.from, p.to}};
    EXPECT_EQ(copyHeld(held), QString());
    atomicfiletest::setHook({});
    EXPECT_TRUE(madeMeanwhile.isEmpty());
    EXPECT_TRUE(removedMeanwhile.isEmpty());
    EXPECT_EQ(contents(p.to), p.bytes);
    EXPECT_TRUE(notesIn(app.path()).isEmpty());
}
