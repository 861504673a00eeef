// The calibration of before a flat-field calibration run when the program is killed (a real
// SIGKILL of a child process) while setting it aside or putting it back, and when dropping it
// fails: the next start leaves every reference file as the calibration in force had it, byte for
// byte, and nothing else in the folder. A set-aside that cannot be whole (a full volume, a failed
// sync) refuses the run; one a power cut left unfinished is never put back over the references.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cameraframe.h"
#include "flatfieldkeptfaults.h"
#include "flatfieldreferences.h"
#include "logcapture.h"

extern char** environ;

namespace {

// A test that mounts a volume runs again in a child process of its own, which takes a mount
// namespace of its own: nothing it mounts reaches the machine or outlives it. True in the parent,
// which has run the child and checked its end (the test returns); false in the child.
bool ranInOwnMountNamespace(const char* test)
{
    if (std::getenv("TAVRILL_OWN_MOUNTS"))
        return false;
    const std::string filter = std::string("--gtest_filter=") + test;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("TAVRILL_OWN_MOUNTS=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run in its own mount namespace failed";
    return true;
}

// A tmpfs of options mounted at path in the child's own mount namespace; why it cannot be, else "".
std::string ownVolume(const QString& path, const char* options)
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace of its own here (") + std::strerror(errno) + "): a volume cannot be mounted";
    if (mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options) != 0)
        return std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
    return std::string();
}

// Each file's name and its bytes in hex, so that a failure shows what differs.
using Files = std::map<std::string, std::string>;
using Type = FlatFieldReferences::Type;

// One step of the child process: what it runs and where it is killed.
struct Kill {
    const char* operation; // keep, restore, drop, start
    const char* step;      // copy, rename, remove
    const char* at;        // a part of the step's path
};

class KeptCalibration : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LogCapture log;

    QString folder() const { return dir.path() + "/CorrectionData"; }

    // References taken as the wizard takes them: each one's pixels start at base + its type x 1000.
    static void take(FlatFieldReferences& refs, const std::vector<Type>& types, int base)
    {
        for (Type type : types) {
            CameraFrame frame(4, 3, ramp(12, base + int(type) * 1000));
            ASSERT_TRUE(refs.copyFromCurrent(type, frame.record.data()));
        }
    }
    // The calibration in force before the run: the standard, 535 nm and 590 nm pairs.
    Files calibrate()
    {
        FlatFieldReferences refs(folder());
        take(refs, {Type::Light, Type::Dark, Type::Light535, Type::Dark535, Type::Light590, Type::Dark590}, 100);
        return stored();
    }
    static Files filesIn(const QString& path)
    {
        Files files;
        for (const QFileInfo& info : QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(info.absoluteFilePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << info.absoluteFilePath().toStdString();
            files[info.fileName().toStdString()] = file.readAll().toHex().toStdString();
        }
        return files;
    }
    Files stored() const { return filesIn(folder()); }
    std::string folders() const
    {
        return QDir(folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
    }

    // The rest of the volume filled by the file at path, then pages given back.
    static void fill(const QString& path, int pages)
    {
        QFile filler(path);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size() && filler.flush()) {
        }
        filler.close();
        ASSERT_TRUE(QFile::resize(path, std::max<qint64>(0, QFileInfo(path).size() - pages * 4096)));
    }

    // The child process runs the operation and is killed just before the step (for "run": once
    // kill.step references of the run are stored).
    void killDuring(const Kill& kill)
    {
        SCOPED_TRACE(std::string(kill.operation) + " killed at " + kill.step + " " + kill.at);
        const QByteArray path = QFile::encodeName(folder());
        const char* argv[] = {FLATFIELDKEPT_CHILD, path.constData(), kill.operation, kill.step, kill.at, nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, FLATFIELDKEPT_CHILD, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "not killed: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }

    // The program's start on the folder: the files are those expected, nothing is left beside
    // them, and the pairs in memory are the files'. Another run can then set them aside whole.
    void startKeeps(const Files& expected)
    {
        FlatFieldReferences refs(folder());
        refs.loadAtStart(false);
        EXPECT_EQ(stored(), expected);
        EXPECT_EQ(folders(), "");
        for (Type type : {Type::Light, Type::Dark, Type::Light590, Type::Dark590}) {
            const auto file = expected.find(FlatFieldReferences::pixelFileName(type).toStdString());
            const auto ref = refs.reference(type);
            ASSERT_EQ(ref != nullptr, file != expected.end()) << type;
            if (ref) {
                const QByteArray bytes(reinterpret_cast<const char*>(ref->buffer.data()), int(ref->buffer.size()));
                EXPECT_EQ(bytes.toHex().toStdString(), file->second) << type;
            }
        }
        ASSERT_TRUE(refs.keepForRun());
        EXPECT_EQ(filesIn(refs.keptFolder()), expected);
        refs.dropKept();
    }
};

} // namespace

// Killed before the run took anything: the start must not take a part of the calibration for
// the whole of it.
TEST_F(KeptCalibration, KilledWhileSettingAsideTheStartKeepsEveryReference)
{
    const Kill kills[] = {
        {"keep", "copy", "/LightFrameData.data"},   // nothing aside yet
        {"keep", "copy", "/pBufferDark.data"},      // the bright pair and the dark record aside
        {"keep", "copy", "/pBufferDark590.data"},   // all but the last file
        {"keep", "rename", "/beforeCalibration"},   // every file aside, the folder not yet named
    };
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.at);
        QDir(folder()).removeRecursively();
        const Files before = calibrate();
        killDuring(kill);
        startKeeps(before);
    }
}

