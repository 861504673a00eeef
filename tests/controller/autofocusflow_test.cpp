// The autofocus runs of the controller on the virtual cabinet: the board-driven lens through
// MainCtrl with the multi-fluorescence preview (the board moves the lens and reports its
// position, the status dispatcher gives the preview its turn), a board that falls silent, a
// stop; the SMBus lens's run with its end kept as the lens position, and its failure.
#include "controllertest.h"

#include "cabinetstate.h"
#include "camopts.h"
#include "flowcontext.h"
#include "focussearch.h"
#include "gelflow.h"
#include "h695icecamctrl.h"
#include "hidsmbus.h"
#include "hidsmbus_test.h"
#include "lensflow.h"
#include "multflow.h"
#include "smbuslensctrl.h"
#include "testappdir.h"
#include "tucam_test.h"
#include "useropts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <QSemaphore>

#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr int kDeadlineMs = 30000;
// A whole search on a slow camera: some ten steps of up to two 3.6 s frames each.
constexpr int kSlowSearchMs = 300000;
constexpr int kBest = 2200;
} // namespace

class AutofocusFlowTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;
    std::unique_ptr<ControllerRig> rig;
    H695ICECamCtrl* cam = H695ICECamCtrl::getInstance();
    UserOpts* opts = UserOpts::getInstance();
    CamOpts* camOpts = CamOpts::getInstance();

    IC_MainControl* ctrl() { return rig->ctrl.get(); }
    MultFlow* mult() { return ctrl()->mult(); }

    void openCamera(tucamtest::Model model, EnumOBJ::AuthorityType authority)
    {
        cam->closeCamera();
        tucamtest::Config config;
        config.model = model;
        tucamtest::reset(config);
        QVERIFY(cam->openCamera(authority));
        ctrl()->setAuthorityType(authority);
    }

    void startPreview()
    {
        QSignalSpy frames(ctrl(), &IC_MainControl::imageChanged);
        ctrl()->_MultTSPreviewStart();
        QVERIFY(mult()->preview.thread());
        QVERIFY(frames.wait(20000));
    }

    // The blue channel through its filter, as the page chooses it.
    void chooseBlueChannel()
    {
        QSignalSpy turned(ctrl(), &IC_MainControl::filterFin);
        ctrl()->_MultTSLightChanged(EnumOBJ::B470nm, true, EnumOBJ::F_535nm);
        QVERIFY(turned.wait(20000));
    }

    // Positions of every lens move (0xB2) the board received, in order.
    QList<int> lensMoves()
    {
        QList<int> out;
        for (const QByteArray& f : rig->control.receivedFrames())
            if (f.size() >= 7 && quint8(f[2]) == 0xB2)
                out << (quint8(f[4]) << 8 | quint8(f[5]));
        return out;
    }

    int storedAutoFocusPosition()
    {
        camOpts->loadCamOptsByName(CamOpts::AutoFocusPosition);
        return camOpts->autoFocusPosition();
    }

    void setStoredOptions(int lastFocusFul, int afOffset)
    {
        opts->setLastFocusFul(lastFocusFul);
        opts->saveUserOptsByName(UserOpts::OPT_LastFocusFul);
        opts->setAfOffset(afOffset);
        opts->saveUserOptsByName(UserOpts::OPT_AfOffset);
        camOpts->setAutoFocusPosition(1234);
        camOpts->saveCamOptsByName(CamOpts::AutoFocusPosition);
    }

    // The S20Mini camera with the multi-fluorescence preview as the SMBus lens's partner: its
    // region of the sensor, binning 0 and exposureMs.
    void openS20Mini(double exposureMs)
    {
        openCamera(tucamtest::Model::S20Mini, EnumOBJ::GelTS20BW);
        opts->setFluX(1740);
        opts->setFluY(1090);
        opts->setFluW(-1658);
        opts->setFluH(-1200);
        for (auto t : {UserOpts::OPT_FluX, UserOpts::OPT_FluY, UserOpts::OPT_FluW, UserOpts::OPT_FluH})
            opts->saveUserOptsByName(t);
        CamOpts* c = CamOpts::getInstance();
        c->setMultTSCurBinning(0);
        c->setMultTSCurExposurePre(exposureMs);
        c->setMultTSCurGain(1);
        c->saveCurMultTSCamOpts();
    }

    // The SMBus lens brought up as at start-up.
    void bringUpSmbusLens(int focusMin, int focusMax)
    {
        smbustest::Lens lens;
        lens.focusMin = uint16_t(focusMin);
        lens.focusMax = uint16_t(focusMax);
        lens.focusSpeed = 5000;
        smbustest::reset({smbustest::Bridge()}, lens);
        QCOMPARE(SmbusLensCtrl::open(0), 0);
        QCOMPARE(SmbusLensCtrl::configure(), 0);
        QCOMPARE(SmbusLensCtrl::readFocusLimits(), 0);
        QCOMPARE(SmbusLensCtrl::initFocus(), 0);
    }

    // The board lens where the operator left it, as the board reported it.
    void reportBoardLensAt(int position)
    {
        ctrl()->lensCtrl(position);
        QVERIFY(waitFor([&] {
            opts->loadUserOptsByName(UserOpts::OPT_CurFocusValue);
            return opts->curFocusValue() == position;
        }, kDeadlineMs));
    }

    // Lens positions a search asked for so far.
    int searchSteps(bool smbus) { return smbus ? int(smbustest::lens().focusTargets.size()) : lensMoves().size(); }

    // The lens back where it stood before a search, and the stored lens position with it.
    void expectLensBack(bool smbus, int before)
    {
        if (smbus) {
            QCOMPARE(int(smbustest::lens().focusPosition), before);
            opts->loadUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
            QCOMPARE(opts->focusCurrentAddr(), before);
            return;
        }
        QVERIFY(waitFor([&] { return lensMoves().last() == before; }, 10000));
        QVERIFY(waitFor([&] { return vcab::CabinetState::instance().snapshot().serialFocus == before; }, 10000));
        QVERIFY(waitFor([&] {
            opts->loadUserOptsByName(UserOpts::OPT_CurFocusValue);
            return opts->curFocusValue() == before;
        }, 10000));
    }

    void expectSearchOver()
    {
        QVERIFY(cam->isFocusStop);
        QVERIFY(!cam->isFocusMeasuring);
        QVERIFY(!cam->isFocusDone);
        QVERIFY(!cam->focusDirection);
    }

