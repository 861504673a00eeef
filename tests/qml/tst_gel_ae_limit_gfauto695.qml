import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// Automatic exposure on the gel page of an Ormivex_GF_Auto695 that reaches its reading limit
// without settling, frames 300 + 300 ms late: the page says so, stores nothing, puts the camera
// back at the exposure stored before the run, and the capture that waited for it is not taken.
ShellTestCase {
    id: test
    name: "GelAutoExposureLimitGF695"
    property var window: null
    property var page: null
    readonly property real boxExposure: 100
    // A gain that the camera moves on after every reading that counts keeps the run from
    // settling: the next reading sees another gain however late the frames are shown.
    property bool gainMoving: false
    property int movingGain: 40
    Connections {
        target: test.page
        function onAePollsChanged() {
            if (test.gainMoving)
                testProbe.setCameraGain(++test.movingGain);
        }
    }

    function setUpFile() {
        testProbe.setCabinetDoor(false, false);
        MainCtrl.lightAutoShutDown(255);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(page.boardSensing && !page.singleGel && !page.fl9bw, "a cabinet that detects its light table");
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
    }
    function tearDownFile() {
        gainMoving = false;
        testProbe.setCameraFrameDelays(0, 0, 0, 1);
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    // The page has nothing under way: the wheel's moves after the light and their automatic
    // exposure are over.
    function idle() {
        waitCapturePageIdle(page);
    }

    // The window as shown now into build/screens/<name>.png, popups included.
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }

    function test_aRunAtItsReadingLimitStoresNothingAndTakesNoPicture() {
        if (!page.aeBox.checked)
            click(part(page, "aeBox"));
        if (page.afBox.checked)
            click(part(page, "afBox"));
        if (!page.cameraBar.shown)
            click(part(page.cameraBar, "cameraSettingButton"));
        var box = part(page.cameraBar, "exposureBox");
        click(box);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_1);
        keyClick(Qt.Key_0);
        keyClick(Qt.Key_0);
        keyClick(Qt.Key_Return);
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - boxExposure) < 0.01 }, 10000,
                  "the camera takes the box's exposure");
        CamOpts.loadCamOptsByName(CamOpts.GelTS_CurExposurePre);
        compare(CamOpts.gelTSCurExposurePre, boxExposure);
        CamOpts.loadCamOptsByName(CamOpts.GelTS_CurGain);
        var storedGain = CamOpts.gelTSCurGain;

        testProbe.setCameraFrameDelays(1200, 1200, 0, 1);
        movingGain = storedGain + 1;
        gainMoving = true;
        var captures = testProbe.logCount("开始采集图像");
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.aeDialog.visible }, 10000, "automatic exposure runs for the capture");
        // Its 21 readings take a new frame each (half a second apart at the least), however long
        // the machine takes to hand them over; a reading whose frame never comes counts after 5 s
        // of polls. The deadline is for a run that hangs.
        tryVerify(function() { return !page.aeDialog.visible && !page.cameraBar.aeOn }, 60000, "the run ends");
        var message = messageSaying(window, "Auto exposure did not settle. The exposure was set back; please set it by hand or try again.");
        gainMoving = false;
        verify(page.aePolls >= 20, "the run ended at its reading limit: " + page.aePolls);
        verify(!page.aeDialog.visible && !page.cameraBar.aeOn, "the run is over");
        shoot("gel_ae_limit");
        message.close();

        CamOpts.loadCamOptsByName(CamOpts.GelTS_CurExposurePre);
        compare(CamOpts.gelTSCurExposurePre, boxExposure, "nothing is stored");
        compare(part(page.cameraBar, "exposureBox").realValue, boxExposure, "the box shows the stored exposure");
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - boxExposure) < 0.01 }, 30000,
                  "the camera is back at the stored exposure, not " + MainCtrl._GelTSGetExposure());
        tryVerify(function() { return Math.round(MainCtrl._GelTSGetGain()) === storedGain }, 30000,
                  "the camera is back at the stored gain, not " + MainCtrl._GelTSGetGain());
        // The capture that waited for the run is dropped.
        verify(!page.buttonCaptureClicked);
        compare(testProbe.logCount("开始采集图像"), captures);
        compare(page.imageModel.count, count);
    }
}
