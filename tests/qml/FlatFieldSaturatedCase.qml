import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// What the camera saturated stays saturated through the flat-field correction: after a
// calibration on the plate, a long white-light exposure of the gel is saved with the pixels the
// camera saturated still at full scale, as the same capture without the correction has them, and
// the page's levels reach full scale (the run itself as in FlatFieldTrustCase). The test files
// name the cabinet and call the case.
FlatFieldTrustCase {
    SignalSpy { id: levelsFound; target: MainCtrl; signalName: "changeAxisYMaxAndSliderValue" }

    // The saved picture's levels, and the Auto range the page shows for it.
    function captureLevels(what) {
        levelsFound.clear();
        var path = captureFile();
        var levels = testProbe.pictureLevels(path);
        verify(levels.saturated !== undefined, what + ": " + path);
        tryVerify(function() { return levelsFound.count > 0 }, 10000, what + ": the capture's levels");
        var found = levelsFound.signalArguments[levelsFound.count - 1];
        var shown = Math.round(found[2]) + " - " + Math.round(found[3]);
        tryCompare(part(page(), "rangeText"), "text", shown, 5000, what);
        verify(part(page(), "autoButton").checked, what + ": Auto levels");
        levels.rangeHigh = Math.round(found[3]);
        backToPreview();
        return levels;
    }

    function saturatedPixelsStayAtFullScale() {
        var before = prepareCamera(1, 23.375);
        startRun(function() { placeSample(false); });
        tryVerify(function() { return wizard().step === -1 }, 90000, "the run ends");
        answerMessage("Calibration Success!", "okButton");
        verifyPutBack(before, "success");
        verify(UserOpts.isFFCOpen && MainCtrl.isFFC());
        placeSample(true);

        var white = part(page(), "light_" + EnumOBJ.White);
        if (!white.checked)
            click(white);
        tryVerify(function() { return MainCtrl.litLight() === EnumOBJ.White }, 5000, "the board has lit the white light");
        prepareCamera(1, 500);
        var corrected = captureLevels("corrected");

        if (!page().ffcVisible)
            click(part(page(), "ffcButton"));
        click(part(page(), "ffcSwitch"));
        verify(!MainCtrl.isFFC());
        var raw = captureLevels("raw");
        click(part(page(), "ffcSwitch"));
        verify(MainCtrl.isFFC());

        var what = "corrected " + JSON.stringify(corrected) + " raw " + JSON.stringify(raw);
        verify(raw.saturated > 0.01, "the camera saturates: " + what);
        // The same pixels, give or take the noise at the edge of the saturated region.
        verify(Math.abs(corrected.saturated - raw.saturated) <= 0.1 * raw.saturated, what);
        compare(corrected.rangeHigh, 65535, what);
        compare(raw.rangeHigh, 65535, what);
    }
}
