import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// The cut region of the single-gel cabinet (an S20Mini): drawn and confirmed, the live view
// frames it, and the capture keeps only the region — in its file, on the screen and in the
// export.
ShellTestCase {
    id: test
    name: "GelCutS20Mini"
    property var window: null
    property var page: null
    PictureProbe { id: probe; test: test }

    function setUpFile() {
        UserOpts.isAutoStretch = true;
        UserOpts.saveUserOptsByName(UserOpts.OPT_IsAutoStretch);
        // The door closed, the white table lights the gel; the cabinet's own lamp shut-off
        // (seconds at this time scale) stays out of the way.
        testProbe.setCabinetDoor(false, false);
        MainCtrl.lightAutoShutDown(255);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible }, 10000);
        tryVerify(function() { return page.imageItem.getTempRect().width > 0 }, 10000, "a frame is drawn");
    }
    function tearDownFile() {
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        window.destroy();
    }
    function item() { return page.imageItem }
    // The window in language as build/screens/<prefix>_gel_cut_s20mini_capture.png.
    function shoot(prefix, language) {
        translatorControl.loadLanguage(language);
        settle(window.contentItem);
        var screen = testProbe.screensDir() + "/" + prefix + "_gel_cut_s20mini_capture.png";
        var written = null;
        verify(window.contentItem.parent.grabToImage(function(result) { written = result.saveToFile(screen) }));
        tryVerify(function() { return written !== null }, 5000);
        verify(written, screen);
    }
    function size(text) { var p = String(text).split("x"); return { width: Number(p[0]), height: Number(p[1]) } }

    function test_cutShowsAndExportsTheRegion() {
        // Automatic exposure from the exposure pop-up: the lit gel, not a white field.
        click(part(page, "exposureButton"));
        var exposure = null;
        tryVerify(function() { exposure = overlayDialog(window, "exposureSettingDialog"); return exposure && exposure.opened });
        if (!exposure.isAuto)
            click(findChild(exposure.contentItem, "autoButton"));
        click(findChild(exposure.contentItem, "aeButton"));
        tryVerify(function() { return !page.exposureAuto && !page.aeDialog.visible }, 30000, "automatic exposure ends");
        exposure.close();
        tryVerify(function() { return overlayDialog(window, "exposureSettingDialog") === null });
        verify(testProbe.cabinetLamps() !== 0, "the white table is lit");

        click(part(page, "fitButton"));
        tryVerify(function() { return item().getTempRect().x >= 0 && item().getTempRect().width > 0 }, 5000);
        var live = probe.shown(item());
        compare(live.reddish, 0, "no region framed yet");

        // A tall region in the left half of the picture, drawn on the chooser and confirmed.
        click(part(page, "cutButton"));
        var chooser = page.cutChooser;
        tryCompare(chooser, "visible", true);
        var x0 = chooser.width * 0.1, y0 = chooser.height * 0.15;
        var x1 = chooser.width * 0.35, y1 = chooser.height * 0.85;
        mousePress(chooser, x0, y0);
        mouseMove(chooser, (x0 + x1) / 2, (y0 + y1) / 2);
        mouseMove(chooser, x1, y1);
        mouseRelease(chooser, x1, y1);
        verify(chooser.confirmable);
        var scale = item().mScale;
        var region = { width: Math.round(chooser.selection.width / scale), height: Math.round(chooser.selection.height / scale) };
        click(findChild(chooser, "confirmButton"));
        tryVerify(function() { return page.cutOn }, 5000, "the region is set");

        // The live view frames the region the capture will keep.
        probe.waitFor(item(), function(s) { return s.reddish > 50 }, "the region is framed in red");

        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 60000, "the capture ends");
        var path = page.imageModel.get(count).path;
        var saved = size(testProbe.pictureSize(path));
        // The gel as lit: neither dark nor saturated.
        var levels = testProbe.pictureLevels(path);
        verify(levels.mean > 0.05 && levels.saturated < 0.01, JSON.stringify(levels));
        compare(saved.width, region.width, "saved width");
        compare(saved.height, region.height, "saved height");

        // The captured picture on screen is the region, fitted: its proportions, unframed.
        var shown = probe.verifyFitted(item());
        var w = shown.right - shown.left + 1, h = shown.bottom - shown.top + 1;
        verify(Math.abs(w / h - saved.width / saved.height) < 0.03,
               "shown " + w + "x" + h + " as the region " + saved.width + "x" + saved.height);
        compare(shown.reddish, 0, "no frame on the captured picture");
        shoot("zh_1.0", UserOpts.Chinese);
        shoot("en_1.0", UserOpts.English);

        // The export writes the region too.
        page.selectEntry(count);
        click(part(page, "exportButton"));
        var exporter = null;
        tryVerify(function() { exporter = overlayDialog(window, "exportDialog"); return exporter && exporter.opened }, 5000);
        var target = testProbe.appDir() + "/cut_export.tif";
        exporter.fileChosen("file://" + target, 1);
        var message = null;
        tryVerify(function() { message = overlayDialog(window, "customMessageDialog"); return message && message.opened }, 10000);
        compare(message.bodyText, "Export success!");
        click(findChild(message.contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
        compare(testProbe.pictureSize(target), saved.width + "x" + saved.height);
        verify(testProbe.isTiffAt(target, 600));
    }
}
