import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// Keys typed into the multi-fluorescence page's millisecond box of an Ormivex_GF_Auto695: a comma
// is the point of a whole-millisecond box, a letter or a minus is refused where the operator sees
// it.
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
    function idle() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        var since = Date.now();
        tryVerify(function() {
            if (page.cameraDialog.visible || page.filterDialog.visible || page.aeDialog.visible || page.cameraBar.aeOn)
                since = Date.now();
            return Date.now() - since > 2000;
        }, 60000, "the page is idle");
    }
    function box() { return part(page, "milliBox") }
    function camera() { return MainCtrl._MultTSGetExposure() }
    function stored() { return testProbe.iniValue("Ini/camOption.ini", "CamOption/MultTSCurExposurePre") }
    function setExposure(ms) {
        typing.type(box, String(ms));
        tryVerify(function() { return Math.abs(camera() - ms) < 0.01 }, 10000, "the camera takes " + ms + " ms");
        compare(Number(stored()), ms);
    }

    function test_typedKeys_data() { return typing.rows(0) }
    function test_typedKeys(row) {
        setExposure(80);
        typing.check(row, typing.type(box, row.keys), 80, box, camera, stored);
    }
}
