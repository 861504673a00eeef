import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0

// A capture page left by Back and entered again at once while its preview still stops on a slow
// camera (a frame on its way is read out late): the page gets a live preview again, its
// "Camera Setting..." dialog goes and Back answers. The file names the page.
ShellTestCase {
    id: base
    // The page's index in the main page's body and its button on the home page.
    property int pageIndex: 3
    property string buttonName: "gelButton"
    // Logged when the flow starts the preview once the stopping one has ended.
    property string deferredText: ""
    // Read-out of every frame, in cabinet milliseconds (1.5 s at the tests' time scale).
    property int readoutMs: 75000
    // The camera finishes the frame on its way before it stops (its abort is refused once), so
    // the stop outlasts the page's own start-up; not so for the Kestrix camera, whose wait the
    // program ends itself.
    property bool stopOutlastsEntry: true
    property var window: null
    property var page: null

    SignalSpy { id: frames; target: MainCtrl; signalName: "imageChanged" }
    PictureProbe { id: picture; test: base }

    function setUpFile() {
        // The slow camera, as the cabinet's file describes it.
        testProbe.run("sh", ["-c", "printf 'cameraReadoutMs=%s\\n' \"$2\" > \"$1/virtualCabinet.ini\"", "sh",
                             testProbe.appDir(), String(readoutMs)]);
        window = makeWindow(true);
        page = window.mainPage.body.pages[pageIndex];
        MainCtrl.lightAutoShutDown(255);
    }
    function tearDownFile() {
        testProbe.holdCameraFrames(false);
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function enter() {
        click(part(window.mainPage.body.homePage, buttonName));
        tryVerify(function() { return page.visible && page.entered });
    }
    // A preview that shows frames, with no dialog over the page.
    function verifyLive(message) {
        frames.clear();
        tryVerify(function() { return frames.count >= 2 }, 20000, message + ": frames come");
        tryVerify(function() { return page.previewing && !page.cameraDialog.visible }, 20000,
                  message + ": previewing, the camera dialog gone");
        picture.shown(page.imageItem);
    }
    // Pages that start with a dialog of their own (the automatic exposure) close it here.
    function settle() {}

    function test_enteredAgainWhileThePreviewStops() {
        enter();
        settle();
        verifyLive("first entry");
        testProbe.clearLog();
        if (stopOutlastsEntry)
            testProbe.scriptCamera("TUCAM_Buf_AbortWait", [0x80000000]);
        // Left just after a frame: the next is on its way for the whole read-out.
        frames.clear();
        tryVerify(function() { return frames.count > 0 }, 20000, "a frame comes");
        // Back and the page's button again at once: the second click comes before the end of
        // the stopping preview (its frame on its way is read out late) reaches the page. The
        // camera holds that frame until the page is entered again, however slow the machine.
        tryVerify(function() { return !popupShown(window) && !polishPending(window.contentItem) }, 10000,
                  "no popup over the page");
        if (stopOutlastsEntry)
            testProbe.holdCameraFrames(true);
        testProbe.postClicks([part(window.mainPage.head, "backButton"), part(window.mainPage.body.homePage, buttonName)]);
        tryVerify(function() { return page.visible && page.entered }, 10000, "entered again");
        if (stopOutlastsEntry) {
            tryVerify(function() { return testProbe.logCount(deferredText) === 1 }, 10000, "the start waits for the stop's end");
            testProbe.holdCameraFrames(false);
        }
        settle();
        verifyLive("entered again");
        if (stopOutlastsEntry)
            compare(testProbe.logCount(deferredText), 1, "started when the stop had ended");
        // Back answers: the page is left with one click.
        leaveCapturePage(window, page);
    }
}
