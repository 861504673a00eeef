import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// Automatic exposure on the gel and the multi-fluorescence pages of a cabinet that detects its
// light table and its door (an Ormivex_GF_Auto695). The camera takes a new exposure from the frame
// after the one on its way, and at this time scale a long frame outlasts several polls: from a
// long exposure the page still ends where it ends from a short one, on a picture that is not white.
ShellTestCase {
    id: test
    name: "AutoExposureGF695"
    property var window: null
    property var page: null
    PictureProbe { id: probe; test: test }

    function setUpFile() {
        testProbe.setCabinetDoor(false, false);
        MainCtrl.lightAutoShutDown(255);
        window = makeWindow(true);
    }
    function tearDownFile() {
        if (page && page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    // The page idle for a while: the wheel's moves after the light (one may follow seconds
    // later) and their automatic exposure are over.
    function quiet() {
        var since = Date.now();
        tryVerify(function() {
            if (page.cameraDialog.visible || page.filterDialog.visible || page.aeDialog.visible || page.cameraBar.aeOn)
                since = Date.now();
            return Date.now() - since > 2000;
        }, 60000, "the page is idle");
    }
    function previewReady() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 60000);
    }
    // Automatic exposure from the camera bar, started on frames taken at start ms; where it ends.
    function exposureFrom(row, start) {
        quiet();
        tryVerify(function() {
            MainCtrl[row.setExposure](start);
            return Math.abs(MainCtrl[row.cameraExposure]() - start) < 0.01;
        }, 10000, "the camera takes the exposure");
        testProbe.clearLongestCameraExposure();
        tryVerify(function() { return testProbe.longestCameraExposure() > start - 0.01 }, 30000, "a frame at " + start + " ms");
        click(part(page.cameraBar, "aeButton"));
        verify(page.cameraBar.aeOn);
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 90000, "the exposure settles");
        var history = page.aeHistory;
        return history[history.length - 1].exposure;
    }

    // The gel page lights the table the board reports; the multi-fluorescence page runs under
    // its white light.
    function test_automaticExposureEndsWhereverItStarts_data() {
        return [
            { tag: "gel", page: 3, homeButton: "gelButton", white: false, setExposure: "_GelTSPreExpChanged",
              cameraExposure: "_GelTSGetExposure", option: CamOpts.GelTS_CurExposurePre, stored: "gelTSCurExposurePre" },
            { tag: "multi-fluorescence", page: 5, homeButton: "fluButton", white: true, setExposure: "_MultTSPreExpChanged",
              cameraExposure: "_MultTSGetExposure", option: CamOpts.MultTS_CurExposurePre, stored: "multTSCurExposurePre" }
        ];
    }
    function test_automaticExposureEndsWhereverItStarts(row) {
        if (page && page.entered)
            leaveCapturePage(window, page);
        page = window.mainPage.body.pages[row.page];
        verify(page.boardSensing && !page.singleGel, "a cabinet that detects its light table");
        click(part(window.mainPage.body.homePage, row.homeButton));
        tryVerify(function() { return page.visible && page.entered });
        previewReady();
        if (row.white && !part(page, "light_" + EnumOBJ.White).checked) {
            click(part(page, "light_" + EnumOBJ.White));
            previewReady();
        }
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 10000, "the light is on");

        var fromShort = exposureFrom(row, 100);
        var fromLong = exposureFrom(row, 7000);
        var what = JSON.stringify({ fromShort: fromShort, fromLong: fromLong });
        verify(Math.abs(fromLong - fromShort) <= 0.1 * fromShort, what);
        CamOpts.loadCamOptsByName(row.option);
        compare(CamOpts[row.stored], Math.round(fromLong * 1000) / 1000);
        var shown = probe.waitFor(function() { return page.imageItem }, function(s) { return s.painted > 0 },
                                  "the live picture");
        verify(shown.mean > 25 && shown.mean < 230, what + " " + JSON.stringify(shown));
    }
}
