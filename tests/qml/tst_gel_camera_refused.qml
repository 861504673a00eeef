import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// The gel page's exposure, gain and binning edited on a settings folder that refuses the save
// (see CameraRefusal): the operator is told, boxes, buttons and camera stay at the stored
// settings, and the capture is listed, logged, recorded and audited at them.
ShellTestCase {
    id: test
    name: "GelCameraRefused"
    property var window: null
    property var page: null
    readonly property var stored: ({ exposure: 500, gain: 45, binning: 1 })

    CameraRefusal { id: refusal; test: test }

    function setUpFile() {
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        window = makeWindow(true);
        refusal.window = window;
        page = window.mainPage.body.pages[3];
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        // A capture at once, at the box's settings.
        if (page.aeBox.checked)
            click(part(page, "aeBox"));
        if (page.afBox.checked)
            click(part(page, "afBox"));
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
    function box(name) { return function() { return part(page.cameraBar, name) } }
    // Set the operator's way while the folder takes files.
    function storeSettings() {
        if (page.cameraBar.binningIndex !== stored.binning) {
            click(box("binning_" + stored.binning));
            idle();
        }
        refusal.type(box("exposureBox"), String(stored.exposure));
        refusal.type(box("gainBox"), String(stored.gain));
        compare([testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurExposurePre"),
                 testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurGain"),
                 testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurBinning")],
                [String(stored.exposure), String(stored.gain), String(stored.binning)]);
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - stored.exposure) < 0.01
                                      && MainCtrl._GelTSGetGain() === stored.gain }, 10000, "the camera takes them");
    }

    function test_refusedEditKeepsTheStoredSettings_data() {
        return [
            { tag: "exposure", box: "exposureBox", typed: "30" },
            // Told when the slider is let go, once.
            { tag: "exposure slider", slider: "exposureSlider" },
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
        else if (row.slider)
            click(box(row.slider), function(slider) { return slider.width * 0.03 });
        else
            click(box(row.button));
        refusal.toldOnce("en_1.0_gel_camera_refused_" + row.tag.replace(" ", "_"));

        compare(part(page.cameraBar, "exposureBox").realValue, stored.exposure, "the exposure box");
        compare(part(page.cameraBar, "gainBox").value, stored.gain, "the gain box");
        verify(part(page.cameraBar, "binning_1").checked && !part(page.cameraBar, "binning_0").checked, "the binning buttons");
        compare([CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain, CamOpts.gelTSCurBinning],
                [stored.exposure, stored.gain, stored.binning], "the settings in force");
        compare(MainCtrl._GelTSGetExposure(), stored.exposure, "the camera's exposure");
        compare(MainCtrl._GelTSGetGain(), stored.gain, "the camera's gain");
        compare(auditSince(mark).length, 0, "nothing changed, nothing audited");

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
        compare(refusal.captureRows(mark), ["点击采集: 预览曝光时间：500ms 像素合并： 标准(2*2) 增益：45"], "the audit row");

        refusal.writable();
        compare([testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurExposurePre"),
                 testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurGain"),
                 testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurBinning")],
                [String(stored.exposure), String(stored.gain), String(stored.binning)], "the file");
    }

    // An automatic exposure that settles while the folder refuses: told once, nothing stored,
    // and the box and the camera back at the stored exposure and gain.
    function test_settledExposureRefused() {
        storeSettings();
        refusal.refuseSaves();
        click(part(page.cameraBar, "aeButton"));
        verify(page.cameraBar.aeOn, "automatic exposure runs");
        tryVerify(function() { return !page.cameraBar.aeOn }, 90000, "the exposure settles");
        refusal.toldOnce("en_1.0_gel_camera_refused_auto_exposure");
        var found = page.aeHistory[page.aeHistory.length - 1].exposure;
        verify(Math.abs(found - stored.exposure) > 1, "found " + found + " ms, away from the stored value");
        compare([CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain], [stored.exposure, stored.gain], "the settings in force");
        compare(part(page.cameraBar, "exposureBox").realValue, stored.exposure, "the exposure box");
        compare(part(page.cameraBar, "gainBox").value, stored.gain, "the gain box");
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - stored.exposure) < 0.01
                                      && MainCtrl._GelTSGetGain() === stored.gain }, 10000,
                  "the camera back at the stored settings, not " + MainCtrl._GelTSGetExposure());
    }
}
