import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// Keys typed into the multi-fluorescence page's millisecond box of an Ormivex_GF_Auto695: a comma
// is the point of a whole-millisecond box, a letter or a minus is refused where the operator sees
// it. While the warning about a 0 ms exposure is up, it has the keys: digits typed meanwhile
// reach neither the box nor the camera, and Enter closes it.
ShellTestCase {
    id: test
    name: "MultTypedKeysGF695"
    property var window: null
    property var page: null
    NumberBoxTyping { id: typing; test: test }

    function setUpFile() {
        testProbe.setCabinetDoor(false, false);
        MainCtrl.lightAutoShutDown(255);
        window = makeWindow(true);
        page = window.mainPage.body.pages[5];
        click(part(window.mainPage.body.homePage, "fluButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        // The preview exposure is the millisecond box alone.
        part(page, "minuteBox").value = 0;
        part(page, "secondBox").value = 0;
    }
    function tearDownFile() {
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    // The page has nothing under way: the wheel's moves after the light and their automatic
    // exposure are over.
    function idle() {
        waitCapturePageIdle(page);
    }
    function box() { return part(page, "milliBox") }
    function camera() { return MainCtrl._MultTSGetExposure() }
    function stored() { return testProbe.iniValue("Ini/camOption.ini", "CamOption/MultTSCurExposurePre") }
    function setExposure(ms) {
        typing.type(box, String(ms));
        tryVerify(function() { return Math.abs(camera() - ms) < 0.01 }, 10000, "the camera takes " + ms + " ms");
        compare(Number(stored()), ms);
        typing.cameraSettled();
    }

    function test_typedKeys_data() { return typing.rows(0) }
    function test_typedKeys(row) {
        setExposure(80);
        typing.check(row, typing.type(box, row.keys), 80, box, camera, stored);
    }

    // "0" typed: the camera cannot take it and the warning shows; "507" typed over it goes nowhere.
    function test_keysWhileTheWarningShowsGoNowhere() {
        setExposure(77);
        var mark = testProbe.cameraExposuresSet().length;
        click(box);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_Delete);
        keyClick("0");
        var warning = messageSaying(window, "The camera cannot expose for 0 ms.");
        verify(warning.opened);
        "507".split("").forEach(function(k) { keyClick(k) });
        compare(box().value, 77, "the box");
        compare(box().contentItem.text, "077");
        compare(Number(stored()), 77, "the stored exposure");
        tryVerify(function() { return Math.abs(camera() - 77) < 0.01 }, 10000, "the camera keeps 77 ms, not " + camera());
        verify(overlayDialog(window, "customMessageDialog") !== null, "the warning is still up");

        keyClick(Qt.Key_Return);
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null }, 5000, "Enter closes the warning");
        compare(box().value, 77, "the box");
        compare(Number(stored()), 77, "the stored exposure");
        var sent = testProbe.cameraExposuresSet().slice(mark);
        verify(sent.every(function(ms) { return ms === 77 }), "the camera was sent " + JSON.stringify(sent));
        // The keys are the box's again.
        verify(box().contentItem.activeFocus, "the focus is back in the box");
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick("6");
        keyClick(Qt.Key_Return);
        compare(box().value, 6);
        tryVerify(function() { return Math.abs(camera() - 6) < 0.01 }, 10000, "the camera takes 6 ms");
    }
}