private slots:
    void init()
    {
        tucamtest::reset();
        rig = std::make_unique<ControllerRig>();
        rig->openLink();
        openCamera(tucamtest::Model::Cam695, EnumOBJ::AllAuthorityTS695_Auto);
        cam->frameStore().clearFrameCaches();
        cam->isFocusStop = true;
        CamOpts* c = CamOpts::getInstance();
        c->setMultTSCurBinning(2);
        c->setMultTSCurExposurePre(20);
        c->setMultTSCurGain(45);
        c->setMultTSCurGainIndex(1);
        c->saveCurMultTSCamOpts();
        for (auto t : {UserOpts::OPT_FluX, UserOpts::OPT_FluY, UserOpts::OPT_FluW, UserOpts::OPT_FluH})
            opts->saveUserOptsByName(t);
        clearLog();
    }

    void cleanup()
    {
        cam->isFocusStop = true;
        QVERIFY(waitFor([&] { return !ctrl()->lens()->atFocusThread; }, kDeadlineMs));
        if (mult()->preview.thread())
            ctrl()->_MultTSExitExperiment();
        QVERIFY(waitFor([&] { return !mult()->preview.thread(); }, kDeadlineMs));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SmbusLensCtrl::close();
        rig.reset();
        cam->closeCamera();
    }

    // The whole road of the board-driven lens: every step goes out as a lens command, the
    // board moves the lens and reports it, the preview rates the frame that follows. The lens
    // ends at the sharpest position plus the offset, which is kept; the page hears the end once.
    void boardLensThroughTheController_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("afOffset");
        // Both sides and offsets are tested on the threads alone; one road through the board here.
        QTest::newRow("below, offset 10") << kBest - 60 << 10;
    }
    void boardLensThroughTheController()
    {
        QFETCH(int, start);
        QFETCH(int, afOffset);
        setStoredOptions(start, afOffset);
        vcab::CabinetState::instance().update([&](vcab::CabinetSnapshot& s) {
            s.bestFocus = kBest;
            s.serialFocus = start;
        });
        startPreview();
        chooseBlueChannel();
        QSignalSpy done(ctrl(), &IC_MainControl::setAFFinished);
        ctrl()->_MultTSSpacecomAtFocus();
        QVERIFY(ctrl()->lens()->atFocusThread);
        QVERIFY(done.wait(kDeadlineMs));
        QCoreApplication::processEvents();
        QCOMPARE(done.size(), 1);
        QVERIFY(!ctrl()->lens()->atFocusThread);
        QVERIFY(logged("移动至最清晰位置."));
        // The final move is on its way to the board when the search has ended.
        const int final = storedAutoFocusPosition();
        QVERIFY2(std::abs(final - kBest) <= 15 + afOffset, qPrintable(QString::number(final)));
        QVERIFY(waitFor([&] { return !lensMoves().isEmpty() && lensMoves().last() == final; }, 10000));
        const QList<int> moves = lensMoves();
        QVERIFY(moves.size() >= 6);
        QCOMPARE(moves.first(), start + 75);
        // The board reports where the lens arrived; the dispatcher keeps it.
        QVERIFY(waitFor([&] { return vcab::CabinetState::instance().snapshot().serialFocus == final; }, 10000));
        QVERIFY(waitFor([&] {
            opts->loadUserOptsByName(UserOpts::OPT_CurFocusValue);
            return opts->curFocusValue() == final;
        }, 10000));
        expectSearchOver();
    }

    // A board that falls silent (no position report ever comes) or a stop request: the search
    // ends without a final move and without keeping a position, the lens is sent back to where
    // it stood, and the page hears the end.
    void searchEndsWhenTheBoardFallsSilentOrOnAStop_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("board silent") << true;
        QTest::newRow("stop requested") << false;
    }
    void searchEndsWhenTheBoardFallsSilentOrOnAStop()
    {
        QFETCH(bool, silent);
        setStoredOptions(kBest, 0);
        startPreview();
        const int lensAt = kBest - 100;
        reportBoardLensAt(lensAt);
        QSignalSpy done(ctrl(), &IC_MainControl::setAFFinished);
        ctrl()->_MultTSSpacecomAtFocus();
        QVERIFY(waitFor([&] { return lensMoves().size() >= 3; }, kDeadlineMs));
        QElapsedTimer ending;
        ending.start();
        if (silent)
            rig->control.setSilent(true);
        else
            ctrl()->stopAutoFocus();
        QVERIFY(done.wait(kDeadlineMs));
        QVERIFY(ending.elapsed() < (silent ? 15000 : 2000));
        QVERIFY(!logged("移动至最清晰位置."));
        QCOMPARE(!logLines().filter("not answered").isEmpty(), silent);
        // A search given up is no finish: the operator is told the lens did not answer.
        QCOMPARE(ctrl()->errorCode(), silent ? EnumOBJ::LensErr : EnumOBJ::NoErr);
        QCOMPARE(ctrl()->errorDetail().endsWith(QLatin1String("autofocus stopped: the lens did not answer")), silent);
        QCOMPARE(logged(QStringLiteral("autofocus stopped: the lens did not answer")), silent);
        QCOMPARE(storedAutoFocusPosition(), 1234);
        expectSearchOver();
        // The lens is sent back to where it stood, whether or not the board answers.
        QVERIFY(waitFor([&] { return lensMoves().last() == lensAt; }, 10000));
        rig->control.setSilent(false);
        // The next search starts with one turn for the lens, whatever the stop left behind.
        QSignalSpy again(ctrl(), &IC_MainControl::setAFFinished);
        const int before = lensMoves().size();
        ctrl()->_MultTSSpacecomAtFocus();
        QVERIFY(waitFor([&] { return lensMoves().size() >= before + 2; }, kDeadlineMs));
        // One step after the other, none skipped.
        QCOMPARE(lensMoves()[before + 1], lensMoves()[before] - 15);
        ctrl()->stopAutoFocus();
        QVERIFY(again.wait(kDeadlineMs));
    }

    // A slow camera: every frame read out and transferred for 1.8 s each. A step waits for up to
    // two frames after the lens has arrived; its bound follows the frame time the preview
    // measured, so the search runs to its end and leaves no error.
    void searchOnSlowFramesRunsToItsEnd()
    {
        vcab::FrameDelays slow;
        slow.readoutMs = 90000;  // 1.8 s each at the tests' time scale
        slow.transferMs = 90000;
        tucamtest::setFrameDelays(slow);
        setStoredOptions(kBest - 60, 0);
        vcab::CabinetState::instance().update([&](vcab::CabinetSnapshot& s) {
            s.bestFocus = kBest;
            s.serialFocus = kBest - 60;
        });
        startPreview();
        chooseBlueChannel();
        QSignalSpy done(ctrl(), &IC_MainControl::setAFFinished);
        QSignalSpy tooSlow(ctrl(), &IC_MainControl::autofocusTooSlow);
        ctrl()->_MultTSSpacecomAtFocus();
        QVERIFY(done.wait(kSlowSearchMs));
        QVERIFY(logged("移动至最清晰位置."));
        QVERIFY(logLines().filter("not answered").isEmpty());
        QCOMPARE(tooSlow.size(), 0);
        QCOMPARE(ctrl()->errorCode(), EnumOBJ::NoErr);
        const int final = storedAutoFocusPosition();
        QVERIFY2(std::abs(final - kBest) <= 15, qPrintable(QString::number(final)));
        expectSearchOver();
    }

    // Frames that stop coming in time while the board answers every move: the search is given
    // up as the frames' fault, told as such, and no lens error is left (the next login would
    // take it for a device fault).
    void framesTooSlowForTheSearchAreNoLensFault()
    {
        setStoredOptions(kBest, 0);
        startPreview();
        QSignalSpy done(ctrl(), &IC_MainControl::setAFFinished);
        QSignalSpy tooSlow(ctrl(), &IC_MainControl::autofocusTooSlow);
        ctrl()->_MultTSSpacecomAtFocus();
        QVERIFY(waitFor([&] { return lensMoves().size() >= 2; }, kDeadlineMs));
        // From the next frame on, each takes 20 s: far beyond any step's bound.
        vcab::FrameDelays stalled;
        stalled.readoutMs = 1000000;
        tucamtest::setFrameDelays(stalled);
        QVERIFY(done.wait(kDeadlineMs));
        QCOMPARE(ctrl()->errorCode(), EnumOBJ::NoErr);
        QCOMPARE(tooSlow.size(), 1);
        QCOMPARE(tooSlow.first().first().toString(),
                 QStringLiteral("自动对焦已停止：相机画面来得太慢 / Autofocus stopped: the frames came too slowly"));
        QVERIFY(logged(QStringLiteral("Autofocus stopped: the frames came too slowly")));
        QVERIFY(!logged(QStringLiteral("autofocus stopped: the lens did not answer")));
        QVERIFY(!logged("移动至最清晰位置."));
        QCOMPARE(storedAutoFocusPosition(), 1234);
        expectSearchOver();
    }

    // The SMBus lens's run with the running preview as its partner: the end keeps the lens's
    // position as focusCurrentAddr and the autofocus position, the controller passes each
    // position on, the page hears aFFinished; one run at a time, none without the preview.
    void smbusLensRunKeepsWhereTheLensWent()
    {
        openS20Mini(30);
        bringUpSmbusLens(1000, 9000);
        setStoredOptions(0, 0);
        camOpts->setAutoFocusPosition(3650);
        camOpts->saveCamOptsByName(CamOpts::AutoFocusPosition);
        opts->setFocusCurrentAddr(777);
        opts->saveUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
        vcab::CabinetState::instance().update([&](vcab::CabinetSnapshot& s) {
            s.bestFocus = 4000;
            s.lamps = vcab::LampUV302_1;
        });

        QThread* role = nullptr;
        FlowContext& ctx = *ctrl()->context();
        LensFlow::startSmbusAtFocus(ctx, *mult(), mult(), role);
        QVERIFY(!role);
        QVERIFY(logLines().filter("autofocus needs a running preview").size() == 1);

        startPreview();
        QSignalSpy done(ctrl(), &IC_MainControl::aFFinished);
        QSignalSpy moved(ctrl(), &IC_MainControl::sig_FocusMove);
        LensFlow::startSmbusAtFocus(ctx, *mult(), mult(), role);
        QVERIFY(role);
        QThread* first = role;
        LensFlow::startSmbusAtFocus(ctx, *mult(), mult(), role);
        QCOMPARE(role, first);
        QVERIFY(done.wait(kDeadlineMs));
        QVERIFY(!role);
        QVERIFY(moved.size() >= 6);
        const int final = moved.last()[0].toInt();
        QVERIFY2(std::abs(final - 4000) <= 50, qPrintable(QString::number(final)));
        opts->loadUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
        QCOMPARE(opts->focusCurrentAddr(), final);
        QCOMPARE(storedAutoFocusPosition(), final);
        QCOMPARE(ctrl()->errorCode(), EnumOBJ::NoErr);
        expectSearchOver();
    }

    // A final move that fails is the lens error: nothing is kept, the page hears the end.
    void smbusLensFailureIsTheLensError()
    {
        openS20Mini(5);
        bringUpSmbusLens(1000, 2200);
        setStoredOptions(0, 0);
        opts->setFocusCurrentAddr(777);
        opts->saveUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
        smbustest::failAlways("HidSmbus_WriteRequest", HID_SMBUS_WRITE_ERROR);
        startPreview();
        QThread* role = nullptr;
        QSignalSpy done(ctrl(), &IC_MainControl::aFFinished);
        QSignalSpy errors(ctrl(), &IC_MainControl::errorCodeChanged);
        LensFlow::startSmbusAtFocus(*ctrl()->context(), *mult(), mult(), role);
        QVERIFY(done.wait(kDeadlineMs));
        smbustest::clearScripts();
        QCOMPARE(ctrl()->errorCode(), EnumOBJ::LensErr);
        QVERIFY(errors.size() >= 1);
        opts->loadUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
        QCOMPARE(opts->focusCurrentAddr(), 777);
        QCOMPARE(storedAutoFocusPosition(), 1234);
    }

    // A lens operation the operator asks for that cannot run is told and moves nothing: an
    // autofocus before the bring-up has read the lens's limits (no range to sweep), an autofocus
    // or a slider move while another thread has the lens (a move or a bring-up in flight). No
    // lens error is raised, and the position the page saved for the slider goes back to where
    // the lens is.
    void smbusLensRefusalsAreTold_data()
    {
        QTest::addColumn<bool>("brought");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("slider");
        QTest::addColumn<bool>("notReady");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("autofocus before the bring-up") << false << false << false << true
                                                       << "autofocus refused: the lens limits are not known";
        QTest::newRow("autofocus while the lens is held") << true << true << false << false
                                                          << "autofocus refused: the lens is busy";
        QTest::newRow("slider move while the lens is held") << true << true << true << false
                                                            << "lens busy, focus move refused: 1700";
    }
    void smbusLensRefusalsAreTold()
    {
        QFETCH(bool, brought);
        QFETCH(bool, held);
        QFETCH(bool, slider);
        QFETCH(bool, notReady);
        QFETCH(QString, logLine);
        openCamera(tucamtest::Model::S20Mini, EnumOBJ::GelTS20BW);
        if (brought) {
            bringUpSmbusLens(1000, 2200);
        } else {
            smbustest::reset();
            SmbusLensCtrl::close();
            QCOMPARE(SmbusLensCtrl::open(0), 0);
        }
        const std::vector<uint16_t> targetsBefore = smbustest::lens().focusTargets;
        const int lensAt = SmbusLensCtrl::focusPosition();
        // Another thread holds the lens, as a move or the bring-up in flight does.
        QSemaphore holding, release;
        std::thread holder;
        if (held) {
            holder = std::thread([&] {
                SmbusLensCtrl::Session session;
                holding.release(session.owns() ? 1 : 0);
                release.acquire();
            });
            QVERIFY(holding.tryAcquire(1, 10000));
        }
        QSignalSpy refused(ctrl(), &IC_MainControl::lensRefused);
        if (slider) {
            // The page saves the slider's value before it asks for the move.
            opts->setFocusCurrentAddr(1700);
            opts->saveUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
            QSignalSpy moved(ctrl(), &IC_MainControl::focusMoved);
            ctrl()->_FocusChanged(1700);
            QVERIFY(moved.wait(kDeadlineMs));
        } else {
            startPreview();
            QThread* role = nullptr;
            QSignalSpy done(ctrl(), &IC_MainControl::aFFinished);
            LensFlow::startSmbusAtFocus(*ctrl()->context(), *mult(), mult(), role);
            QVERIFY(done.wait(kDeadlineMs));
            expectSearchOver();
        }
        if (held) {
            release.release();
            holder.join();
        }
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(0).toBool(), notReady);
        QVERIFY2(logged(logLine), qPrintable(logLines().join(QLatin1Char('\n'))));
        QVERIFY(smbustest::lens().focusTargets == targetsBefore);
        QCOMPARE(ctrl()->errorCode(), EnumOBJ::NoErr);
        if (slider) {
            opts->loadUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
            QCOMPARE(opts->focusCurrentAddr(), lensAt);
        }
        SmbusLensCtrl::close();
    }

    // A search whose light goes out half-way (its frames turn dark, which would pass for the fall
    // after a peak) or that begins in the dark (its frames show noise alone) keeps nothing: no
    // final move, the autofocus position and focusCurrentAddr as they were, the lens back where
    // it stood before the search, and the page told why.
    void searchInTheDarkKeepsNothing_data()
    {
        QTest::addColumn<bool>("smbus");
        QTest::addColumn<bool>("outMidway");
        QTest::newRow("board lens, light out mid-way") << false << true;
        QTest::newRow("SMBus lens, light out mid-way") << true << true;
        QTest::newRow("SMBus lens, begun in the dark") << true << false;
    }
    void searchInTheDarkKeepsNothing()
    {
        QFETCH(bool, smbus);
        QFETCH(bool, outMidway);
        vcab::CabinetState& cabinet = vcab::CabinetState::instance();
        QThread* role = nullptr;
        int before = 0;
        if (smbus) {
            // In the dark, frames too short for the bands' own faint glow.
            openS20Mini(outMidway ? 30 : 1);
            bringUpSmbusLens(1000, 9000);
            setStoredOptions(0, 0);
            camOpts->setAutoFocusPosition(3650);
            camOpts->saveCamOptsByName(CamOpts::AutoFocusPosition);
            before = SmbusLensCtrl::focusPosition();
            opts->setFocusCurrentAddr(before);
            opts->saveUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
            cabinet.update([&](vcab::CabinetSnapshot& s) {
                s.bestFocus = 4000;
                s.lamps = outMidway ? uint32_t(vcab::LampUV302_1) : 0u;
            });
            startPreview();
        } else {
            setStoredOptions(kBest - 60, 0);
            cabinet.update([&](vcab::CabinetSnapshot& s) { s.bestFocus = kBest; });
            startPreview();
            chooseBlueChannel();
            before = 1700;
            reportBoardLensAt(before);
        }
        const int movesBefore = lensMoves().size();
        const int stepsBefore = searchSteps(smbus);
        QSignalSpy done(ctrl(), smbus ? SIGNAL(aFFinished(bool)) : SIGNAL(setAFFinished()));
        QSignalSpy toldWhy(ctrl(), &IC_MainControl::autofocusFoundNothing);
        QSignalSpy tooSlow(ctrl(), &IC_MainControl::autofocusTooSlow);
        if (smbus)
            LensFlow::startSmbusAtFocus(*ctrl()->context(), *mult(), mult(), role);
        else
            ctrl()->_MultTSSpacecomAtFocus();
        if (outMidway) {
            // A few steps rated under the light, then it goes out as the board's timer puts it out.
            QVERIFY(waitFor([&] { return searchSteps(smbus) >= stepsBefore + 3; }, kDeadlineMs));
            QVERIFY(!done.size());
            cabinet.update([](vcab::CabinetSnapshot& s) { s.lamps = 0; });
        }
        QVERIFY(done.wait(kSlowSearchMs));
        QCoreApplication::processEvents();
        QCOMPARE(toldWhy.size(), 1);
        QCOMPARE(toldWhy.first().first().toBool(), outMidway);
        QCOMPARE(tooSlow.size(), 0);
        QVERIFY(logged(QLatin1String(outMidway ? acq::kLightLostText : acq::kNoContrastText)));
        QVERIFY(!logged("移动至最清晰位置."));
        QCOMPARE(ctrl()->errorCode(), EnumOBJ::NoErr);
        QCOMPARE(storedAutoFocusPosition(), smbus ? 3650 : 1234);
        QVERIFY(!role);
        if (!smbus)
            QVERIFY(lensMoves().size() > movesBefore + 1);
        expectLensBack(smbus, before);
        expectSearchOver();
    }

    // A search asked for on a preview whose camera stopped handing frames over (the camera is
    // back, the page not left), or whose camera stops mid-search: nothing of it is kept on either
    // lens. The first is refused and told before anything moves; the second ends with the lens
    // back where it stood and every stored focus value as it was.
    void searchShortOfAFocusKeepsNothing_data()
    {
        QTest::addColumn<bool>("smbus");
        QTest::addColumn<bool>("endedBefore");
        QTest::newRow("board lens, preview ended before") << false << true;
        QTest::newRow("SMBus lens, preview ended before") << true << true;
        QTest::newRow("board lens, camera stops mid-search") << false << false;
        QTest::newRow("SMBus lens, camera stops mid-search") << true << false;
    }
    void searchShortOfAFocusKeepsNothing()
    {
        QFETCH(bool, smbus);
        QFETCH(bool, endedBefore);
        vcab::CabinetState& cabinet = vcab::CabinetState::instance();
        QThread* role = nullptr;
        int before = 0;
        if (smbus) {
            openS20Mini(30);
            bringUpSmbusLens(1000, 9000);
            before = SmbusLensCtrl::focusPosition();
            opts->setFocusCurrentAddr(before);
            opts->saveUserOptsByName(UserOpts::OPT_FocusCurrentAddr);
            cabinet.update([](vcab::CabinetSnapshot& s) { s.lamps = vcab::LampUV302_1; });
        }
        setStoredOptions(kBest - 60, 0);
        cabinet.update([](vcab::CabinetSnapshot& s) { s.bestFocus = kBest; });
        startPreview();
        if (!smbus) {
            chooseBlueChannel();
            before = 1700;
            reportBoardLensAt(before);
        }
        vcab::FrameDelays stalled;
        stalled.readoutMs = 1e9;
        QSignalSpy notAnswering(ctrl(), &IC_MainControl::cameraNotAnswering);
        if (endedBefore) {
            tucamtest::setFrameDelays(stalled);
            QVERIFY(notAnswering.wait(90000));
            QVERIFY(waitFor([&] { return mult()->preview.thread() && mult()->preview.thread()->isFinished(); },
                            kDeadlineMs));
            // The camera answers again; the page was not left.
            tucamtest::setFrameDelays(vcab::FrameDelays());
        }
        const int stepsBefore = searchSteps(smbus);
        QSignalSpy done(ctrl(), smbus ? SIGNAL(aFFinished(bool)) : SIGNAL(setAFFinished()));
        QSignalSpy refused(ctrl(), &IC_MainControl::autofocusRefused);
        if (smbus)
            LensFlow::startSmbusAtFocus(*ctrl()->context(), *mult(), mult(), role);
        else
            ctrl()->_MultTSSpacecomAtFocus();
        if (endedBefore) {
            // Told after the call, once the page has opened its dialog.
            QCOMPARE(refused.size(), 0);
            QVERIFY(done.wait(kDeadlineMs));
            QCOMPARE(refused.size(), 1);
            QVERIFY(!role && !ctrl()->lens()->atFocusThread);
        } else {
            QVERIFY(waitFor([&] { return searchSteps(smbus) >= stepsBefore + 3; }, kDeadlineMs));
            tucamtest::setFrameDelays(stalled);
            QVERIFY(done.wait(90000));
            QCOMPARE(refused.size(), 0);
        }
        QCoreApplication::processEvents();
        if (smbus)
            QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(!logged("移动至最清晰位置."));
        QCOMPARE(ctrl()->errorCode(), EnumOBJ::NoErr);
        QCOMPARE(storedAutoFocusPosition(), 1234);
        if (endedBefore)
            QCOMPARE(searchSteps(smbus), stepsBefore);
        expectLensBack(smbus, before);
        tucamtest::setFrameDelays(vcab::FrameDelays());
    }

    // The S20Mini's invokable needs the gel preview.
    void smbusAutofocusInvokableNeedsTheGelPreview()
    {
        ctrl()->_GelTS20BWAtFocus();
        QVERIFY(!ctrl()->gel()->atFocusThread);
        QVERIFY(logLines().filter("autofocus needs a running preview").size() == 1);
    }
};

QTEST_MAIN(AutofocusFlowTest)
#include "autofocusflow_test.moc"
