import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import ".."

// A process of the calibration kill test (not a test of its own): on the gel page it starts the
// flat-field calibration, tells the parent the operator's camera settings, and at the moment
// TAVRILL_KILL_AT names (binning: full resolution set and stored; exposure: automatic exposure
// has found the run's; bright: the bright reference is stored) tells the parent and waits to be
// killed.
ShellTestCase {
    name: "FlatFieldKilledRun"

    function env(name) { return testProbe.run("sh", ["-c", "printf '%s' \"$" + name + "\""]) }
    // One line into the file the parent reads.
    function say(text) {
        testProbe.run("sh", ["-c", "printf '%s\\n' \"$1\" >> \"$TAVRILL_FFC_CHILD_LOG\"", "sh", text]);
    }
    function wizard(page) { return findChild(page, "flatFieldWizard") }
    function idle(page) {
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 30000, "the page is idle");
    }
    function message(window) {
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog && dialog.opened }, 15000);
        return dialog;
    }

    function test_killedDuringTheCalibration() {
        var moment = env("TAVRILL_KILL_AT");
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarkerVisible = false;
        testProbe.setCabinetSample(false);
        var window = makeWindow(true);
        say("dir " + testProbe.appDir());
        var page = window.mainPage.body.pages[3];
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.previewing }, 20000, "the preview runs");
        idle(page);
        while (overlayDialog(window, "customMessageDialog") !== null) {
            var warning = overlayDialog(window, "customMessageDialog");
            warning.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== warning });
        }
        // The operator's settings, stored, as the page shows them.
        CamOpts.loadCurGelTSCamOpts();
        say("settings " + [CamOpts.gelTSCurBinning, CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain,
                           CamOpts.gelTSCurGainIndex].join(" "));
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
        wizard(page).stepInterval = 150;
        click(part(page, "ffcStartButton"));
        var tips = message(window);
        click(findChild(tips.contentItem, "yesButton"));
        tryVerify(function() { return wizard(page).active }, 10000, "the run begins");
        var reached = {
            binning: function() { return wizard(page).prepStep === 1 },
            exposure: function() { return wizard(page).noFilterExposure !== null },
            bright: function() { return wizard(page).halfPair }
        }[moment];
        verify(reached !== undefined, moment);
        tryVerify(reached, 60000, "the run reaches " + moment);
        say("at " + moment);
        // The parent kills the process here.
        tryVerify(function() { return false }, 600000, "killed");
    }
}
