import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// The single-gel cabinet's exposure pop-up: a resolution mode clicked, then at once an exposure
// typed, while the camera is still being set up anew (its frame on its way is read out late and
// its abort refused, so the preview's stop ends only after the typing). The exposure in force
// once the preview runs again is the typed one: box, option, file and camera agree, and the
// capture is listed, logged and audited at it.
ShellTestCase {
    id: test
    name: "GelBinningTypedS20Mini"
    property var window: null
    property var page: null
    readonly property int gain: 45

    CameraRefusal { id: helper; test: test }
    SignalSpy { id: frames; target: MainCtrl; signalName: "imageChanged" }

    function inside(item, ancestor) {
        for (var at = item; at; at = at.parent)
            if (at === ancestor)
                return true;
        return false;
    }

    // Read-out of every frame, in cabinet milliseconds (0: none).
    function slowCamera(readoutMs) {
        testProbe.run("sh", ["-c", "printf 'cameraReadoutMs=%s\\n' \"$2\" > \"$1/virtualCabinet.ini\"", "sh",
                             testProbe.appDir(), String(readoutMs)]);
    }
    function setUpFile() {
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        helper.window = window;
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        setManual("exposureButton", "exposureSettingDialog");
        setManual("focusButton", "focusSettingDialog");
        tryVerify(function() { return !page.exposureAuto && !page.focusAuto });
    }
    function tearDownFile() {
        slowCamera(0);
        if (overlayDialog(window, "exposureSettingDialog"))
            closePopup("exposureSettingDialog");
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function cleanupEach() {
        slowCamera(0);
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
    function popupPart(name) {
        return function() { return findChild(overlayDialog(window, "exposureSettingDialog").contentItem, name) };
    }
    function iniValues() {
        return ["GelTSCurExposurePre", "GelTSCurBinning"].map(function(key) {
            return testProbe.iniValue("Ini/camOption.ini", "CamOption/" + key);
        });
    }

    // Each row starts in the other mode, so that its click changes the binning.
    function test_exposureTypedAfterTheModeHolds_data() {
        return [
            { tag: "standard", from: "hiResButton", button: "standardButton", typed: 320, bin: 2, binText: "2*2" },
            { tag: "high resolution", from: "standardButton", button: "hiResButton", typed: 1270, bin: 1, binText: "1*1" },
        ];
    }
    function test_exposureTypedAfterTheModeHolds(row) {
        idle();
        openPopup("exposureButton", "exposureSettingDialog");
        if (!popupPart(row.from)().checked) {
            click(popupPart(row.from));
            tryVerify(function() { return page.cameraDialog.visible }, 5000, "the camera is set up anew");
            idle();
        }
        helper.type(popupPart("gainBox"), String(gain));
        // From the next frame on a frame is read out for 3 s, and the stop waits for the one on
        // its way: the mode's camera is set up anew only after the typing below.
        slowCamera(150000);
        testProbe.scriptCamera("TUCAM_Buf_AbortWait", [0x80000000]);
        frames.clear();
        tryVerify(function() { return frames.count > 0 }, 10000, "a frame comes");
        var mark = auditMark();
        var logged = helper.exposureLogged(row.typed);

        click(popupPart(row.button));
        verify(page.cameraDialog.visible, "the camera is set up anew");
        // "Camera Setting..." takes the clicks: the operator goes on by keyboard.
        for (var i = 0; i < 6 && !inside(window.activeFocusItem, popupPart("exposureBox")()); ++i)
            keyClick(Qt.Key_Tab);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        var text = String(row.typed);
        for (var k = 0; k < text.length; ++k)
            keyClick(text[k]);
        keyClick(Qt.Key_Return);
        verify(inside(window.activeFocusItem, popupPart("exposureBox")()), "typed into the exposure box");
        slowCamera(0);
        frames.clear();
        // The frame on its way, then frames of the restarted preview.
        tryVerify(function() { return frames.count >= 3 && !page.cameraDialog.visible }, 30000, "the preview runs again");
        idle();

        compare(popupPart("exposureBox")().value, row.typed, "the exposure box");
        verify(popupPart(row.button)().checked, "the mode button");
        compare(CamOpts.gelTSCurExposurePre, row.typed, "the exposure in force");
        compare(iniValues(), [String(row.typed), String(row.bin === 2 ? MainCtrl.sum2BinIndex : 0)], "the file");
        compare(MainCtrl._GelTSGetExposure(), row.typed, "the camera's exposure");
        compare(MainCtrl._GelTSGetGain(), gain, "the camera's gain");
        closePopup("exposureSettingDialog");

        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        var entry = page.imageModel.get(count);
        compare([entry.exposure, entry.gain, entry.bin], [row.typed, gain, row.bin], "the list row");
        compare(helper.exposureLogged(row.typed), logged + 1, "the log");
        compare(helper.captureRows(mark), ["点击采集: 曝光时间: " + row.typed + "ms 像素合并: " + row.binText
                                           + " 增益: " + gain], "the audit row");
    }
}
