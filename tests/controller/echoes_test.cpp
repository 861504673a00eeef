// Light, filter-wheel, lens and door commands the board lets pass unanswered, and the wheel's reports of
// an earlier turn: the controller on a link to the virtual board over a pseudo-terminal.
#include "controllertest.h"

#include "boardechoes.h"
#include "cabinetlights.h"
#include "flowcontext.h"
#include "cabinetstate.h"
#include "devicecmd.h"
#include "testappdir.h"
#include "useropts.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>

using Command = std::function<void(IC_MainControl&, int)>;
using Confirmed = std::function<int(const IC_MainControl&)>;
// A command and the first data byte of its frame (what a lost-echo rule matches).
struct Step {
    std::function<void(IC_MainControl&)> send;
    quint8 firstByte = 0;
};
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Confirmed)
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(std::function<bool(acq::CabinetLights&)>)

namespace {
constexpr int kDeadlineMs = 20000;
// What follows the missed command (column after).
constexpr int kQuiet = 0;
constexpr int kLightCommand = 1;
constexpr int kBoardReport = 2;

int filterReports(const vboard::BoardTestControl& control)
{
    int count = 0;
    for (const QByteArray& frame : control.sentFrames())
        if (frame.size() > 4 && quint8(frame.at(3)) == 0xFA)
            ++count;
    return count;
}
// A report of the board's own within the reply window of the frame it misses (the board has
// read it: received frames came before).
bool coverReportedMeanwhile(ControllerRig& rig, size_t received)
{
    if (!rig.control.waitForReceived(received + 1, kDeadlineMs))
        return false;
    QSignalSpy cover(rig.ctrl.get(), &IC_MainControl::cutStatusChange);
    vcab::CabinetState::instance().update([](vcab::CabinetSnapshot& s) { s.coverPlaced = true; });
    return cover.wait(kDeadlineMs);
}
} // namespace

class EchoesTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;

