import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import ".."

// A process of the window-close test (not a test of its own): enters the capture page named by
// TAVRILL_CLOSE_PAGE (gel, mult or wb) of the cabinet the runner was given, waits for live
// frames of the slow camera, and closes the program's window as a window manager does while a
// frame is on its way. The process must then end by the exit button's way out, and cleanly.
ShellTestCase {
    name: "CloseWhilePreviewing"
    property int quits: 0

    SignalSpy { id: frames; target: MainCtrl; signalName: "imageChanged" }

    // One line into the file the parent reads.
    function say(text) {
        testProbe.run("sh", ["-c", "printf '%s\\n' \"$1\" >> \"$TAVRILL_CLOSE_LOG\"", "sh", text]);
    }
    function env(name) {
        return testProbe.run("sh", ["-c", "printf %s \"$" + name + "\""]);
    }

    function test_closeWhilePreviewing() {
        var kind = env("TAVRILL_CLOSE_PAGE");
        var where = { gel: { index: 3, button: "gelButton" }, wb: { index: 4, button: "wbButton" },
                      mult: { index: 5, button: "fluButton" } }[kind];
        verify(where !== undefined, "TAVRILL_CLOSE_PAGE names a capture page: " + kind);
        // The slow camera, as the cabinet's file describes it.
        testProbe.run("sh", ["-c", "printf '%s\\n' \"$TAVRILL_CLOSE_CAMERA\" > \"$1/virtualCabinet.ini\"", "sh",
                             testProbe.appDir()]);
        var window = makeWindow(true);
        var page = window.mainPage.body.pages[where.index];
        var head = window.mainPage.head;
        var quit = head.quitAction;
        head.quitAction = function() { quits += 1; say("quit"); quit() };
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, where.button));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 60000, "the preview runs");
        say("previewing");
        // Closed as a frame has come: the next one is on its way, which the slow camera hands
        // over late.
        frames.clear();
        tryVerify(function() { return frames.count > 0 }, 60000, "a frame comes");
        window.close();
        say("closed");
        tryVerify(function() { return quits === 1 }, 60000, "the exit sequence ends the program");
        verify(!testProbe.workersRunning(), "no worker thread runs when the program ends");
    }
}