// A run cancelled after it had replaced the standard pair and taken a 605 nm pair of its own;
// the put-back is killed, once or twice (the start's own put-back too).
TEST_F(KeptCalibration, APutBackCutShortIsResumedAtStart)
{
    struct Case {
        const char* name;
        std::vector<Kill> kills;
    };
    const Case cases[] = {
        {"after the bright pair is back", {{"restore", "copy", "/pBufferDark.data"}}},
        {"removing the run's 605 nm pair", {{"restore", "remove", "/LightFrameData605.data"}}},
        {"as the emptied folder is renamed away", {{"restore", "rename", "beforeCalibration.dropped"}}},
        {"as the emptied folder is removed", {{"restore", "remove", "beforeCalibration.dropped"}}},
        {"twice", {{"restore", "copy", "/pBufferDark.data"}, {"start", "copy", "/LightFrameData590.data"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        const Files before = calibrate();
        {
            FlatFieldReferences refs(folder());
            refs.loadAtStart(false);
            ASSERT_TRUE(refs.keepForRun());
            refs.resetFFC();
            take(refs, {Type::Light, Type::Dark, Type::Light605, Type::Dark605}, 500);
        }
        for (const Kill& kill : c.kills)
            killDuring(kill);
        startKeeps(before);
    }
}

// A run that completed: its drop fails or is killed, and neither a later start nor a later
// cancelled run brings back the calibration of before it.
TEST_F(KeptCalibration, ACompletedRunStaysWhenItsDropFails)
{
    struct Case {
        const char* name;
        bool killed;       // killed while the folder is removed (else the removal fails)
        bool cancelledRun; // then another run is cancelled in the same session
    };
    const Case cases[] = {
        {"removal fails", false, false},
        {"killed while removing", true, false},
        {"removal fails, then a run is cancelled", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        calibrate();
        FlatFieldReferences refs(folder());
        refs.loadAtStart(false);
        ASSERT_TRUE(refs.keepForRun());
        refs.resetFFC();
        take(refs, {Type::Light, Type::Dark}, 700);
        refs.calculateFFC();
        const Files completed = stored();
        log.clear();
        if (c.killed) {
            killDuring({"drop", "remove", "beforeCalibration"});
        } else {
            flatfieldkepttest::setHook([](flatfieldkepttest::Step step, const QString& path) {
                return !(step == flatfieldkepttest::Step::Remove && path.contains("beforeCalibration"));
            });
            refs.dropKept();
            flatfieldkepttest::setHook({});
            EXPECT_TRUE(log.contains("flat-field references of before cannot be removed:"));
        }
        if (c.cancelledRun) {
            ASSERT_TRUE(refs.keepForRun());
            refs.resetFFC();
            take(refs, {Type::Light}, 900);
            ASSERT_TRUE(refs.restoreKept());
            EXPECT_EQ(stored(), completed);
        }
        startKeeps(completed);
    }
}

// Setting aside names the folder whole only once each file's data and the folder's entries are
// on the disk, and the name itself is synced before the run goes on; a sync that fails is a
// set-aside that failed: the run is refused and the references stay as they were.
TEST_F(KeptCalibration, TheSetAsideIsOnTheDiskBeforeItIsNamedWhole)
{
    using flatfieldkepttest::Step;
    const Files before = calibrate();
    std::vector<std::pair<Step, QString>> steps;
    flatfieldkepttest::setHook([&steps](Step step, const QString& path) {
        steps.emplace_back(step, path);
        return true;
    });
    FlatFieldReferences refs(folder());
    ASSERT_EQ(refs.setAsideForRun(), FlatFieldReferences::SetAside::Kept);
    flatfieldkepttest::setHook({});
    auto at = [&steps](Step step, const QString& path) {
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].first == step && steps[i].second == path)
                return int(i);
        return -1;
    };
    const int named = at(Step::Rename, refs.keptFolder());
    ASSERT_GE(named, 0);
    QString filling;
    for (const auto& step : steps)
        if (step.first == Step::Copy)
            filling = QFileInfo(step.second).path();
    for (const auto& file : before) {
        const QString copy = filling + "/" + QString::fromStdString(file.first);
        SCOPED_TRACE(copy.toStdString());
        const int copied = at(Step::Copy, copy), synced = at(Step::Sync, copy);
        EXPECT_GE(copied, 0);
        EXPECT_GT(synced, copied);
        EXPECT_LT(synced, named);
    }
    const int folderSynced = at(Step::Sync, filling);
    EXPECT_GE(folderSynced, 0);
    EXPECT_LT(folderSynced, named);
    EXPECT_GT(at(Step::Sync, folder()), named);
    refs.dropKept();

    struct Case {
        const char* name;
        const char* failing; // the end of the synced path whose sync fails
    };
    const Case cases[] = {
        {"a file's data", "/pBufferDark590\\.data$"},
        {"the filled folder", "/beforeCalibration\\.filling-[0-9a-f]+$"},
        {"the folder holding the new name", "/CorrectionData$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRegularExpression failing(QString::fromLatin1(c.failing));
        flatfieldkepttest::setHook([failing](Step step, const QString& path) {
            return !(step == Step::Sync && failing.match(path).hasMatch());
        });
        EXPECT_EQ(refs.setAsideForRun(), FlatFieldReferences::SetAside::CannotWrite);
        flatfieldkepttest::setHook({});
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(folders(), "");
    }
}

// A start after a power cut that left the set-aside named whole but its files empty, short or
// unreadable: those are not put back over the references in place, which stay in force; the
// set-aside is kept under another name for a look, and the log says so.
TEST_F(KeptCalibration, AStartPutsBackNoSetAsideOfBrokenFiles)
{
    struct Case {
        const char* name;
        std::function<void(const QString& kept)> damage;
    };
    auto truncate = [](const QString& path, qint64 size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(size));
    };
    const Case cases[] = {
        {"every file empty",
         [&](const QString& kept) {
             for (const QFileInfo& info : QDir(kept).entryInfoList(QDir::Files))
                 truncate(info.absoluteFilePath(), 0);
         }},
        {"a pixel file short", [&](const QString& kept) { truncate(kept + "/pBufferDark.data", 10); }},
        {"a record of another size",
         [&](const QString& kept) {
             QFile record(kept + "/LightFrameData590.data");
             ASSERT_TRUE(record.open(QIODevice::ReadWrite));
             ASSERT_TRUE(record.seek(12));
             ASSERT_EQ(record.write("\x08\x00", 2), 2); // width 8 for the same pixels
         }},
        {"a pixel file without its record", [&](const QString& kept) { ASSERT_TRUE(QFile::remove(kept + "/DarkFrameData535.data")); }},
        {"a pixel file unreadable (a folder in its place)",
         [&](const QString& kept) {
             ASSERT_TRUE(QFile::remove(kept + "/pBufferLight.data"));
             ASSERT_TRUE(QDir().mkpath(kept + "/pBufferLight.data"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        calibrate();
        Files current;
        {
            FlatFieldReferences refs(folder());
            refs.loadAtStart(false);
            ASSERT_TRUE(refs.keepForRun());
            refs.resetFFC();
            take(refs, {Type::Light, Type::Dark, Type::Light590, Type::Dark590}, 500);
            current = stored();
            c.damage(refs.keptFolder());
        }
        log.clear();
        FlatFieldReferences refs(folder());
        refs.loadAtStart(false);
        EXPECT_EQ(stored(), current);
        const auto light = refs.reference(Type::Light);
        ASSERT_TRUE(light);
        EXPECT_EQ(light->pixels()[0], 500);
        EXPECT_TRUE(log.contains("flat-field references set aside are not whole, the references in place stay:"));
        EXPECT_FALSE(QFileInfo::exists(refs.keptFolder()));
        EXPECT_TRUE(QString::fromStdString(folders()).startsWith("refusedCalibration-")) << folders();
        // A later run sets the references in place aside, not the broken ones.
        ASSERT_TRUE(refs.keepForRun());
        EXPECT_EQ(filesIn(refs.keptFolder()), current);
        refs.dropKept();
    }
}

// On a volume with room for the run's writes but not for a copy of the calibration of before, the
// run is refused with "no room" and every reference stays byte for byte. With room made, a run
// killed after any number of its references leaves, after the next start, the calibration of
// before whole: never a new base pair beside an old 590 nm one. The volume is a small tmpfs in a
// mount namespace of this test's own process (run again for it), so nothing outlives the test.
TEST_F(KeptCalibration, ASmallVolumeRefusesTheRunAndAKillLeavesNoMix)
{
    if (ranInOwnMountNamespace("KeptCalibration.ASmallVolumeRefusesTheRunAndAKillLeavesNoMix"))
        return;
    if (const std::string why = ownVolume(dir.path(), "size=256k"); !why.empty())
        GTEST_SKIP() << why;
    const QByteArray volume = QFile::encodeName(dir.path());
    struct Unmount {
        QByteArray at;
        ~Unmount() { umount2(at.constData(), MNT_DETACH); }
    } unmount{volume};

    const Files before = calibrate();
    ASSERT_EQ(before.size(), 12u);
    // The rest of the volume filled, then three pages given back: room for the run's writes one
    // at a time (each goes through a file of its own first), not for twelve copies.
    const QString fillerPath = dir.path() + "/filler";
    fill(fillerPath, 3);
    {
        FlatFieldReferences refs(folder());
        refs.loadAtStart(false);
        log.clear();
        EXPECT_EQ(refs.setAsideForRun(), FlatFieldReferences::SetAside::NoRoom);
        EXPECT_TRUE(log.contains("flat-field references of before cannot be set aside:"));
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(folders(), "");
        // The run's writes would have fitted: it is the copy of before that does not.
        CameraFrame frame(4, 3, ramp(12, 800));
        EXPECT_TRUE(refs.copyFromCurrent(Type::Light, frame.record.data()));
    }
    // Room made: the run goes on, and is killed.
    ASSERT_TRUE(QFile::remove(fillerPath));
    QDir(folder()).removeRecursively();
    const Files again = calibrate();
    for (const char* taken : {"0", "1", "2", "3", "4"}) {
        SCOPED_TRACE(std::string(taken) + " references of the run stored");
        killDuring({"run", taken, "-"});
        startKeeps(again);
    }
}

// A reference of the run that the volume does not take (full, or remounted read-only while the run
// goes) is a failed copy that says why, not a refused picture; the calibration of before then goes
// back in place byte for byte even on the full volume, where a copy of it has no room, and is used
// at once. A read-only volume takes nothing back: the calibration of before is used from where it
// was set aside, which stays whole until a start on the writable volume puts it in place.
TEST_F(KeptCalibration, AReferenceTheVolumeDoesNotTakeLeavesTheCalibrationOfBefore)
{
    if (ranInOwnMountNamespace("KeptCalibration.AReferenceTheVolumeDoesNotTakeLeavesTheCalibrationOfBefore"))
        return;
    if (const std::string why = ownVolume(dir.path(), "size=256k"); !why.empty())
        GTEST_SKIP() << why;
    const QByteArray volume = QFile::encodeName(dir.path());
    struct Unmount {
        QByteArray at;
        ~Unmount() { umount2(at.constData(), MNT_DETACH); }
    } unmount{volume};
    auto remount = [&](unsigned long flags) {
        return mount(nullptr, volume.constData(), nullptr, MS_REMOUNT | flags, "size=256k") == 0;
    };

    struct Case {
        const char* name;
        bool readOnly;                   // else the volume is full
        std::vector<Type> taken;         // stored by the run before the fault
        Type failing;                    // the reference the volume does not take
        int error;
        bool inPlace;                    // the files of before are back in place at once
    };
    const Case cases[] = {
        {"full at the run's first reference", false, {}, Type::Light, ENOSPC, true},
        {"full after the run's first pair", false, {Type::Light, Type::Dark}, Type::Light590, ENOSPC, true},
        {"read-only at the run's first reference", true, {}, Type::Light, EROFS, true},
        {"read-only after the run's first pair", true, {Type::Light, Type::Dark}, Type::Light590, EROFS, false},
    };
    const QString fillerPath = dir.path() + "/filler";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        const Files before = calibrate();
        {
            FlatFieldReferences refs(folder());
            refs.loadAtStart(false);
            ASSERT_TRUE(refs.keepForRun());
            refs.resetFFC();
            take(refs, c.taken, 500);
            if (c.readOnly) {
                ASSERT_TRUE(remount(MS_RDONLY)) << std::strerror(errno);
            } else {
                fill(fillerPath, 0);
            }
            log.clear();
            CameraFrame frame(4, 3, ramp(12, 900));
            EXPECT_FALSE(refs.copyFromCurrent(c.failing, frame.record.data()));
            EXPECT_EQ(refs.writeError(), c.error);
            EXPECT_TRUE(log.contains("图像场数据无法写入:"));

            EXPECT_EQ(refs.restoreKept(), c.inPlace);
            for (Type type : {Type::Light, Type::Dark, Type::Light590, Type::Dark590}) {
                const auto ref = refs.reference(type);
                ASSERT_TRUE(ref) << type;
                EXPECT_EQ(ref->pixels()[0], 100 + int(type) * 1000) << type;
            }
            if (c.inPlace) {
                EXPECT_EQ(stored(), before);
            }
            if (!c.readOnly) {
                EXPECT_EQ(folders(), "");
            }
        }
        ASSERT_TRUE(!QFileInfo::exists(fillerPath) || QFile::remove(fillerPath));
        ASSERT_TRUE(remount(0)) << std::strerror(errno);
        startKeeps(before);
    }
}

// A link in the set-aside's place, or in place of one of its files, was never written by the
// program: what it leads to is never taken for the calibration of before. The references in
// place stay byte for byte, and what the link leads to is untouched.
TEST_F(KeptCalibration, ASetAsideReachedThroughALinkIsRefused)
{
    const QString outside = dir.path() + "/outside";
    struct Case {
        const char* name;
        bool fileLink; // else the folder is a link to an empty folder
        bool atStart;  // else the run's start meets it
    };
    const Case cases[] = {
        {"the folder a link to an empty folder, at the run's start", false, false},
        {"the folder a link to an empty folder, at the program's start", false, true},
        {"a file of it a link to a file outside, at the program's start", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QDir(outside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(outside));
        Files inPlace = calibrate();
        FlatFieldReferences refs(folder());
        refs.loadAtStart(false);
        const QString kept = refs.keptFolder();
        if (c.fileLink) {
            // A run cut short after its bright pair, its set-aside whole but for one file.
            ASSERT_TRUE(refs.keepForRun());
            refs.resetFFC();
            take(refs, {Type::Light, Type::Dark}, 500);
            inPlace = stored();
            const QString file = kept + "/pBufferDark.data";
            ASSERT_TRUE(QFile::copy(file, outside + "/pBufferDark.data"));
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QFile::link(outside + "/pBufferDark.data", file));
        } else {
            ASSERT_TRUE(QFile::link(outside, kept));
        }
        const Files outsideBefore = filesIn(outside);
        log.clear();
        if (c.atStart) {
            FlatFieldReferences start(folder());
            start.loadAtStart(false);
            EXPECT_EQ(stored(), inPlace);
            EXPECT_FALSE(QFileInfo(kept).exists() || QFileInfo(kept).isSymLink());
            EXPECT_TRUE(QString::fromStdString(folders()).startsWith("refusedCalibration-")) << folders();
            EXPECT_TRUE(log.contains("flat-field references set aside are not whole, the references in place stay:"));
            // A later run sets aside the references in place.
            ASSERT_TRUE(start.keepForRun());
            EXPECT_EQ(filesIn(start.keptFolder()), inPlace);
            start.dropKept();
        } else {
            EXPECT_EQ(refs.setAsideForRun(), FlatFieldReferences::SetAside::CannotWrite);
            EXPECT_TRUE(log.contains("flat-field references set aside refused: a link"));
            EXPECT_FALSE(refs.restoreKept());
            refs.dropKept();
            EXPECT_EQ(stored(), inPlace);
            EXPECT_TRUE(QFileInfo(kept).isSymLink());
            EXPECT_TRUE(refs.isAlreadyFFC());
        }
        EXPECT_EQ(filesIn(outside), outsideBefore);
        EXPECT_TRUE(QFileInfo(outside).isDir());
    }
}
