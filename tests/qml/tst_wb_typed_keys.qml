import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0

// Keys typed one by one into the preview exposure box of the Western-blot page (Tucsen cabinet):
// a comma is the decimal point; a letter or a minus is refused where the operator sees it, and the
// box, the camera and the stored exposure keep the value the box had. The same for the single
// capture time.
WBPageCase {
    id: test
    name: "WBTypedKeys"
    NumberBoxTyping { id: typing; test: test }

    function setUpFile() { setUpPage() }
    function tearDownFile() { tearDownPage() }

    function test_typedKeys_data() { return typing.rows(3).concat(typing.outsideRows()) }
    function test_typedKeys(row) {
        verify(!page.kestrix);
        var box = function() { return part(page, "exposureBox") };
        var camera = function() { return MainCtrl._WBTSGetExposure() };
        var stored = function() { return testProbe.iniValue("Ini/camOption.ini", "CamOption/WBTSCurExposurePre") };
        typing.type(box, "80");
        tryVerify(function() { return Math.abs(camera() - 80) < 0.001 }, 10000, "the camera takes 80 ms");
        typing.cameraSettled();
        var typed = typing.type(box, row.keys, row.tag === "letter" ? function() { shoot("en_1.0", "wb_exposure_refused_key") } : null);
        typing.check(row, typed, 80, box, camera, stored);
    }

    // The single capture's millisecond box (arrows up and down) takes the same keys: the stored
    // capture time follows a comma as the point and keeps its value through a refused key.
    function test_typedCaptureTime_data() {
        return [
            { tag: "valid", keys: "45", value: 45 },
            { tag: "comma", keys: "4,5", value: 5 },
            { tag: "letter", keys: "4e5", value: null },
            { tag: "minus", keys: "-4", value: null },
        ];
    }
    function test_typedCaptureTime(row) {
        setSingle(200);
        var box = function() { return part(page, "msBox") };
        var typed = typing.type(box, row.keys);
        var expected = row.value === null ? 200 : row.value;
        compare(box().value, expected, "the box");
        compare(typed.shown, String(expected));
        compare(testProbe.iniValue("Ini/userOption.ini", "UserOption/singleCapExpTime"), String(expected), "the stored time");
        if (row.value === null)
            verify(typed.red > 20, "the box shows the refusal (" + typed.red + " red pixels)");
        else
            compare(typed.red, 0, "no refusal shown");
        compare(typed.redAfter, 0, "the frame is plain again after Enter");
    }
}
