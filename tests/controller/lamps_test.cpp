// The cabinet's lamps as every user of their bytes knows them: a repeat request of the board on a
// capture thread's lamp and on the exit's all-off, the exit's all-off on each lamp a cabinet
// carries, and light frames the exit stripped of their on bytes. The controller on a link to the
// virtual board; the lamps are read from the virtual cabinet.
#include "controllertest.h"

#include "boardechoes.h"
#include "cabinetlights.h"
#include "cabinetstate.h"
#include "devicecmd.h"
#include "flowcontext.h"
#include "lampexitlatch.h"
#include "lamptable.h"
#include "machinemodel.h"
#include "modbusmaster.h"
#include "testappdir.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using Switch = std::function<bool(acq::CabinetLights&)>;
using Command = std::function<void(IC_MainControl&)>;
Q_DECLARE_METATYPE(Switch)
Q_DECLARE_METATYPE(Command)

namespace {
constexpr int kDeadlineMs = 20000;

uint cabinetLamps()
{
    return vcab::CabinetState::instance().snapshot().lamps;
}

// A capture thread's lamps on the rig's link, heard by the controller as the flows hear them.
acq::CabinetLights threadLights(ControllerRig& rig)
{
    FlowContext& ctx = *rig.ctrl->context();
    return acq::CabinetLights(ctx.lightCtrl(), rig.link.get(), MachineModel::isMiniCabinet(rig.ctrl->authorityType()), {},
                              [&ctx](const QByteArray& frame, bool answered) { ctx.echoes().exchangedElsewhere(frame, answered); });
}

QByteArray frameOf(Ctrl_Bits command, Data_Bits byte)
{
    return ModbusMaster::packFrame(command, 1, QList<Data_Bits> {byte});
}
} // namespace

class LampsTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;

