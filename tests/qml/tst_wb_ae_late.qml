import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// Automatic exposure on the Western-blot page of the Tucsen cabinet with frames handed over
// late, 300 ms in read-out and 300 ms in transfer, fixed or jittered: from 7000 ms it ends within
// 1 % of where it ends with frames handed over at once, the camera holds what was stored, and the
// next capture is listed and audited at it.
WBPageCase {
    id: test
    name: "WBAutoExposureLate"
    // The readings of the last run, for a failure's message.
    property string readings: ""

    function setUpFile() {
        // A marker frame is taken, at the preview exposure.
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        setUpPage();
    }
    function tearDownFile() {
        testProbe.setCameraFrameDelays(0, 0, 0, 1);
        tearDownPage();
    }

    function typeExposure(ms) {
        var box = function() { return part(page, "exposureBox") };
        click(box);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        String(ms).split("").forEach(function(k) { keyClick(k) });
        keyClick(Qt.Key_Return);
        compare(box().realValue, ms);
    }
    // Automatic exposure from the camera bar, started on frames taken at start ms; what it stored.
    function exposureFrom(start) {
        typeExposure(start);
        tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - start) < 0.01 }, 10000, "the camera takes " + start);
        testProbe.clearLongestCameraExposure();
        tryVerify(function() { return testProbe.longestCameraExposure() > start - 0.01 }, 30000, "a frame at " + start + " ms");
        click(part(page, "aeButton"));
        tryVerify(function() { return page.aeDialog.opened }, 5000, "automatic exposure runs");
        tryVerify(function() {
            if (page.cameraBar.aeHistory.length)
                readings = JSON.stringify(page.cameraBar.aeHistory);
            return !page.cameraBar.aeRunning && !page.aeDialog.visible;
        }, 90000, "automatic exposure settles");
        dismissMessages();
        CamOpts.loadCamOptsByName(CamOpts.WBTS_CurExposurePre);
        return CamOpts.wBTSCurExposurePre;
    }

    function test_lateFramesEndWhereImmediateOnesEnd() {
        enter();
        verify(!page.kestrix);
        verify(page.lighton);
        var delays = [
            { name: "at once", readout: 0, transfer: 0, jitter: 0, seed: 1 },
            { name: "300 + 300 ms", readout: 1200, transfer: 1200, jitter: 0, seed: 1 },
            { name: "jittered", readout: 800, transfer: 800, jitter: 1600, seed: 7 }
        ];
        var ends = {};
        for (var i = 0; i < delays.length; ++i) {
            var d = delays[i];
            testProbe.setCameraFrameDelays(d.readout, d.transfer, d.jitter, d.seed);
            ends[d.name] = exposureFrom(7000);
            compare(part(page, "exposureBox").realValue, CamOpts.wBTSCurExposurePre, d.name + ": the box");
            tryVerify(function() { return Math.abs(MainCtrl._WBTSGetExposure() - CamOpts.wBTSCurExposurePre) < 0.0005 }, 10000,
                      d.name + ": the camera holds " + CamOpts.wBTSCurExposurePre + ", not " + MainCtrl._WBTSGetExposure());
        }
        testProbe.setCameraFrameDelays(0, 0, 0, 1);
        var what = JSON.stringify(ends) + " last run: " + readings;
        verify(ends["at once"] > 0.1 && ends["at once"] < 1000, what);
        verify(Math.abs(ends["300 + 300 ms"] - ends["at once"]) <= 0.01 * ends["at once"], what);
        verify(Math.abs(ends["jittered"] - ends["at once"]) <= 0.01 * ends["at once"], what);

        // The capture takes its marker at the exposure stored.
        var stored = CamOpts.wBTSCurExposurePre;
        setSingle(100);
        started.clear();
        var mark = auditMark();
        capture();
        tryVerify(function() { return page.captureFinished }, 30000);
        compare(page.imageModel.get(0).exposure, stored, "the list row");
        var clicked = auditSince(mark).filter(function(r) { return r.content.indexOf("Capture Clicked: ") === 0 });
        compare(clicked.length, 1);
        compare(clicked[0].content.indexOf("Preview exposure: " + stored + "ms"), "Capture Clicked: ".length, clicked[0].content);
    }
}
