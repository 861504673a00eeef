import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The Western-blot page of the Tucsen cabinet after automatic exposure has settled: the exposure
// box rules the live picture and the capture alike.
WBPageCase {
    id: test
    name: "WBAutoExposure"
    PictureProbe { id: probe; test: test }

    function setUpFile() {
        // A marker frame is taken, at the preview exposure.
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        setUpPage();
        // No timed lamp shut-off: the board counts it in the cabinet's time, which a slow run outlasts.
        MainCtrl.lightAutoShutDown(0);
    }
    function tearDownFile() { tearDownPage() }

    // Types ms into the exposure box as the operator does.
    function typeExposure(ms) {
        var box = function() { return part(page, "exposureBox") };
        click(box);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        String(ms).split("").forEach(function(k) { keyClick(k) });
        keyClick(Qt.Key_Return);
        compare(box().realValue, ms);
    }
    // The live picture once a few frames were taken at the camera's present exposure.
    function livePicture() {
        frames.clear();
        tryVerify(function() { return frames.count >= 3 }, 10000, "the preview goes on");
        return probe.shown(page.imageItem);
    }
    // The exposure the camera holds stays where the operator typed it, frame after frame.
    function cameraHolds(ms) {
        tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - ms) < 0.001 }, 5000,
                  "the camera takes " + ms + " ms, not " + MainCtrl._WBTSGetExposure());
        frames.clear();
        tryVerify(function() { return frames.count >= 4 }, 10000, "the preview goes on");
        compare(Math.round(MainCtrl._WBTSGetExposure() * 1000) / 1000, ms,
                "the camera keeps the exposure typed over the next frames");
    }

    function test_typedExposureRulesPreviewAndCapture() {
        verify(!page.kestrix);
        verify(page.lighton);
        click(part(page, "aeButton"));
        tryVerify(function() { return page.aeDialog.opened }, 5000, "automatic exposure runs");
        tryVerify(function() { return !page.cameraBar.aeRunning && !page.aeDialog.visible }, 40000,
                  "automatic exposure settles");
        dismissMessages();
        var found = CamOpts.wBTSCurExposurePre;
        verify(found > 0);
        compare(part(page, "exposureBox").realValue, found);

        // Two exposures well below what automatic exposure found, the second twice the first:
        // the picture brightens in proportion.
        // (A fraction of a millisecond, as automatic exposure finds them at high binnings.)
        var low = Math.max(1, Math.round(found / 8)) + 0.25;
        typeExposure(low);
        cameraHolds(low);
        var dim = livePicture();
        typeExposure(2 * low);
        cameraHolds(2 * low);
        var bright = livePicture();
        var ratio = bright.mean / Math.max(dim.mean, 0.5);
        verify(dim.mean > 1 && ratio > 1.6 && ratio < 2.4,
               "twice the exposure, twice as bright: " + dim.mean + " -> " + bright.mean);

        // The light closed and opened again: the picture comes back as it was at once, with the
        // exposure in the box, instead of one climbed in the dark.
        click(part(page, "lightCloseButton"));
        tryVerify(function() { return testProbe.cabinetLamps() === 0 }, 5000, "the light is off");
        livePicture();
        compare(Math.round(MainCtrl._WBTSGetExposure() * 1000) / 1000, 2 * low, "the dark does not change the exposure");
        click(part(page, "lightOpenButton"));
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 5000, "the light is on");
        livePicture();
        var again = livePicture();
        verify(Math.abs(again.mean - bright.mean) < 0.2 * bright.mean + 2,
               "the picture is as before the light went off: " + bright.mean + " -> " + again.mean);

        // The capture takes its marker at the exposure in the box, as the live picture showed it.
        setSingle(100);
        started.clear();
        var mark = auditMark();
        capture();
        tryVerify(function() { return page.captureFinished }, 30000);
        compare(page.imageModel.get(0).exposure, 2 * low);
        compare(CamOpts.wBTSCurExposurePre, 2 * low);
        // Its audit row names that exposure as the box shows it, not rounded to the millisecond.
        var clicked = auditSince(mark).filter(function(r) { return r.content.indexOf("Capture Clicked: ") === 0 });
        compare(clicked.length, 1);
        compare(clicked[0].content.indexOf("Preview exposure: " + (2 * low) + "ms"), "Capture Clicked: ".length, clicked[0].content);
    }
}
