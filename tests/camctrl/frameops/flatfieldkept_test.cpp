// The calibration of before a flat-field calibration run when the program is killed (a real
// SIGKILL of a child process) while setting it aside or putting it back, and when dropping it
// fails: the next start leaves every reference file as the calibration in force had it, byte for
// byte, and nothing else in the folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

#include "cameraframe.h"
#include "flatfieldkeptfaults.h"
#include "flatfieldreferences.h"
#include "logcapture.h"

extern char** environ;

namespace {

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
    static void take(FlatFieldReferences& refs, std::initializer_list<Type> types, int base)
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

    // The child process runs the operation and is killed just before the step.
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
