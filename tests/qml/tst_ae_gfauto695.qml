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
// Frames handed over late, by a fixed or a jittered read-out and transfer, end it where frames
// handed over at once do, and the next capture is taken at what was stored. Frames of two
// exposures still on their way, judged to the same new one, end no run before a frame at it.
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
    // The page has nothing under way: the wheel's moves after the light and their automatic
    // exposure are over.
    function quiet() {
        waitCapturePageIdle(page);
    }
    function previewReady() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 60000);
    }
    // Automatic exposure from the camera bar, started on frames taken at start ms; where it ends.
    function exposureFrom(row, start) {
        // A wheel move (and the automatic exposure after it) may still come while the camera
        // takes its first frame at start: then the page is let settle again.
        for (var attempt = 0; attempt < 5; ++attempt) {
            quiet();
            tryVerify(function() {
                MainCtrl[row.setExposure](start);
                return Math.abs(MainCtrl[row.cameraExposure]() - start) < 0.01;
            }, 10000, "the camera takes the exposure");
            testProbe.clearLongestCameraExposure();
            tryVerify(function() { return testProbe.longestCameraExposure() > start - 0.01 }, 30000, "a frame at " + start + " ms");
            if (!popupShown(window) && !page.cameraBar.aeOn && Math.abs(MainCtrl[row.cameraExposure]() - start) < 0.01)
                break;
        }
        click(part(page.cameraBar, "aeButton"));
        verify(page.cameraBar.aeOn, "automatic exposure runs; open: " + JSON.stringify(openPopups()));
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

    // The operator sets another exposure and starts automatic exposure at once, while a frame
    // of the old one is still on its way and slow frames come seconds apart: frames of both
    // exposures are judged to the same new one. The run ends only on a frame taken at the
    // exposure it stores, and that one is stored and held.
    function test_aRunEndsOnAFrameTakenAtWhatItStores_data() {
        return test_lateFramesEndWhereImmediateOnesEnd_data();
    }
    function test_aRunEndsOnAFrameTakenAtWhatItStores(row) {
        enter(row);
        testProbe.setCameraFrameDelays(6000, 0, 0, 1);
        waitCapturePageIdle(page);
        tryVerify(function() {
            MainCtrl[row.setExposure](2);
            return Math.abs(MainCtrl.tucsenFrameExposure() - 2) < 0.01;
        }, 30000, "a frame at 2 ms");
        MainCtrl[row.setExposure](4);
        tryVerify(function() { return Math.abs(MainCtrl[row.cameraExposure]() - 4) < 0.01 }, 10000, "the camera takes 4 ms");
        click(part(page.cameraBar, "aeButton"));
        verify(page.cameraBar.aeOn);
        tryVerify(function() { return !page.cameraBar.aeOn && !page.aeDialog.visible }, 90000, "the exposure settles");
        testProbe.setCameraFrameDelays(0, 0, 0, 1);
        var history = page.aeHistory;
        var last = history[history.length - 1];
        var what = JSON.stringify(history);
        verify(Math.abs(last.taken - last.exposure) <= 0.05, "settled on a frame taken at " + last.taken + ": " + what);
        CamOpts.loadCamOptsByName(row.option);
        compare(CamOpts[row.stored], Math.round(last.exposure * 1000) / 1000, what);
        tryVerify(function() { return Math.abs(MainCtrl[row.cameraExposure]() - CamOpts[row.stored]) < 0.0005 }, 10000,
                  "the camera holds " + CamOpts[row.stored]);
    }

    function names(item, depth) {
        var out = String(item) + (item.objectName ? "#" + item.objectName : "") + (item.text ? "'" + item.text + "'" : "");
        if (depth > 0 && item.children.length)
            out += "[" + Array.prototype.map.call(item.children, function(c) { return names(c, depth - 1) }).join(",") + "]";
        return out;
    }
    function openPopups() {
        var open = [];
        for (var i = 0; i < window.overlay.children.length; ++i) {
            var c = window.overlay.children[i];
            if (c.visible)
                open.push(names(c, 3));
        }
        return open;
    }
    // The page entered with its light on and idle.
    function enter(row) {
        if (page && page.entered && page !== window.mainPage.body.pages[row.page])
            leaveCapturePage(window, page);
        page = window.mainPage.body.pages[row.page];
        if (!page.entered) {
            tryVerify(function() { return !popupShown(window) }, 10000, "no popup: " + JSON.stringify(openPopups()));
            click(part(window.mainPage.body.homePage, row.homeButton));
            tryVerify(function() { return page.visible && page.entered }, 60000, "entered; open: " + JSON.stringify(openPopups()));
        }
        previewReady();
        if (row.white && !part(page, "light_" + EnumOBJ.White).checked) {
            click(part(page, "light_" + EnumOBJ.White));
            previewReady();
        }
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 10000, "the light is on");
    }
    function lastRowExposure(table) {
        var text = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                             "SELECT exposureTime FROM " + table + " ORDER BY rowid DESC LIMIT 1"]).trim();
        return text.split(",").slice(-2)[0];
    }

    // Frames 300 ms late in read-out and 300 ms in transfer, fixed or jittered: automatic exposure
    // from 7000 ms ends within 1 % of where it ends with frames handed over at once, the camera
    // holds what was stored, and the next capture is listed, logged, recorded and audited at it.
    function test_lateFramesEndWhereImmediateOnesEnd_data() {
        return [
            { tag: "gel", page: 3, homeButton: "gelButton", white: false, setExposure: "_GelTSPreExpChanged",
              cameraExposure: "_GelTSGetExposure", option: CamOpts.GelTS_CurExposurePre, stored: "gelTSCurExposurePre",
              table: "GelExperiment" },
            { tag: "multi-fluorescence", page: 5, homeButton: "fluButton", white: true, setExposure: "_MultTSPreExpChanged",
              cameraExposure: "_MultTSGetExposure", option: CamOpts.MultTS_CurExposurePre, stored: "multTSCurExposurePre",
              table: "" }
        ];
    }
    function test_lateFramesEndWhereImmediateOnesEnd(row) {
        enter(row);
        var delays = [
            { name: "at once", readout: 0, transfer: 0, jitter: 0, seed: 1 },
            { name: "300 + 300 ms", readout: 1200, transfer: 1200, jitter: 0, seed: 1 },
            { name: "jittered", readout: 800, transfer: 800, jitter: 1600, seed: 7 }
        ];
        var ends = {};
        for (var i = 0; i < delays.length; ++i) {
            var d = delays[i];
            testProbe.setCameraFrameDelays(d.readout, d.transfer, d.jitter, d.seed);
            ends[d.name] = exposureFrom(row, 7000);
            // The camera holds what was stored, frame after frame.
            CamOpts.loadCamOptsByName(row.option);
            compare(CamOpts[row.stored], Math.round(ends[d.name] * 1000) / 1000, d.name + ": stored");
            tryVerify(function() { return Math.abs(MainCtrl[row.cameraExposure]() - CamOpts[row.stored]) < 0.0005 }, 10000,
                      d.name + ": the camera holds " + CamOpts[row.stored] + ", not " + MainCtrl[row.cameraExposure]());
        }
        testProbe.setCameraFrameDelays(0, 0, 0, 1);
        var what = JSON.stringify(ends);
        verify(ends["at once"] > 1 && ends["at once"] < 1000, what);
        verify(Math.abs(ends["300 + 300 ms"] - ends["at once"]) <= 0.01 * ends["at once"], what);
        verify(Math.abs(ends["jittered"] - ends["at once"]) <= 0.01 * ends["at once"], what);
        if (!row.table)
            return;

        // The next capture, without a run of its own, at the exposure stored.
        if (page.aeBox.checked)
            click(part(page, "aeBox"));
        if (page.afBox.checked)
            click(part(page, "afBox"));
        var stored = CamOpts[row.stored];
        var logged = testProbe.logCount("当前采集时间： " + stored);
        var count = page.imageModel.count;
        var mark = auditMark();
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        compare(page.imageModel.get(count).exposure, stored, "the list row");
        compare(testProbe.logCount("当前采集时间： " + stored), logged + 1, "the log");
        compare(lastRowExposure(row.table), String(stored), "the experiment row");
        var clicked = auditSince(mark).filter(function(r) { return r.content.indexOf("Capture Clicked: ") === 0 });
        compare(clicked.length, 1);
        compare(clicked[0].content.indexOf("Preview exposure: " + stored + "ms"), "Capture Clicked: ".length, clicked[0].content);
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 15000);
    }
}
