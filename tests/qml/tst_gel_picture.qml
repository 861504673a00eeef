import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/GelCapture.js" as Gel

// The gel page's picture through captures on the Tucsen cabinet (an S60): the capture shows its
// stretched frame fitted, Org/Auto (its stored range) and the level sliders re-render it, a list click shows that
// entry, a dyed picture is shown; deleting the dyed entry between two captures, then a frame,
// removes exactly those entries' files and rows.
ShellTestCase {
    id: test
    name: "GelPicture"
    property var window: null
    property var page: null
    PictureProbe { id: probe; test: test }

    function setUpFile() {
        // Auto shows the range the controller finds only with automatic stretch on.
        UserOpts.isAutoStretch = true;
        UserOpts.saveUserOptsByName(UserOpts.OPT_IsAutoStretch);
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        page.loadFittedLights();
        testProbe.answerColourChoice("#0076ff");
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
        // The wheel's first move ends in automatic exposure.
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000);
    }
    function item() { return page.imageItem }
    function names() {
        var list = [];
        for (var i = 0; i < page.imageModel.count; ++i)
            list.push(page.imageModel.get(i).file);
        return list;
    }
    function fileName(path) { return path.substring(path.lastIndexOf("/") + 1) }
    function fileExists(path) { return testProbe.run("ls", [path]).trim() === path }
    function copies(name) { return testProbe.run("find", [UserOpts.imageSavePath, "-name", name]).trim() }
    function rowImages() {
        return testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                         "select imageNames from GelExperiment where name = '" + MainCtrl.curExpName + "'"]).trim();
    }
    function lightButton(type) { return part(page, "light_" + type) }
    function captureWith(light, exposure) {
        if (!lightButton(light).checked) {
            click(lightButton(light));
            previewReady();
        }
        CamOpts.gelTSCurExposurePre = exposure;
        CamOpts.saveCamOptsByName(CamOpts.GelTS_CurExposurePre);
        // A slow machine may still be restarting the preview, which ignores the change: ask
        // until the camera has it.
        tryVerify(function() {
            MainCtrl._GelTSPreExpChanged(exposure);
            return Math.abs(MainCtrl._GelTSGetExposure() - exposure) < 0.01;
        }, 10000, "the camera takes the exposure");
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 30000, "the capture ends");
    }
    function back() {
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 10000);
        previewReady();
    }
    function clickEntry(index) {
        clickListEntry(page, index);
    }
    function bothLanguages(name) {
        for (var i = 0; i < 2; ++i) {
            var zh = i === 0;
            translatorControl.loadLanguage(zh ? UserOpts.Chinese : UserOpts.English);
            settle(window.contentItem);
            var path = testProbe.screensDir() + "/" + (zh ? "zh_1.0" : "en_1.0") + "_gel_picture_" + name + ".png";
            var saved = null;
            verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
            tryVerify(function() { return saved !== null }, 5000);
            verify(saved, path);
        }
    }

    // A new binning changes the picture's size: the live view fits again, zoomed or not.
    function test_0_binningRefitsTheView() {
        click(part(page, "zoomInButton"));
        click(part(page, "zoomInButton"));
        click(part(page, "cameraSettingButton"));
        var other = part(page, "binning_0").checked ? "binning_1" : "binning_0";
        click(part(page, other));
        // The binning change switches automatic exposure on; this test needs only the frames.
        page.startAutoExposure(false);
        tryVerify(function() { return !page.aeDialog.visible }, 5000);
        previewReady();
        probe.verifyFitted(item());
        if (page.cameraBar.shown)
            click(part(page, "cameraSettingButton"));
    }

    function test_a_captureShowsItsStretchedFrameFitted() {
        click(part(page, "zoomInButton"));
        captureWith(EnumOBJ.White, 20);
        compare(page.imageList.currentIndex, 0);
        compare(item().imageIndex, 0);
        probe.verifyFitted(item());
        bothLanguages("capture");
    }

    function test_b_levelsReRenderThePicture() {
        var panel = function() { return part(page, "rightSlider").parent.parent };
        verify(panel().visible);
        // A gel capture records the range that clips 0.1 % at each end: Auto stretches to it.
        click(part(page, "autoButton"));
        var auto = probe.shown(item());
        var range = [panel().leftValue, panel().rightValue];
        verify(range[0] > 0 || range[1] < 65535, "Auto is a narrower range " + range);
        compare(part(panel(), "rangeText").text, range[0] + " - " + range[1]);
        bothLanguages("auto");
        click(part(page, "orgButton"));
        compare([panel().leftValue, panel().rightValue], [0, 65535]);
        var org = probe.waitFor(item(), function(s) { return s.digest !== auto.digest }, "Org differs from Auto");
        // The short capture is dark: the right level goes near the left end.
        probe.dragHandle(part(page, "rightSlider"), -part(page, "rightSlider").width);
        verify(panel().rightValue < 5000, "dragged " + panel().rightValue);
        // Levels set by hand are neither button's.
        verify(!part(page, "orgButton").checked && !part(page, "autoButton").checked, "no button highlighted");
        probe.waitFor(item(), function(s) { return s.mean > org.mean + 5 }, "the picture brightens");
        bothLanguages("levels");
        click(part(page, "autoButton"));
        verify(part(page, "autoButton").checked);
        compare([panel().leftValue, panel().rightValue], range);
        probe.waitFor(item(), function(s) { return s.digest === auto.digest }, "Auto again");
    }

    // A dyed entry between two captures, then deleted: the frames keep their files and rows.
    function test_c_dyedEntryDeletedBetweenCaptures() {
        clickEntryCheck(page, 0);
        click(part(page, "stainButton"));
        tryVerify(function() { return page.imageModel.count === 2 }, 10000, "the dyed picture is listed");
        var dyed = { path: page.imageModel.get(1).path, file: page.imageModel.get(1).file };
        verify(dyed.file !== "");
        compare(item().imageIndex, -4);
        probe.waitFor(item(), function(s) { return s.bluish > s.painted / 100 }, "the dyed picture is shown");
        clickEntryCheck(page, 0);

        back();
        captureWith(EnumOBJ.UV302C, 60);
        compare(page.imageList.currentIndex, 2);
        compare(item().imageIndex, 1);
        probe.verifyFitted(item());
        var first = page.imageModel.get(0).path, second = page.imageModel.get(2).path;

        // A list click shows that entry's picture.
        clickEntry(0);
        compare(item().imageIndex, 0);
        var one = probe.shown(item());
        clickEntry(2);
        compare(item().imageIndex, 1);
        probe.waitFor(item(), function(s) { return s.digest !== one.digest }, "the second capture's picture");
        clickEntry(0);
        probe.waitFor(item(), function(s) { return s.digest === one.digest }, "the first capture's picture again");

        var rowBefore = rowImages();
        verify(rowBefore.indexOf(fileName(first)) >= 0 && rowBefore.indexOf(fileName(second)) >= 0, rowBefore);
        clickEntryCheck(page, 1);
        page.deleteChecked();
        compare(page.imageModel.count, 2);
        compare(page.pseudoColorCount, 0);
        verify(!fileExists(dyed.path), dyed.path);
        compare(copies(fileName(dyed.path)), "");
        for (var k = 0; k < 2; ++k) {
            var path = [first, second][k];
            verify(fileExists(path), path);
            verify(copies(fileName(path)) !== "", "copy of " + path);
        }
        compare(rowImages(), rowBefore);
        compare([page.imageModel.get(0).path, page.imageModel.get(1).path], [first, second]);

        // Now the second frame, by its entry.
        clickEntryCheck(page, 1);
        page.deleteChecked();
        compare(page.imageModel.count, 1);
        verify(!fileExists(second), second);
        verify(fileExists(first), first);
        var rowAfter = rowImages();
        verify(rowAfter.indexOf(fileName(second)) < 0 && rowAfter.indexOf(fileName(first)) >= 0, rowAfter);
        compare(page.imageList.currentIndex, 0);
        compare(item().imageIndex, 0);
        probe.waitFor(item(), function(s) { return s.digest === one.digest }, "the first capture shown");
    }
    // The overlay filters draw on a dyed (colour) picture, which has no capture values of its
    // own: the frame's, outlined so that it reads on any colour.
    function test_d_watermarkOnTheDyedPicture() {
        var count = page.imageModel.count;
        clickEntryCheck(page, 0);
        click(part(page, "stainButton"));
        tryVerify(function() { return page.imageModel.count === count + 1 }, 10000, "the dyed picture is listed");
        clickEntryCheck(page, 0);
        compare(page.imageList.currentIndex, count);
        function exportShown(name, index) {
            click(part(page, "exportButton"));
            var exporter = null;
            tryVerify(function() { exporter = overlayDialog(window, "exportDialog"); return exporter && exporter.opened }, 5000);
            var target = testProbe.appDir() + "/" + name;
            verify(exporter.fileChosen("file://" + target, index), target);
            var message = null;
            tryVerify(function() { message = overlayDialog(window, "customMessageDialog"); return message && message.opened }, 5000);
            click(findChild(message.contentItem, "okButton"));
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
            return testProbe.filePictureStats(target, 0, 150, 420, 150);
        }
        var plain = exportShown("dyed.tif", 1);
        var marked = exportShown("dyed_mark.tif", 7);
        verify(plain.painted > 0 && marked.painted > 0);
        verify(marked.digest !== plain.digest, "the overlay is drawn");
        verify(marked.bright > plain.bright + 100 && marked.bluish > 0,
               "blue letters outlined " + JSON.stringify(plain) + " " + JSON.stringify(marked));
    }
}
