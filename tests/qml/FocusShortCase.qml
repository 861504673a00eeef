import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0

// Autofocus on the gel page of a fresh cabinet whose lens a motor turns, under the page's own
// light: from the page's own start the search finds the scene's focus. A camera that stops
// handing frames over then ends the preview; once it is back, without leaving the page, an
// autofocus is refused with a word and moves nothing. Entered again, a search whose camera
// stops mid-way keeps nothing: the lens goes back where it stood and every stored focus value
// (and the focus setting) stays. The file names the lens's ways: how a search starts, where
// the lens is, what the program stores of it.
ShellTestCase {
    id: base
    // Where the virtual cabinet's scene is sharp for this lens, and one step of its search.
    property int bestFocus: 0
    property int step: 0
    readonly property string refusedText:
        "Autofocus did not run: the preview has stopped. Leave the page and enter it again, then try again."
    readonly property string notAnswering: "The camera is not answering. Leave the page or try again."
    property var window: null
    property var page: null

    // Sets the page up for an autofocus as the operator does, then starts one.
    function prepareAutofocus() {}
    function startAutofocus() {}
    // Where the cabinet's lens stands.
    function lensAt() { return 0 }
    // What the program keeps of the lens and of the last search, and the page's focus setting.
    function kept() { return {} }
    // Moves made by searches so far.
    function searchMoves() { return 0 }

    function setUpFile() {
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        MainCtrl.lightAutoShutDown(255);
    }
    function tearDownFile() {
        testProbe.setCameraFrameDelays(0, 0, 0, 1);
        closeMessages();
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function closeMessages() {
        var dialog = null;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null && dialog.opened) {
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog }, 5000);
        }
    }
    function enter() {
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        waitCapturePageIdle(page);
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 10000, "the page's light is lit");
    }
    // From the next frame on the camera hands none over (stopped), or answers again.
    function stopCamera(stopped) {
        testProbe.setCameraFrameDelays(stopped ? 1e9 : 0, 0, 0, 1);
    }
    // The lens's report puts the stored values back once the lens is back.
    function verifyKept(before, message) {
        var wanted = JSON.stringify(before);
        var now = "";
        tryVerify(function() { now = JSON.stringify(kept()); return now === wanted }, 10000,
                  message + ": " + now + ", before " + wanted);
    }

    function test_1_aLitGelIsFoundFromThePagesStart() {
        enter();
        prepareAutofocus();
        var ends = testProbe.logCount("autofocus range:") + testProbe.logCount("自动对焦开始执行");
        startAutofocus();
        verify(page.afDialog.visible);
        tryVerify(function() { return !page.afDialog.visible }, 120000, "the autofocus ends");
        verify(overlayDialog(window, "customMessageDialog") === null, "nothing told");
        tryVerify(function() { return Math.abs(lensAt() - bestFocus) <= step }, 20000,
                  "the lens at the scene's focus " + bestFocus + ": " + lensAt());
        CamOpts.loadCamOptsByName(CamOpts.AutoFocusPosition);
        verify(Math.abs(CamOpts.autoFocusPosition - bestFocus) <= step, "kept " + CamOpts.autoFocusPosition);
        verify(testProbe.logCount("autofocus range:") + testProbe.logCount("自动对焦开始执行") > ends);
    }

    function test_2_autofocusOnAnEndedPreviewIsRefused() {
        if (!page.entered)
            enter();
        stopCamera(true);
        var dialog = null;
        tryVerify(function() {
            dialog = overlayDialog(window, "customMessageDialog");
            return dialog !== null && dialog.opened && dialog.bodyText === notAnswering;
        }, 90000, "the page says that the camera is not answering");
        click(findChild(dialog.contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null }, 5000);
        // The camera is back; the page was not left.
        stopCamera(false);
        prepareAutofocus();
        var before = kept();
        var lens = lensAt();
        var moves = searchMoves();
        startAutofocus();
        messageSaying(window, refusedText);
        tryVerify(function() { return !page.afDialog.visible }, 5000, "no autofocus dialog is left");
        clickMessage(window, "okButton");
        compare(searchMoves(), moves, "no search step");
        compare(lensAt(), lens, "the lens did not move");
        verifyKept(before, "nothing stored");
        leaveCapturePage(window, page);
    }

    function test_3_aCameraStoppingMidSearchKeepsNothing() {
        enter();
        prepareAutofocus();
        var before = kept();
        var lens = lensAt();
        var moves = searchMoves();
        startAutofocus();
        tryVerify(function() { return searchMoves() >= moves + 3 }, 30000, "the search steps the lens");
        stopCamera(true);
        tryVerify(function() { return !page.afDialog.visible }, 90000, "the search ends");
        stopCamera(false);
        closeMessages();
        tryVerify(function() { return lensAt() === lens }, 20000, "the lens back at " + lens + ": " + lensAt());
        verifyKept(before, "nothing of the search kept");
    }
}
