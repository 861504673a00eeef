// The copies into the operator's image folder are noted while they are made; a start makes the
// ones a kill cut short, whole, and no copy whose note had ended. A note is input that may be
// wrong: the start copies only a program's picture into its place in the image folder, and never
// over a file standing there.
#include "logcapture.h"
#include "mutatedinputs.h"
#include "testappdir.h"
#include "touchfile.h"
#include <gtest/gtest.h>

#include "atomicfile.h"
#include "atomicfilefaults.h"
#include "copyjournal.h"
#include "imagesaver.h"
#include "interruptedwrites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <map>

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

// Lists as text, so that a failure reads.
std::string text(const QStringList& paths)
{
    return paths.join('\n').toStdString();
}

QStringList notesIn(const QString& appDir)
{
    return QDir(copyNotesFolder(appDir)).entryList(QDir::Files | QDir::Hidden);
}

QString chosenOf(const TestAppDir& app)
{
    return app.path() + "/chosen";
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

// A note as an earlier run (or a hand, or a broken disk) left it.
void leaveNote(const TestAppDir& app, const QString& name, const QByteArray& text)
{
    write(copyNotesFolder(app.path()) + "/" + name, text);
}

QByteArray noteText(const QString& from, const QString& to)
{
    return QJsonDocument(QJsonArray{QJsonObject{{"from", from}, {"to", to}}}).toJson(QJsonDocument::Compact);
}

// Every file and link below root with what it holds (a link: where it leads), the notes left out.
std::map<QString, QByteArray> filesBelow(const TestAppDir& app)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(app.path(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(copyNotesFolder(app.path()) + "/"))
            continue;
        const QFileInfo info(path);
        files[path] = info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8() : contents(path);
    }
    return files;
}

// What a start changed below the application directory: the paths that differ.
QStringList changed(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after)
{
    QStringList paths;
    for (const auto& [path, bytes] : after) {
        const auto was = before.find(path);
        if (was == before.end() || was->second != bytes)
            paths << path;
    }
    for (const auto& [path, bytes] : before)
        if (!after.count(path))
            paths << path;
    return paths;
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
    EXPECT_TRUE(makeNotedCopies(app.path(), chosenOf(app)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p.to));
}

