// A filter command whose echo the board lost: the wheel's own report of the turn tells that the
// board carried it out, lamps and all; a command the board let pass without either leaves no
// wheel position certain until the next filter command. The controller on a link to the virtual
// board over a pseudo-terminal.
#include "controllertest.h"

#include "boardechoes.h"
#include "cabinetstate.h"
#include "devicecmd.h"
#include "testappdir.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using Send = std::function<void(IC_MainControl&)>;
Q_DECLARE_METATYPE(Send)

namespace {
constexpr int kDeadlineMs = 20000;
} // namespace

class WheelReportsTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;

private slots:
    void aLostFilterEchoIsMadeGoodByTheWheelsReport_data()
    {
        QTest::addColumn<Send>("send");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("firstByte");
        QTest::addColumn<int>("filter");  // the wheel position asked for
        QTest::addColumn<int>("slot");    // the cabinet's wheel slot
        QTest::addColumn<int>("lit");     // the light the frame switches on (none: -1)
        QTest::newRow("590 nm alone") << Send([](IC_MainControl& c) { c._GelTSFilterChanged(EnumOBJ::F_590nm); })
                                      << int(CmdGelLight) << int(Filter590) << int(EnumOBJ::F_590nm) << 2 << -1;
        QTest::newRow("535 nm with the blue light")
            << Send([](IC_MainControl& c) { c._MultTSLightChanged(EnumOBJ::B470nm, true, EnumOBJ::F_535nm); })
            << int(CmdMultLight) << int(RedLampOff) << int(EnumOBJ::F_535nm) << 1 << int(EnumOBJ::B470nm);
    }
    void aLostFilterEchoIsMadeGoodByTheWheelsReport()
    {
        QFETCH(Send, send);
        QFETCH(int, code);
        QFETCH(int, firstByte);
        QFETCH(int, filter);
        QFETCH(int, slot);
        QFETCH(int, lit);

        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS695_Auto);
        rig.openLink();
        ctrl._GelTSFilterChanged(EnumOBJ::F_Reset);
        QVERIFY(waitFor([&] { return ctrl.confirmedFilter() == EnumOBJ::NoFilter; }, kDeadlineMs));
        QSignalSpy turned(&ctrl, &IC_MainControl::filterFin);
        QVERIFY(waitFor([&] { return turned.size() == 1; }, kDeadlineMs));
        turned.clear();

        QSignalSpy missed(&ctrl, &IC_MainControl::filterCommandUnanswered);
        QSignalSpy late(&ctrl, &IC_MainControl::boardAnsweredLate);
        rig.control.addAnswerRule(dropped(quint8(code), quint8(firstByte)));
        send(ctrl);
        QVERIFY(turned.wait(kDeadlineMs));
        QCOMPARE(vcab::CabinetState::instance().snapshot().filterPos, slot);
        QCOMPARE(ctrl.confirmedFilter(), filter);
        QVERIFY(!ctrl.filterUncertain());
        if (lit >= 0) {
            QCOMPARE(ctrl.litLight(), lit);
            QVERIFY(!ctrl.lampsUncertain());
            QVERIFY(!ctrl.lightCommandPending());
        }
        // A later command's echo would tell the filter command missed were it still awaited: none
        // is told now, and one told before the report (the board's silence) is taken back.
        ctrl.lightCmd(EnumOBJ::White, true);
        QVERIFY(waitFor([&] { return ctrl.litLight() == EnumOBJ::White && !ctrl.lightCommandPending(); }, kDeadlineMs));
        QCOMPARE(late.size(), missed.size());
        QCOMPARE(ctrl.confirmedFilter(), filter);
        QCOMPARE(turned.size(), 1);
        QCOMPARE(ctrl.errorCode(), EnumOBJ::NoErr);
    }
};

QTEST_MAIN(WheelReportsTest)
#include "wheelreports_test.moc"
