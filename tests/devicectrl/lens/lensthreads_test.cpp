// The lens bring-up and focus-move threads: what they log, store and signal.

#include <gtest/gtest.h>

#include "focusmovethread.h"
#include "initlensthread.h"
#include "smbuslensctrl.h"
#include "useropts.h"

#include "apppaths.h"
#include "cabinetstate.h"
#include "hidsmbus_test.h"
#include "logcapture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Reads the key straight from the ini file under the UserOption group rather than through
// UserOpts, so a check sees what was written to the file; a missing key gives an invalid QVariant,
// whose toInt() is 0.
QVariant stored(const char* key)
{
    QSettings file(AppPaths::appDir() + "/Ini/userOption.ini", QSettings::IniFormat);
    return file.value(QStringLiteral("UserOption/") + key);
}

// Writes known focus values through UserOpts and saves them, so a later stored() value that still
// reads 111 or 222 shows the bring-up wrote nothing.
void storeFocus(int current, int min, int max)
{
    UserOpts* opts = UserOpts::getInstance();
    opts->setFocusCurrentAddr(current);
    opts->setFocusMin(min);
    opts->setFocusMax(max);
    opts->saveFocusOpts();
}

// Runs one bring-up on its own thread and returns how many sig_LensErrorOccur signals it emitted;
// the log is cleared first so the caller sees only this run's lines, and a run longer than 30 s
// fails the expectation instead of hanging the test.
int runBringUp(LogCapture& log)
{
    log.clear();
    InitLensThread thread;
    QSignalSpy errors(&thread, &InitLensThread::sig_LensErrorOccur);
    thread.start();
    EXPECT_TRUE(thread.wait(30000));
    return errors.count();
}

} // namespace

TEST(InitLensThread, WithoutABridgeItEndsSilently)
{
    // An empty bridge list: the bring-up makes a single smbus call, logs zero devices and stops
    // without an error signal, and the stored focusMin still reads the 111 written before.
    smbustest::reset({});
    storeFocus(1500, 111, 222);
    LogCapture log;
    EXPECT_EQ(runBringUp(log), 0);
    EXPECT_EQ(log.lines(), QStringList {"numDevices: 0"});
    EXPECT_EQ(smbustest::callLog().size(), 1u);
    EXPECT_EQ(stored("focusMin").toInt(), 111);
}

TEST(InitLensThread, StoresTheTargetAndTheLimitsWithTheirMargin)
{
    smbustest::Lens lens;
    lens.focusMin = 100;
    lens.focusMax = 9000;
    smbustest::reset({smbustest::Bridge()}, lens);
    storeFocus(2500, 111, 222);
    LogCapture log;
    EXPECT_EQ(runBringUp(log), 0);
    EXPECT_TRUE(log.contains("focusParam: 100 9000 2500")) << log.lines().join(" | ").toStdString();
    EXPECT_TRUE(log.contains("初始化S20Mini镜头成功。"));
    // The stored limits are the lens limits moved 200 inward: 100 + 200 = 300 and 9000 - 200 =
    // 8800, while the target 2500 is stored and logged unchanged.
    EXPECT_EQ(stored("focusMin").toInt(), 300);
    EXPECT_EQ(stored("focusMax").toInt(), 8800);
    EXPECT_EQ(stored("focusCurrentAddr").toInt(), 2500);
    EXPECT_EQ(smbustest::lens().register2006, 0);
    EXPECT_EQ(smbustest::lens().focusInitCount, 1);
    // The cabinet state takes the position the bring-up moved to, the same 2500 that was stored as
    // the target.
    EXPECT_EQ(vcab::CabinetState::instance().snapshot().smbusFocus, 2500);
    EXPECT_EQ(smbustest::lens().openedBridge, 0) << "the bridge stays open for the autofocus";
    // The bring-up leaves the bridge open, so the test closes it itself before the next test
    // resets the fake bridges.
    SmbusLensCtrl::close();
}

