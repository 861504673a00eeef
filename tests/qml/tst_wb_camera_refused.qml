import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// The Western-blot page's preview exposure, gain and binning edited on a settings folder that
// refuses the save (see CameraRefusal): the operator is told, boxes, buttons and camera stay at
// the stored settings, and the capture's marker frame, taken at the preview exposure, is listed,
// logged, recorded and audited at them.
WBPageCase {
    id: test
    name: "WBCameraRefused"
    readonly property var stored: ({ exposure: 500, gain: 45, binning: 1 })

    CameraRefusal { id: refusal; test: test }

    function setUpFile() {
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        setUpPage();
        refusal.window = window;
    }
    function tearDownFile() {
        refusal.writable();
        tearDownPage();
    }
    function cleanupEach() {
        refusal.writable();
        refusal.closeMessages();
    }
    function box(name) { return function() { return part(page.cameraBar, name) } }
    function iniValues() {
        return ["WBTSCurExposurePre", "WBTSCurGain", "WBTSCurBinning"].map(function(key) {
            return testProbe.iniValue("Ini/camOption.ini", "CamOption/" + key);
        });
    }
    // Set the operator's way while the folder takes files.
    function storeSettings() {
        if (page.cameraBar.tsBinning !== stored.binning) {
            click(box("binning_" + stored.binning));
            settlePreview();
        }
        refusal.type(box("exposureBox"), String(stored.exposure));
        refusal.type(box("gainBox"), String(stored.gain));
        compare(iniValues(), [String(stored.exposure), String(stored.gain), String(stored.binning)]);
        tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - stored.exposure) < 0.001
                                      && MainCtrl._WBTSGetGain() === stored.gain }, 10000, "the camera takes them");
    }

    function test_refusedEditKeepsTheStoredSettings_data() {
        return [
            { tag: "exposure", box: "exposureBox", typed: "30" },
            { tag: "gain", box: "gainBox", typed: "60" },
            { tag: "binning", button: "binning_0" },
        ];
    }
    function test_refusedEditKeepsTheStoredSettings(row) {
        verify(!page.kestrix && !page.fl9bw, "a Tucsen camera with a gain box");
        setSingle(300);
        storeSettings();
        refusal.refuseSaves();
        var mark = auditMark();
        var logged = refusal.exposureLogged(stored.exposure);
        if (row.box)
            refusal.type(box(row.box), row.typed);
        else
            click(box(row.button));
        refusal.toldOnce("en_1.0_wb_camera_refused_" + row.tag);

        compare(part(page.cameraBar, "exposureBox").realValue, stored.exposure, "the exposure box");
        compare(part(page.cameraBar, "gainBox").value, stored.gain, "the gain box");
        verify(part(page.cameraBar, "binning_1").checked && !part(page.cameraBar, "binning_0").checked, "the binning buttons");
        compare([CamOpts.wBTSCurExposurePre, CamOpts.wBTSCurGain, CamOpts.wBTSCurBinning],
                [stored.exposure, stored.gain, stored.binning], "the settings in force");
        compare(MainCtrl._WBTSGetExposure(), stored.exposure, "the camera's exposure");
        compare(MainCtrl._WBTSGetGain(), stored.gain, "the camera's gain");
        compare(auditSince(mark).length, 0, "nothing changed, nothing audited");

        capture();
        tryVerify(function() { return page.captureFinished }, 30000, "the capture ends");
        // Marker, sample and their merge; the marker at the preview exposure.
        compare(page.imageModel.count, 3);
        var marker = page.imageModel.get(0);
        verify(marker.title.indexOf("_Marker") > 0, marker.title);
        compare([marker.exposure, marker.gain, marker.bin], [stored.exposure, stored.gain, 2], "the marker's list row");
        compare(page.imageModel.get(1).exposure, 300, "the sample's list row");
        compare(refusal.exposureLogged(stored.exposure), logged + 1, "the log");
        compare(refusal.experimentEntries("WesternBlotExperiment", "exposureTime")[0], String(stored.exposure), "the experiment row");
        compare(refusal.captureRows(mark), ["点击采集: 预览曝光时间：500ms 像素合并： 2*2 增益：45"], "the audit row");

        refusal.writable();
        compare(iniValues(), [String(stored.exposure), String(stored.gain), String(stored.binning)], "the file");
    }

    // An automatic exposure that settles while the folder refuses: told once, nothing stored,
    // and the box and the camera back at the stored exposure and gain.
    function test_settledExposureRefused() {
        verify(!page.kestrix && !page.fl9bw, "a Tucsen camera with a gain box");
        storeSettings();
        if (!page.lighton)
            click(part(page, "lightOpenButton"));
        refusal.refuseSaves();
        click(part(page, "aeButton"));
        tryVerify(function() { return page.aeDialog.opened }, 5000, "automatic exposure runs");
        tryVerify(function() { return !page.aeDialog.visible && !page.cameraBar.aeRunning }, 90000, "the exposure settles");
        refusal.toldOnce("en_1.0_wb_camera_refused_auto_exposure");
        compare([CamOpts.wBTSCurExposurePre, CamOpts.wBTSCurGain], [stored.exposure, stored.gain], "the settings in force");
        compare(part(page.cameraBar, "exposureBox").realValue, stored.exposure, "the exposure box");
        compare(part(page.cameraBar, "gainBox").value, stored.gain, "the gain box");
        tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - stored.exposure) < 0.001
                                      && MainCtrl._WBTSGetGain() === stored.gain }, 10000,
                  "the camera back at the stored settings, not " + MainCtrl._WBTSGetExposure());
    }
}
