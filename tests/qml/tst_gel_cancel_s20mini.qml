import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The single-gel cabinet's capture the operator cancelled in its autofocus ends there: a later
// automatic exposure (the pop-up's own, the flat-field calibration's) takes no picture, writes no
// file, row or copy, and the calibration succeeds. The white light's button shows what the board
// has lit.
ShellTestCase {
    id: test
    name: "GelCancelS20Mini"
    property var window: null
    property var page: null
    property string folder: ""

    function wizard() { return findChild(page, "flatFieldWizard") }
    function switchFile() { return testProbe.appDir() + "/virtualCabinet.ini" }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        folder = testProbe.appDir() + "/images";
        testProbe.run("mkdir", ["-p", folder]);
        UserOpts.imageSavePath = folder;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ImageSavePath);
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        wizard().stepInterval = 150;
        MainCtrl.lightAutoShutDown(255);
        tryVerify(function() { return testProbe.logCount("初始化S20Mini镜头成功。") > 0 }, 20000, "the lens is up");
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
    }
    function tearDownFile() {
        testProbe.run("rm", ["-f", switchFile()]);
        testProbe.setCabinetSample(true);
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function idle() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.afDialog.visible && !page.cameraBar.aeOn }, 60000, "the page is idle");
    }
    // What a capture leaves behind: pictures in the image folder, the page's list, the
    // experiment rows and their pictures, the capture thread's starts.
    function traces() {
        return {
            copies: testProbe.run("sh", ["-c", "find \"$0\" -name '*.tif' | wc -l", folder]).trim(),
            listed: page.imageModel.count,
            rows: testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                            "SELECT count(*) || '|' || group_concat(imageNames, ';') FROM GelExperiment"]).trim(),
            captures: testProbe.logCount("_GelTSCapture.")
        };
    }
    // The preview goes on: frames keep coming where a capture would have stopped them.
    function previewGoesOn() {
        var frames = 0;
        var counter = function() { ++frames };
        MainCtrl.imageChanged.connect(counter);
        tryVerify(function() { return frames >= 5 || !page.previewing }, 30000, "frames come");
        MainCtrl.imageChanged.disconnect(counter);
        verify(page.previewing && !page.progressDialog.visible && !page.captureFinished, "no capture started");
    }
    function answerMessage(text, button) {
        tryVerify(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            if (dialog && dialog.opened && dialog.bodyText !== text)
                dialog.close();
            return dialog && dialog.opened && dialog.bodyText === text;
        }, 90000, "a message says: " + text);
        click(findChild(overlayDialog(window, "customMessageDialog").contentItem, button));
        tryVerify(function() { var d = overlayDialog(window, "customMessageDialog"); return d === null || d.bodyText !== text },
                  10000, "the message closes");
    }

    function test_cancelledCaptureNeverFiresLater() {
        page.exposureAuto = true;
        page.focusAuto = true;
        var before = traces();
        var mark = auditMark();
        click(part(page, "captureButton"));
        tryVerify(function() { return page.aeDialog.visible }, 10000, "automatic exposure runs");
        tryVerify(function() { return page.afDialog.visible }, 60000, "autofocus follows");
        click(findChild(page.afDialog.contentItem, "cancelButton"));
        tryVerify(function() { return !page.afDialog.visible }, 30000, "the autofocus stops");
        idle();
        previewGoesOn();
        var cancelled = traces();
        compare([cancelled.copies, cancelled.listed, cancelled.captures], [before.copies, before.listed, before.captures],
                "cancelled: no capture");
        // (The click has made the experiment's row; no picture is in it.)
        before = cancelled;

        // Automatic exposure from the exposure pop-up.
        click(part(page, "exposureButton"));
        var popup = null;
        tryVerify(function() { popup = overlayDialog(window, "exposureSettingDialog"); return popup && popup.opened });
        if (!popup.isAuto)
            click(findChild(popup.contentItem, "autoButton"));
        click(findChild(popup.contentItem, "aeButton"));
        tryVerify(function() { return page.aeDialog.visible }, 10000, "automatic exposure runs");
        popup = overlayDialog(window, "exposureSettingDialog");
        if (popup)
            popup.close();
        idle();
        previewGoesOn();
        compare(JSON.stringify(traces()), JSON.stringify(before), "the pop-up's exposure: no capture");

        // The flat-field calibration's own exposure, in an emptied cabinet.
        testProbe.run("sh", ["-c", "printf '[Cabinet]\\nsample=out\\n' > \"$0\"", switchFile()]);
        tryVerify(function() { return !testProbe.cabinetSampleInPlace() }, 10000, "the cabinet is empty");
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
        click(part(page, "ffcStartButton"));
        var tips = qsTranslate("FlatFieldWizard", "Flat field correction is about to begin, please do not control the lighting or shoot");
        tryVerify(function() { var d = overlayDialog(window, "customMessageDialog"); return d && d.opened && d.bodyText.indexOf(tips) === 0 },
                  10000, "the tips");
        click(findChild(overlayDialog(window, "customMessageDialog").contentItem, "yesButton"));
        answerMessage("Calibration Success!", "okButton");
        idle();
        compare(JSON.stringify(traces()), JSON.stringify(before), "the calibration's exposure: no capture");
        var rows = auditSince(mark).filter(function(r) { return r.content.indexOf("点击采集") === 0 });
        compare(rows.length, 1, "one capture clicked");

        // The white light: its button lit exactly when the board has it lit.
        var white = function() { return part(page, "light_" + EnumOBJ.White) };
        tryVerify(function() { return white().checked === (MainCtrl.litLight() === EnumOBJ.White) }, 10000,
                  "the button shows the board's light: " + white().checked + " " + MainCtrl.litLight());
    }
}
