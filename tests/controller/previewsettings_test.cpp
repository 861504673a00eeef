// The exposure and gain a binning restart of the Tucsen previews gives the camera, driven through
// the controller as the pages drive it (each choice stored as the current option first): the
// newest of the restart's own settings and of the operator's choices around it is the one the
// virtual camera exposes at once the preview runs again, also when the camera had stopped
// handing frames over before; a binning's exposure reaches the camera as the page shows it.
#include "controllertest.h"

#include "apppaths.h"
#include "camopts.h"
#include "gelflow.h"
#include "h695icecamctrl.h"
#include "multflow.h"
#include "testappdir.h"
#include "tucam_test.h"
#include "useropts.h"
#include "wbtsflow.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kDeadlineMs = 90000;

// A flow as its page drives it.
struct Flow {
    const char* name;
    void (IC_MainControl::*start)();
    void (CamOpts::*storeBinning)(const int&);
    void (CamOpts::*storeExposure)(const double&);
    void (CamOpts::*storeGain)(const int&);
    void (CamOpts::*saveCurrent)();
    std::function<void(IC_MainControl*, int, double, int)> binChanged;
    std::function<void(IC_MainControl*, double)> exposureChanged;
    std::function<void(IC_MainControl*, int)> gainChanged;
    std::function<TucsenPreviewRole*(IC_MainControl*)> preview;
    // A new experiment, then a capture as the page's button asks for it (none: not tried here),
    // answering the exposure it asked for (below 0: the preview's); and the preview's start after
    // it as the page asks for it (the camera's settings kept).
    std::function<double(IC_MainControl*)> capture;
    void (IC_MainControl::*again)();
};

const Flow kFlows[] = {
    {"gel", &IC_MainControl::_GelTSPreviewStart, &CamOpts::setGelTSCurBinning, &CamOpts::setGelTSCurExposurePre,
     &CamOpts::setGelTSCurGain, &CamOpts::saveCurGelTSCamOpts,
     [](IC_MainControl* c, int b, double e, int g) { c->_GelTSBinChanged(b, e, g); },
     [](IC_MainControl* c, double e) { c->_GelTSPreExpChanged(e); },
     [](IC_MainControl* c, int g) { c->_GelTSGainChanged(g); },
     [](IC_MainControl* c) -> TucsenPreviewRole* { return &c->gel()->preview; },
     [](IC_MainControl* c) {
         c->_GelTSUpdateExpInfo();
         c->_GelTSCaptureStart(EnumOBJ::White);
         return -1.0;
     },
     &IC_MainControl::_GelTSPreviewReStart},
    {"multi-fluorescence", &IC_MainControl::_MultTSPreviewStart, &CamOpts::setMultTSCurBinning,
     &CamOpts::setMultTSCurExposurePre, &CamOpts::setMultTSCurGain, &CamOpts::saveCurMultTSCamOpts,
     [](IC_MainControl* c, int b, double e, int g) { c->_MultTSBinChanged(b, e, g); },
     [](IC_MainControl* c, double e) { c->_MultTSPreExpChanged(e); },
     [](IC_MainControl* c, int g) { c->_MultTSGainChanged(g); },
     [](IC_MainControl* c) -> TucsenPreviewRole* { return &c->mult()->preview; },
     [](IC_MainControl* c) {
         c->_MultTSUpdateExpInfo();
         c->_MultTSCaptureStart(50, EnumOBJ::B470nm);
         return 50.0;
     },
     &IC_MainControl::_MultTSPreviewStart},
    {"Western blot", &IC_MainControl::_WBTSPreviewStart, &CamOpts::setWBTSCurBinning, &CamOpts::setWBTSCurExposurePre,
     &CamOpts::setWBTSCurGain, &CamOpts::saveCurWBTSCamOpts,
     [](IC_MainControl* c, int b, double e, int g) { c->_WBTSBinChanged(b, e, g); },
     [](IC_MainControl* c, double e) { c->_WBTSPreExpChanged(e); },
     [](IC_MainControl* c, int g) { c->_WBTSGainChanged(g); },
     [](IC_MainControl* c) -> TucsenPreviewRole* { return &c->wbTS()->preview; },
     {}, nullptr},
};

