// A camera that stops handing frames over (its read-out never ends) under the previews of the
// gel, multi-fluorescence and Western-blot flows, driven through the controller as the pages
// drive them: the wait ends on the frame's own time, the pages hear cameraNotAnswering once and
// no error, the camera stays open, and the page's next start runs a preview that shows frames
// once the camera answers again.
#include "controllertest.h"

#include "apppaths.h"
#include "camopts.h"
#include "gelflow.h"
#include "h695icecamctrl.h"
#include "multflow.h"
#include "testappdir.h"
#include "useropts.h"
#include "wbtsflow.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kDeadlineMs = 90000;

// How a page starts its preview, and the flow's preview thread.
struct Road {
    const char* name;
    std::function<void(IC_MainControl*)> start;
    std::function<QThread*(IC_MainControl*)> thread;
};

const Road kRoads[] = {
    {"gel", [](IC_MainControl* c) { c->_GelTSPreviewStart(); },
     [](IC_MainControl* c) -> QThread* { return c->gel()->preview.thread(); }},
    {"multi-fluorescence", [](IC_MainControl* c) { c->_MultTSPreviewStart(); },
     [](IC_MainControl* c) -> QThread* { return c->mult()->preview.thread(); }},
    {"Western blot", [](IC_MainControl* c) { c->_WBTSPreviewStart(); },
     [](IC_MainControl* c) -> QThread* { return c->wbTS()->preview.thread(); }},
};

} // namespace

class SilentCameraTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;
    std::unique_ptr<ControllerRig> rig;
    H695ICECamCtrl* cam = H695ICECamCtrl::getInstance();

    IC_MainControl* ctrl() { return rig->ctrl.get(); }

private slots:
    void init()
    {
        rig = rigOnFreshTucsen(EnumOBJ::AllAuthorityTS);
        QVERIFY(rig);
        CamOpts* camOpts = CamOpts::getInstance();
        camOpts->setGelTSCurExposurePre(40);
        camOpts->saveCurGelTSCamOpts();
        camOpts->setMultTSCurExposurePre(40);
        camOpts->saveCurMultTSCamOpts();
        camOpts->setWBTSCurExposurePre(40);
        camOpts->saveCurWBTSCamOpts();
        UserOpts* opts = UserOpts::getInstance();
        opts->setImageSavePath(AppPaths::appDir() + "/B");
        opts->saveUserOptsByName(UserOpts::OPT_ImageSavePath);
        clearLog();
    }

    void cleanup()
    {
        QVERIFY(endTucsenCase(rig, cam, kDeadlineMs));
    }

    void aSilentCameraIsToldAndTheNextStartRuns_data()
    {
        QTest::addColumn<int>("road");
        for (int i = 0; i < int(std::size(kRoads)); ++i)
            QTest::newRow(kRoads[i].name) << i;
    }
    void aSilentCameraIsToldAndTheNextStartRuns()
    {
        QFETCH(int, road);
        const Road& r = kRoads[road];
        QSignalSpy told(ctrl(), &IC_MainControl::cameraNotAnswering);
        QSignalSpy errors(ctrl(), &IC_MainControl::errorCodeChanged);
        endlessReadOut(true);
        r.start(ctrl());
        QVERIFY(r.thread(ctrl()));
        QVERIFY(told.wait(kDeadlineMs));
        QVERIFY(waitFor([&] { return r.thread(ctrl()) && r.thread(ctrl())->isFinished(); }, kDeadlineMs));
        QVERIFY(logLines().filter("the camera handed no frame over within").size() == 1);
        QCOMPARE(errors.size(), 0);
        QCOMPARE(ctrl()->errorCode(), EnumOBJ::NoErr);
        QVERIFY2(cam->handle(), "the camera stays open");

        // The page's next start (the operator tries again) once the camera answers: frames.
        endlessReadOut(false);
        QSignalSpy frames(ctrl(), &IC_MainControl::imageChanged);
        r.start(ctrl());
        QVERIFY(frames.wait(kDeadlineMs));
        QVERIFY(r.thread(ctrl()) && !r.thread(ctrl())->isFinished());
        QCOMPARE(told.size(), 1);
        QCOMPARE(errors.size(), 0);
    }
};

QTEST_MAIN(SilentCameraTest)
#include "silentcamera_test.moc"
