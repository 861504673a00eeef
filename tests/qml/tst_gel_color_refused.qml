import QtQuick 2.15
import QtTest 1.15
import an.qt.UserOpts 1.0

// The gel page's colour box on a settings folder that refuses its save (see ColourBoxRefusal).
ShellTestCase {
    id: test
    name: "GelColourRefused"
    property var window: null
    function page() { return window.mainPage.body.pages[3] }

    ColourBoxRefusal { id: refusal; test: test; box: function() { return test.part(test.page(), "colorBox") } }

    function setUpFile() {
        UserOpts.colorMarkerVisible = true;
        window = makeWindow(true);
        refusal.window = window;
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page().previewing }, 10000, "the preview runs");
        tryVerify(function() { var p = page(); return !p.cameraDialog.visible && !p.filterDialog.visible && !p.aeDialog.visible
                                                      && !p.cameraBar.aeOn }, 30000, "the page is idle");
        closeMessages();
    }
    function tearDownFile() {
        refusal.writable();
        if (page().entered)
            leaveCapturePage(window, page());
        UserOpts.colorMarkerVisible = false;
        window.destroy();
    }
    function cleanupEach() {
        refusal.writable();
        closeMessages();
    }
    function closeMessages() {
        tryVerify(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            if (dialog && dialog.visible)
                dialog.close();
            return overlayDialog(window, "customMessageDialog") === null;
        }, 10000, "the messages close");
    }

    function test_refusedClickKeepsTheStoredChoice_data() {
        return [{ tag: "ticking", stored: false }, { tag: "unticking", stored: true }];
    }
    function test_refusedClickKeepsTheStoredChoice(row) {
        verify(part(page(), "colorBox").visible);
        refusal.refusedClickKeepsTheStoredChoice(row.stored);
    }
}
