import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/GelCapture.js" as Gel

// Automatic exposure on the gel page of the virtual cabinet (an S60): from the camera bar, right
// after a light is clicked, and when the door closes over the preview.
ShellTestCase {
    id: test
    name: "GelExposure"
    property var window: null
    property var page: null

    SignalSpy { id: stopped; target: MainCtrl; signalName: "previewStoped" }
    PictureProbe { id: probe; test: test }

    function setUpFile() {
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
    }
    function tearDownFile() {
        stopped.clear();
        leaveCapturePage(window, page);
        tryVerify(function() { return stopped.count > 0 }, 10000, "the preview stops");
        window.destroy();
    }
    function initEach() {
        if (!page.entered)
            click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        // The wheel's first move ends in automatic exposure.
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000);
    }

    function test_automaticExposureSettles() {
        click(part(page.cameraBar, "aeButton"));
        verify(page.cameraBar.aeOn);
        verify(page.aeDialog.visible);
        compare(page.aeDialog.text, "Auto Exposuring...");
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 15000, "the exposure settles");
        verify(page.aePolls >= 2);
        CamOpts.loadCamOptsByName(CamOpts.GelTS_CurExposurePre);
        var found = page.aeHistory[page.aeHistory.length - 1].exposure;
        compare(CamOpts.gelTSCurExposurePre, Math.round(found * 1000) / 1000);
    }

    // Clicked at once after a light, before the board has lit it: the exposure waits for the
    // board's echo of the light. It never runs up in the dark (frames exposed for seconds, then
    // burnt out), settles below its ceiling, and the live picture shows the lit gel, neither black
    // nor burnt out.
    function test_exposureClickedRightAfterTheLight_data() {
        return [
            { tag: "white", light: EnumOBJ.White },
            { tag: "UV302", light: EnumOBJ.UV302C },
        ];
    }
    function test_exposureClickedRightAfterTheLight(row) {
        // No wheel move (and no exposure of its own) follows the light.
        var autoMatch = UserOpts.autoMatchFilter;
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        // The board's timed shut-down (seconds at this time scale) stays out of the way.
        MainCtrl.lightAutoShutDown(0);
        // From a dark cabinet the board has confirmed.
        var white = function() { return part(page, "light_" + EnumOBJ.White) };
        if (!white().checked)
            click(white);
        click(white);
        tryVerify(function() { return testProbe.cabinetLamps() === 0 && MainCtrl.litLight() === EnumOBJ.Unknow_LightType },
                  5000, "the cabinet is dark");
        // At the short exposure a lit gel wants, with frames taken at it.
        tryVerify(function() {
            MainCtrl._GelTSPreExpChanged(20);
            return Math.abs(MainCtrl._GelTSGetExposure() - 20) < 0.01;
        }, 10000, "the camera takes the exposure");
        // (Polled by hand: tryVerify calls its function once more at the end.)
        var atTwenty = 0;
        for (var tries = 0; tries < 200 && !(atTwenty > 0 && atTwenty < 20.5); ++tries) {
            testProbe.clearLongestCameraExposure();
            wait(50);
            atTwenty = testProbe.longestCameraExposure();
        }
        verify(atTwenty > 0 && atTwenty < 20.5, "frames at that exposure " + atTwenty);

        var button = function() { return part(page, "light_" + row.light) };
        var aeButton = function() { return part(page.cameraBar, "aeButton") };
        settle(aeButton());
        // A board slow with its lamps: the light comes, and is echoed, most of a second late.
        testProbe.delayBoardRequests(0xF1, 600, 1);
        click(button);
        // At once: no wait for the scene to settle between the two clicks.
        mouseClick(aeButton());
        verify(button().checked && page.cameraBar.aeOn);
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 20000, "the exposure settles");
        verify(testProbe.cabinetLamps() !== 0);
        var found = page.aeHistory[page.aeHistory.length - 1];
        var longest = testProbe.longestCameraExposure();
        var what = JSON.stringify({ found: found, longest: longest });
        verify(longest < 2 * found.exposure, what);
        compare(Gel.aeWarning(found.exposure, found.gain, page.fl9bw), "", what);
        verify(overlayDialog(window, "customMessageDialog") === null, "no warning");
        var shown = probe.waitFor(page.imageItem, function(s) { return s.painted > 0 }, "the live picture");
        verify(shown.mean > 25 && shown.mean < 230, JSON.stringify([found, shown]));
        UserOpts.autoMatchFilter = autoMatch;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.loadUserOptsByName(UserOpts.OPT_LightAutoShutDownTime);
        MainCtrl.lightAutoShutDown(UserOpts.lightAutoShutDownTime);
    }

    // A binning button sends its default exposure, also when (as after a restart of the
    // program) the defaults are in the file only; automatic exposure follows.
    function test_binningTakesItsDefaultAfterARestart() {
        if (!page.cameraBar.shown)
            click(part(page.cameraBar, "cameraSettingButton"));
        tryVerify(function() { return part(page.cameraBar, "binning_2").visible });
        CamOpts.gelTSDefExposurePre = "";
        click(part(page.cameraBar, "binning_2"));
        compare(CamOpts.gelTSCurBinning, 2);
        compare(testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurExposurePre"), "15");
        verify(page.cameraBar.aeOn);
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 15000, "the exposure settles");
        click(part(page.cameraBar, "binning_1"));
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 15000, "the exposure settles again");
    }

    // At 16 x 16 binning automatic exposure ends well below 1 ms: the box and the capture's audit
    // row show the exposure the camera uses (to 0.001 ms), and the small capture is shown fitted.
    function test_highBinningShowsTheExposureUsed() {
        if (!page.cameraBar.shown)
            click(part(page.cameraBar, "cameraSettingButton"));
        var white = function() { return part(page, "light_" + EnumOBJ.White) };
        if (!white().checked)
            click(white);
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 20000, "the light's exposure settles");
        if (!page.cameraBar.showMoreResolution)
            click(part(page.cameraBar, "moreBinningButton"));
        tryVerify(function() { return part(page.cameraBar, "binning_6").visible });
        click(part(page.cameraBar, "binning_6"));
        compare(CamOpts.gelTSCurBinning, 6);
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 20000, "the exposure settles");
        var exposure = MainCtrl._GelTSGetExposure();
        verify(exposure > 0 && exposure < 1, "a sub-millisecond exposure " + exposure);
        var box = part(page.cameraBar, "exposureBox");
        compare(box.displayText, String(Gel.round3(exposure)));
        var mark = auditMark();
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 30000, "the capture ends");
        var rows = auditSince(mark).filter(function(r) { return r.content.indexOf("Capture Clicked") === 0 });
        compare(rows.length, 1);
        verify(rows[0].content.indexOf("Preview exposure: " + Gel.round3(exposure) + "ms") > 0, rows[0].content);
        probe.verifyFitted(page.imageItem);
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 10000);
        tryVerify(function() { return page.previewing }, 10000, "the preview runs again");
        if (!page.cameraBar.shown)
            click(part(page.cameraBar, "cameraSettingButton"));
        click(part(page.cameraBar, "binning_1"));
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 20000, "the exposure settles again");
    }

    // Each showing of the camera bar reads the stored values again.
    function test_cameraBarReloadsWhenShown() {
        if (page.cameraBar.shown)
            click(part(page.cameraBar, "cameraSettingButton"));
        verify(!page.cameraBar.shown);
        CamOpts.gelTSCurExposurePre = 1234;
        CamOpts.saveCamOptsByName(CamOpts.GelTS_CurExposurePre);
        CamOpts.gelTSCurExposurePre = 1;
        click(part(page.cameraBar, "cameraSettingButton"));
        verify(page.cameraBar.shown);
        compare(part(page.cameraBar, "exposureBox").realValue, 1234);
        compare(part(page.cameraBar, "exposureBox").displayText, "1234");
        click(part(page.cameraBar, "cameraSettingButton"));
    }

    // On this cabinet closing the door over a running preview starts automatic exposure.
    function test_doorClosingStartsAutomaticExposure() {
        verify(page.doorStartsExposure, "machine " + MainCtrl.machineName);
        testProbe.setCabinetDoor(true, false);
        tryVerify(function() { return page.dooropen }, 5000, "the board reports the open door");
        verify(!page.cameraBar.aeOn);
        testProbe.setCabinetDoor(false, false);
        tryVerify(function() { return !page.dooropen }, 5000, "the board reports the closed door");
        verify(page.cameraBar.aeOn);
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 15000, "the exposure settles");
    }
}
