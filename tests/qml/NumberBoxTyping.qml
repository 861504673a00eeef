import QtQuick 2.15

// Keys typed one by one into a number box of a capture page, as the operator types them, then
// Enter: the red the box painted just before the Enter and just after it (a refused key leaves
// its frame red until the typing ends), the text and value it shows, and every exposure the
// camera took meanwhile. The box is given as a function that finds it again at each look.
QtObject {
    property var test

    // The typed-keys table: a comma is the point (a whole-millisecond box rounds), a letter or a
    // minus is refused and the box keeps the value it had (never the digits around it).
    function rows(decimals) {
        return [
            { tag: "valid", keys: "25", value: 25, refused: false, never: -1 },
            { tag: "comma", keys: "1,5", value: decimals > 0 ? 1.5 : 2, refused: false, never: 15 },
            { tag: "letter", keys: "1e3", value: null, refused: true, never: 13 },
            { tag: "minus", keys: "-5", value: null, refused: true, never: 5 },
        ];
    }

    // Numbers outside the camera's range (its shortest exposure is 0.1 ms): taken by no key, as
    // "0" may still become "0.5", they are refused when the typing ends; nothing reaches the
    // camera or the file, and the frame stays red after the Enter.
    function outsideRows() {
        return [
            { tag: "zero", keys: "0", value: null, refused: true, atEnter: true },
            { tag: "below the shortest", keys: "0,05", value: null, refused: true, atEnter: true },
        ];
    }

    // Waits until the running preview has set what was asked of the camera so far: it sets a
    // change at its next frame, and the typing's end may ask for the same value again, so only a
    // frame handed over after the last request shows that none waits. Without this a late set
    // would be counted as the next typing's.
    function cameraSettled() {
        test.tryVerify(function() { return !testProbe.cameraSettingsPending() }, 30000, "the preview has set the settings");
        var frame = testProbe.cameraFramesHandedOver();
        test.tryVerify(function() { return testProbe.cameraFramesHandedOver() > frame && !testProbe.cameraSettingsPending() },
                       30000, "a frame at the settings asked for");
    }
    function redPixels(box) {
        var stats = null;
        test.verify(box().grabToImage(function(result) { stats = testProbe.pictureStats(result.image) }));
        test.tryVerify(function() { return stats !== null }, 5000, "the box is grabbed");
        return stats.reddish;
    }
    // The box emptied first (select all, Delete), as an operator starts a new number; beforeEnter
    // (optional) runs between the last key and Enter.
    function type(box, keys, beforeEnter) {
        test.click(box);
        test.keyClick(Qt.Key_A, Qt.ControlModifier);
        test.keyClick(Qt.Key_Delete);
        var mark = testProbe.cameraExposuresSet().length;
        for (var i = 0; i < keys.length; ++i)
            test.keyClick(keys[i]);
        var red = redPixels(box);
        var shownBeforeEnter = box().contentItem.text;
        if (beforeEnter)
            beforeEnter();
        test.keyClick(Qt.Key_Return);
        return { red: red, redAfter: redPixels(box), shownBeforeEnter: shownBeforeEnter, shown: box().contentItem.text,
                 sent: function() { return testProbe.cameraExposuresSet().slice(mark) } };
    }
    // Checks one row of the table once typed: the box, the camera (exposure now, a getter) and
    // the stored option (a getter).
    function check(row, typed, before, box, camera, stored) {
        var expected = row.value === null ? before : row.value;
        var what = row.keys + " typed over " + before + ": ";
        test.compare(box().realValue !== undefined ? box().realValue : box().value, expected, what + "the box");
        test.tryVerify(function() { return Math.abs(camera() - expected) < 0.01 }, 10000,
                       what + "the camera exposes " + expected + " ms, not " + camera());
        test.compare(Number(stored()), expected, what + "the stored option");
        if (row.atEnter)
            test.compare(typed.sent(), [], what + "nothing sent to the camera");
        else
            test.verify(typed.sent().indexOf(row.never) < 0, what + "the camera was sent " + JSON.stringify(typed.sent()));
        test.compare(typed.shown, box().displayText, what + "the box shows its value");
        if (row.atEnter) {
            test.compare(typed.red, 0, what + "no refusal while the number may still grow");
            test.verify(typed.redAfter > 20, what + "the box shows the refusal (" + typed.redAfter + " red pixels)");
            return;
        }
        if (row.refused) {
            test.verify(typed.red > 20, what + "the box shows the refusal (" + typed.red + " red pixels)");
            test.compare(typed.shownBeforeEnter, box().displayText, what + "the box shows the kept value at once");
        } else
            test.compare(typed.red, 0, what + "no refusal shown");
        test.compare(typed.redAfter, 0, what + "the frame is plain again after Enter");
    }
}
