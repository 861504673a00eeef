import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The flat-field calibration an operator can trust, run on the virtual cabinet the test file
// names: the cabinet emptied by its own switch file while the tips show, the run on the plate and
// a corrected capture that is even but keeps the picture's level; the run with the sample left
// in refused and the earlier references kept; the page's binning, exposure, gain and wheel back
// as they were however the run ends; and the correction switch showing the stored state after a
// restart. Each case is a function the test files call in order.
ShellTestCase {
    id: test
    property var window: null
    // The autofocus search's moves of the lens before a capture.
    SignalSpy { id: searchSteps; target: MainCtrl; signalName: "sig_FocusMove" }
    // Screenshot names: build/screens/zh_1.0_gel_ffc_<what>_<machine>.png.
    property string machine: ""

    readonly property string refusal: "The picture is not an even white field, so it cannot serve as a flat-field reference. "
                                      + "The cabinet must be empty, with the white light plate in place. The previous calibration is kept."

    function page() { return window.mainPage.body.pages[3] }
    function wizard() { return findChild(page(), "flatFieldWizard") }
    function switchFile() { return testProbe.appDir() + "/virtualCabinet.ini" }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarkerVisible = false;
        UserOpts.isAutoStretch = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_IsAutoStretch);
        // A closed door keeps the lamps of the door cabinets lit.
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        wizard().stepInterval = 150;
        // The cabinet's own lamp shut-off runs on the cabinet's time (its longest, 255 minutes,
        // is five minutes at this time scale), the searches before the single-gel cabinet's
        // captures on the machine's: off, so that no lamp goes out under a slow machine's capture.
        MainCtrl.lightAutoShutDown(0);
        enterPage();
    }
    function tearDownFile() {
        translatorControl.loadLanguage(UserOpts.English);
        testProbe.run("rm", ["-f", switchFile()]);
        testProbe.setCabinetSample(true);
        leavePage();
        window.destroy();
    }
    function cleanupEach() {
        translatorControl.loadLanguage(UserOpts.English);
        var w = wizard();
        if (w.active)
            w.cancel();
        closeMessages();
    }

    function enterPage() {
        if (!page().entered)
            click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page().previewing }, 10000, "the preview runs");
        idle();
    }
    function leavePage() {
        if (!page().entered)
            return;
        leaveCapturePage(window, page());
        tryVerify(function() { return !MainCtrl.isInFFC() }, 10000, "the wizard has ended");
    }
    // No dialog of the page open and no automatic exposure running; its warnings closed.
    function idle() {
        tryVerify(function() { var p = page(); return !p.cameraDialog.visible && !p.filterDialog.visible && !p.aeDialog.visible
                                                       && !p.cameraBar.aeOn }, 30000, "the page is idle");
        closeMessages();
    }
    function closeMessages() {
        tryVerify(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            if (dialog && dialog.visible)
                dialog.close();
            return overlayDialog(window, "customMessageDialog") === null;
        }, 10000, "the messages close");
    }
    // The open message's text once one is open ("" at the deadline).
    function openMessage() {
        var text = "";
        tryVerify(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            if (dialog && dialog.opened)
                text = dialog.bodyText;
            return text !== "";
        }, 60000, "a message opens");
        return text;
    }
    // Waits for the message that says text (closing others, an automatic exposure's), answers it.
    function answerMessage(text, button) {
        tryVerify(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            if (dialog && dialog.opened && dialog.bodyText !== text)
                dialog.close();
            return dialog && dialog.opened && dialog.bodyText === text;
        }, 60000, "a message says: " + text);
        click(findChild(overlayDialog(window, "customMessageDialog").contentItem, button));
        tryVerify(function() { var d = overlayDialog(window, "customMessageDialog"); return d === null || d.bodyText !== text },
                  10000, "the message closes");
    }
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
    // The operator's switch of the virtual cabinet; the next frames see it.
    function placeSample(inPlace) {
        testProbe.run("sh", ["-c", "printf '[Cabinet]\\nsample=%s\\n' \"$1\" > \"$0\"", switchFile(), inPlace ? "in" : "out"]);
        tryVerify(function() { return testProbe.cabinetSampleInPlace() === inPlace }, 10000,
                  inPlace ? "the sample is back" : "the cabinet is empty");
    }
    // The page's camera state as the run must leave it.
    function cameraState() {
        CamOpts.loadCurGelTSCamOpts();
        return { binning: CamOpts.gelTSCurBinning, exposure: CamOpts.gelTSCurExposurePre, gain: CamOpts.gelTSCurGain,
                 filter: page().curFilterPos, shownBinning: page().cameraBar.binningIndex };
    }
    // A binning and an exposure with decimals other than the run's own, as an operator leaves them.
    function prepareCamera(binning, exposure) {
        var bar = page().cameraBar;
        if (bar.binningIndex !== binning)
            bar.chooseBinning(binning);
        idle();
        page().cameraBar.exposureChosen(exposure);
        page().cameraBar.load();
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - exposure) < 1e-6 }, 10000, "the camera exposes so");
        var state = cameraState();
        compare(state.binning, binning);
        compare(state.exposure, exposure);
        return state;
    }
    function verifyPutBack(before, how) {
        // (The single-gel cabinet has no wheel: its page says -1.)
        tryVerify(function() { return testProbe.cabinetFilter() === Math.max(0, before.filter) && !page().filterDialog.visible },
                  15000, how + ": the wheel is back");
        var after = cameraState();
        compare(after.binning, before.binning, how + ": binning");
        compare(after.exposure, before.exposure, how + ": exposure");
        compare(after.gain, before.gain, how + ": gain");
        compare(after.filter, before.filter, how + ": filter");
        compare(after.shownBinning, before.binning, how + ": binning shown");
        fuzzyCompare(part(page(), "exposureBox").realValue, before.exposure, 1e-6);
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - before.exposure) < 1e-6 }, 10000,
                  how + ": the camera exposes " + MainCtrl._GelTSGetExposure() + " ms, not " + before.exposure);
        verify(!MainCtrl.isInFFC(), how);
    }
    function startRun(whileTipsShow) {
        if (!page().ffcVisible)
            click(part(page(), "ffcButton"));
        click(part(page(), "ffcStartButton"));
        var tips = qsTranslate("FlatFieldWizard", "Flat field correction is about to begin, please do not control the lighting or shoot");
        compare(openMessage().indexOf(tips), 0);
        if (whileTipsShow)
            whileTipsShow();
        answerMessage(overlayDialog(window, "customMessageDialog").bodyText, "yesButton");
        verify(wizard().active);
    }
    function captureFile() {
        var count = page().imageModel.count;
        searchSteps.clear();
        click(part(page(), "captureButton"));
        // The single-gel cabinet focuses before it captures: on the bare plate, or on a field the
        // camera saturates, its search finds nothing to rate, walks the lens's whole travel at
        // the pace the machine hands the frames over, and says so.
        tryVerifyStepwise(function() { return page().captureFinished && page().imageModel.count === count + 1 },
                          function() { return searchSteps.count }, 60000, "the capture ends");
        var said = overlayDialog(window, "customMessageDialog");
        if (said && said.opened && said.bodyText.indexOf("Autofocus found no focus") === 0)
            answerMessage(said.bodyText, "okButton");
        return page().imageModel.get(count).path;
    }
    function backToPreview() {
        click(part(page(), "backButton"));
        tryVerify(function() { return !page().captureFinished && page().previewing }, 15000, "the preview again");
        idle();
    }
    // Mean grey (0..255) of the middle of a picture file and of its top-left corner.
    function regions(path) {
        var size = String(testProbe.pictureSize(path)).split("x");
        var w = Number(size[0]), h = Number(size[1]);
        verify(w > 0 && h > 0, path);
        var middle = testProbe.filePictureStats(path, Math.round(w * 3 / 8), Math.round(h * 5 / 8), Math.round(w / 4), Math.round(h / 4));
        var corner = testProbe.filePictureStats(path, 0, h, Math.round(w / 20), Math.round(h / 20));
        return { middle: middle.mean, corner: corner.mean, levels: testProbe.pictureLevels(path) };
    }
    function correctionFiles() {
        return testProbe.run("sh", ["-c", "cd \"$0\"/CorrectionData 2>/dev/null && md5sum * 2>/dev/null", testProbe.appDir()]);
    }

    // Emptied by the switch while the tips show: the run succeeds, the page is as before, and a
    // capture of the gel put back is even to the corners but keeps its level in the middle.
    function plateRunCorrectsEvenly() {
        var before = prepareCamera(1, 23.375);
        var stepsAfterTips = -1;
        startRun(function() { placeSample(false); });
        tryVerify(function() { return wizard().step === -1 }, 90000, "the run ends");
        answerMessage("Calibration Success!", "okButton");
        verifyPutBack(before, "success");
        verify(MainCtrl.isAlreadyFFC());
        verify(UserOpts.isFFCOpen && MainCtrl.isFFC());
        placeSample(true);
        idle();

        translatorControl.loadLanguage(UserOpts.Chinese);
        var corrected = regions(captureFile());
        shoot("zh_1.0_gel_ffc_corrected_" + machine);
        translatorControl.loadLanguage(UserOpts.English);
        backToPreview();
        if (!page().ffcVisible)
            click(part(page(), "ffcButton"));
        click(part(page(), "ffcSwitch"));
        verify(!MainCtrl.isFFC());
        var raw = regions(captureFile());
        backToPreview();
        click(part(page(), "ffcSwitch"));
        verify(MainCtrl.isFFC());

        var what = "corrected " + JSON.stringify(corrected) + " raw " + JSON.stringify(raw);
        verify(corrected.levels.saturated < 0.01 && corrected.levels.high < 0.99, what);
        verify(corrected.levels.mean > 0.1 && corrected.levels.mean < 0.9, what);
        verify(Math.abs(corrected.middle - raw.middle) <= 0.05 * raw.middle, what);
        // The fall-off towards the corners is gone from the corrected picture only.
        verify(raw.corner < 0.8 * raw.middle, what);
        verify(corrected.corner > 0.9 * corrected.middle, what);
    }

    // The sample left in: the first bright reference is refused, the run ends with the message,
    // the references of before stay on disk and in use, and the page is as before.
    function sampleInPlaceIsRefused() {
        placeSample(true);
        var stored = correctionFiles();
        verify(stored.indexOf("pBufferLight.data") >= 0, stored);
        var before = prepareCamera(0, 41.625);
        translatorControl.loadLanguage(UserOpts.Chinese);
        startRun();
        var zh = qsTranslate("FlatFieldWizard", refusal);
        verify(zh !== refusal, "the refusal has its Chinese");
        tryVerify(function() { return !wizard().active }, 90000, "the run ends");
        var text = openMessage();
        compare(text, zh);
        shoot("zh_1.0_gel_ffc_refused_" + machine);
        answerMessage(zh, "okButton");
        translatorControl.loadLanguage(UserOpts.English);
        compare(wizard().status, "Calibration failed");
        compare(part(page(), "ffcStatus").text, "Calibration failed");
        compare(correctionFiles(), stored);
        verify(MainCtrl.isAlreadyFFC(), "the stored references are in memory again");
        verify(UserOpts.isFFCOpen && MainCtrl.isFFC());
        verifyPutBack(before, "refusal");
    }

    // Cancelled at any step: the page is as before, the exposure to its last decimal.
    function cancelCases() {
        return [
            { tag: "while exposing", step: 0 },
            { tag: "at the bright field", step: 1 }
        ];
    }
    function cancelPutsBackTheCamera(row) {
        placeSample(false);
        var before = prepareCamera(1, 155.909);
        startRun();
        tryVerify(function() { var w = wizard(); return w.active && w.step === row.step && (row.step > 0 || page().cameraBar.aeOn) },
                  60000, "the run gets there");
        if (page().aeDialog.opened)
            click(findChild(page().aeDialog.contentItem, "cancelButton"));
        else
            click(part(page(), "ffcCancelButton"));
        verify(!wizard().active);
        compare(wizard().status, "Calibration cancelled");
        verifyPutBack(before, "cancel");
        // However far the run got, the plate's calibration of before is in force again.
        verify(MainCtrl.isAlreadyFFC(), "the calibration of before");
        placeSample(true);
    }

    // After a restart with the correction stored on, the switch shows ON; one click turns the
    // correction off and shows OFF, and a capture then keeps the fall-off.
    function switchShowsTheStoredState() {
        leavePage();
        // The program's memory says off, the file on: as after a restart that reads it.
        UserOpts.isFFCOpen = false;
        testProbe.setIniValue("Ini/userOption.ini", "UserOption/isFFCOpen", "true");
        enterPage();
        // The page reads the stored state once the lens has moved at entry (the camera may still
        // correct from before the page was left: that alone says nothing of the entry).
        tryVerify(function() { return UserOpts.isFFCOpen && MainCtrl.isFFC() }, 10000, "the stored correction applies");
        verify(MainCtrl.isAlreadyFFC(), "the plate's calibration is stored");
        prepareCamera(1, 23.375);
        if (!page().ffcVisible)
            click(part(page(), "ffcButton"));
        verify(part(page(), "ffcSwitch").checked, "the switch shows ON");
        click(part(page(), "ffcSwitch"));
        verify(!part(page(), "ffcSwitch").checked, "the switch shows OFF");
        verify(!UserOpts.isFFCOpen);
        verify(!MainCtrl.isFFC());
        compare(testProbe.iniValue("Ini/userOption.ini", "UserOption/isFFCOpen"), "false");
        var raw = regions(captureFile());
        verify(raw.corner < 0.8 * raw.middle, "uncorrected: " + JSON.stringify(raw));
        backToPreview();
        if (!page().ffcVisible)
            click(part(page(), "ffcButton"));
        click(part(page(), "ffcSwitch"));
        verify(part(page(), "ffcSwitch").checked);
        verify(UserOpts.isFFCOpen && MainCtrl.isFFC());
    }
}
