import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// Automatic exposure cancelled on the gel page of an Ormivex_GF_Auto695 whose light the board's
// timer has put out: in the dark the camera climbs far past the box's exposure. After the cancel
// the box shows the exposure it showed before the run and the camera takes it again, so the next
// capture is taken, listed, recorded and logged at what the box shows.
ShellTestCase {
    id: test
    name: "GelAutoExposureCancelGF695"
    property var window: null
    property var page: null
    readonly property real boxExposure: 100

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
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    // The page has nothing under way: the wheel's moves after the light and their automatic
    // exposure are over.
    function idle() {
        waitCapturePageIdle(page);
    }
    function lastRowExposure() {
        var text = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                             "SELECT exposureTime FROM GelExperiment ORDER BY rowid DESC LIMIT 1"]).trim();
        return text.split(",").slice(-2)[0];
    }

    function test_cancelledExposureLeavesTheCameraAtTheBox() {
        if (page.aeBox.checked)
            click(part(page, "aeBox"));
        if (page.afBox.checked)
            click(part(page, "afBox"));
        if (!page.cameraBar.shown)
            click(part(page.cameraBar, "cameraSettingButton"));
        // The operator's exposure, typed into the box.
        var box = part(page.cameraBar, "exposureBox");
        click(box);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_1);
        keyClick(Qt.Key_0);
        keyClick(Qt.Key_0);
        keyClick(Qt.Key_Return);
        compare(part(page.cameraBar, "exposureBox").realValue, boxExposure);
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - boxExposure) < 0.01 }, 10000,
                  "the camera takes the box's exposure");
        CamOpts.loadCamOptsByName(CamOpts.GelTS_CurExposurePre);
        compare(CamOpts.gelTSCurExposurePre, boxExposure);

        // The board's timer puts the table's light out.
        verify(testProbe.cabinetLamps() !== 0, "the table is lit");
        MainCtrl.lightAutoShutDown(1);
        tryVerify(function() { return testProbe.cabinetLamps() === 0 }, 60000, "the board's timer puts the light out");

        click(part(page.cameraBar, "aeButton"));
        verify(page.aeDialog.visible);
        tryVerify(function() { return MainCtrl._GelTSGetExposure() > 20 * boxExposure }, 60000, "the camera climbs in the dark");
        tryVerify(function() { return part(page.cameraBar, "exposureBox").realValue > 20 * boxExposure }, 60000, "the box follows the climb");
        click(findChild(page.aeDialog.contentItem, "cancelButton"));
        tryVerify(function() { return !page.aeDialog.visible && !page.cameraBar.aeOn }, 30000, "the run ends");
        compare(part(page.cameraBar, "exposureBox").realValue, boxExposure, "the box shows the exposure before the run");
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - boxExposure) < 0.01 }, 30000,
                  "the camera is back at the box's exposure, not " + MainCtrl._GelTSGetExposure());

        var logged = testProbe.logCount("当前采集时间： " + boxExposure);
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        compare(page.imageModel.get(count).exposure, boxExposure, "the list row");
        compare(testProbe.logCount("当前采集时间： " + boxExposure), logged + 1, "the log");
        compare(lastRowExposure(), String(boxExposure), "the experiment row");
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 15000);
    }
}
