import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// The Western-blot page's preview exposure and gain boxes take only what the Tucsen camera takes
// (exposures from 0.1 ms, gains 1 to 255): a value typed outside is refused in the box, nothing
// is stored, sent or audited, and the capture's marker frame, taken at the preview exposure, is
// listed, logged, recorded and audited at the value before.
WBPageCase {
    id: test
    name: "WBCameraRange"
    readonly property var stored: ({ exposure: 500, gain: 45, binning: 1 })

    CameraRefusal { id: refusal; test: test }
    NumberBoxTyping { id: typing; test: test }

    function setUpFile() {
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        setUpPage();
        refusal.window = window;
    }
    function tearDownFile() { tearDownPage() }
    function box(name) { return function() { return part(page.cameraBar, name) } }
    function iniValues() {
        return ["WBTSCurExposurePre", "WBTSCurGain"].map(function(key) {
            return testProbe.iniValue("Ini/camOption.ini", "CamOption/" + key);
        });
    }
    function storeSettings() {
        if (page.cameraBar.tsBinning !== stored.binning) {
            click(box("binning_" + stored.binning));
            settlePreview();
        }
        refusal.type(box("exposureBox"), String(stored.exposure));
        refusal.type(box("gainBox"), String(stored.gain));
        compare(iniValues(), [String(stored.exposure), String(stored.gain)]);
        tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - stored.exposure) < 0.001
                                      && MainCtrl._WBTSGetGain() === stored.gain }, 10000, "the camera takes them");
        typing.cameraSettled();
    }

    function test_valueOutsideTheCameraRangeIsRefused_data() {
        return [
            { tag: "exposure 0", box: "exposureBox", keys: "0" },
            { tag: "exposure 0,05", box: "exposureBox", keys: "0,05" },
            { tag: "gain 0", box: "gainBox", keys: "0" },
        ];
    }
    function test_valueOutsideTheCameraRangeIsRefused(row) {
        verify(!page.kestrix && !page.fl9bw, "a Tucsen camera with a gain box");
        setSingle(300);
        storeSettings();
        var mark = auditMark();
        var logged = refusal.exposureLogged(stored.exposure);
        var typed = typing.type(box(row.box), row.keys);
        verify(typed.redAfter > 20, "the box shows the refusal (" + typed.redAfter + " red pixels)");
        if (row.tag === "exposure 0")
            shoot("en_1.0", "wb_exposure_outside_range");
        compare(part(page.cameraBar, "exposureBox").realValue, stored.exposure, "the exposure box");
        compare(part(page.cameraBar, "gainBox").value, stored.gain, "the gain box");
        compare([CamOpts.wBTSCurExposurePre, CamOpts.wBTSCurGain], [stored.exposure, stored.gain], "the settings in force");
        compare(iniValues(), [String(stored.exposure), String(stored.gain)], "the file");
        compare(typed.sent(), [], "nothing sent to the camera");
        compare(MainCtrl._WBTSGetExposure(), stored.exposure, "the camera's exposure");
        compare(MainCtrl._WBTSGetGain(), stored.gain, "the camera's gain");
        compare(auditSince(mark).length, 0, "nothing changed, nothing audited");
        compare(overlayDialog(window, "customMessageDialog"), null, "no message: the box itself shows the refusal");

        capture();
        tryVerify(function() { return page.captureFinished }, 30000, "the capture ends");
        // Marker, sample and their merge; the marker at the preview exposure.
        compare(page.imageModel.count, 3);
        var marker = page.imageModel.get(0);
        verify(marker.title.indexOf("_Marker") > 0, marker.title);
        compare([marker.exposure, marker.gain], [stored.exposure, stored.gain], "the marker's list row");
        compare(refusal.exposureLogged(stored.exposure), logged + 1, "the log");
        compare(refusal.experimentEntries("WesternBlotExperiment", "exposureTime")[0], String(stored.exposure), "the experiment row");
        compare(refusal.captureRows(mark), ["点击采集: 预览曝光时间：500ms 像素合并： 2*2 增益：45"], "the audit row");
    }

    // A stored preview exposure within the settings' hour but past the box's end: one range
    // serves the box and the load, so the box, the settings in force, the camera and the marker's
    // rows name one value, never a box at its end over a camera at the stored value.
    function test_storedExposurePastTheBox() {
        verify(!page.kestrix, "a Tucsen camera");
        setSingle(300);
        leave();
        testProbe.setIniValue("Ini/camOption.ini", "CamOption/WBTSCurExposurePre", "250000.5");
        click(part(window.mainPage.body.homePage, "wbButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return page.cameraSetted && !page.cameraDialog.visible }, 10000);
        // Automatic exposure cancelled: the camera goes back to the stored exposure.
        if (page.cameraBar.aeRunning) {
            page.aeDialog.dialogClosedSignal();
            page.aeDialog.close();
        }
        tryVerify(function() { return !page.aeDialog.visible }, 5000);
        dismissMessages();
        var taken = CamOpts.wBTSCurExposurePre;
        verify(taken <= CamOpts.highest(CamOpts.WBTS_CurExposurePre), "the value in force is within the box: " + taken);
        compare(part(page.cameraBar, "exposureBox").realValue, taken, "the exposure box");
        tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - taken) < 0.001 }, 10000,
                  "the camera runs at the value shown: " + MainCtrl._WBTSGetExposure());

        var mark = auditMark();
        capture();
        tryVerify(function() { return page.captureFinished }, 30000, "the capture ends");
        var marker = page.imageModel.get(0);
        verify(marker.title.indexOf("_Marker") > 0, marker.title);
        compare(marker.exposure, taken, "the marker's list row");
        compare(refusal.experimentEntries("WesternBlotExperiment", "exposureTime")[0], String(taken), "the experiment row");
        var rows = refusal.captureRows(mark);
        compare(rows.length, 1);
        verify(rows[0].indexOf("预览曝光时间：" + taken + "ms") > 0, rows[0]);
    }
}
