import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import "qrc:/js/ATDatabase.js" as ATJS
import ".."

// A process of the audit kill test (not a test of its own): logs in and presses Capture on the
// gel page while the parent holds the audit store, tells the parent, and waits to be killed.
ShellTestCase {
    name: "AuditHeldCapture"

    // One line into the file the parent reads.
    function say(text) {
        testProbe.run("sh", ["-c", "printf '%s\\n' \"$1\" >> \"$TAVRILL_AUDIT_CHILD_LOG\"", "sh", text]);
    }
    function kept(module) {
        return ATJS.pending.some(function(event) { return event.module[1] === module });
    }
    function closeBusyMessage(window) {
        var message = messageSaying(window, "The audit trail store is busy (another program is using it); the event is kept and written as soon as the store answers again.");
        click(findChild(message.contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
    }

    function test_captureWhileTheStoreIsHeld() {
        var window = makeWindow(false);
        say("dir " + testProbe.appDir());
        tryVerify(function() { return testProbe.run("ls", [testProbe.appDir() + "/held"]).trim() !== "" }, 120000,
                  "the parent holds the store");
        logIn(window);
        closeBusyMessage(window);
        tryVerify(function() { return kept("System") }, 10000, "the login is kept");
        var page = window.mainPage.body.pages[3];
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 20000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 30000);
        click(part(page, "captureButton"));
        tryVerify(function() { return kept("Capture/Gel") }, 30000, "the capture's event is kept");
        say("kept " + ATJS.pending.length);
        // The parent kills the process here.
        tryVerify(function() { return false }, 600000, "killed");
    }
}
