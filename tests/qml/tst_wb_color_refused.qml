import QtQuick 2.15
import QtTest 1.15
import an.qt.UserOpts 1.0

// The Western-blot page's colour marker box on a settings folder that refuses its save (see
// ColourBoxRefusal).
WBPageCase {
    id: test
    name: "WBColourRefused"

    ColourBoxRefusal { id: refusal; test: test; box: function() { return test.part(test.page, "colorMarkerBox") } }

    function setUpFile() {
        UserOpts.colorMarkerVisible = true;
        setUpPage();
        refusal.window = window;
    }
    function tearDownFile() {
        refusal.writable();
        tearDownPage();
        UserOpts.colorMarkerVisible = false;
    }
    function cleanupEach() {
        refusal.writable();
        dismissMessages();
    }

    function test_refusedClickKeepsTheStoredChoice_data() {
        return [{ tag: "ticking", stored: false }, { tag: "unticking", stored: true }];
    }
    function test_refusedClickKeepsTheStoredChoice(row) {
        tryVerify(function() { return part(page, "colorMarkerBox").visible }, 5000, "the box shows");
        refusal.refusedClickKeepsTheStoredChoice(row.stored);
    }
}
