import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// The single-gel cabinet's exposure pop-up edited by hand on a settings folder that refuses the
// save (see CameraRefusal): the operator is told, the pop-up and the camera stay at the stored
// exposure, gain and mode, and the capture is listed, logged, recorded and audited at them.
ShellTestCase {
    id: test
    name: "GelCameraRefusedS20Mini"
    property var window: null
    property var page: null
    readonly property var stored: ({ exposure: 500, gain: 45 })

    CameraRefusal { id: refusal; test: test }

    function setUpFile() {
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        refusal.window = window;
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        // Both pop-ups by hand: a capture is taken at the exposure set.
        setManual("exposureButton", "exposureSettingDialog");
        setManual("focusButton", "focusSettingDialog");
        tryVerify(function() { return !page.exposureAuto && !page.focusAuto });
        // The stored mode, standard: the camera is set up anew ("Camera Setting..." until its
        // first frame), and an exposure typed before that would be set over.
        openPopup("exposureButton", "exposureSettingDialog");
        if (!popupPart("standardButton")().checked) {
            click(popupPart("standardButton"));
            tryVerify(function() { return page.cameraDialog.visible }, 5000, "the camera is set up anew");
            idle();
        }
        closePopup("exposureSettingDialog");
    }
    function tearDownFile() {
        refusal.writable();
        if (overlayDialog(window, "exposureSettingDialog"))
            closePopup("exposureSettingDialog");
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function cleanupEach() {
        refusal.writable();
        refusal.closeMessages();
        if (overlayDialog(window, "exposureSettingDialog"))
            closePopup("exposureSettingDialog");
        if (page.captureFinished) {
            click(part(page, "backButton"));
            tryVerify(function() { return !page.captureFinished }, 15000);
        }
    }
    function idle() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.aeDialog.visible && !page.afDialog.visible
                                      && !page.lensDialog.visible }, 60000, "the page is idle");
    }
    function openPopup(button, name) {
        click(part(page, button));
        var popup = null;
        tryVerify(function() { popup = overlayDialog(window, name); return popup && popup.opened }, 5000, name);
        return popup;
    }
    function closePopup(name) {
        overlayDialog(window, name).close();
        tryVerify(function() { return overlayDialog(window, name) === null }, 5000);
    }
    function setManual(button, name) {
        var popup = openPopup(button, name);
        if (popup.isAuto)
            click(findChild(popup.contentItem, "manualButton"));
        closePopup(name);
    }
    // A part of the open exposure pop-up (looked up at each call).
    function popupPart(name) {
        return function() { return findChild(overlayDialog(window, "exposureSettingDialog").contentItem, name) };
    }
    function iniValues() {
        return ["GelTSCurExposurePre", "GelTSCurGain", "GelTSCurBinning"].map(function(key) {
            return testProbe.iniValue("Ini/camOption.ini", "CamOption/" + key);
        });
    }
    // Set the operator's way while the folder takes files; the pop-up is left open.
    function storeSettings() {
        idle();
        openPopup("exposureButton", "exposureSettingDialog");
        verify(popupPart("standardButton")().checked, "the standard mode");
        refusal.type(popupPart("exposureBox"), String(stored.exposure));
        refusal.type(popupPart("gainBox"), String(stored.gain));
        compare(iniValues(), [String(stored.exposure), String(stored.gain), String(MainCtrl.sum2BinIndex)]);
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - stored.exposure) < 0.01
                                      && MainCtrl._GelTSGetGain() === stored.gain }, 10000, "the camera takes them");
    }

    function test_refusedEditKeepsTheStoredSettings_data() {
        return [
            { tag: "exposure", box: "exposureBox", typed: "30" },
            { tag: "gain", box: "gainBox", typed: "60" },
            { tag: "mode", button: "hiResButton" },
        ];
    }
    function test_refusedEditKeepsTheStoredSettings(row) {
        storeSettings();
        refusal.refuseSaves();
        var mark = auditMark();
        var logged = refusal.exposureLogged(stored.exposure);
        if (row.box)
            refusal.type(popupPart(row.box), row.typed);
        else
            click(popupPart(row.button));
        refusal.toldOnce("en_1.0_gel_s20mini_camera_refused_" + row.tag);

        compare(popupPart("exposureBox")().value, stored.exposure, "the exposure box");
        compare(popupPart("gainBox")().value, stored.gain, "the gain box");
        verify(popupPart("standardButton")().checked && !popupPart("hiResButton")().checked, "the mode buttons");
        compare([CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain, CamOpts.gelTSCurBinning],
                [stored.exposure, stored.gain, MainCtrl.sum2BinIndex], "the settings in force");
        compare(MainCtrl._GelTSGetExposure(), stored.exposure, "the camera's exposure");
        compare(MainCtrl._GelTSGetGain(), stored.gain, "the camera's gain");
        compare(auditSince(mark).length, 0, "nothing changed, nothing audited");
        closePopup("exposureSettingDialog");

        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        var entry = page.imageModel.get(count);
        compare([entry.exposure, entry.gain, entry.bin], [stored.exposure, stored.gain, 2], "the list row");
        compare(refusal.exposureLogged(stored.exposure), logged + 1, "the log");
        compare([refusal.experimentEntries("GelExperiment", "exposureTime").pop(),
                 refusal.experimentEntries("GelExperiment", "gain").pop(),
                 refusal.experimentEntries("GelExperiment", "binning").pop()],
                [String(stored.exposure), String(stored.gain), "2*2"], "the experiment row");
        compare(refusal.captureRows(mark), ["点击采集: 曝光时间: 500ms 像素合并: 2*2 增益: 45"], "the audit row");

        refusal.writable();
        compare(iniValues(), [String(stored.exposure), String(stored.gain), String(MainCtrl.sum2BinIndex)], "the file");
    }
}
