import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import "qrc:/js/FlatField.js" as FFC

// However the flat-field calibration ends, the live picture fills the view afterwards as it did
// before the run: the run's full resolution does not leave its scale on the page's binning.
FlatFieldTrustCase {
    id: fit
    name: "GelWizardFit"
    machine: "s60"

    PictureProbe { id: probe; test: fit }
    SignalSpy { id: frames; target: MainCtrl; signalName: "imageChanged" }

    function cleanupEach() {
        FFC.freshFrames = 2;
        translatorControl.loadLanguage(UserOpts.English);
        if (wizard().active)
            wizard().cancel();
        closeMessages();
    }
    function item() { return page().imageItem }
    // Frames that began after now, painted: a frame of the run's binning may still be on its way.
    function freshFrames() {
        frames.clear();
        tryVerify(function() { return frames.count >= 4 }, 10000, "frames flow");
    }
    // The live picture fitted into the view: painted whole inside it, touching it on two opposite
    // sides (to a pixel of rounding). Its painted extent.
    function fitted(how) {
        freshFrames();
        var s = probe.grab(item);
        var box = { width: item().mWidth, height: item().mHeight };
        var shown = { width: s.right - s.left + 1, height: s.bottom - s.top + 1, how: how };
        var what = how + ": " + JSON.stringify(s) + " in " + JSON.stringify(box);
        verify(s.painted > 0, what);
        verify(shown.width <= box.width + 1 && shown.height <= box.height + 1, "inside the view " + what);
        verify(Math.abs(shown.width - box.width) <= 2 || Math.abs(shown.height - box.height) <= 2, "fills the view " + what);
        return shown;
    }

    function test_previewFillsTheViewAfterTheRun_data() {
        return [
            { tag: "success", end: "success" },
            { tag: "refusal", end: "refusal" },
            { tag: "cancel", end: "cancel" }
        ];
    }
    function test_previewFillsTheViewAfterTheRun(row) {
        // The page's own binning, coarser than the run's full resolution, fitted by the operator;
        // the sample left in makes the run refuse its first reference.
        placeSample(row.end === "refusal");
        var before = prepareCamera(1, 23.375);
        click(part(page(), "fitButton"));
        var shownBefore = fitted("before");

        if (row.end === "success") {
            startRun();
            tryVerify(function() { return wizard().step === -1 }, 90000, "the run ends");
            answerMessage("Calibration Success!", "okButton");
        } else if (row.end === "refusal") {
            startRun();
            tryVerify(function() { return !wizard().active }, 90000, "the run ends");
            answerMessage(refusal, "okButton");
        } else {
            // Cancelled while the run's full resolution is shown (its bright field waiting for a
            // frame that never comes, the light on as the page had it), which fills the view too.
            FFC.freshFrames = 1000000;
            startRun();
            tryVerify(function() { var w = wizard(); return w.step === 1 && w.waitingForFrame && w.framesSinceChange > 3 },
                      60000, "the run waits for its bright field");
            fitted("during the run");
            verify(wizard().active);
            if (page().aeDialog.opened)
                click(findChild(page().aeDialog.contentItem, "cancelButton"));
            else
                click(part(page(), "ffcCancelButton"));
            verify(!wizard().active);
            FFC.freshFrames = 2;
        }
        verifyPutBack(before, row.end);
        idle();

        // No "Fit" pressed: the picture fills the view as before the run.
        var shownAfter = fitted(row.end);
        verify(Math.abs(shownAfter.width - shownBefore.width) <= 2 && Math.abs(shownAfter.height - shownBefore.height) <= 2,
               JSON.stringify(shownAfter) + " as " + JSON.stringify(shownBefore));
        shoot("en_1.0_gel_ffc_fitted_after_" + row.end + "_" + machine);
        placeSample(true);
    }
}
