import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/components"

// The gel page of the single-gel cabinet: its exposure and focus pop-ups hang under their
// buttons, and the page keeps the mode the operator left them in.
ShellTestCase {
    id: test
    name: "GelSingle"
    property var window: null
    property var page: null
    property int savedAuthority: 0

    SignalSpy { id: stopped; target: MainCtrl; signalName: "previewStoped" }

    function setUpFile() {
        savedAuthority = MainCtrl.authorityType;
        MainCtrl.authorityType = EnumOBJ.GelTS20BW;
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
    }
    function tearDownFile() {
        stopped.clear();
        if (page.entered)
            leaveCapturePage(window, page);
        tryVerify(function() { return stopped.count > 0 }, 10000, "the preview stops");
        window.destroy();
        MainCtrl.authorityType = savedAuthority;
        UserOpts.loadUserOptsByName(UserOpts.OPT_LightAutoShutDownTime);
        MainCtrl.lightAutoShutDown(UserOpts.lightAutoShutDownTime);
    }

    function test_popupsKeepTheirMode_data() {
        return [
            { tag: "exposure", button: "exposureButton", dialog: "exposureSettingDialog", state: "exposureAuto",
              manualText: "Exposure (Manual)" },
            { tag: "focus", button: "focusButton", dialog: "focusSettingDialog", state: "focusAuto",
              manualText: "Focus (Manual)" }
        ];
    }
    function test_popupsKeepTheirMode(row) {
        verify(page.singleGel);
        if (!page.entered)
            click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible }, 5000);
        var button = function() { return part(page, row.button) };
        verify(button().visible);
        compare(page[row.state], true);
        click(button);
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, row.dialog); return dialog && dialog.opened });
        compare(dialog.isAuto, true);
        // Under the button, its right edge at the button's right edge.
        var corner = button().mapToItem(null, button().width, button().height);
        compare(dialog.x + dialog.width, corner.x);
        compare(dialog.y, corner.y);
        click(findChild(dialog.contentItem, "manualButton"));
        overlayDialog(window, row.dialog).close();
        tryVerify(function() { return overlayDialog(window, row.dialog) === null });
        compare(page[row.state], false);
        compare(button().text, row.manualText);
        click(button);
        tryVerify(function() { dialog = overlayDialog(window, row.dialog); return dialog && dialog.opened });
        compare(dialog.isAuto, false);
        verify(findChild(dialog.contentItem, "manualButton").checked);
        dialog.close();
        tryVerify(function() { return overlayDialog(window, row.dialog) === null });
    }

    function enter() {
        if (!page.entered)
            click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        // The board's timed shut-down (seconds at this time scale) would put the light of a
        // case out half-way on a loaded machine, and the blue pop-up with it.
        MainCtrl.lightAutoShutDown(0);
        tryVerify(function() { return !page.cameraDialog.visible }, 5000);
        tryVerify(function() { return page.imageItem.getTempRect().width > 0 }, 5000, "a frame is drawn");
    }

    // Blue470 opens the strength pop-up under its button; a new strength goes to the board, and
    // another light closes the pop-up.
    function test_blueLightStrength() {
        enter();
        testProbe.setCabinetDoor(false, false);
        tryVerify(function() { return !page.dooropen }, 5000, "the door is closed");
        var blue = part(page, "light_" + EnumOBJ.Blue);
        if (!blue.checked)
            click(blue);
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "adaptBlueDialog"); return dialog && dialog.opened }, 5000);
        blue = part(page, "light_" + EnumOBJ.Blue);
        var corner = blue.mapToItem(null, blue.width, blue.height);
        compare(dialog.x + dialog.width, corner.x);
        UserOpts.loadUserOptsByName(UserOpts.OPT_BluePercent);
        var plus = findChild(dialog.contentItem, "bluePlusButton");
        var minus = findChild(dialog.contentItem, "blueMinusButton");
        var button = UserOpts.bluePercent <= 90 ? plus : minus;
        var expected = UserOpts.bluePercent <= 90 ? UserOpts.bluePercent + 10 : UserOpts.bluePercent - 10;
        var before = testProbe.boardFrames(0xF4, expected);
        click(button);
        compare(UserOpts.bluePercent, expected);
        tryVerify(function() { return testProbe.boardFrames(0xF4, expected) > before }, 5000, "the strength reaches the board");
        click(part(page, "light_" + EnumOBJ.White));
        tryVerify(function() { return overlayDialog(window, "adaptBlueDialog") === null }, 5000, "the pop-up goes");
    }

    // While blue is on, its strength pop-up hangs under the Blue470 button and the controls
    // below it stay free: "Exposure", "Focus" and "Capture" take their clicks.
    function test_blueStrengthLeavesTheControlsFree() {
        enter();
        testProbe.setCabinetDoor(false, false);
        tryVerify(function() { return !page.dooropen }, 5000, "the door is closed");
        var blue = part(page, "light_" + EnumOBJ.Blue);
        if (!blue.checked)
            click(blue);
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "adaptBlueDialog"); return dialog && dialog.opened }, 5000);
        settle(page);
        dialog = overlayDialog(window, "adaptBlueDialog");
        verify(dialog && dialog.opened, "the strength pop-up stays open");
        blue = part(page, "light_" + EnumOBJ.Blue);
        var corner = blue.mapToItem(null, blue.width, blue.height);
        compare(dialog.x + dialog.width, corner.x);
        compare(dialog.y, corner.y);
        var controls = ["exposureButton", "focusButton", "captureButton"];
        for (var i = 0; i < controls.length; ++i) {
            var c = part(page, controls[i]);
            var r = c.mapToItem(null, 0, 0, c.width, c.height);
            var apart = r.y >= dialog.y + dialog.height || r.y + r.height <= dialog.y
                        || r.x >= dialog.x + dialog.width || r.x + r.width <= dialog.x;
            verify(apart, controls[i] + " lies under the pop-up: " + JSON.stringify(r) + " / "
                   + JSON.stringify({ x: dialog.x, y: dialog.y, width: dialog.width, height: dialog.height }));
        }
        shootWindow("en_1.0_gel_single_blue");
        translatorControl.loadLanguage(UserOpts.Chinese);
        shootWindow("zh_1.0_gel_single_blue");
        translatorControl.loadLanguage(UserOpts.English);

        click(part(page, "exposureButton"));
        var exposure = null;
        tryVerify(function() { exposure = overlayDialog(window, "exposureSettingDialog"); return exposure && exposure.opened },
                  5000, "the exposure pop-up opens");
        exposure.close();
        tryVerify(function() { return overlayDialog(window, "exposureSettingDialog") === null });
        // The signature asked for tells that the click reached "Capture"; cancelled, nothing is taken.
        UserOpts.isSignature = true;
        UserOpts.saveUserOptsByName(UserOpts.OPT_IsSignature);
        click(part(page, "captureButton"));
        answerSignature(window, false);
        UserOpts.isSignature = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_IsSignature);
        // Only the host closes the strength pop-up: it is still there, and goes with another light.
        verify(overlayDialog(window, "adaptBlueDialog") !== null && overlayDialog(window, "adaptBlueDialog").opened);
        click(part(page, "light_" + EnumOBJ.White));
        tryVerify(function() { return overlayDialog(window, "adaptBlueDialog") === null }, 5000, "the pop-up goes");
        tryVerify(function() { return !part(page, "blueRoom").visible });
    }
    function shootWindow(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }

    // The single-gel capture writes its own audit wording: the stored exposure, "1*1" or "2*2".
    function test_captureAuditWording() {
        enter();
        page.exposureAuto = false;
        page.focusAuto = false;
        CamOpts.gelTSCurExposurePre = 20.5;
        CamOpts.saveCamOptsByName(CamOpts.GelTS_CurExposurePre);
        MainCtrl._GelTSPreExpChanged(20.5);
        CamOpts.loadCamOptsByName(CamOpts.GelTS_CurBinning);
        CamOpts.loadCamOptsByName(CamOpts.GelTS_CurGain);
        var bin = CamOpts.gelTSCurBinning === 0 ? "1*1" : "2*2";
        var mark = auditMark();
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished }, 60000, "the capture ends");
        var rows = auditSince(mark).filter(function(r) { return r.content.indexOf("点击采集") === 0
                                                                || r.content.indexOf("Capture Clicked") === 0 });
        compare(rows.length, 2);
        compare(rows[0].content, "点击采集: 曝光时间: 20.5ms 像素合并: " + bin + " 增益: " + CamOpts.gelTSCurGain);
        compare(rows[1].content, "Capture Clicked: Preview exposure: 20.5ms Binning: " + bin + " Gain: " + CamOpts.gelTSCurGain);
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 10000);
        page.exposureAuto = true;
        page.focusAuto = true;
    }

    // A hand-edited settings file with no numbers where the gel's exposure, gain and binning
    // belong: they load as their defaults, logged, and the capture's audit and row say the
    // exposure and gain the camera used (they said "0ms", gain 0 while the camera kept another).
    function test_captureWithNoNumbersInTheSettingsFile() {
        if (page.entered) {
            stopped.clear();
            leaveCapturePage(window, page);
            tryVerify(function() { return stopped.count > 0 }, 10000, "the preview stops");
        }
        testProbe.setIniValue("Ini/camOption.ini", "CamOption/GelTSCurExposurePre", "@Variant(\\0\\0\\0\\x7f)");
        testProbe.setIniValue("Ini/camOption.ini", "CamOption/GelTSCurGain", "xyz");
        testProbe.setIniValue("Ini/camOption.ini", "CamOption/GelTSCurBinning", "abc");
        var logged = ["GelTSCurExposurePre", "GelTSCurGain", "GelTSCurBinning"].map(function(key) {
            return testProbe.logCount("设置值超出范围，使用默认值: CamOption/" + key);
        });
        enter();
        page.exposureAuto = false;
        page.focusAuto = false;
        compare(["GelTSCurExposurePre", "GelTSCurGain", "GelTSCurBinning"].map(function(key, i) {
            return testProbe.logCount("设置值超出范围，使用默认值: CamOption/" + key) > logged[i];
        }), [true, true, true]);
        verify(CamOpts.gelTSCurExposurePre > 0 && CamOpts.gelTSCurGain > 0, CamOpts.gelTSCurExposurePre);
        tryVerify(function() { return MainCtrl._GelTSGetExposure() === CamOpts.gelTSCurExposurePre }, 10000,
                  "the camera takes the exposure");
        var mark = auditMark();
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished }, 60000, "the capture ends");
        var exposure = MainCtrl._GelTSGetExposure();
        var gain = MainCtrl._GelTSGetGain();
        verify(exposure > 0 && gain > 0, exposure + " ms, gain " + gain);
        var bin = CamOpts.gelTSCurBinning === 0 ? "1*1" : "2*2";
        var rows = auditSince(mark).filter(function(r) { return r.content.indexOf("点击采集") === 0 });
        compare(rows.length, 1);
        compare(rows[0].content, "点击采集: 曝光时间: " + exposure + "ms 像素合并: " + bin + " 增益: " + gain);
        var recorded = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                                 "SELECT exposureTime || '|' || gain FROM GelExperiment ORDER BY rowid DESC LIMIT 1"]).trim();
        // The row lists one value per picture of the experiment, each followed by a comma.
        var parts = recorded.split("|");
        compare(parts.length, 2, recorded);
        compare(parts[0].split(",").slice(-2)[0], String(exposure), recorded);
        compare(parts[1].split(",").slice(-2)[0], String(gain), recorded);
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 10000);
        page.exposureAuto = true;
        page.focusAuto = true;
    }

    // An automatic exposure started from the open pop-up ends in manual mode, and the pop-up
    // keeps it when it closes and opens again.
    function test_popupsTurnManualAfterTheirRun_data() {
        return [
            { tag: "exposure", button: "exposureButton", dialog: "exposureSettingDialog", state: "exposureAuto",
              run: "aeButton", busy: "aeDialog" }
        ];
    }
    function test_popupsTurnManualAfterTheirRun(row) {
        enter();
        page[row.state] = true;
        var button = function() { return part(page, row.button) };
        // The open pop-up, found again after each wait.
        var dialog = function() { return overlayDialog(window, row.dialog) };
        click(button);
        tryVerify(function() { return dialog() && dialog().opened });
        verify(dialog().isAuto);
        click(findChild(dialog().contentItem, row.run));
        tryVerify(function() { return !page[row.state] }, 30000, "the run ends in manual mode");
        tryVerify(function() { return !page[row.busy].visible }, 5000);
        verify(!dialog().isAuto);
        verify(findChild(dialog().contentItem, "manualButton").checked);
        dialog().close();
        tryVerify(function() { return overlayDialog(window, row.dialog) === null });
        compare(page[row.state], false);
        click(button);
        tryVerify(function() { return dialog() && dialog().opened });
        verify(!dialog().isAuto);
        dialog().close();
        tryVerify(function() { return overlayDialog(window, row.dialog) === null });
        page[row.state] = true;
    }

    // A mode chosen in the exposure pop-up sets the camera up anew: the view returns to fit and
    // "Camera Setting..." waits for the first frame.
    function test_exposurePopupModeResetsTheView() {
        enter();
        click(part(page, "zoomInButton"));
        verify(page.captureView.zoomed);
        click(part(page, "exposureButton"));
        var dialog = function() { return overlayDialog(window, "exposureSettingDialog") };
        tryVerify(function() { return dialog() && dialog().opened });
        if (dialog().isAuto)
            click(findChild(dialog().contentItem, "manualButton"));
        click(findChild(dialog().contentItem, "hiResButton"));
        verify(!page.captureView.zoomed);
        verify(page.imageItem.mAdapt);
        verify(page.cameraDialog.opened);
        compare(page.cameraDialog.text, "Camera Setting...");
        dialog().close();
        tryVerify(function() { return overlayDialog(window, "exposureSettingDialog") === null });
        tryVerify(function() { return !page.cameraDialog.visible && page.cameraSetted }, 10000, "the first frame closes it");
        page.exposureAuto = true;
    }

    function test_zoomInShowsTheOverviewFitHidesIt() {
        enter();
        verify(!part(page, "overview").visible);
        var box = function() { return page.imageItem.parent };
        var before = page.imageItem.mScale;
        click(part(page, "zoomInButton"));
        fuzzyCompare(page.imageItem.mScale, Math.min(5, before * 1.5), 1e-9);
        for (var i = 0; i < 4; ++i)
            click(part(page, "zoomInButton"));
        tryVerify(function() { return page.imageItem.width > box().width }, 5000, "the picture outgrows the box");
        var overview = function() { return part(page, "overview") };
        tryCompare(overview, "visible", true);
        compare(overview().width, Style.s(158));
        var frame = part(overview(), "overviewFrame");
        verify(frame.width < overview().width && frame.width > 0);
        click(part(page, "fitButton"));
        tryCompare(overview, "visible", false);
        tryVerify(function() { return page.imageItem.width <= box().width }, 5000, "the picture fits again");

        click(part(page, "originButton"));
        for (i = 0; i < 4; ++i)
            click(part(page, "zoomInButton"));
        tryCompare(overview, "visible", true);
        page.reStartPreview(false);
        tryCompare(overview, "visible", false);
    }

    function test_cutRoundTrip() {
        enter();
        var button = function() { return part(page, "cutButton") };
        verify(button().visible);
        verify(!button().checked);
        var setCount = testProbe.logCount("预备设置ROI");
        var removeCount = testProbe.logCount("去除裁切");

        // Cancelled: nothing goes to the camera.
        click(button);
        tryCompare(page.cutChooser, "visible", true);
        verify(button().checked);
        mousePress(page.cutChooser, 20, 20);
        mouseMove(page.cutChooser, 80, 70);
        mouseRelease(page.cutChooser, 80, 70);
        click(findChild(page.cutChooser, "cancelButton"));
        tryCompare(page.cutChooser, "visible", false);
        verify(!button().checked);
        verify(!page.cutOn);
        compare(testProbe.logCount("预备设置ROI"), setCount);

        // Confirmed: the region goes to the camera; unchecking takes it back.
        click(button);
        tryCompare(page.cutChooser, "visible", true);
        mousePress(page.cutChooser, 20, 20);
        mouseMove(page.cutChooser, 60, 50);
        mouseMove(page.cutChooser, 120, 100);
        mouseRelease(page.cutChooser, 120, 100);
        verify(page.cutChooser.confirmable);
        click(findChild(page.cutChooser, "confirmButton"));
        tryVerify(function() { return testProbe.logCount("预备设置ROI") === setCount + 1 }, 5000, "setRoi");
        verify(page.cutOn);
        verify(button().checked);
        verify(!page.cutChooser.visible);
        click(button);
        tryVerify(function() { return testProbe.logCount("去除裁切") === removeCount + 1 }, 5000, "removeSetRoi");
        verify(!page.cutOn);
        verify(!button().checked);
    }

    // What the pinch area does with a pinch (its touch points are the platform's).
    function test_pinchZoomsWithinTheBounds() {
        enter();
        var box = function() { return page.imageItem.parent };
        var area = part(page, "pinchArea");
        compare(area.width, box().width);
        compare(area.height, box().height);
        click(part(page, "fitButton"));
        tryVerify(function() { return page.imageItem.getTempRect().x > 0 }, 5000, "the fitted picture is drawn");
        var fitted = page.imageItem.mScale;
        page.captureView.pinchZoom(fitted, 2);
        fuzzyCompare(page.imageItem.mScale, fitted * 2, 1e-9);
        page.captureView.pinchZoom(fitted, 100);
        compare(page.imageItem.mScale, 5);
        tryCompare(part(page, "overview"), "visible", true);
        page.captureView.pinchZoom(fitted, 0.001);
        compare(page.imageItem.mScale, 0.1);
        click(part(page, "fitButton"));
        tryCompare(part(page, "overview"), "visible", false);
    }
}
