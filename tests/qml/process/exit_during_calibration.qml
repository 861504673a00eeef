import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import ".."

// A process of the exit-during-calibration test (not a test of its own): on the gel page of an
// empty cabinet it starts the flat-field calibration and, at the moment TAVRILL_EXIT_AT names
// (binning: full resolution set; exposure: the run's exposure found; bright: the bright reference
// stored), leaves the program the way TAVRILL_EXIT_WAY names (close: the window closed; exit: the
// user menu's Exit; sigterm, sigint: a termination signal). Once the program has ended its run
// and the board has answered what it was sent, it tells the parent the cabinet's lit lamps, the
// audit rows written after the logout and the commands told unanswered on the way out.
ShellTestCase {
    name: "ExitDuringCalibration"
    property int quits: 0

    function env(name) { return testProbe.run("sh", ["-c", "printf '%s' \"$" + name + "\""]) }
    // One line into the file the parent reads.
    function say(text) {
        testProbe.run("sh", ["-c", "printf '%s\\n' \"$1\" >> \"$TAVRILL_EXIT_LOG\"", "sh", text]);
    }
    function wizard(page) { return findChild(page, "flatFieldWizard") }
    function message(window) {
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog && dialog.opened }, 15000);
        return dialog;
    }

    function test_exitDuringTheCalibration() {
        var way = env("TAVRILL_EXIT_WAY");
        var moment = env("TAVRILL_EXIT_AT");
        var camera = env("TAVRILL_EXIT_CAMERA");
        if (camera !== "")
            testProbe.run("sh", ["-c", "printf '%s\\n' \"$1\" > \"$2/virtualCabinet.ini\"", "sh", camera, testProbe.appDir()]);
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarkerVisible = false;
        testProbe.setCabinetSample(false);
        var window = makeWindow(true);
        if (way === "sigterm" || way === "sigint")
            testProbe.closeOnTermination(window);
        var page = window.mainPage.body.pages[3];
        var head = window.mainPage.head;
        var quit = head.quitAction;
        head.quitAction = function() { quits += 1; quit() };
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.previewing }, 20000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 30000, "the page is idle");
        while (overlayDialog(window, "customMessageDialog") !== null) {
            var warning = overlayDialog(window, "customMessageDialog");
            warning.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== warning });
        }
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

        testProbe.clearLog();
        var mark = auditMark();
        if (way === "close") {
            window.close();
        } else if (way === "exit") {
            click(part(window, "userButton"));
            click(part(window, "exitItem"));
            var question = message(window);
            click(findChild(question.contentItem, "yesButton"));
        } else if (way === "sigterm") {
            testProbe.run("sh", ["-c", "kill -TERM $PPID"]);
        } else if (way === "sigint") {
            testProbe.run("sh", ["-c", "kill -INT $PPID"]);
        } else {
            fail("TAVRILL_EXIT_WAY names a way out: " + way);
        }
        tryVerify(function() { return quits === 1 }, 60000, "the exit sequence ends the program");
        // What the pages sent on their way out has been answered or let pass.
        tryVerify(function() { return !MainCtrl.lightCommandPending() }, 20000, "the board has answered");
        say("lamps " + testProbe.cabinetLamps());
        var rows = auditSince(mark).map(function(row) { return row.content });
        var logout = rows.lastIndexOf("User Logout");
        verify(logout >= 0, rows.join(", "));
        say("after logout " + rows.slice(logout + 1).join(", "));
        say("unanswered " + testProbe.logCount("指令无应答，"));
    }
}