TEST(InitLensThread, ListsEveryBridgeSkipsAFailingOneAndOpensTheFirst)
{
    // The first bridge fails to give its serial number: the log must show its failing return
    // value, then the second bridge's 0 and its line with index 1, and the text FIRST must never
    // appear.
    smbustest::Bridge broken;
    broken.serial = "FIRST";
    broken.serialFails = true;
    smbustest::Bridge second;
    second.serial = "SECOND";
    smbustest::reset({broken, second});
    storeFocus(1500, 111, 222);
    LogCapture log;
    EXPECT_EQ(runBringUp(log), 0);
    const QStringList lines = log.lines();
    // Order is checked by position in the log: the failing serial read directly before the
    // successful one, and the second bridge's index-and-serial line right after that.
    const int first = log.indexOf("retval: 16");
    ASSERT_GE(first, 0) << lines.join(" | ").toStdString();
    EXPECT_EQ(log.indexOf("retval: 0", first), first + 1);
    EXPECT_EQ(lines.value(first + 2), "1 \"SECOND\"");
    EXPECT_FALSE(log.contains("FIRST"));
    // Open still gets index 0: a bridge whose serial cannot be read is left out of the listing but
    // is still the one opened.
    EXPECT_EQ(smbustest::calls("HidSmbus_Open")[0].args[0], 0);
    SmbusLensCtrl::close();
}

TEST(InitLensThread, AFailingStepLogsItsTextSignalsClosesAndStoresNothing)
{
    struct Case {
        const char* name;
        const char* failingCall;   // empty: the busy bit never falls during the initialisation
        QString text;
    } cases[] = {
        {"open", "HidSmbus_Open", "Device access error."},
        {"configure", "HidSmbus_SetSmbusConfig", "Invalid parameter."},
        {"initialisation", "", "Status bit low error."},
    };
    // Each case makes one step fail and expects one error signal, that step's text in the log, no
    // success line, no focus target written, the bridge closed (openedBridge -1) and the stored
    // limits still 111 and 222.
    for (const Case& c : cases) {
        // A short drive keeps the fall-phase limit at its minimum of 2000 reads.
        smbustest::Lens lens;
        lens.focusMin = 100;
        lens.focusMax = 200;
        lens.focusSpeed = 60000;
        smbustest::reset({smbustest::Bridge()}, lens);
        // An empty failingCall selects the busy-bit case; otherwise the named call fails every
        // time with the code whose text the case expects, 21 for the open step and 4 for the
        // configure step.
        if (*c.failingCall)
            smbustest::failAlways(c.failingCall, QString(c.name) == "open" ? 21 : 4);
        else
            smbustest::setBusy(smbustest::Busy::NeverFalls);
        storeFocus(1500, 111, 222);
        LogCapture log;
        EXPECT_EQ(runBringUp(log), 1) << c.name;
        EXPECT_TRUE(log.contains(c.text)) << c.name << ": " << log.lines().join(" | ").toStdString();
        EXPECT_FALSE(log.contains("初始化S20Mini镜头成功。"));
        EXPECT_TRUE(smbustest::lens().focusTargets.empty()) << "no move after a failed step: " << c.name;
        EXPECT_EQ(smbustest::lens().openedBridge, -1) << c.name;
        EXPECT_EQ(stored("focusMin").toInt(), 111) << c.name;
        EXPECT_EQ(stored("focusMax").toInt(), 222) << c.name;
    }
}

TEST(FocusMoveThread, MovesTheLensOrReportsTheFailureAndClosesTheBridge)
{
    // The bridge is opened and brought up step by step here, so FocusMoveThread starts with the
    // limits read and the focus initialised.
    smbustest::reset();
    ASSERT_EQ(SmbusLensCtrl::open(0), 0);
    ASSERT_EQ(SmbusLensCtrl::configure(), 0);
    ASSERT_EQ(SmbusLensCtrl::readFocusLimits(), 0);
    ASSERT_EQ(SmbusLensCtrl::initFocus(), 0);
    {
        FocusMoveThread thread(4200);
        QSignalSpy errors(&thread, &FocusMoveThread::sig_LensErrorOccur);
        thread.start();
        ASSERT_TRUE(thread.wait(30000));
        EXPECT_EQ(errors.count(), 0);
        EXPECT_EQ(vcab::CabinetState::instance().snapshot().smbusFocus, 4200);
    }
    // From here the busy bit never rises, so the second move fails: one error signal, the logged
    // text, the bridge closed, and the position still the 4200 of the successful move.
    smbustest::setBusy(smbustest::Busy::NeverRises);
    LogCapture log;
    FocusMoveThread thread(5200);
    QSignalSpy errors(&thread, &FocusMoveThread::sig_LensErrorOccur);
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(log.contains("AtFocusThread 3: \"Status bit hi error.\\n\"")) << log.lines().join(" | ").toStdString();
    EXPECT_EQ(smbustest::lens().openedBridge, -1);
    EXPECT_EQ(SmbusLensCtrl::focusPosition(), 4200);
}