private slots:
    // The board asks for a frame again when it did not carry it out. A capture thread's lamp-off
    // is sent again and only its echo answers; a board that keeps asking leaves the lamp lit and
    // in doubt, and the step learns it went unanswered.
    void aRepeatRequestIsNoAnswer_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("sent");   // lamp-off frames written
        QTest::addColumn<uint>("lamps"); // lit once the step is over
        QTest::newRow("asked once") << 1 << true << 2 << 0u;
        QTest::newRow("asked for every frame") << 6 << false << 6 << uint(vcab::LampPower | vcab::LampSource);
    }
    void aRepeatRequestIsNoAnswer()
    {
        QFETCH(int, repeats);
        QFETCH(bool, answered);
        QFETCH(int, sent);
        QFETCH(uint, lamps);
        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(EnumOBJ::AllAuthorityTS);
        rig.openLink();
        acq::CabinetLights lights = threadLights(rig);
        QVERIFY(lights.lightOn());
        QCOMPARE(cabinetLamps(), uint(vcab::LampPower | vcab::LampSource));
        rig.written();

        rig.control.requestRepeats(repeats);
        QCOMPARE(lights.lightOff(), answered);
        const QString off = QString::fromLatin1(frameOf(CmdMainLight, PowerOff).toHex());
        QCOMPARE(rig.written().count(off), sent);
        QCOMPARE(cabinetLamps(), lamps);
        QCOMPARE(lights.isOn(), !answered);
        QCOMPARE(ctrl.lampsUncertain(), !answered);
    }

    // The exit's last light frames put out every lamp the cabinet carries, whoever lit it, also
    // when the board asks for them again.
    void theExitPutsOutEveryLamp_data()
    {
        QTest::addColumn<int>("authority");
        QTest::addColumn<Switch>("light");
        QTest::addColumn<int>("repeats");
        const auto lamp = [](Data_Bits on) { return Switch([on](acq::CabinetLights& l) { return l.colourLamp(on); }); };
        const Switch white = [](acq::CabinetLights& l) { return l.lightOn(); };
        QTest::newRow("S60 white") << int(EnumOBJ::AllAuthorityTS) << white << 0;
        QTest::newRow("S60 white, the all-off asked for again") << int(EnumOBJ::AllAuthorityTS) << white << 1;
        QTest::newRow("Mini695 white") << int(EnumOBJ::WBTS695Mini) << white << 0;
        QTest::newRow("Mini695 marker red") << int(EnumOBJ::WBTS695Mini) << lamp(RedLightOn) << 0;
        QTest::newRow("Mini695 marker green, asked for again") << int(EnumOBJ::WBTS695Mini) << lamp(GreenLightOn) << 1;
        QTest::newRow("MiniFL9BW marker blue") << int(EnumOBJ::WBTSFL9BWMini) << lamp(BlueLightOn) << 0;
        QTest::newRow("S20Mini blue") << int(EnumOBJ::GelTS20BW) << lamp(MiniBlueOn) << 0;
        QTest::newRow("Ormivex gel UV") << int(EnumOBJ::AllAuthorityTS695_Auto) << lamp(MiniUVOn) << 0;
    }
    void theExitPutsOutEveryLamp()
    {
        QFETCH(int, authority);
        QFETCH(Switch, light);
        QFETCH(int, repeats);
        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(static_cast<EnumOBJ::AuthorityType>(authority));
        rig.openLink();
        acq::CabinetLights lights = threadLights(rig);
        QVERIFY(light(lights));
        QVERIFY(cabinetLamps() != 0);

        rig.control.requestRepeats(repeats);
        QVERIFY(ctrl.stopWorkersForExit(kDeadlineMs));
        QCOMPARE(cabinetLamps(), 0u);
    }

    // Once the exit has begun a light frame goes without its on bytes, and the echo of what went
    // answers it: nothing is told unanswered, and nothing was lit.
    void aStrippedFrameAwaitsItsOwnEcho_data()
    {
        QTest::addColumn<int>("authority");
        QTest::addColumn<Command>("send");
        QTest::addColumn<int>("frames"); // written
        QTest::newRow("the S60 gel page's white, its offs left")
            << int(EnumOBJ::AllAuthorityTS) << Command([](IC_MainControl& c) { c._GelTSLightChanged(EnumOBJ::White, false, 0); }) << 1;
        QTest::newRow("the multi-fluorescence red, its offs left")
            << int(EnumOBJ::AllAuthorityTS) << Command([](IC_MainControl& c) { c._MultTSLightChanged(EnumOBJ::R625nm, false, 0); }) << 1;
        QTest::newRow("the Ormivex gel white, nothing left")
            << int(EnumOBJ::AllAuthorityTS695_Auto) << Command([](IC_MainControl& c) { c.lightCmd(EnumOBJ::White, true); }) << 0;
    }
    void aStrippedFrameAwaitsItsOwnEcho()
    {
        QFETCH(int, authority);
        QFETCH(Command, send);
        QFETCH(int, frames);
        ControllerRig rig;
        IC_MainControl& ctrl = *rig.ctrl;
        ctrl.setAuthorityType(static_cast<EnumOBJ::AuthorityType>(authority));
        rig.openLink();
        rig.written();
        QSignalSpy unanswered(&ctrl, &IC_MainControl::lightCommandUnanswered);
        ctrl.beginExit();
        send(ctrl);
        QVERIFY(waitFor([&] { return !ctrl.lightCommandPending(); }, kDeadlineMs));
        QCOMPARE(unanswered.size(), 0);
        QCOMPARE(rig.written().size(), frames);
        QCOMPARE(cabinetLamps(), 0u);
        QVERIFY(!ctrl.lampsUncertain());
    }

    // One lamp table serves the echoes, the exit's stripping and the all-off: for each lamp of
    // each cabinet its on frame lights its light, goes nowhere once the exit has begun, and the
    // cabinet's all-off puts it out again; the all-off itself is never stripped.
    void everyUserKnowsEveryLamp_data()
    {
        QTest::addColumn<int>("authority");
        QTest::addColumn<int>("lamp"); // index in the table
        for (const MachineModel::Configuration& c : MachineModel::configurations()) {
            const unsigned carriers = lamps::carriersOf(c.authorityType);
            for (int i = 0; i < lamps::table().size(); ++i) {
                const lamps::Lamp& lamp = lamps::table().at(i);
                if ((carriers & lamp.carrier) && lamp.lightType != EnumOBJ::Unknow_LightType)
                    QTest::addRow("%s, %02x", QMetaEnum::fromType<EnumOBJ::AuthorityType>().valueToKey(int(c.authorityType)),
                                  unsigned(lamp.on))
                        << int(c.authorityType) << i;
            }
        }
    }
    void everyUserKnowsEveryLamp()
    {
        QFETCH(int, authority);
        QFETCH(int, lamp);
        const lamps::Lamp& l = lamps::table().at(lamp);
        const QList<QByteArray> allOff = lamps::allOffFrames(authority);
        QVERIFY(!allOff.isEmpty());
        for (const QByteArray& frame : allOff)
            QCOMPARE(lampexit::withoutLighting(frame), frame);

        BoardEchoes echoes(nullptr);
        for (const Ctrl_Bits command : {CmdGelLight, CmdMainLight, CmdMultLight}) {
            const QByteArray on = frameOf(command, l.on);
            QVERIFY(lampexit::withoutLighting(on).isEmpty());
            echoes.exchangedElsewhere(on, true);
            QCOMPARE(echoes.litLight(), l.lightType);
            for (const QByteArray& frame : allOff)
                echoes.exchangedElsewhere(frame, true);
            QCOMPARE(echoes.litLight(), int(EnumOBJ::Unknow_LightType));
        }
    }
};

QTEST_MAIN(LampsTest)
#include "lamps_test.moc"
