import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The end of a gel capture on the S60, whose board lights the gel sources by the 0xF1 lists: the
// lamp the page shows off is off on the board, put out by its own byte; colour-marker frames are
// lit white alone; the highlighted entry is the picture shown; the report of a full-resolution
// capture holds its picture.
ShellTestCase {
    id: test
    name: "GelCaptureEnd"
    property var window: null
    property var page: null
    PictureProbe { id: probe; test: test }
    SignalSpy { id: reportSpy; target: MainCtrl; signalName: "exportFinished" }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        page.loadFittedLights();
        // The cabinet's own lamp shut-off (minutes, seconds at this time scale) stays out of the way.
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        previewReady();
    }
    function tearDownFile() {
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        window.destroy();
    }
    function previewReady() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000);
    }
    function lightButton(type) { return part(page, "light_" + type) }
    function noLightChecked() {
        for (var i = 0; i < page.lights.length; ++i)
            if (lightButton(page.lights[i]).checked)
                return false;
        return true;
    }
    function setColourMarker(on) {
        UserOpts.colorMarkerVisible = true;
        var box = part(page, "colorBox");
        if (box.checked !== on)
            click(part(page, "colorBox"));
        compare(UserOpts.colorMarker, on);
    }
    // A capture under light (with the colour marker when marker is set); the entries it added.
    function capture(light, marker) {
        if (page.captureFinished) {
            click(part(page, "backButton"));
            tryVerify(function() { return !page.captureFinished }, 10000);
            previewReady();
        }
        if (!lightButton(light).checked) {
            click(lightButton(light));
            previewReady();
        }
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 5000, "the light is lit");
        setColourMarker(marker);
        CamOpts.gelTSCurExposurePre = 20;
        CamOpts.saveCamOptsByName(CamOpts.GelTS_CurExposurePre);
        tryVerify(function() {
            MainCtrl._GelTSPreExpChanged(20);
            return Math.abs(MainCtrl._GelTSGetExposure() - 20) < 0.01;
        }, 10000, "the camera takes the exposure");
        testProbe.clearLog();
        var count = page.imageModel.count;
        var added = marker ? 2 : 1;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + added }, 60000,
                  "the capture ends");
        return count;
    }
    function size(text) { var p = String(text).split("x"); return { width: Number(p[0]), height: Number(p[1]) } }

    // Each source goes out by the off byte of its own list, named in the log by its own name; the
    // S20Mini's lamp codes are never sent. Under a UV lamp the colour marker's frames come only
    // after the UV lamp is out.
    function test_captureEndPutsTheLitLampOut_data() {
        return [
            { tag: "white", light: EnumOBJ.White, marker: false, off: 0xC2, log: "光源关闭。" },
            { tag: "UV302C", light: EnumOBJ.UV302C, marker: false, off: 0xC3, log: "UV302_1关闭。" },
            { tag: "UV302C with colour marker", light: EnumOBJ.UV302C, marker: true, off: 0xC3, log: "UV302_1关闭。" },
            { tag: "white with colour marker", light: EnumOBJ.White, marker: true, off: 0xC2, log: "光源关闭。" }
        ];
    }
    function test_captureEndPutsTheLitLampOut(row) {
        var first = capture(row.light, row.marker);
        tryVerify(function() { return testProbe.cabinetLamps() === 0 }, 5000,
                  "no lamp lit on the board: " + testProbe.cabinetLamps());
        verify(noLightChecked(), "the page shows every light off");
        compare(testProbe.logCount("S20Mini"), 0);
        // The marker's white lamp goes out with the power; a lamp that lit the capture otherwise
        // goes out by its own byte, which the board's echo names.
        if (!row.marker || row.light !== EnumOBJ.White) {
            verify(testProbe.boardFrames(0xF1, row.off) >= 1, "the lamp went out by its own byte");
            tryVerify(function() { return testProbe.logCount(row.log) > 0 }, 5000, "the board's echo names it");
        }
        if (!row.marker)
            return;
        var start = testProbe.logIndexOf("开始拍摄彩色marker");
        verify(start >= 0);
        // The first marker frame waits for the wheel's 535 nm filter.
        var firstFilter = testProbe.boardFrameIndex(0xF2, 0x12, start);
        verify(firstFilter > start, "the marker turned the wheel");
        if (row.light !== EnumOBJ.White) {
            var out = testProbe.boardFrameIndex(0xF1, row.off, start);
            verify(out > start && out < firstFilter, "the UV lamp is out before the marker's frames: " + [start, out, firstFilter]);
        }

        // The marker is the highlighted entry and the picture shown, in colour, without histogram.
        var last = first + 1;
        compare(page.imageList.currentIndex, last);
        verify(page.imageModel.get(last).file !== "");
        compare(String(page.imageItem.imageName), page.imageModel.get(last).file);
        verify(!page.histogramShow);
        probe.waitFor(function() { return page.imageItem }, function(s) { return s.painted > 0 && s.coloured > s.painted / 200 },
                      "the colour marker is painted");
        // The frame's entry shows the frame with its histogram again (the row looked up after the
        // layout has settled: delegates are rebuilt).
        settle(page.imageList);
        var entry = findChild(page.imageList, "imageEntry_" + first);
        verify(entry !== null);
        mouseClick(entry, entry.width * 0.6, entry.height / 2);
        compare(page.imageList.currentIndex, first);
        verify(page.histogramShow);
        probe.waitFor(function() { return page.imageItem }, function(s) { return s.painted > 0 && s.coloured < s.painted / 1000 },
                      "the grey frame is painted");
    }

    // A capture at 1 x 1: the report (whose picture is the capture enlarged twice) is written
    // with its picture.
    function test_reportOfAFullResolutionCapture() {
        if (page.captureFinished) {
            click(part(page, "backButton"));
            tryVerify(function() { return !page.captureFinished }, 10000);
            previewReady();
        }
        if (!page.cameraBar.shown)
            click(part(page, "cameraSettingButton"));
        tryVerify(function() { return part(page, "binning_0").visible });
        click(part(page, "binning_0"));
        compare(CamOpts.gelTSCurBinning, 0);
        previewReady();
        var index = capture(EnumOBJ.White, false);
        var captured = size(testProbe.pictureSize(page.imageModel.get(index).path));
        verify(captured.width > 2600 && captured.height > 2000, JSON.stringify(captured));

        var document = testProbe.appDir() + "/full resolution.docx";
        click(part(page, "exportButton"));
        var exporter = null;
        tryVerify(function() { exporter = overlayDialog(window, "exportDialog"); return exporter && exporter.opened }, 5000);
        reportSpy.clear();
        exporter.documentChosen("file://" + encodeURI(document));
        exporter = null;
        tryVerify(function() { return reportSpy.count === 1 }, 60000, "the report ends");
        compare(reportSpy.signalArguments[0][0], true, String(reportSpy.signalArguments[0][2]));
        compare(testProbe.logCount("picture too large"), 0);
        var media = testProbe.run("sh", ["-c", "unzip -p \"$1\" word/media/picture1.png | file -b -", "sh", document]);
        verify(media.indexOf("PNG image data, " + 2 * captured.width + " x " + 2 * captured.height) === 0, media);
        messageSaying(window, "Export success!");
        settle(window.contentItem);
        mouseClick(findChild(overlayDialog(window, "customMessageDialog").contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
    }
}
