import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/FlatField.js" as FFC

// The flat-field calibration as the operator runs it on the virtual cabinet (an S60, the plain
// configuration) emptied but for the white plate: the tips ask for that whole, the status walks
// its texts in order, and the run leaves the camera as it found it, fit for a white-light picture
// behind no filter. Then the capture's Edit without the image-analysis program.
ShellTestCase {
    id: test
    name: "GelFlatFieldPlate"
    property var window: null
    property var page: null
    // The status texts as the panel showed them, and the exposure automatic exposure found at no
    // filter before the first pair.
    property var statuses: []
    property real noFilterExposure: -1
    SignalSpy { id: exposed; target: MainCtrl; signalName: "setAEFinished" }

    readonly property string tips: "Flat field correction is about to begin, please do not control the lighting or shoot\n"
                                   + "Make sure that your current cabin is empty and place the white light plate"

    Connections {
        target: test.page ? test.wizard() : null
        function onStatusChanged() {
            test.statuses.push(test.wizard().status);
            if (test.wizard().status === "Prepare to shoot bright field")
                test.noFilterExposure = CamOpts.gelTSCurExposurePre;
        }
    }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarkerVisible = false;
        testProbe.setCabinetSample(false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(wizard());
        wizard().stepInterval = 150;
        // The lamps stay lit through the run (scaled down, the timed shut-down comes in seconds).
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        idle();
    }
    function tearDownFile() {
        translatorControl.loadLanguage(UserOpts.English);
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        testProbe.setCabinetSample(true);
        window.destroy();
    }

    // The page's calibration, looked up each time it is asked.
    function wizard() { return findChild(page, "flatFieldWizard") }

    // Whatever a failed case left open closes before the next one.
    function cleanupEach() {
        translatorControl.loadLanguage(UserOpts.English);
        var dialog;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null) {
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
        }
    }
    // No dialog of the page open and no automatic exposure running.
    function idle() {
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000, "the page is idle");
    }
    function message() {
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog && dialog.opened }, 15000,
                  "a message opens");
        return dialog;
    }
    // Answers the open message by its button and waits until it has gone (the dialog is only
    // compared after the click, never read).
    function answer(button) {
        var dialog = overlayDialog(window, "customMessageDialog");
        click(function() { return findChild(overlayDialog(window, "customMessageDialog").contentItem, button) });
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
    }
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }

    // Both lines of the tips, whole and without scrolling, in either language.
    function test_a_tipsShowTheirWholeText_data() {
        return [
            { tag: "zh", language: UserOpts.Chinese, prefix: "zh_1.0" },
            { tag: "en", language: UserOpts.English, prefix: "en_1.0" }
        ];
    }
    function test_a_tipsShowTheirWholeText(row) {
        translatorControl.loadLanguage(row.language);
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
        click(part(page, "ffcStartButton"));
        var dialog = message();
        var lines = tips.split("\n");
        compare(dialog.bodyText, qsTranslate("FlatFieldWizard", lines[0]) + "\n" + qsTranslate("FlatFieldWizard", lines[1]));
        if (row.language === UserOpts.English)
            compare(dialog.bodyText, tips);
        var text = findChild(dialog.contentItem, "messageText");
        verify(!text.truncated, "cut off");
        var body = findChild(dialog.contentItem, "messageBody");
        verify(text.lineCount >= 2);
        verify(text.implicitHeight <= body.height + 0.5, text.implicitHeight + " in " + body.height);
        verify(!body.interactive, "no scrolling needed");
        // Inside the window, the answer buttons below the text.
        var yes = findChild(dialog.contentItem, "yesButton");
        var textBottom = text.mapToItem(window.contentItem, 0, text.implicitHeight).y;
        verify(yes.mapToItem(window.contentItem, 0, 0).y >= textBottom, "the buttons below the text");
        verify(dialog.y >= 0 && dialog.y + dialog.height <= window.height);
        shoot(row.prefix + "_gel_ffc_tips");
        answer("noButton");
        verify(!wizard().active);
        translatorControl.loadLanguage(UserOpts.English);
    }

    // On the plate: the texts in their order, "Calculating" only once every pair is taken, and the
    // camera back at the exposure of before the run when the wheel is back; a white-light capture
    // then is neither saturated nor dark.
    function test_b_runLeavesTheCameraFitForNoFilter() {
        var white = function() { return part(page, "light_" + EnumOBJ.White) };
        if (!white().checked)
            click(white);
        idle();
        // The operator's own exposure for the plate, which the run must leave as it found it.
        exposed.clear();
        page.startAutoExposure(true);
        tryVerify(function() { return exposed.count > 0 }, 30000, "automatic exposure ends");
        idle();
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
        CamOpts.loadCurGelTSCamOpts();
        var before = [CamOpts.gelTSCurBinning, CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain];
        statuses = [];
        click(part(page, "ffcStartButton"));
        message();
        answer("yesButton");
        verify(wizard().active);
        tryVerify(function() { return wizard().step === -1 }, 60000, "the run ends");
        // (A warning of automatic exposure told meanwhile is closed.)
        messageSaying(window, "Calibration Success!");
        answer("okButton");
        var shownTexts = statuses.slice();
        tryVerify(function() { return testProbe.cabinetFilter() === 0 && !page.filterDialog.visible }, 10000,
                  "the wheel is back at no filter");
        compare(page.curFilterPos, 0);
        verify(noFilterExposure > 0);
        // The page exposes as before the run, not as automatic exposure found on the plate.
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - before[1]) < 1e-6 }, 10000,
                  "the camera exposes as before: " + MainCtrl._GelTSGetExposure() + " ms, not " + before[1]);
        CamOpts.loadCurGelTSCamOpts();
        compare([CamOpts.gelTSCurBinning, CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain], before);
        fuzzyCompare(part(page, "exposureBox").realValue, before[1], 0.001);

        // With the correction on, the plate is the white level itself: the picture the camera
        // takes is looked at with it off.
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
        verify(part(page, "ffcSwitch").checked);
        click(function() { return part(page, "ffcSwitch") });
        verify(!MainCtrl.isFFC());
        verify(white().checked);
        tryVerify(function() { return (testProbe.cabinetLamps() & (1 << 1)) !== 0 }, 5000, "the white light is on");
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 30000, "the capture ends");
        var path = page.imageModel.get(count).path;
        var levels = testProbe.pictureLevels(path);
        var what = path + ": " + JSON.stringify(levels);
        verify(levels.mean >= 0.20 && levels.mean <= 0.90, what);
        verify(levels.saturated < 0.001, what);
        // An even field, darker only towards the corners.
        verify(levels.low > 0.4 * levels.median, what);

        compare(shownTexts, ["Set Camera Binning", "Auto Exposure...", "Prepare to shoot bright field", "Prepare to shoot dark field",
                             "Auto Exposure...", "Shoot light field for 590nm", "Shoot dark field for 590nm", "Calculating",
                             "Calibration success"]);
    }

    // Edit on the capture page with no image-analysis program, or one that cannot start: the
    // operator is told, and no copy of the picture stays in the application folder.
    function test_c_editWithoutTheAnalysisProgram_data() {
        return [
            { tag: "missing", program: "" },
            { tag: "cannot start", program: "not a program" }
        ];
    }
    function test_c_editWithoutTheAnalysisProgram(row) {
        if (!page.captureFinished) {
            var count = page.imageModel.count;
            click(part(page, "captureButton"));
            tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 30000, "the capture ends");
        }
        var program = testProbe.appDir() + "/Veldrin_boxed";
        testProbe.run("rm", ["-f", program]);
        if (row.program !== "") {
            testProbe.run("sh", ["-c", "printf '%s' \"$1\" > \"$0\" && chmod +x \"$0\"", program, row.program]);
            verify(testProbe.run("ls", [program]).trim() === program);
        }
        var before = testProbe.run("ls", ["-1", testProbe.appDir()]);
        var picture = page.imageModel.get(page.imageList.currentIndex).path;
        var copy = picture.substring(picture.lastIndexOf("/") + 1);
        click(part(page, "editButton"));
        compare(message().bodyText, "The image-analysis program is missing or could not be started.");
        answer("okButton");
        compare(testProbe.run("ls", ["-1", testProbe.appDir()]), before);
        verify(before.indexOf(copy) < 0, copy + " left in " + before);
        testProbe.run("rm", ["-f", program]);
    }
}
