import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0

// Automatic exposure cancelled on the Western-blot page of the Tucsen cabinet while the camera
// climbs behind a closed light: the box shows the exposure it showed before the run and the
// camera takes it again.
WBPageCase {
    id: test
    name: "WBAutoExposureCancel"

    function setUpFile() { setUpPage() }
    function tearDownFile() { tearDownPage() }

    function test_cancelledExposurePutsTheCameraBack() {
        verify(!page.kestrix);
        var box = part(page, "exposureBox");
        click(box);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        "100".split("").forEach(function(k) { keyClick(k) });
        keyClick(Qt.Key_Return);
        compare(part(page, "exposureBox").realValue, 100);
        tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - 100) < 0.001 }, 10000, "the camera takes 100 ms");
        if (page.lighton)
            click(part(page, "lightCloseButton"));
        tryVerify(function() { return testProbe.cabinetLamps() === 0 }, 5000, "the light is off");

        click(part(page, "aeButton"));
        tryVerify(function() { return page.aeDialog.opened }, 5000, "automatic exposure runs");
        tryVerify(function() { return part(page, "exposureBox").realValue > 2000 }, 60000, "the box follows the climb in the dark");
        click(findChild(page.aeDialog.contentItem, "cancelButton"));
        tryVerify(function() { return !page.aeDialog.visible && !page.cameraBar.aeRunning }, 30000, "the run ends");
        compare(part(page, "exposureBox").realValue, 100, "the box shows the exposure before the run");
        CamOpts.loadCamOptsByName(CamOpts.WBTS_CurExposurePre);
        compare(CamOpts.wBTSCurExposurePre, 100);
        tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - 100) < 0.001 }, 30000,
                  "the camera is back at 100 ms, not " + MainCtrl._WBTSGetExposure());
        frames.clear();
        tryVerify(function() { return frames.count >= 4 }, 10000, "the preview goes on");
        compare(Math.round(MainCtrl._WBTSGetExposure() * 1000) / 1000, 100, "the camera keeps it");
    }
}
