import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The multi-fluorescence page of an Ormivex_GF_Auto695: a capture that waits for automatic
// exposure, cancelled while the camera climbs in the dark (the board's timer has put the light
// out). The exposure boxes show the exposure they showed before the run and the camera takes it
// again; the capture is over, and a later automatic exposure takes no picture.
ShellTestCase {
    id: test
    name: "MultAutoExposureCancelGF695"
    property var window: null
    property var page: null
    readonly property int boxExposure: 100

    function setUpFile() {
        testProbe.setCabinetDoor(false, false);
        MainCtrl.lightAutoShutDown(255);
        window = makeWindow(true);
        page = window.mainPage.body.pages[5];
        verify(page.sensing, "a cabinet with a door");
        click(part(window.mainPage.body.homePage, "fluButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        if (!part(page, "light_" + EnumOBJ.White).checked)
            click(part(page, "light_" + EnumOBJ.White));
        idle();
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 10000, "the white light is lit");
    }
    function tearDownFile() {
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    // The page has nothing under way: the wheel's moves after the light and their automatic
    // exposure are over.
    function idle() {
        waitCapturePageIdle(page);
    }
    function shownExposure() {
        return part(page, "minuteBox").value * 60000 + part(page, "secondBox").value * 1000 + part(page, "milliBox").value;
    }
    function typeMillis(text) {
        var box = part(page, "milliBox");
        click(box);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_Delete);
        for (var i = 0; i < text.length; ++i)
            keyClick(Qt.Key_0 + Number(text[i]));
        keyClick(Qt.Key_Return);
    }

    function test_cancelledExposureEndsTheCaptureAndPutsTheCameraBack() {
        // The operator's preview exposure: 0 M 0 S 100 ms.
        part(page, "minuteBox").value = 0;
        part(page, "secondBox").value = 0;
        typeMillis(String(boxExposure));
        compare(shownExposure(), boxExposure);
        tryVerify(function() { return Math.abs(MainCtrl._MultTSGetExposure() - boxExposure) < 0.01 }, 10000,
                  "the camera takes the boxes' exposure");
        CamOpts.loadCamOptsByName(CamOpts.MultTS_CurExposurePre);
        compare(CamOpts.multTSCurExposurePre, boxExposure);

        MainCtrl.lightAutoShutDown(1);
        tryVerify(function() { return testProbe.cabinetLamps() === 0 }, 60000, "the board's timer puts the light out");
        if (!page.aeBox.checked)
            click(part(page, "aeBox"));
        var captures = testProbe.logCount("开始采集图像");
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.aeDialog.visible }, 10000, "automatic exposure runs first");
        tryVerify(function() { return shownExposure() > 20 * boxExposure }, 60000, "the boxes follow the climb in the dark");
        click(findChild(page.aeDialog.contentItem, "cancelButton"));
        tryVerify(function() { return !page.aeDialog.visible && !page.cameraBar.aeOn }, 30000, "the run ends");
        compare(shownExposure(), boxExposure, "the boxes show the exposure before the run");
        tryVerify(function() { return Math.abs(MainCtrl._MultTSGetExposure() - boxExposure) < 0.01 }, 30000,
                  "the camera is back at the boxes' exposure, not " + MainCtrl._MultTSGetExposure());

        // Lit again, an automatic exposure from the camera bar settles: no capture follows it.
        click(part(page, "aeBox"));
        verify(!page.aeBox.checked);
        var white = part(page, "light_" + EnumOBJ.White);
        if (white.checked)
            click(white);
        click(part(page, "light_" + EnumOBJ.White));
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 10000, "the white light is lit");
        idle();
        click(part(page.cameraBar, "aeButton"));
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 90000, "the exposure settles");
        var frames = 0;
        var counter = function() { ++frames };
        MainCtrl.imageChanged.connect(counter);
        tryVerify(function() { return frames >= 5 || !page.previewing }, 30000, "frames come");
        MainCtrl.imageChanged.disconnect(counter);
        verify(page.previewing && !page.captureFinished, "no capture started");
        compare(testProbe.logCount("开始采集图像"), captures);
        compare(page.imageModel.count, count);
    }
}
