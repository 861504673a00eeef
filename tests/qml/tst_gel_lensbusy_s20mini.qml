import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0

// The single-gel cabinet's SMBus lens while another operation has it (a move or the bring-up in
// flight, held here by a thread of the test): "AF" and a manual step in the focus pop-up move
// nothing, the operator is told, and the pop-up and the stored position keep where the lens is.
// Once the lens is free the same step moves it.
ShellTestCase {
    id: test
    name: "GelLensBusyS20Mini"
    property var window: null
    property var page: null

    // The focus pop-up, found on the overlay each time it is asked.
    function popup() { return overlayDialog(window, "focusSettingDialog") }

    function setUpFile() {
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        tryVerify(function() { return testProbe.logCount("初始化S20Mini镜头成功。") > 0 }, 20000, "the lens is up");
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible }, 10000);
    }
    function tearDownFile() {
        testProbe.holdLens(false);
        if (popup())
            popup().close();
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        window.destroy();
    }
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
    function openPopup() {
        click(part(page, "focusButton"));
        tryVerify(function() { return popup() && popup().opened });
    }
    readonly property string busyText: "The lens is busy with another operation: nothing was moved. Try again when it has stopped."

    function test_busyLensRefusesAndSaysSo() {
        openPopup();
        // A manual step first puts the lens inside the slider's range.
        click(findChild(popup().contentItem, "manualButton"));
        click(findChild(popup().contentItem, "focusPlusButton"));
        var lensAt = Number(findChild(popup().contentItem, "focusText").text);
        tryVerify(function() { return testProbe.cabinetSmbusFocus() === lensAt }, 10000, "the lens moved");
        tryVerify(function() { return !page.lensDialog.visible }, 10000);
        verify(testProbe.holdLens(true), "the other operation has the lens");

        // A manual step: not made; the pop-up and the stored position keep the lens's place.
        click(findChild(popup().contentItem, "focusPlusButton"));
        messageSaying(window, busyText);
        shoot("s20mini_lens_busy");
        overlayDialog(window, "customMessageDialog").close();
        compare(testProbe.cabinetSmbusFocus(), lensAt);
        compare(testProbe.logCount("lens busy, focus move refused: " + (lensAt + 80)), 1);
        UserOpts.loadUserOptsByName(UserOpts.OPT_FocusCurrentAddr);
        compare(UserOpts.focusCurrentAddr, lensAt);
        compare(Number(findChild(popup().contentItem, "focusText").text), lensAt);
        compare(MainCtrl.errorCode, 0);

        // "AF": the search does not start.
        click(findChild(popup().contentItem, "autoButton"));
        click(findChild(popup().contentItem, "afButton"));
        compare(takeMessages(window), [busyText]);
        tryVerify(function() { return !page.afDialog.visible }, 10000, "the autofocus is over");
        compare(testProbe.logCount("autofocus refused: the lens is busy"), 1);
        compare(testProbe.cabinetSmbusFocus(), lensAt);
        compare(MainCtrl.errorCode, 0);

        // Free again: the same step moves the lens.
        verify(testProbe.holdLens(false));
        click(findChild(popup().contentItem, "manualButton"));
        click(findChild(popup().contentItem, "focusPlusButton"));
        tryVerify(function() { return testProbe.cabinetSmbusFocus() === lensAt + 80 }, 10000, "the lens moved");
        compare(Number(findChild(popup().contentItem, "focusText").text), lensAt + 80);
        UserOpts.loadUserOptsByName(UserOpts.OPT_FocusCurrentAddr);
        compare(UserOpts.focusCurrentAddr, lensAt + 80);
        tryVerify(function() { return !page.lensDialog.visible }, 10000);
        compare(overlayDialog(window, "customMessageDialog"), null);
    }
}