// How the new binning is asked for: its button, or (Western blot) the page entered again with
// another binning stored, which restarts the running preview on it.
enum class Ask { Button, Entry };
// The operator's exposure and gain come after the binning is asked for (they win), or before
// (the binning's own win).
enum class Order { ChoiceAfter, ChoiceBefore };

// The resolution index of the new binning and its sensor pixels per output pixel.
constexpr int kNewBinning = 3;
constexpr int kNewBinningFactor = 6;
// The binning's own exposure and gain (a short default, below a millisecond), and the operator's.
constexpr double kBinningExposure = 0.5;
constexpr int kBinningGain = 7;
constexpr double kChosenExposure = 55.5;
constexpr int kChosenGain = 9;

} // namespace

Q_DECLARE_METATYPE(Ask)
Q_DECLARE_METATYPE(Order)

class PreviewSettingsTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;
    std::unique_ptr<ControllerRig> rig;
    H695ICECamCtrl* cam = H695ICECamCtrl::getInstance();
    CamOpts* camOpts = CamOpts::getInstance();

    IC_MainControl* ctrl() { return rig->ctrl.get(); }

    void choose(const Flow& flow, double exposure, int gain)
    {
        (camOpts->*flow.storeExposure)(exposure);
        (camOpts->*flow.storeGain)(gain);
        (camOpts->*flow.saveCurrent)();
        flow.exposureChanged(ctrl(), exposure);
        flow.gainChanged(ctrl(), gain);
    }

    void askBinning(const Flow& flow, Ask ask)
    {
        (camOpts->*flow.storeBinning)(kNewBinning);
        (camOpts->*flow.storeExposure)(kBinningExposure);
        (camOpts->*flow.storeGain)(kBinningGain);
        (camOpts->*flow.saveCurrent)();
        if (ask == Ask::Button)
            flow.binChanged(ctrl(), kNewBinning, kBinningExposure, kBinningGain);
        else
            (ctrl()->*flow.start)();
    }

