import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/FlatField.js" as FFC

// The flat-field calibration of the gel page when the board's timed shut-down puts the white light
// out in the middle of the run: the run lights it again and ends, never waits for ever.
ShellTestCase {
    id: test
    name: "GelFlatFieldLightOut"
    property var window: null
    property var page: null

    readonly property int lampSource: 1 << 1

    SignalSpy { id: stopped; target: MainCtrl; signalName: "previewStoped" }

    function wizard() { return findChild(page, "flatFieldWizard") }
    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarkerVisible = false;
        testProbe.setCabinetSample(false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(wizard());
        wizard().stepInterval = 150;
        MainCtrl.lightAutoShutDown(255);
    }
    function tearDownFile() {
        MainCtrl.lightAutoShutDown(255);
        if (page.entered) {
            stopped.clear();
            leaveCapturePage(window, page);
            tryVerify(function() { return stopped.count > 0 }, 10000, "the preview stops");
        }
        testProbe.setCabinetSample(true);
        window.destroy();
    }
    function initEach() {
        if (!page.entered)
            click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000);
        CamOpts.gelTSCurExposurePre = 20;
        CamOpts.saveCamOptsByName(CamOpts.GelTS_CurExposurePre);
        MainCtrl._GelTSPreExpChanged(20);
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
        verify(wizard().visible);
        // The runs start with the white light on, as the operator left it.
        if ((testProbe.cabinetLamps() & lampSource) === 0)
            click(part(page, "light_" + EnumOBJ.White));
        tryVerify(function() { return (testProbe.cabinetLamps() & lampSource) !== 0 && MainCtrl.litLight() === EnumOBJ.White },
                  10000, "the white light is on");
    }
    function cleanupEach() {
        MainCtrl.lightAutoShutDown(255);
        wizard().cancel();
        FFC.freshFrames = 2;
        if (page.cameraBar.aeOn)
            page.startAutoExposure(false);
        var dialog = overlayDialog(window, "customMessageDialog");
        if (dialog)
            dialog.close();
        tryVerify(function() { return !page.aeDialog.visible && !page.filterDialog.visible && !page.cameraDialog.visible
                                      && overlayDialog(window, "customMessageDialog") === null }, 15000, "the page is idle");
    }

    function message() {
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog && dialog.opened }, 15000,
                  "a message opens");
        return dialog;
    }
    function answer(dialog, button) {
        click(findChild(dialog.contentItem, button));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
    }
    function startRun() {
        click(part(page, "ffcStartButton"));
        var dialog = message();
        verify(dialog.bodyText.indexOf("Flat field correction is about to begin") === 0, dialog.bodyText);
        answer(dialog, "yesButton");
        verify(wizard().active);
    }
    // The board's timer, set to its shortest, puts the lamps out; then it is held off again, so
    // that only this shut-down falls in the run.
    function boardPutsTheLightOut() {
        MainCtrl.lightAutoShutDown(1);
        tryVerify(function() { return testProbe.cabinetLamps() === 0 }, 30000, "the board's timer puts the light out");
        MainCtrl.lightAutoShutDown(255);
    }

    function test_lightOutMidRun_data() {
        return [
            // Automatic exposure of the run would climb in the dark.
            { tag: "during the exposure", step: 0 },
            // The bright reference would be of the dark plate.
            { tag: "before the bright reference", step: 1 }
        ];
    }
    function test_lightOutMidRun(data) {
        if (data.step === 1)
            FFC.freshFrames = 1000000;
        startRun();
        if (data.step === 0)
            tryVerify(function() { return wizard().exposureForCalibration && page.cameraBar.aeOn }, 30000, "the run's exposure runs");
        else
            tryVerify(function() { return wizard().step === 1 && wizard().waitingForFrame }, 60000, "the bright field waits");
        boardPutsTheLightOut();
        // Lit again before the step goes on (the bright field still waits for its frame).
        tryVerify(function() { return (testProbe.cabinetLamps() & lampSource) !== 0 }, 15000, "the run lights the white light again");
        compare(wizard().step, data.step);
        FFC.freshFrames = 2;
        tryVerify(function() { return wizard().step === -1 }, 90000, "the run ends");
        var done = message();
        compare(done.bodyText, "Calibration Success!");
        answer(done, "okButton");
        verify(!wizard().active);
        verify(MainCtrl.isAlreadyFFC());
    }
}