// A target the 16-bit register cannot hold would wrap to another position and drive the lens there.
TEST(FocusMoveThread, RefusesATargetOutsideTheRegisterRange)
{
    // -1 lies below the 16-bit range, 65536 is one past its largest value 65535, and 70000 well
    // beyond; each must give one error signal with the invalid-parameter text and write no target.
    for (int target : {-1, 65536, 70000}) {
        smbustest::reset();
        ASSERT_EQ(SmbusLensCtrl::open(0), 0);
        ASSERT_EQ(SmbusLensCtrl::readFocusLimits(), 0);
        LogCapture log;
        FocusMoveThread thread(target);
        QSignalSpy errors(&thread, &FocusMoveThread::sig_LensErrorOccur);
        thread.start();
        ASSERT_TRUE(thread.wait(30000));
        EXPECT_EQ(errors.count(), 1) << target;
        EXPECT_TRUE(log.contains("Invalid parameter.")) << target;
        EXPECT_TRUE(smbustest::lens().focusTargets.empty()) << target;
    }
}

// A target outside the register range never reaches the lens: the option store reads it as
// its default, and the bring-up moves there.
TEST(InitLensThread, AStoredTargetOutsideTheRegisterRangeIsReadAsItsDefault)
{
    smbustest::reset();
    // The single target written must equal focusCurrentAddr() as read back, and that value must
    // differ from -5.
    storeFocus(-5, 111, 222);
    LogCapture log;
    EXPECT_EQ(runBringUp(log), 0);
    EXPECT_FALSE(log.contains("Invalid parameter."));
    const auto targets = smbustest::lens().focusTargets;
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets.front(), UserOpts::getInstance()->focusCurrentAddr());
    EXPECT_NE(UserOpts::getInstance()->focusCurrentAddr(), -5);
}

