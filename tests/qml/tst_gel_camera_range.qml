import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// The gel page's exposure and gain boxes take only what the camera takes (its shortest exposure
// is 0.1 ms, its gains 1 to 255): a value typed outside is refused where the operator sees it,
// and nothing is stored, sent or audited; the camera and the next capture's list, log,
// experiment and audit rows stay at the value before. An exposure the camera refuses all the same
// is not recorded as used.
ShellTestCase {
    id: test
    name: "GelCameraRange"
    property var window: null
    property var page: null
    readonly property var stored: ({ exposure: 500, gain: 45, binning: 1 })

    CameraRefusal { id: refusal; test: test }
    NumberBoxTyping { id: typing; test: test }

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
    function initEach() {
        idle();
        if (!page.cameraBar.shown)
            click(part(page.cameraBar, "cameraSettingButton"));
        verify(page.cameraBar.shown);
    }
    function tearDownFile() {
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function cleanupEach() {
        refusal.closeMessages();
        if (page.captureFinished) {
            click(part(page, "backButton"));
            tryVerify(function() { return !page.captureFinished }, 15000);
        }
    }
    // The preview runs and no automatic exposure, wheel move or camera set-up is under way.
    function idle() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() {
            return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible && !page.cameraBar.aeOn;
        }, 60000, "the page is idle");
    }
    function box(name) { return function() { return part(page.cameraBar, name) } }
    function iniValues() {
        return ["GelTSCurExposurePre", "GelTSCurGain"].map(function(key) {
            return testProbe.iniValue("Ini/camOption.ini", "CamOption/" + key);
        });
    }
    function storeSettings() {
        if (page.cameraBar.binningIndex !== stored.binning) {
            click(box("binning_" + stored.binning));
            idle();
        }
        refusal.type(box("exposureBox"), String(stored.exposure));
        refusal.type(box("gainBox"), String(stored.gain));
        compare(iniValues(), [String(stored.exposure), String(stored.gain)]);
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - stored.exposure) < 0.01
                                      && MainCtrl._GelTSGetGain() === stored.gain }, 10000, "the camera takes them");
        typing.cameraSettled();
    }
    // The capture started now is listed, logged, recorded and audited at the stored settings.
    function capturedAtTheStoredSettings(mark, logged) {
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        var entry = page.imageModel.get(count);
        compare([entry.exposure, entry.gain], [stored.exposure, stored.gain], "the list row");
        compare(refusal.exposureLogged(stored.exposure), logged + 1, "the log");
        compare([refusal.experimentEntries("GelExperiment", "exposureTime").pop(),
                 refusal.experimentEntries("GelExperiment", "gain").pop()],
                [String(stored.exposure), String(stored.gain)], "the experiment row");
        compare(refusal.captureRows(mark), ["点击采集: 预览曝光时间：500ms 像素合并： 标准(2*2) 增益：45"], "the audit row");
    }

    function test_valueOutsideTheCameraRangeIsRefused_data() {
        return [
            { tag: "exposure 0", box: "exposureBox", keys: "0" },
            { tag: "exposure 0,05", box: "exposureBox", keys: "0,05" },
            { tag: "gain 0", box: "gainBox", keys: "0" },
            { tag: "gain 256", box: "gainBox", keys: "256" },
        ];
    }
    function test_valueOutsideTheCameraRangeIsRefused(row) {
        storeSettings();
        var mark = auditMark();
        var logged = refusal.exposureLogged(stored.exposure);
        var typed = typing.type(box(row.box), row.keys);
        verify(typed.redAfter > 20, "the box shows the refusal (" + typed.redAfter + " red pixels)");
        if (row.tag === "exposure 0")
            shootRefusal();
        compare(part(page.cameraBar, "exposureBox").realValue, stored.exposure, "the exposure box");
        compare(part(page.cameraBar, "gainBox").value, stored.gain, "the gain box");
        compare(typed.shown, part(page.cameraBar, row.box).displayText, "the box shows its value");
        compare([CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain], [stored.exposure, stored.gain], "the settings in force");
        compare(iniValues(), [String(stored.exposure), String(stored.gain)], "the file");
        compare(typed.sent(), [], "nothing sent to the camera");
        compare(MainCtrl._GelTSGetExposure(), stored.exposure, "the camera's exposure");
        compare(MainCtrl._GelTSGetGain(), stored.gain, "the camera's gain");
        compare(auditSince(mark).length, 0, "nothing changed, nothing audited");
        compare(overlayDialog(window, "customMessageDialog"), null, "no message: the box itself shows the refusal");
        capturedAtTheStoredSettings(mark, logged);
    }

    // Sent past the boxes, an exposure the camera refuses: the camera keeps the stored one, and
    // the capture is recorded at it, never at the refused one.
    function test_exposureTheCameraRefusesIsNotRecorded() {
        storeSettings();
        var mark = auditMark();
        var logged = refusal.exposureLogged(stored.exposure);
        MainCtrl._GelTSPreExpChanged(0.05);
        tryVerify(function() { return testProbe.logCount("the camera refused the preview exposure") > 0 }, 10000,
                  "the camera refuses it");
        compare(MainCtrl._GelTSGetExposure(), stored.exposure, "the camera's exposure");
        compare(CamOpts.gelTSCurExposurePre, stored.exposure, "the exposure in force");
        compare(part(page.cameraBar, "exposureBox").realValue, stored.exposure, "the exposure box");
        capturedAtTheStoredSettings(mark, logged);
    }

    // A stored exposure within the settings' hour but past the box's end: one range serves the
    // box and the load, so the box, the settings in force, the camera and the capture's rows all
    // name the value the load falls back to, never a box at its end over a camera at the stored.
    function test_storedExposurePastTheBox() {
        // The window made anew on the stored file, as at a start.
        leaveCapturePage(window, page);
        window.destroy();
        testProbe.setIniValue("Ini/camOption.ini", "CamOption/GelTSCurExposurePre", "100000");
        setUpFile();
        initEach();
        var taken = CamOpts.gelTSCurExposurePre;
        verify(taken <= CamOpts.highest(CamOpts.GelTS_CurExposurePre), "the value in force is within the box: " + taken);
        compare(part(page.cameraBar, "exposureBox").realValue, taken, "the exposure box");
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - taken) < 0.001 }, 10000,
                  "the camera runs at the value shown: " + MainCtrl._GelTSGetExposure());
        typing.cameraSettled();

        var mark = auditMark();
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        compare(page.imageModel.get(count).exposure, taken, "the list row");
        compare(refusal.experimentEntries("GelExperiment", "exposureTime").pop(), String(taken), "the experiment row");
        var rows = refusal.captureRows(mark);
        compare(rows.length, 1);
        verify(rows[0].indexOf("预览曝光时间：" + taken + "ms") > 0, rows[0]);
        compare(MainCtrl._GelTSGetExposure(), taken, "the camera's exposure after the capture");
    }

    function shootRefusal() {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/en_1.0_gel_exposure_outside_range.png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
}
