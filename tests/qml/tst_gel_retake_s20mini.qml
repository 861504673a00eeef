import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// A retake on the single-gel cabinet by hand: the page lights the lamp again as the preview
// restarts, and the retake's picture is taken under it once the board has switched it, not in
// the dark before (a board slow with its lamps makes the wait visible).
ShellTestCase {
    id: test
    name: "GelRetakeS20Mini"
    property var window: null
    property var page: null

    function setUpFile() {
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        UserOpts.isAutoStretch = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_IsAutoStretch);
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        // Both pop-ups by hand: the capture is taken at the first preview frame it can.
        setManual("exposureButton", "exposureSettingDialog");
        setManual("focusButton", "focusSettingDialog");
        tryVerify(function() { return !page.exposureAuto && !page.focusAuto });
    }
    function tearDownFile() {
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function idle() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.aeDialog.visible && !page.afDialog.visible
                                      && !page.lensDialog.visible }, 60000, "the page is idle");
    }
    function setManual(button, name) {
        click(part(page, button));
        var popup = null;
        tryVerify(function() { popup = overlayDialog(window, name); return popup && popup.opened }, 5000, name);
        if (popup.isAuto)
            click(findChild(popup.contentItem, "manualButton"));
        overlayDialog(window, name).close();
        tryVerify(function() { return overlayDialog(window, name) === null }, 5000);
    }
    // Mean grey of the middle of a picture file.
    function middleMean(path) {
        var size = String(testProbe.pictureSize(path)).split("x");
        var w = Number(size[0]), h = Number(size[1]);
        verify(w > 0 && h > 0, path);
        return testProbe.filePictureStats(path, Math.round(w / 4), Math.round(h * 3 / 4), Math.round(w / 2), Math.round(h / 2)).mean;
    }
    function captured(count) {
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        return middleMean(page.imageModel.get(count).path);
    }

    function test_retakeIsTakenUnderTheLight() {
        var white = part(page, "light_" + EnumOBJ.White);
        if (!white.checked)
            click(white);
        tryVerify(function() { return MainCtrl.litLight() === EnumOBJ.White }, 10000, "the board confirmed the white light");
        idle();
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        var first = captured(count);
        verify(first > 20, "a lit picture " + first);
        // The capture's end puts the lamp out.
        tryVerify(function() { return testProbe.cabinetLamps() === 0 }, 10000, "the lamp is out");

        // The board answers the board-type query and the light command most of a second late.
        testProbe.delayBoardRequests(0xF1, 800, 2);
        click(part(page, "reCaptureButton"));
        var retake = captured(count + 1);
        verify(Math.abs(retake - first) < 0.25 * first, JSON.stringify({ first: first, retake: retake }));
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 15000);
    }
}