// Bring-up, the focus slider, autofocus and close() run on different threads. While one lens
// operation runs another is refused and changes nothing (no second target, no error, the bridge
// stays open), and close() waits for the move in flight instead of pulling the handle from under it.
TEST(LensLock, ASecondOperationIsRefusedAndCloseWaitsForTheMove)
{
    smbustest::Lens lens;
    lens.focusMin = 100;
    lens.focusMax = 3100;
    // A focus speed of 50 makes the move slow enough to still be running while the other
    // operations are tried.
    lens.focusSpeed = 50;
    smbustest::reset({smbustest::Bridge()}, lens);
    ASSERT_EQ(SmbusLensCtrl::open(0), 0);
    ASSERT_EQ(SmbusLensCtrl::configure(), 0);
    ASSERT_EQ(SmbusLensCtrl::readFocusLimits(), 0);
    ASSERT_EQ(SmbusLensCtrl::initFocus(), 0);
    // The target lies on the far side of 1600 from where initFocus left the lens, so the move is
    // long: from 2500, say, it heads for 200.
    const int target = SmbusLensCtrl::focusPosition() > 1600 ? 200 : 3000;
    // Stored values to compare with afterwards: if the refused bring-up had stored anything,
    // focusMin would no longer read 111.
    storeFocus(1500, 111, 222);

    LogCapture log;
    FocusMoveThread move(target);
    QSignalSpy errors(&move, &FocusMoveThread::sig_LensErrorOccur);
    move.start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls for up to 10 s until the fake lens shows its busy bit, that is until the move's drive
    // is under way.
    while (!smbustest::lens().focusBusy && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(1);
    ASSERT_TRUE(smbustest::lens().focusBusy) << "the move is under way";

    // 3200 - target differs from target (3000 for a target of 200, 200 for 3000), so a move
    // wrongly accepted would show as a second entry in focusTargets.
    EXPECT_EQ(SmbusLensCtrl::moveFocus(uint16_t(3200 - target)), SmbusLensCtrl::kLensBusy);
    EXPECT_EQ(SmbusLensCtrl::readRegister(0x2000, 2), SmbusLensCtrl::kLensBusy);
    EXPECT_EQ(SmbusLensCtrl::errorText(SmbusLensCtrl::kLensBusy), "Lens busy: another lens operation is running.\n");
    {
        // Both threads run to completion while the move holds the lens; each must log its refusal
        // and emit no error signal.
        FocusMoveThread slider(1500);
        QSignalSpy sliderErrors(&slider, &FocusMoveThread::sig_LensErrorOccur);
        slider.start();
        ASSERT_TRUE(slider.wait(30000));
        EXPECT_EQ(sliderErrors.count(), 0);
        InitLensThread bringUp;
        QSignalSpy bringUpErrors(&bringUp, &InitLensThread::sig_LensErrorOccur);
        bringUp.start();
        ASSERT_TRUE(bringUp.wait(30000));
        EXPECT_EQ(bringUpErrors.count(), 0);
    }
    EXPECT_TRUE(log.contains("lens busy, focus move refused: 1500")) << log.lines().join(" | ").toStdString();
    EXPECT_TRUE(log.contains("lens busy, bring-up refused")) << log.lines().join(" | ").toStdString();

    // close() is called while the move may still be running and returns 0; afterwards the move has
    // ended without error, with exactly its one target written, the bridge closed and the limits
    // no longer read.
    EXPECT_EQ(SmbusLensCtrl::close(), 0);
    ASSERT_TRUE(move.wait(30000));
    EXPECT_EQ(errors.count(), 0) << log.lines().join(" | ").toStdString();
    EXPECT_EQ(smbustest::lens().focusTargets, std::vector<uint16_t> {uint16_t(target)});
    EXPECT_EQ(vcab::CabinetState::instance().snapshot().smbusFocus, target);
    EXPECT_EQ(smbustest::lens().openedBridge, -1);
    EXPECT_FALSE(SmbusLensCtrl::limitsRead());
    EXPECT_EQ(stored("focusMin").toInt(), 111) << "the refused bring-up stored nothing";
}

// Threads that each hold the lens for a read see their own register's value: the read buffer
// is never shared between two reads at once.
TEST(LensLock, SessionsKeepEachReadWhole)
{
    smbustest::Lens lens;
    lens.focusMin = 123;
    lens.focusMax = 4567;
    smbustest::reset({smbustest::Bridge()}, lens);
    ASSERT_EQ(SmbusLensCtrl::open(0), 0);
    // wrong counts reads that failed or saw the other register's value, done counts reads made
    // while holding the lens, refused counts attempts made while the other thread held it.
    std::atomic<int> wrong {0}, done {0}, refused {0};
    auto reader = [&](uint16_t reg, uint16_t expected) {
        for (int i = 0; i < 300; ++i) {
            // One Session per attempt, held for that iteration; owns() tells whether this thread
            // got the lens.
            SmbusLensCtrl::Session session;
            if (!session.owns()) {
                ++refused;
                continue;
            }
            if (SmbusLensCtrl::readRegister(reg, 2) != 0 || SmbusLensCtrl::readValue() != expected)
                ++wrong;
            ++done;
        }
    };
    // Each reader expects its register to hold one of the limits set above, 0x2012 the 123 of
    // focusMin and 0x2014 the 4567 of focusMax, so a value from the other thread's read counts as
    // wrong.
    std::thread a(reader, 0x2012, 123);
    std::thread b(reader, 0x2014, 4567);
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
    // 300 attempts per thread, 600 in all, each either done or refused; done > 0 makes sure not
    // every attempt was refused.
    EXPECT_EQ(done + refused, 600);
    EXPECT_GT(done, 0);
    SmbusLensCtrl::close();
}
