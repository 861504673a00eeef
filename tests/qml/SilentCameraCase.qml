import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0

// A camera that stops handing frames over (its read-out never ends, as with a camera that hangs
// or was unplugged) while a capture page waits for its frames: the page says that the camera is
// not answering, with no dialog left over it and no device error, Back leaves it with one click,
// and the page entered again once the camera answers shows frames. The file names the page.
ShellTestCase {
    id: base
    // The page's index in the main page's body and its button on the home page.
    property int pageIndex: 3
    property string buttonName: "gelButton"
    property var window: null
    property var page: null

    SignalSpy { id: frames; target: MainCtrl; signalName: "imageChanged" }
    SignalSpy { id: told; target: MainCtrl; signalName: "cameraNotAnswering" }
    PictureProbe { id: picture; test: base }
    SilentCamera { id: camera; test: base; window: base.window }

    function setUpFile() {
        silentCamera(false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[pageIndex];
        MainCtrl.lightAutoShutDown(255);
    }
    function tearDownFile() {
        silentCamera(false);
        closeMessages();
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    // From the next frame on, the read-out never ends (on), or takes no time.
    function silentCamera(on) { camera.stop(on) }
    function closeMessages() { camera.closeMessages() }
    function enter() {
        click(part(window.mainPage.body.homePage, buttonName));
        tryVerify(function() { return page.visible && page.entered });
    }
    // Pages that start with a dialog of their own (the automatic exposure) close it here.
    function settle() {}
    // A preview that shows frames, with no dialog over the page.
    function verifyLive(message) {
        frames.clear();
        tryVerify(function() { return frames.count >= 2 }, 30000, message + ": frames come");
        tryVerify(function() { return page.previewing && !page.cameraDialog.visible }, 20000,
                  message + ": previewing, the camera dialog gone");
        picture.shown(page.imageItem);
    }
    function toldCount() { return told.count }
    function clearTold() { told.clear() }
    function acknowledgeNotAnswering() { camera.acknowledge() }

    function test_aSilentCameraLocksNothing() {
        silentCamera(true);
        told.clear();
        enter();
        acknowledgeNotAnswering();
        verify(!page.cameraDialog.visible, "no \"Camera Setting...\" left over the page");
        tryVerify(function() { return !page.filterDialog.visible && !page.cameraDialog.visible }, 10000,
                  "no dialog comes back over the page");
        compare(told.count, 1, "told once");
        compare(MainCtrl.errorCode, 0, "no device error: the camera stays open");
        // Back answers: the page is left with one click.
        leaveCapturePage(window, page);

        // Tried again once the camera answers: the same camera shows frames.
        silentCamera(false);
        enter();
        settle();
        verifyLive("entered again");
        compare(told.count, 1, "nothing more told");
        leaveCapturePage(window, page);
    }
}
