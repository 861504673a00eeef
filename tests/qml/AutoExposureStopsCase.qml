import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// Automatic exposure while the camera stops handing frames over, on the capture pages and in the
// flat-field calibration of the cabinet the test file names (its rows): once the page says the
// camera is not answering, the run has ended as a cancel ends it, with no Cancel pressed, no
// dialog left and no reading polled; the stored exposure is the one of before and no exposure is
// audited. Asked for again on the preview that has ended, it is refused with a word. Back leaves
// the page, and entered again once the camera answers it shows frames.
ShellTestCase {
    id: base
    // The tags of the rows the cabinet has.
    property var rowTags: []
    property var window: null
    property var page: null

    SignalSpy { id: frames; target: MainCtrl; signalName: "imageChanged" }
    PictureProbe { id: picture; test: base }
    SilentCamera { id: camera; test: base; window: base.window }

    readonly property var rows: [
        { tag: "gel", page: 3, button: "gelButton", option: "GelTSCurExposurePre", calibration: false },
        { tag: "multi-fluorescence", page: 5, button: "fluButton", option: "MultTSCurExposurePre", calibration: false },
        { tag: "Western blot", page: 4, button: "wbButton", option: "WBTSCurExposurePre", calibration: false },
        // The calibration's own exposure, on the gel page: the run ends as cancelled.
        { tag: "flat-field calibration", page: 3, button: "gelButton", option: "GelTSCurExposurePre", calibration: true }
    ]

    function setUpFile() {
        camera.stop(false);
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarkerVisible = false;
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        MainCtrl.lightAutoShutDown(255);
    }
    function tearDownFile() {
        camera.stop(false);
        camera.closeMessages();
        if (page && page.entered)
            leaveCapturePage(window, page);
        testProbe.setCabinetSample(true);
        window.destroy();
    }
    function cleanupEach() {
        camera.stop(false);
        camera.closeMessages();
        // (A run a failed case left behind.)
        if (page && page.entered && aeRunning())
            page.aeDialog.dialogClosedSignal();
        var wizard = page ? findChild(page, "flatFieldWizard") : null;
        if (wizard && wizard.active)
            wizard.cancel();
        testProbe.setCabinetSample(true);
        if (page && page.entered)
            leaveCapturePage(window, page);
    }

    // The run is asked for or polled: the Western-blot bar keeps its own flag.
    function aeRunning() { return page.cameraBar.aeRunning === true || page.cameraBar.aeOn === true }
    function polling() {
        return testProbe.pendingTimers(page).filter(function(t) { return t.indexOf("AutoExposurePoll") === 0 });
    }
    // What stands over the page, for a failure's message.
    function shownOver() {
        var shown = [];
        for (var i = 0; i < window.overlay.children.length; ++i) {
            var c = window.overlay.children[i];
            if (c.visible)
                shown.push(c.objectName + ": " + (c.bodyText || c.text || ""));
        }
        return shown;
    }
    function storedExposure(row) { return testProbe.iniValue("Ini/camOption.ini", "CamOption/" + row.option) }
    function exposureAudits(mark) {
        return auditSince(mark).map(function(r) { return r.content })
                               .filter(function(c) { return (c.indexOf("曝光") >= 0 || c.indexOf("xposure") >= 0)
                                                            && c !== "点击自动曝光" && c !== "Click automatic exposure" });
    }
    // Entered, previewing, with no dialog and no automatic exposure under way (the Western-blot
    // page starts one, which climbs for minutes in the dark cabinet: cancelled).
    function enter(row) {
        page = window.mainPage.body.pages[row.page];
        tryVerify(function() { return !popupShown(window) }, 10000, "no popup over the home page: " + JSON.stringify(shownOver()));
        click(part(window.mainPage.body.homePage, row.button));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 20000, "the preview runs");
        tryVerify(function() {
            if (page.aeDialog.opened && page.aeDialog.cancelShown && aeRunning())
                page.aeDialog.dialogClosedSignal();
            return !popupShown(window) && !aeRunning() && !MainCtrl.lightCommandPending();
        }, 60000, "nothing under way on the page");
    }
    function startRun(row) {
        if (row.calibration)
            startCalibration();
        else if (page.singleGel === true)
            startFromExposurePopup();
        else
            startFromCameraBar();
    }
    function startFromCameraBar() {
        if (page.cameraBar.shown === false)
            click(part(page.cameraBar, "cameraSettingButton"));
        click(part(page.cameraBar, "aeButton"));
    }
    // The single-gel cabinet's own exposure pop-up, closed once the run has started.
    function startFromExposurePopup() {
        click(part(page, "exposureButton"));
        var popup = null;
        tryVerify(function() { popup = overlayDialog(window, "exposureSettingDialog"); return popup && popup.opened });
        if (!popup.isAuto)
            click(findChild(popup.contentItem, "autoButton"));
        click(findChild(popup.contentItem, "aeButton"));
        popup = overlayDialog(window, "exposureSettingDialog");
        if (popup)
            popup.close();
    }
    // In an emptied cabinet, under the white light.
    function startCalibration() {
        var wizard = findChild(page, "flatFieldWizard");
        wizard.stepInterval = 150;
        testProbe.setCabinetSample(false);
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
        if (MainCtrl.litLight() !== EnumOBJ.White)
            click(part(page, "light_" + EnumOBJ.White));
        tryVerify(function() { return MainCtrl.litLight() === EnumOBJ.White && !page.aeDialog.visible && !aeRunning() },
                  60000, "the white light is on");
        click(part(page, "ffcStartButton"));
        var tips = null;
        tryVerify(function() { tips = overlayDialog(window, "customMessageDialog"); return tips && tips.opened }, 15000,
                  "the calibration's tips open");
        verify(tips.bodyText.indexOf("Flat field correction is about to begin") === 0, tips.bodyText);
        click(findChild(tips.contentItem, "yesButton"));
        tryVerify(function() { return wizard.exposureForCalibration && aeRunning() }, 30000, "the calibration's exposure runs");
    }

    // Nothing under way or polled, nothing stored, no exposure audited, and no device error.
    function endedAsCancelled(row, stored, mark) {
        tryVerify(function() { return !page.aeDialog.visible && !aeRunning() && polling().length === 0 }, 10000,
                  "the run has ended without Cancel; polling: " + JSON.stringify(polling()));
        compare(storedExposure(row), stored, "the stored exposure");
        compare(exposureAudits(mark), [], "no exposure audited");
        compare(MainCtrl.errorCode, 0, "no device error");
    }

    function test_autoExposureEndsWhenTheCameraStops_data() {
        return rows.filter(function(r) { return rowTags.indexOf(r.tag) >= 0 });
    }
    function test_autoExposureEndsWhenTheCameraStops(row) {
        enter(row);
        var stored = storedExposure(row);
        verify(stored !== "", "an exposure is stored");
        startRun(row);
        tryVerify(function() { return aeRunning() && page.aeDialog.opened }, 5000,
                  "automatic exposure runs; open: " + JSON.stringify(shownOver()));
        var mark = auditMark();
        camera.stop(true);
        camera.acknowledge();
        endedAsCancelled(row, stored, mark);
        if (row.calibration)
            verify(!findChild(page, "flatFieldWizard").active, "the calibration has ended");

        // Asked for again on the preview that has ended, with the camera back: refused with a
        // word, as no frame comes to settle on.
        camera.stop(false);
        if (!row.calibration) {
            startRun(row);
            camera.acknowledge();
            endedAsCancelled(row, stored, mark);
        }

        // The page is usable: Back leaves it, and entered again it shows frames at the stored
        // exposure.
        camera.closeMessages();
        leaveCapturePage(window, page);
        enter(row);
        frames.clear();
        tryVerify(function() { return frames.count >= 2 }, 30000, "frames come");
        picture.shown(page.imageItem);
        compare(storedExposure(row), stored, "the stored exposure after entering again");
        leaveCapturePage(window, page);
    }
}