TEST(CopyNotes, AStartMakesTheCopiesKillsCutShortAndOnlyWhereTheyStillBelong)
{
    struct Case {
        const char* what;
        std::function<void(const Picture&)> after; // what happened between the kill and the start
        bool made;
        bool folderThere; // the experiment's folder in the image folder after the start
        QByteArray standing = QByteArray(); // a file in the copy's place before the start, kept as it is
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
        {"killed after the copy was in place", [](const Picture& p) { write(p.to, p.bytes); }, false, true,
         QByteArray(300000, 'q')},
        {"a file of the operator's in its place", [](const Picture& p) { write(p.to, "operator's"); }, false, true,
         "operator's"},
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

        LogCapture log;
        const QStringList made = makeNotedCopies(app.path(), chosenOf(app));
        EXPECT_EQ(text(made), text(c.made ? QStringList{p.to} : QStringList()));
        if (c.made)
            EXPECT_EQ(contents(p.to), p.bytes);
        else if (!c.standing.isNull())
            EXPECT_EQ(contents(p.to), c.standing);
        else
            EXPECT_FALSE(QFileInfo::exists(p.to));
        EXPECT_EQ(log.lines().filter("a file stands in its place and is kept").size(), c.standing.isNull() ? 0 : 1);
        // An experiment folder the operator removed is not made again.
        EXPECT_EQ(QFileInfo(QFileInfo(p.to).absolutePath()).isDir(), c.folderThere);
        EXPECT_TRUE(notesIn(app.path()).isEmpty());
        EXPECT_TRUE(makeNotedCopies(app.path(), chosenOf(app)).isEmpty());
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
            madeMeanwhile = makeNotedCopies(app.path(), chosenOf(app));
            removedMeanwhile = removeInterruptedWrites({app.path() + "/Images", chosenOf(app)});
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

// Notes that name anything but a program's picture and its place in the image folder: the start
// changes nothing they name, logs each and removes them, and still makes the one right copy.
TEST(CopyNotes, AStartCopiesOnlyAPictureOfTheProgramIntoItsPlaceInTheImageFolder)
{
    TestAppDir app;
    const QString images = app.path() + "/Images";
    const QString chosen = chosenOf(app);
    const QString home = app.path() + "/home"; // the operator's own files, outside both folders
    const Picture right = pictureIn(app, "12-30-05-123_UV302.tif", 'r');
    const QString gel = "/2026-12-01/Gel-1/";
    for (const char* name : {"/.profile", "/2026-12-01/Gel-1/12-30-05-124.tif", "/2026-12-01/Gel-1/secret.tif",
                             "/2026-12-01/Gel-1/diary.txt", "/2026-12-03/Linked/p.tif"})
        write(home + name, QByteArray("home's ") + name);
    QDir().mkpath(home + "/2026-12-04/Gel-1");
    for (const char* name : {"/.profile", "/12-30-05-124.tif", "/12-30-06-000.tif",
                             "/12-30-07-000.tif"})
        write(images + gel + name, QByteArray("picture ") + name);
    write(images + "/2026-12-04/Gel-1/q.tif", "picture q");
    QDir().mkpath(chosen + "/2026-12-01/Gel-2");
    write(chosen + gel + "12-30-06-000.tif", "the operator's own");
    QDir().mkpath(images + "/2026-12-03");
    ASSERT_TRUE(QFile::link(home + "/2026-12-03/Linked", images + "/2026-12-03/Linked"));
    QDir().mkpath(chosen + "/2026-12-03/Linked");
    QDir().mkpath(chosen + "/2026-12-04");
    ASSERT_TRUE(QFile::link(home + "/2026-12-04/Gel-1", chosen + "/2026-12-04/Gel-1"));
    ASSERT_TRUE(QFile::link(home + "/made-by-a-link.tif", chosen + gel + "12-30-07-000.tif"));

    struct Case {
        const char* what;
        QString from;
        QString to;
        const char* log;
    };
    const Case cases[] = {
        {"over a file of the operator's home", images + gel + ".profile", home + "/.profile", "copy note refused"},
        {"out of the image folder by '..'", images + gel + "12-30-05-124.tif",
         chosen + gel + "../../../home/2026-12-01/Gel-1/12-30-05-124.tif", "copy note refused"},
        {"out of Images by '..'", images + gel + "../../../home/2026-12-01/Gel-1/secret.tif",
         chosen + gel + "secret.tif", "copy note refused"},
        {"a text from outside Images", home + gel + "diary.txt", chosen + gel + "diary.txt", "copy note refused"},
        {"from a folder in Images that links out", images + "/2026-12-03/Linked/p.tif",
         chosen + "/2026-12-03/Linked/p.tif", "a link leads out"},
        {"into a folder of the image folder that links out", images + "/2026-12-04/Gel-1/q.tif",
         chosen + "/2026-12-04/Gel-1/q.tif", "a link leads out"},
        {"into another experiment", images + gel + "12-30-05-123_UV302.tif",
         chosen + "/2026-12-01/Gel-2/12-30-05-123_UV302.tif", "copy note refused"},
        {"into a folder that is not the image folder", images + gel + "12-30-05-123_UV302.tif",
         home + gel + "12-30-05-123_UV302.tif", "copy note refused"},
        {"where a different file now stands", images + gel + "12-30-06-000.tif", chosen + gel + "12-30-06-000.tif",
         "a file stands in its place and is kept"},
        {"where a link stands", images + gel + "12-30-07-000.tif", chosen + gel + "12-30-07-000.tif",
         "a file stands in its place and is kept"},
    };
    int n = 0;
    for (const Case& c : cases)
        leaveNote(app, QString("1-%1.json").arg(n++), noteText(c.from, c.to));
    // What no run of the program writes.
    const QByteArray garbage[] = {"", "not json", "[{\"from\": \"" + right.from.toUtf8(), "{}", "[1, \"two\", null]",
                                  "[{\"from\": 1, \"to\": []}]", QByteArray("\0\xff\xfe[{", 5),
                                  QByteArray((1 << 20) + 1, '[')};
    for (const QByteArray& text : garbage)
        leaveNote(app, QString("2-%1.json").arg(n++), text);
    leaveNote(app, "3-right.json", noteText(right.from, right.to));
    const std::map<QString, QByteArray> before = filesBelow(app);

    LogCapture log;
    EXPECT_EQ(text(makeNotedCopies(app.path(), chosen)), text({right.to}));
    EXPECT_EQ(text(changed(before, filesBelow(app))), text({right.to}));
    EXPECT_EQ(contents(right.to), right.bytes);
    EXPECT_TRUE(notesIn(app.path()).isEmpty()) << text(notesIn(app.path()));
    for (const Case& c : cases) {
        const QStringList told = log.lines().filter(c.to);
        EXPECT_EQ(told.size(), 1) << c.what;
        if (!told.isEmpty()) {
            EXPECT_TRUE(told.first().contains(c.log)) << c.what << ": " << told.first().toStdString();
        }
    }
    // Without an image folder in the settings no copy is made.
    const Picture other = pictureIn(app, "12-31-00-000.tif", 'o');
    leaveNote(app, "4-no-folder.json", noteText(other.from, other.to));
    EXPECT_TRUE(makeNotedCopies(app.path(), QString()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other.to));
    EXPECT_TRUE(notesIn(app.path()).isEmpty());
}

// Notes mangled every way (cut, flipped, spliced): a start never crashes on them and never
// writes anything but the one copy the unmangled note names.
TEST(CopyNotes, MangledNotesMakeNothingButTheirOwnCopy)
{
    TestAppDir app;
    const Picture right = pictureIn(app, "12-30-05-123_UV302.tif", 'm');
    write(app.path() + "/home/.profile", "profile");
    const QByteArray valid = QJsonDocument(QJsonArray{QJsonObject{{"from", right.from}, {"to", right.to}},
                                                      QJsonObject{{"from", right.from},
                                                                  {"to", app.path() + "/home/.profile"}}})
                                 .toJson(QJsonDocument::Compact);
    const uint32_t seed = 20261201;
    MutatedInputs inputs(seed);
    for (int i = 0; i < 300; ++i)
        leaveNote(app, QString("%1.json").arg(i, 4, 10, QChar('0')), inputs.mutate(valid));
    const std::map<QString, QByteArray> before = filesBelow(app);

    makeNotedCopies(app.path(), chosenOf(app));
    const QStringList differ = changed(before, filesBelow(app));
    EXPECT_TRUE(differ.isEmpty() || differ == QStringList{right.to}) << "seed " << seed << ": " << text(differ);
    if (!differ.isEmpty()) {
        EXPECT_EQ(contents(right.to), right.bytes);
    }
    EXPECT_TRUE(notesIn(app.path()).isEmpty());
}

// A copy whose bytes or name did not reach the disk is not whole after a power cut: its failure
// is told as any failed copy's, and its note stays, so the next start makes it.
TEST(CopyNotes, ACopyNotOnTheDiskKeepsItsNoteForTheNextStart)
{
    struct Case {
        const char* what;
        bool failFolder; // the folder's sync fails (after the rename), else the bytes' (before it)
    };
    const Case cases[] = {{"the copy's bytes", false}, {"the copy's name", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestAppDir app;
        const Picture p = pictureIn(app, "12-30-05-123_UV302.tif", 's');
        const QString folder = QFileInfo(p.to).absolutePath();
        atomicfiletest::setSyncHook([&](const QString& synced, const QString& target) {
            return target != p.to || (synced == folder) != c.failFolder;
        });
        LogCapture log;
        HeldCopies held{{p.from, p.to}};
        EXPECT_EQ(copyHeld(held), folder + "/");
        atomicfiletest::setSyncHook({});
        EXPECT_EQ(log.lines().filter("copy into the image folder failed").size(), 1);
        ASSERT_EQ(notesIn(app.path()).size(), 1);
        // Before the rename nothing is in place; after it the name may be.
        EXPECT_EQ(QFileInfo::exists(p.to), c.failFolder);

        // The next start: the copy is there, whole, and the note gone.
        makeNotedCopies(app.path(), chosenOf(app));
        EXPECT_EQ(contents(p.to), p.bytes);
        EXPECT_TRUE(notesIn(app.path()).isEmpty());
    }
}
