import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0

// The single-gel cabinet's autofocus while the camera's frames stop coming in time (each is read
// out for 20 s from the search's start on) and its lens answers every move: the search stops and
// says that the frames came too slowly, in the interface's language; no lens error is kept, and
// the next login finds no device fault.
ShellTestCase {
    id: test
    name: "GelFocusSlowS20Mini"
    property var window: null
    property var page: null

    function popup() { return overlayDialog(window, "focusSettingDialog") }
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
    function slowCamera(readoutMs) {
        testProbe.run("sh", ["-c", "printf 'cameraReadoutMs=%s\\n' \"$2\" > \"$1/virtualCabinet.ini\"", "sh",
                             testProbe.appDir(), String(readoutMs)]);
    }

    function setUpFile() {
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        tryVerify(function() { return testProbe.logCount("初始化S20Mini镜头成功。") > 0 }, 20000, "the lens is up");
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible }, 10000);
    }
    function tearDownFile() {
        slowCamera(0);
        if (popup())
            popup().close();
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }

    function test_searchOnFramesTooSlowIsNoDeviceFault() {
        click(part(page, "focusButton"));
        tryVerify(function() { return popup() && popup().opened });
        click(findChild(popup().contentItem, "autoButton"));
        // From the next frame on every frame takes 20 s: far beyond a step of the search.
        slowCamera(1000000);
        click(findChild(popup().contentItem, "afButton"));
        var text = "Autofocus stopped: the frames came too slowly";
        // Frames of 20 s outlast the camera's own wait for a frame too, which no step of the
        // search outwaits: the camera is said not to answer as well, before or after the search
        // ends, as the two waits run out. Both are told, whatever the machine's pace.
        var camera = "The camera is not answering. Leave the page or try again.";
        var told = [];
        var found = null;
        tryVerify(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            if (!dialog || !dialog.opened)
                return false;
            if (told.indexOf(dialog.bodyText) < 0)
                told.push(dialog.bodyText);
            if (dialog.bodyText === text) {
                found = dialog;
                return true;
            }
            dialog.close();
            return false;
        }, 60000, "a message says: " + text);
        shoot("s20mini_focus_frames_too_slow");
        compare(testProbe.logCount(text), 1);
        compare(testProbe.logCount("autofocus stopped: the lens did not answer"), 0);
        compare(MainCtrl.errorCode, 0);
        tryVerify(function() { return !page.afDialog.visible }, 10000, "the autofocus is over");
        click(findChild(found.contentItem, "okButton"));
        tryVerify(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            if (dialog && dialog.opened) {
                if (told.indexOf(dialog.bodyText) < 0)
                    told.push(dialog.bodyText);
                dialog.close();
            }
            return told.indexOf(camera) >= 0 && overlayDialog(window, "customMessageDialog") === null;
        }, 60000, "the camera is said not to answer");
        compare(told.length, 2, JSON.stringify(told));
        compare(MainCtrl.errorCode, 0);
        popup().close();
        slowCamera(0);

        // Logged out and in again: the experiments stay open.
        click(part(window, "userButton"));
        click(part(window, "logoutItem"));
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog !== null && dialog.opened });
        click(findChild(dialog.contentItem, "yesButton"));
        tryVerify(function() { return window.loginPage.visible });
        logIn(window);
        verify(!window.mainPage.body.homePage.errorOccured, "no device fault at the login");
        verify(part(window.mainPage.body.homePage, "gelButton").enabled);
    }
}