private slots:
    // A command the board misses leaves what it last confirmed: the pages hear that once, it is
    // logged, and it is no device error (that would keep the experiments closed). The same
    // command goes through once the board answers again.
    void missedCommandsKeepWhatTheBoardConfirmed_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<Confirmed>("confirmed");
        QTest::addColumn<QByteArray>("unansweredSignal");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("first");   // answered before the missed one; -1 for none
        QTest::addColumn<int>("missed");  // what the missed command asked for
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("turnsWheel");
        // What breaks the silence of the missed frame's reply window, which alone makes the link
        // tell it: a light command right behind it (its window ends as the next frame is written;
        // the board's next echo tells the miss), or a report of the board's own (the cover put
        // in place; only the time an echo may take tells it).
        QTest::addColumn<int>("after");

        const Command filter = [](IC_MainControl& c, int pos) { c._GelTSFilterChanged(pos); };
        const Confirmed wheel = [](const IC_MainControl& c) { return c.confirmedFilter(); };
        QTest::newRow("filter") << filter << wheel << QByteArray(SIGNAL(filterCommandUnanswered(int,bool))) << 0xF1
                                << int(EnumOBJ::F_590nm) << int(EnumOBJ::F_535nm) << int(EnumOBJ::F_590nm)
                                << "滤光轮指令无应答，滤光轮保持原位置:" << true << kQuiet;
        QTest::newRow("filter, none confirmed yet") << filter << wheel << QByteArray(SIGNAL(filterCommandUnanswered(int,bool)))
                                                    << 0xF1 << -1 << int(EnumOBJ::F_700nm) << -1
                                                    << "滤光轮指令无应答，滤光轮保持原位置:" << true << kQuiet;
        QTest::newRow("filter with a light") << Command([](IC_MainControl& c, int pos) {
            c._MultTSLightChanged(EnumOBJ::G520nm, true, pos);
        }) << wheel << QByteArray(SIGNAL(filterCommandUnanswered(int,bool))) << 0xF3 << int(EnumOBJ::NoFilter)
                                             << int(EnumOBJ::F_840nm) << int(EnumOBJ::NoFilter)
                                             << "滤光轮指令无应答，滤光轮保持原位置:" << true << kQuiet;
        const Command lens = [](IC_MainControl& c, int position) { c.lensCtrl(position); };
        const Confirmed lensAt = [](const IC_MainControl& c) { return c.confirmedLens(); };
        const char* lensRows[] = {"lens", "lens, a light command right after", "lens, a cover report meanwhile"};
        for (int after : {kQuiet, kLightCommand, kBoardReport})
            QTest::newRow(lensRows[after])
                << lens << lensAt << QByteArray(SIGNAL(lensCommandUnanswered(int))) << 0xB2 << 1500 << 2200 << 1500
                << "镜头指令无应答，镜头保持原位置:" << false << after;
        QTest::newRow("door") << Command([](IC_MainControl& c, int) { c._GelTS20BWReleaseDoor(); })
                              << Confirmed([](const IC_MainControl& c) { return int(c.confirmedDoorOpen()); })
                              << QByteArray(SIGNAL(doorCommandUnanswered(bool))) << 0xF1 << -1 << 1 << 0
                              << "门指令无应答，门保持原状态:" << false << kQuiet;
        QTest::newRow("door, a light command right after")
            << Command([](IC_MainControl& c, int) { c._GelTS20BWReleaseDoor(); })
            << Confirmed([](const IC_MainControl& c) { return int(c.confirmedDoorOpen()); })
            << QByteArray(SIGNAL(doorCommandUnanswered(bool))) << 0xF1 << -1 << 1 << 0 << "门指令无应答，门保持原状态:"
            << false << kLightCommand;
    }
    void missedCommandsKeepWhatTheBoardConfirmed()
    {
        QFETCH(Command, command);
        QFETCH(Confirmed, confirmed);
        QFETCH(QByteArray, unansweredSignal);
        QFETCH(int, code);
        QFETCH(int, first);
        QFETCH(int, missed);
        QFETCH(int, kept);
        QFETCH(QString, logLine);
        QFETCH(bool, turnsWheel);
        QFETCH(int, after);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS695_Auto);
        rig.openLink();
        UserOpts* opts = UserOpts::getInstance();
        QSignalSpy unanswered(&ctrl, unansweredSignal.constData());
        QSignalSpy turned(&ctrl, &IC_MainControl::filterFin);
        if (first >= 0) {
            command(ctrl, first);
            QVERIFY(waitFor([&] { return confirmed(ctrl) == first; }, kDeadlineMs));
        }
        QCOMPARE(confirmed(ctrl), kept);
        // The board reports the lens where it stands; the page stores where it sends it.
        if (code == 0xB2) {
            QVERIFY(waitFor([&] { return opts->curFocusValue() == first; }, kDeadlineMs));
            opts->setCurFocusValue(missed);
        }
        QVERIFY(waitFor([&] { return turned.size() == (first >= 0 && turnsWheel ? 1 : 0); }, kDeadlineMs));
        clearLog();

        rig.control.ignoreRequests(quint8(code), 1);
        const size_t received = rig.control.receivedFrames().size();
        command(ctrl, missed);
        if (after == kLightCommand)
            ctrl.lightCmd(EnumOBJ::White, true);
        if (after == kBoardReport)
            QVERIFY(coverReportedMeanwhile(rig, received));
        QVERIFY(unanswered.wait(kDeadlineMs));
        QCOMPARE(unanswered.size(), 1);
        // A missed wheel command may have turned the wheel all the same: no position is certain.
        const int shown = turnsWheel ? -1 : kept;
        QCOMPARE(unanswered.at(0).at(0).toInt(), shown);
        QCOMPARE(confirmed(ctrl), shown);
        QCOMPARE(ctrl.filterUncertain(), turnsWheel);
        QVERIFY2(!logLines().filter(logLine).isEmpty(), qPrintable(logLines().join('\n')));
        QCOMPARE(ctrl.errorCode(), EnumOBJ::NoErr);
        if (code == 0xB2)
            QCOMPARE(opts->curFocusValue(), kept);

        // Answered this time; the missed one is not said again, and no turn of it ended.
        const int turns = turned.size();
        command(ctrl, missed);
        QVERIFY(waitFor([&] { return confirmed(ctrl) == missed; }, kDeadlineMs));
        if (turnsWheel)
            QVERIFY(waitFor([&] { return turned.size() == turns + 1; }, kDeadlineMs));
        QCOMPARE(unanswered.size(), 1);
        QCOMPARE(ctrl.errorCode(), EnumOBJ::NoErr);
    }

    // A light the board misses leaves the one it last confirmed lit, whatever comes next on the
    // line: the pages hear it once (with the light asked for), and the exposure guard is not left
    // waiting for an echo that will never come.
    void missedLightKeepsTheLitOne_data()
    {
        QTest::addColumn<int>("litFirst");
        QTest::addColumn<int>("missedLight");
        QTest::addColumn<bool>("missedOn");
        QTest::addColumn<int>("after");
        QTest::newRow("quiet") << int(EnumOBJ::UV302) << int(EnumOBJ::White) << true << kQuiet;
        QTest::newRow("a lens move right after") << int(EnumOBJ::UV302) << int(EnumOBJ::White) << true << kLightCommand;
        QTest::newRow("off, a lens move right after") << int(EnumOBJ::Blue) << int(EnumOBJ::Blue) << false << kLightCommand;
        QTest::newRow("a cover report meanwhile") << int(EnumOBJ::White) << int(EnumOBJ::UV365) << true << kBoardReport;
    }
    void missedLightKeepsTheLitOne()
    {
        QFETCH(int, litFirst);
        QFETCH(int, missedLight);
        QFETCH(bool, missedOn);
        QFETCH(int, after);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS695_Auto);
        rig.openLink();
        QSignalSpy unanswered(&ctrl, &IC_MainControl::lightCommandUnanswered);
        ctrl.lightCmd(litFirst, true);
        QVERIFY(waitFor([&] { return ctrl.litLight() == litFirst; }, kDeadlineMs));
        clearLog();

        rig.control.ignoreRequests(0xF1, 1);
        const size_t received = rig.control.receivedFrames().size();
        ctrl.lightCmd(missedLight, missedOn);
        if (after == kLightCommand)
            ctrl.lensCtrl(1800);
        if (after == kBoardReport)
            QVERIFY(coverReportedMeanwhile(rig, received));
        QVERIFY(unanswered.wait(kDeadlineMs));
        QCOMPARE(unanswered.size(), 1);
        QCOMPARE(unanswered.at(0).at(0).toInt(), missedLight);
        QCOMPARE(unanswered.at(0).at(1).toBool(), missedOn);
        QCOMPARE(ctrl.litLight(), litFirst);
        QVERIFY2(!logLines().filter(QStringLiteral("灯光指令无应答，灯光保持原状态:")).isEmpty(), qPrintable(logLines().join(QLatin1Char('\n'))));
        QCOMPARE(ctrl.errorCode(), EnumOBJ::NoErr);

        // Answered this time, and the missed one is not said again.
        ctrl.lightCmd(missedLight, missedOn);
        const int lit = missedOn ? missedLight : int(EnumOBJ::Unknow_LightType);
        QVERIFY(waitFor([&] { return ctrl.litLight() == lit; }, kDeadlineMs));
        QCOMPARE(unanswered.size(), 1);
    }

    // The blue light's brightness is a percentage, not a light byte, whatever its value: the
    // light the board has lit stays the one shown (32 % reads as the white lamp's byte).
    void aBrightnessIsNoLightSwitch()
    {
        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::GelTS20BW);
        rig.openLink();
        ctrl.lightCmd(EnumOBJ::Blue, true);
        QVERIFY(waitFor([&] { return ctrl.litLight() == EnumOBJ::Blue; }, kDeadlineMs));
        for (int percent : {32, 2, 34})
            ctrl._GelTS20BWOpenBlueLight(percent);
        // The board answers in order: once the lens move is echoed, so are the brightnesses.
        ctrl.lensCtrl(1700);
        QVERIFY(waitFor([&] { return ctrl.confirmedLens() == 1700; }, kDeadlineMs));
        QCOMPARE(ctrl.litLight(), int(EnumOBJ::Blue));
    }

    // A board slower than the echo's deadline carries the command out after all: the miss was
    // told, and the pages then hear that the cabinet has what was asked, each unit's message
    // closing with its answer.
    void aLateEchoIsTakenAfterAll_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<Confirmed>("confirmed");
        QTest::addColumn<QByteArray>("unansweredSignal");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("asked");
        // What is confirmed between the miss and the late echo: the light still lit; no wheel
        // position, as the wheel may have turned.
        QTest::addColumn<int>("meanwhile");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("unit");
        QTest::newRow("light") << Command([](IC_MainControl& c, int light) { c.lightCmd(light, true); })
                               << Confirmed([](const IC_MainControl& c) { return c.litLight(); })
                               << QByteArray(SIGNAL(lightCommandUnanswered(int,bool))) << int(EnumOBJ::UV302)
                               << int(EnumOBJ::White) << int(EnumOBJ::UV302) << 0xF1 << "light";
        QTest::newRow("filter") << Command([](IC_MainControl& c, int pos) { c._GelTSFilterChanged(pos); })
                                << Confirmed([](const IC_MainControl& c) { return c.confirmedFilter(); })
                                << QByteArray(SIGNAL(filterCommandUnanswered(int,bool))) << int(EnumOBJ::F_535nm)
                                << int(EnumOBJ::F_605nm) << -1 << 0xF1 << "filter";
        QTest::newRow("lens") << Command([](IC_MainControl& c, int position) { c.lensCtrl(position); })
                              << Confirmed([](const IC_MainControl& c) { return c.confirmedLens(); })
                              << QByteArray(SIGNAL(lensCommandUnanswered(int))) << 1500 << 2200 << 1500 << 0xB2 << "lens";
    }
    void aLateEchoIsTakenAfterAll()
    {
        QFETCH(Command, command);
        QFETCH(Confirmed, confirmed);
        QFETCH(QByteArray, unansweredSignal);
        QFETCH(int, first);
        QFETCH(int, asked);
        QFETCH(int, meanwhile);
        QFETCH(int, code);
        QFETCH(QString, unit);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS695_Auto);
        rig.openLink();
        command(ctrl, first);
        QVERIFY(waitFor([&] { return confirmed(ctrl) == first; }, kDeadlineMs));

        QSignalSpy unanswered(&ctrl, unansweredSignal.constData());
        QSignalSpy late(&ctrl, &IC_MainControl::boardAnsweredLate);
        rig.control.delayRequests(quint8(code), BoardEchoes::longestAnswerMs() + 1000, 1);
        command(ctrl, asked);
        QVERIFY(unanswered.wait(kDeadlineMs));
        QCOMPARE(confirmed(ctrl), meanwhile);
        QCOMPARE(late.size(), 0);
        QVERIFY(late.wait(kDeadlineMs));
        QCOMPARE(late.size(), 1);
        QCOMPARE(late.at(0).at(0).toString(), unit);
        QVERIFY(waitFor([&] { return confirmed(ctrl) == asked; }, kDeadlineMs));
        QCOMPARE(unanswered.size(), 1);
        QCOMPARE(ctrl.errorCode(), EnumOBJ::NoErr);
    }

    // The board answers in order, also late: the late echo of a wheel reset told missed is that
    // reset's, not the identical reset sent after it, and the commands between it and that one
    // (a light changed, the lens moved) are answered in their turn, none told missed. The late
    // wheel reset changes the filter alone.
    void aLateEchoIsTheOldestIdenticalCommands_data()
    {
        QTest::addColumn<Command>("between");
        QTest::addColumn<Confirmed>("confirmed");
        QTest::addColumn<int>("expected");
        QTest::newRow("lights between") << Command([](IC_MainControl& c, int) {
            c.lightCmd(EnumOBJ::UV302, false);
            c.lightCmd(EnumOBJ::White, true);
        }) << Confirmed([](const IC_MainControl& c) { return c.litLight(); }) << int(EnumOBJ::White);
        QTest::newRow("a lens move between") << Command([](IC_MainControl& c, int) { c.lensCtrl(2100); })
                                             << Confirmed([](const IC_MainControl& c) { return c.confirmedLens(); }) << 2100;
    }
    void aLateEchoIsTheOldestIdenticalCommands()
    {
        QFETCH(Command, between);
        QFETCH(Confirmed, confirmed);
        QFETCH(int, expected);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS695_Auto);
        rig.openLink();
        ctrl.lightCmd(EnumOBJ::UV302, true);
        QVERIFY(waitFor([&] { return ctrl.litLight() == EnumOBJ::UV302; }, kDeadlineMs));

        QSignalSpy lightMissed(&ctrl, &IC_MainControl::lightCommandUnanswered);
        QSignalSpy filterMissed(&ctrl, &IC_MainControl::filterCommandUnanswered);
        QSignalSpy lensMissed(&ctrl, &IC_MainControl::lensCommandUnanswered);
        QSignalSpy late(&ctrl, &IC_MainControl::boardConfirmedLate);
        // The reset's echo leaves once the board has read the next command, ahead of its echo.
        vboard::AnswerRule rule;
        rule.anyCode = false;
        rule.code = 0xF1;
        rule.dataPrefix = QByteArray(1, char(FilterReset));
        rule.afterRequests = 1;
        rule.count = 1;
        rig.control.addAnswerRule(rule);
        ctrl._GelTSFilterChanged(EnumOBJ::F_Reset);
        QVERIFY(filterMissed.wait(kDeadlineMs));
        between(ctrl, 0);
        ctrl._GelTSFilterChanged(EnumOBJ::F_Reset);
        QVERIFY(late.wait(kDeadlineMs));
        QCOMPARE(late.size(), 1);
        QCOMPARE(late.at(0).at(0).toBool(), false);
        QCOMPARE(ctrl.confirmedFilter(), int(EnumOBJ::NoFilter));
        QVERIFY(waitFor([&] { return confirmed(ctrl) == expected; }, kDeadlineMs));

        // One more command, echoed in order after all the others: none of them is awaited any more.
        ctrl.lightCmd(EnumOBJ::Blue, true);
        QVERIFY(waitFor([&] { return ctrl.litLight() == EnumOBJ::Blue; }, kDeadlineMs));
        QCOMPARE(lightMissed.size(), 0);
        QCOMPARE(lensMissed.size(), 0);
        QCOMPARE(filterMissed.size(), 1);
        QCOMPARE(late.size(), 1);
        QCOMPARE(ctrl.errorCode(), EnumOBJ::NoErr);
    }

    // A board busy with a light (it lights the lamp, then echoes) echoes the commands sent after
    // it first: the light is told missed, and its echo, when it comes, is still taken, unless a
    // newer light command the board carried out after it was echoed already.
    void aLightEchoedAfterLaterCommandsIsTakenAfterAll_data()
    {
        QTest::addColumn<Command>("after");
        QTest::addColumn<int>("lit");   // what the board confirms in the end
        QTest::addColumn<uint>("lamps");
        QTest::newRow("a wheel reset after it") << Command([](IC_MainControl& c, int) {
            c._GelTSFilterChanged(EnumOBJ::F_Reset);
        }) << int(EnumOBJ::UV302) << uint(vcab::LampMiniUV);
        QTest::newRow("white chosen after it") << Command([](IC_MainControl& c, int) {
            c.lightCmd(EnumOBJ::UV302, false);
            c.lightCmd(EnumOBJ::White, true);
        }) << int(EnumOBJ::White) << uint(vcab::LampMiniWhite);
    }
    void aLightEchoedAfterLaterCommandsIsTakenAfterAll()
    {
        QFETCH(Command, after);
        QFETCH(int, lit);
        QFETCH(uint, lamps);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS695_Auto);
        rig.openLink();
        ctrl.lightCmd(EnumOBJ::White, true);
        QVERIFY(waitFor([&] { return ctrl.litLight() == EnumOBJ::White; }, kDeadlineMs));
        ctrl.lightCmd(EnumOBJ::White, false);
        QVERIFY(waitFor([&] { return ctrl.litLight() == EnumOBJ::Unknow_LightType; }, kDeadlineMs));

        QSignalSpy lightMissed(&ctrl, &IC_MainControl::lightCommandUnanswered);
        QSignalSpy late(&ctrl, &IC_MainControl::boardConfirmedLate);
        vboard::AnswerRule rule;
        rule.anyCode = false;
        rule.code = 0xF1;
        rule.dataPrefix = QByteArray(1, char(MiniUVOn));
        rule.delayMs = 1500;
        rule.count = 1;
        rig.control.addAnswerRule(rule);
        ctrl.lightCmd(EnumOBJ::UV302, true);
        after(ctrl, 0);
        QVERIFY(lightMissed.wait(kDeadlineMs));
        QVERIFY(late.wait(kDeadlineMs));
        QCOMPARE(late.size(), 1);
        QCOMPARE(late.at(0).at(0).toBool(), true);
        QCOMPARE(ctrl.litLight(), lit);
        QCOMPARE(vcab::CabinetState::instance().snapshot().lamps, lamps);
        QCOMPARE(lightMissed.size(), 1);
    }

    // An echo goes to the command it answers. Commands whose echoes the board lost (it carried
    // them out) are followed by rounds of later commands, identical ones among them: each echo
    // is the later command's, so the board's lit lamp is the light the program has confirmed,
    // nothing is left waiting and no later command is told missed.
    void anEchoGoesToTheCommandItAnswers_data()
    {
        QTest::addColumn<QList<Step>>("lost");
        QTest::addColumn<QList<Step>>("round");
        QTest::addColumn<int>("rounds");
        const Step uvOn {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::UV302, true); }, MiniUVOn};
        const Step uvOff {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::UV302, false); }, MiniUVOff};
        const Step whiteOn {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::White, true); }, MiniWhiteOn};
        const Step whiteOff {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::White, false); }, MiniWhiteOff};
        const Step reset {[](IC_MainControl& c) { c._GelTSFilterChanged(EnumOBJ::F_Reset); }, FilterReset};
        QTest::newRow("UV lost, then UV off, white on and off, UV on again")
            << QList<Step>{uvOn} << QList<Step>{uvOff, whiteOn, whiteOff, uvOn} << 1;
        // As the gel page's UV302 button sends them: the white lamp out, UV on, the wheel reset.
        QTest::newRow("a wheel reset and UV302 lost, then UV302 chosen twice")
            << QList<Step>{reset, uvOn} << QList<Step>{whiteOff, uvOn, reset} << 2;
    }
    void anEchoGoesToTheCommandItAnswers()
    {
        QFETCH(QList<Step>, lost);
        QFETCH(QList<Step>, round);
        QFETCH(int, rounds);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS695_Auto);
        rig.openLink();
        QSignalSpy lightMissed(&ctrl, &IC_MainControl::lightCommandUnanswered);
        QSignalSpy filterMissed(&ctrl, &IC_MainControl::filterCommandUnanswered);
        QSignalSpy turned(&ctrl, &IC_MainControl::filterFin);
        // Each lost echo is told once (the board carried the command out and said nothing), or
        // made good by the wheel's report of the turn.
        for (const Step& step : lost) {
            rig.control.addAnswerRule(dropped(CmdGelLight, step.firstByte));
            const int told = lightMissed.size() + filterMissed.size();
            const int turns = turned.size();
            step.send(ctrl);
            QVERIFY(waitFor([&] { return lightMissed.size() + filterMissed.size() == told + 1 || turned.size() == turns + 1; },
                            kDeadlineMs));
        }
        const int missedBefore = lightMissed.size() + filterMissed.size();

        const bool turnsWheel = std::any_of(round.begin(), round.end(), [](const Step& s) { return s.firstByte == FilterReset; });
        for (int i = 0; i < rounds; ++i) {
            const int turns = turned.size();
            for (const Step& step : round)
                step.send(ctrl);
            // The wheel's turn of this round ends: its reset's echo was taken as that reset's.
            if (turnsWheel)
                QVERIFY2(waitFor([&] { return turned.size() == turns + 1; }, kDeadlineMs), qPrintable(QString("round %1").arg(i)));
            QVERIFY(waitFor([&] { return ctrl.litLight() == EnumOBJ::UV302 && !ctrl.lightCommandPending(); }, kDeadlineMs));
        }
        QCOMPARE(vcab::CabinetState::instance().snapshot().lamps, uint(vcab::LampMiniUV));
        QCOMPARE(ctrl.litLight(), int(EnumOBJ::UV302));
        QVERIFY(!ctrl.lampsUncertain());
        QCOMPARE(lightMissed.size() + filterMissed.size(), missedBefore);
        QCOMPARE(ctrl.errorCode(), EnumOBJ::NoErr);
    }

    // A lamp whose echo was lost may be lit: the next light command puts it out by its own byte
    // (the board's lamps are read, not the program's), and until then no light is known to be
    // the only one.
    void aLampInDoubtIsPutOut_data()
    {
        QTest::addColumn<int>("authority");
        QTest::addColumn<Step>("before");   // echoed: what is lit when the echo is lost
        QTest::addColumn<Step>("lost");
        QTest::addColumn<int>("code");
        QTest::addColumn<Step>("next");
        QTest::addColumn<uint>("lamps");    // lit once the next command is echoed
        QTest::addColumn<int>("lit");
        const Step whiteOff {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::White, false); }, MiniWhiteOff};
        const Step uvOn {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::UV302, true); }, MiniUVOn};
        QTest::newRow("the next light")
            << int(EnumOBJ::AllAuthorityTS695_Auto) << whiteOff << uvOn << int(CmdGelLight)
            << Step {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::White, true); }, MiniWhiteOn}
            << uint(vcab::LampMiniWhite) << int(EnumOBJ::White);
        QTest::newRow("the single-gel cabinet's next light")
            << int(EnumOBJ::GelTS20BW) << whiteOff << uvOn << int(CmdGelLight)
            << Step {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::Blue, true); }, MiniBlueOn}
            << uint(vcab::LampMiniBlue) << int(EnumOBJ::Blue);
        QTest::newRow("another light put out (the lamp-off after a capture)")
            << int(EnumOBJ::AllAuthorityTS695_Auto) << whiteOff << uvOn << int(CmdGelLight)
            << Step {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::White, false); }, MiniWhiteOff} << 0u
            << int(EnumOBJ::Unknow_LightType);
        QTest::newRow("no light named (no light table)")
            << int(EnumOBJ::AllAuthorityTS695_Auto) << whiteOff << uvOn << int(CmdGelLight)
            << Step {[](IC_MainControl& c) { c.lightCmd(EnumOBJ::Unknow_LightType, false); }, MiniUVOff} << 0u
            << int(EnumOBJ::Unknow_LightType);
        QTest::newRow("the multi-fluorescence blue light, then white")
            << int(EnumOBJ::AllAuthorityTS695_Auto)
            << Step {[](IC_MainControl& c) { c._MultTSLightChanged(EnumOBJ::White, false, 0); }, RedLampOff}
            << Step {[](IC_MainControl& c) { c._MultTSLightChanged(EnumOBJ::B470nm, false, 0); }, RedLampOff}
            << int(CmdMultLight)
            << Step {[](IC_MainControl& c) { c._MultTSLightChanged(EnumOBJ::White, false, 0); }, RedLampOff}
            << uint(vcab::LampSource) << int(EnumOBJ::White);
    }
    void aLampInDoubtIsPutOut()
    {
        QFETCH(int, authority);
        QFETCH(Step, before);
        QFETCH(Step, lost);
        QFETCH(int, code);
        QFETCH(Step, next);
        QFETCH(uint, lamps);
        QFETCH(int, lit);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(static_cast<EnumOBJ::AuthorityType>(authority));
        rig.openLink();
        before.send(ctrl);
        QVERIFY(waitFor([&] { return !ctrl.lightCommandPending(); }, kDeadlineMs));
        QVERIFY(!ctrl.lampsUncertain());

        QSignalSpy missed(&ctrl, &IC_MainControl::lightCommandUnanswered);
        rig.control.addAnswerRule(dropped(quint8(code), lost.firstByte));
        lost.send(ctrl);
        QVERIFY(missed.wait(kDeadlineMs));
        QVERIFY(ctrl.lampsUncertain());

        next.send(ctrl);
        QVERIFY(waitFor([&] { return !ctrl.lightCommandPending(); }, kDeadlineMs));
        QCOMPARE(vcab::CabinetState::instance().snapshot().lamps & ~uint(vcab::LampPower), lamps);
        QCOMPARE(ctrl.litLight(), lit);
        QVERIFY(!ctrl.lampsUncertain());
        QCOMPARE(missed.size(), 1);
    }

    // A lamp command a capture thread exchanges itself (its CabinetLights) and the board carries
    // out twice without an answer: the step learns so, the lamps it switches are in doubt to the
    // controller, the pages hear of the miss, and the controller's next light frame puts them out.
    void aCaptureLampLeftInDoubtIsPutOut_data()
    {
        using Switch = std::function<bool(acq::CabinetLights&)>;
        QTest::addColumn<Step>("before");   // the light the controller has confirmed
        QTest::addColumn<Switch>("capture"); // the thread's lamp step, answered until the rule
        QTest::addColumn<int>("code");
        QTest::addColumn<quint8>("lostByte");
        QTest::addColumn<Switch>("lost");
        QTest::addColumn<Step>("next");
        QTest::addColumn<QByteArray>("putOut"); // an off byte the next light frame carries
        QTest::addColumn<uint>("lamps");
        const Step white {[](IC_MainControl& c) { c.lightChange(true); }, PowerOn};
        const Switch nothing = [](acq::CabinetLights&) { return true; };
        QTest::newRow("the marker's white put out, then the gel's UV")
            << white << Switch([](acq::CabinetLights& l) { return l.lightOn(); }) << int(CmdMainLight) << quint8(PowerOff)
            << Switch([](acq::CabinetLights& l) { return l.lightOff(); })
            << Step {[](IC_MainControl& c) { c._GelTSLightChanged(EnumOBJ::UV302C, false, 0); }, 0}
            << QByteArray(1, char(SourceOff)) << uint(vcab::LampUV302_1);
        QTest::newRow("the UV put out for the marker, then white")
            << Step {[](IC_MainControl& c) { c._GelTSLightChanged(EnumOBJ::UV302C, false, 0); }, 0} << nothing
            << int(CmdGelLight) << quint8(UV302_1Off) << Switch([](acq::CabinetLights& l) { return l.gelLampOut(UV302_1Off); })
            << Step {[](IC_MainControl& c) { c._GelTSLightChanged(EnumOBJ::White, false, 0); }, 0}
            << QByteArray(1, char(UV302_1Off)) << uint(vcab::LampSource);
        QTest::newRow("the marker's white lit, then the page's power off")
            << white << nothing << int(CmdMainLight) << quint8(PowerOn)
            << Switch([](acq::CabinetLights& l) { return l.lightOn(); })
            << Step {[](IC_MainControl& c) { c.lightChange(false); }, 0} << QByteArray(1, char(PowerOff)) << 0u;
    }
    void aCaptureLampLeftInDoubtIsPutOut()
    {
        using Switch = std::function<bool(acq::CabinetLights&)>;
        QFETCH(Step, before);
        QFETCH(Switch, capture);
        QFETCH(int, code);
        QFETCH(quint8, lostByte);
        QFETCH(Switch, lost);
        QFETCH(Step, next);
        QFETCH(QByteArray, putOut);
        QFETCH(uint, lamps);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS);
        rig.openLink();
        before.send(ctrl);
        QVERIFY(waitFor([&] { return !ctrl.lightCommandPending() && ctrl.litLight() != EnumOBJ::Unknow_LightType; }, kDeadlineMs));

        FlowContext& ctx = *ctrl.context();
        acq::CabinetLights lights(ctx.lightCtrl(), rig.link.get(), false, {},
                                  [&ctx](const QByteArray& frame, bool answered) { ctx.echoes().exchangedElsewhere(frame, answered); });
        QVERIFY(capture(lights));
        QVERIFY(!ctrl.lampsUncertain());
        QSignalSpy missed(&ctrl, &IC_MainControl::lightCommandUnanswered);
        vboard::AnswerRule rule = dropped(quint8(code), lostByte);
        rule.count = 2;
        rig.control.addAnswerRule(rule);
        QVERIFY(!lost(lights));
        QVERIFY(ctrl.lampsUncertain());
        QCOMPARE(missed.size(), 1);

        rig.written();
        next.send(ctrl);
        QVERIFY(waitFor([&] { return !ctrl.lightCommandPending(); }, kDeadlineMs));
        const QStringList frames = rig.written();
        const bool carried = std::any_of(frames.begin(), frames.end(), [&](const QString& f) {
            for (int k = 8; k + 4 <= f.size(); k += 2)
                if (f.mid(k, 2) == QString::fromLatin1(putOut.toHex()))
                    return true;
            return false;
        });
        QVERIFY2(carried, qPrintable(frames.join(' ')));
        QCOMPARE(vcab::CabinetState::instance().snapshot().lamps & ~uint(vcab::LampPower), lamps);
        QVERIFY(!ctrl.lampsUncertain());
    }

    // The wheel's report names no turn. A report the board sent before it read the next filter
    // command reaches the program after that command was sent: it must not end the new turn
    // (the pages would close its dialog early). Only the latest turn's report does, once.
    void aReportOfAnEarlierTurnEndsNoNewerOne()
    {
        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS);
        rig.openLink();
        // The board's frames leave far apart: the first turn's short report is still on its way
        // when the second command is sent.
        rig.control.setFrameGapMs(700);
        QList<int> endedAt;
        connect(&ctrl, &IC_MainControl::filterFin, this, [&] { endedAt << ctrl.confirmedFilter(); });

        ctrl._GelTSFilterChanged(EnumOBJ::F_535nm);
        QVERIFY(waitFor([&] { return ctrl.confirmedFilter() == EnumOBJ::F_535nm; }, kDeadlineMs));
        ctrl._GelTSFilterChanged(EnumOBJ::F_590nm);

        QVERIFY(waitFor([&] { return logLines().count(QStringLiteral("滤光轮完成转动。")) == 2; }, kDeadlineMs));
        QCOMPARE(filterReports(rig.control), 2);
        // One end, of the second turn, after its echo.
        QCOMPARE(endedAt, QList<int>{EnumOBJ::F_590nm});
        QVERIFY(logged(QStringLiteral("滤光轮报告不属于当前转动，忽略。")));
        QCOMPARE(vcab::CabinetState::instance().snapshot().filterPos, int(EnumOBJ::F_590nm));

        // A second report of the same turn ends nothing either.
        const std::vector<QByteArray> sent = rig.control.sentFrames();
        ctrl.readDataHandle(*std::find_if(sent.rbegin(), sent.rend(), [](const QByteArray& f) { return quint8(f.at(3)) == 0xFA; }));
        QCOMPARE(endedAt.size(), 1);
    }
};

QTEST_MAIN(EchoesTest)
#include "echoes_test.moc"