private slots:
    void init()
    {
        rig = rigOnFreshTucsen(EnumOBJ::AllAuthorityTS);
        QVERIFY(rig);
        for (const Flow& flow : kFlows) {
            (camOpts->*flow.storeBinning)(1);
            (camOpts->*flow.storeExposure)(40);
            (camOpts->*flow.storeGain)(45);
            (camOpts->*flow.saveCurrent)();
        }
        UserOpts* opts = UserOpts::getInstance();
        opts->setImageSavePath(AppPaths::appDir() + "/B");
        opts->saveUserOptsByName(UserOpts::OPT_ImageSavePath);
        clearLog();
    }

    void cleanup()
    {
        QVERIFY(endTucsenCase(rig, cam, kDeadlineMs));
    }

    void theNewestSettingsReachTheCamera_data()
    {
        QTest::addColumn<int>("flow");
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<Order>("order");
        for (int i = 0; i < int(std::size(kFlows)); ++i) {
            for (Ask ask : {Ask::Button, Ask::Entry}) {
                // Only the Western-blot page restarts a running preview when it is entered again.
                if (ask == Ask::Entry && i != 2)
                    continue;
                const char* asked = ask == Ask::Button ? "button" : "entry";
                QTest::addRow("%s, %s, choice after", kFlows[i].name, asked) << i << ask << false << Order::ChoiceAfter;
                QTest::addRow("%s, %s, choice before", kFlows[i].name, asked) << i << ask << false << Order::ChoiceBefore;
                QTest::addRow("%s, %s, silent camera", kFlows[i].name, asked) << i << ask << true << Order::ChoiceAfter;
            }
        }
    }
    void theNewestSettingsReachTheCamera()
    {
        QFETCH(int, flow);
        QFETCH(Ask, ask);
        QFETCH(bool, silent);
        QFETCH(Order, order);
        const Flow& f = kFlows[flow];

        QSignalSpy frames(ctrl(), &IC_MainControl::imageChanged);
        QSignalSpy told(ctrl(), &IC_MainControl::cameraNotAnswering);
        endlessReadOut(silent);
        (ctrl()->*f.start)();
        TucsenPreviewRole* preview = f.preview(ctrl());
        QVERIFY(preview->thread());
        if (silent) {
            // The camera stopped: the preview has ended by itself; then it answers again.
            QVERIFY(told.wait(kDeadlineMs));
            QVERIFY(waitFor([&] { return preview->thread() && preview->thread()->isFinished(); }, kDeadlineMs));
            endlessReadOut(false);
        } else {
            QVERIFY(frames.wait(kDeadlineMs));
        }

        // In one turn of the event loop: nothing has stopped yet when the last choice comes.
        if (order == Order::ChoiceBefore)
            choose(f, kChosenExposure, kChosenGain);
        askBinning(f, ask);
        if (order == Order::ChoiceAfter)
            choose(f, kChosenExposure, kChosenGain);
        const double exposure = order == Order::ChoiceAfter ? kChosenExposure : kBinningExposure;
        const int gain = order == Order::ChoiceAfter ? kChosenGain : kBinningGain;

        QVERIFY(waitFor([&] { return preview->thread() && !preview->stopping() && preview->thread()->isRunning(); },
                        kDeadlineMs));
        frames.clear();
        QVERIFY(frames.wait(kDeadlineMs));
        // The camera itself, and what the controller holds as its settings (rows name these).
        const tucamtest::DeviceState camera = tucamtest::state();
        QCOMPARE(camera.binning, kNewBinningFactor);
        QCOMPARE(camera.exposureMs, exposure);
        QCOMPARE(camera.gain, double(gain));
        QCOMPARE(cam->binningIndex.load(), kNewBinning);
        QCOMPARE(cam->exposureTime.load(), exposure);
        QCOMPARE(cam->gain.load(), gain);
    }

    // A capture asked in the same turn as a binning (the operator's click right after the
    // binning's): no light command is on its way, so the capture's stop overtakes the binning's
    // restart. The capture and the preview after it run on the binning the page shows.
    void aCaptureRightAfterABinningTakesIt_data()
    {
        QTest::addColumn<int>("flow");
        for (int i = 0; i < int(std::size(kFlows)); ++i)
            if (kFlows[i].capture)
                QTest::newRow(kFlows[i].name) << i;
    }
    void aCaptureRightAfterABinningTakesIt()
    {
        QFETCH(int, flow);
        const Flow& f = kFlows[flow];
        QSignalSpy frames(ctrl(), &IC_MainControl::imageChanged);
        (ctrl()->*f.start)();
        TucsenPreviewRole* preview = f.preview(ctrl());
        QVERIFY(frames.wait(kDeadlineMs));

        QSignalSpy taken(ctrl(), &IC_MainControl::singleImageCaped);
        QSignalSpy finished(ctrl(), &IC_MainControl::captureFinished);
        askBinning(f, Ask::Button);
        const double asked = f.capture(ctrl());
        QVERIFY(finished.wait(kDeadlineMs));
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0][1].toInt(), kNewBinningFactor);
        QCOMPARE(taken[0][2].toDouble(), asked < 0 ? kBinningExposure : asked);
        QCOMPARE(taken[0][3].toInt(), kBinningGain);

        // The page starts the preview again once the capture has ended.
        QVERIFY(waitFor([&] { return !preview->thread(); }, kDeadlineMs));
        (ctrl()->*f.again)();
        frames.clear();
        QVERIFY(frames.wait(kDeadlineMs));
        QCOMPARE(tucamtest::state().binning, kNewBinningFactor);
        QCOMPARE(cam->binningIndex.load(), kNewBinning);
    }
};

QTEST_MAIN(PreviewSettingsTest)
#include "previewsettings_test.moc"
