import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The multi-fluorescence page's preview exposure, gain and binning edited on a settings folder
// that refuses the save (see CameraRefusal): the operator is told, boxes, buttons and camera
// stay at the stored settings, and the capture is listed, logged, recorded and audited at them.
ShellTestCase {
    id: test
    name: "MultCameraRefused"
    property var window: null
    property var page: null
    readonly property var stored: ({ exposure: 500, gain: 45, binning: 1 })

    CameraRefusal { id: refusal; test: test }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        window = makeWindow(true);
        refusal.window = window;
        page = window.mainPage.body.pages[5];
        click(part(window.mainPage.body.homePage, "fluButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        page.lightClicked(EnumOBJ.B470nm, true);
        idle();
        // A capture at once, at the boxes' settings.
        if (page.aeBox.checked)
            click(part(page, "aeBox"));
    }
    // The camera settings shown (a capture closes them).
    function initEach() {
        idle();
        if (!page.cameraBar.shown)
            click(part(page.cameraBar, "cameraSettingButton"));
        verify(page.cameraBar.shown);
    }
    function tearDownFile() {
        refusal.writable();
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function cleanupEach() {
        refusal.writable();
        refusal.closeMessages();
        if (page.captureFinished) {
            click(part(page, "backButton"));
            tryVerify(function() { return !page.captureFinished }, 15000);
        }
    }
    // The page has nothing under way: the wheel's moves after the light and their automatic
    // exposure are over.
    function idle() {
        waitCapturePageIdle(page);
    }
    function box(name) { return function() { return part(page, name) } }
    function boxes() { return [part(page, "minuteBox").value, part(page, "secondBox").value, part(page, "milliBox").value] }
    function iniValues() {
        return ["MultTSCurExposurePre", "MultTSCurGain", "MultTSCurBinning"].map(function(key) {
            return testProbe.iniValue("Ini/camOption.ini", "CamOption/" + key);
        });
    }
    // Set the operator's way while the folder takes files.
    function storeSettings() {
        if (page.cameraBar.binningIndex !== stored.binning) {
            click(box("binning_" + stored.binning));
            idle();
        }
        ["minuteBox", "secondBox"].forEach(function(name) {
            if (part(page, name).value !== 0)
                refusal.type(box(name), "0");
        });
        refusal.type(box("milliBox"), String(stored.exposure));
        refusal.type(box("gainBox"), String(stored.gain));
        compare(iniValues(), [String(stored.exposure), String(stored.gain), String(stored.binning)]);
        tryVerify(function() { return Math.abs(MainCtrl._MultTSGetExposure() - stored.exposure) < 0.01
                                      && MainCtrl._MultTSGetGain() === stored.gain }, 10000, "the camera takes them");
    }

    function test_refusedEditKeepsTheStoredSettings_data() {
        return [
            { tag: "exposure", box: "milliBox", typed: "30" },
            { tag: "gain", box: "gainBox", typed: "60" },
            { tag: "binning", button: "binning_0" },
        ];
    }
    function test_refusedEditKeepsTheStoredSettings(row) {
        storeSettings();
        refusal.refuseSaves();
        var mark = auditMark();
        var logged = refusal.exposureLogged(stored.exposure);
        if (row.box)
            refusal.type(box(row.box), row.typed);
        else
            click(box(row.button));
        refusal.toldOnce("en_1.0_mult_camera_refused_" + row.tag);

        compare(boxes(), [0, 0, stored.exposure], "the exposure boxes");
        compare(part(page, "gainBox").value, stored.gain, "the gain box");
        verify(part(page, "binning_1").checked && !part(page, "binning_0").checked, "the binning buttons");
        compare([CamOpts.multTSCurExposurePre, CamOpts.multTSCurGain, CamOpts.multTSCurBinning],
                [stored.exposure, stored.gain, stored.binning], "the settings in force");
        compare(MainCtrl._MultTSGetExposure(), stored.exposure, "the camera's exposure");
        compare(MainCtrl._MultTSGetGain(), stored.gain, "the camera's gain");
        compare(auditSince(mark).length, 0, "nothing changed, nothing audited");

        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        var entry = page.imageModel.get(count);
        compare([entry.exposure, entry.gain, entry.bin], [stored.exposure, stored.gain, 2], "the list row");
        compare(refusal.exposureLogged(stored.exposure), logged + 1, "the log");
        compare([refusal.experimentEntries("MultExperiment", "exposureTime").pop(),
                 refusal.experimentEntries("MultExperiment", "gain").pop(),
                 refusal.experimentEntries("MultExperiment", "binning").pop()],
                [String(stored.exposure), String(stored.gain), "2*2"], "the experiment row");
        compare(refusal.captureRows(mark), ["点击采集: 预览曝光时间：500ms 像素合并: 标准(2*2) 增益：45"], "the audit row");

        refusal.writable();
        compare(iniValues(), [String(stored.exposure), String(stored.gain), String(stored.binning)], "the file");
    }
}
