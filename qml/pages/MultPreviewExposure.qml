import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import "../js/MultCapture.js" as Mult
import "../js/OptionSave.js" as OptionSave

// The multi-fluorescence preview exposure in its three boxes: shown, edited, stored, audited.
QtObject {
    id: preview
    required property SpinBox minuteBox
    required property SpinBox secondBox
    required property SpinBox milliBox
    // After a capture, the preview exposure is stored for the next one and not sent.
    required property bool captureFinished
    required property Item overlayItem

    property bool loadingExposure: false
    // Set while a refused exposure is what the edit last tried (storePreviewExposure).
    property bool exposureRefusedInEdit: false

    // An exposure the camera refused: the stored one is what it kept.
    property Connections takenBack: Connections {
        target: MainCtrl
        function onPreviewExposureTakenBack() { preview.showPreviewExposure(CamOpts.multTSCurExposurePre) }
    }

    signal audited(string chinese, string english)
    signal warning(string text)

    function exposureTotal() { return Mult.joinExposure(minuteBox.value, secondBox.value, milliBox.value) }
    function showPreviewExposure(totalMs) {
        var parts = Mult.splitExposure(totalMs);
        loadingExposure = true;
        minuteBox.value = parts.m;
        secondBox.value = parts.s;
        milliBox.value = parts.ms;
        loadingExposure = false;
    }
    function exposureEdited() {
        if (!loadingExposure && exposureTotal() !== CamOpts.multTSCurExposurePre)
            storePreviewExposure(true);
    }
    // Once per edited value, not per keystroke. A button press reports the edit before the
    // change: the value is stored first, and one refused is not audited.
    function exposureAudit() {
        // A value refused while it was typed put the stored one back: nothing was set, unless
        // the boxes still show another value and it is stored now.
        var refused = exposureRefusedInEdit;
        exposureRefusedInEdit = false;
        if (loadingExposure)
            return;
        if (exposureTotal() !== CamOpts.multTSCurExposurePre) {
            if (!storePreviewExposure(false)) {
                exposureRefusedInEdit = false;
                return;
            }
            refused = false;
        }
        if (refused)
            return;
        var texts = Mult.exposureAudit(minuteBox.value, secondBox.value, milliBox.value);
        audited(texts[0], texts[1]);
    }
    // False when the exposure was refused: the camera would not take it, or it could not be
    // stored. The operator is told, and the boxes show the stored exposure again; a value the
    // settings file refused while it is typed is told once the typing ends. The camera is sent
    // only a stored exposure, so the capture and its audit row name the one the boxes show.
    function storePreviewExposure(typing) {
        var total = exposureTotal();
        exposureRefusedInEdit = true;
        if (Mult.exposureRefused(total)) {
            warning(qsTr("The camera cannot expose for 0 ms."));
            showPreviewExposure(CamOpts.multTSCurExposurePre);
            return false;
        }
        CamOpts.multTSCurExposurePre = total;
        if (!OptionSave.storeCamera(CamOpts.MultTS_CurExposurePre)) {
            if (typing !== true) {
                showPreviewExposure(CamOpts.multTSCurExposurePre);
                OptionSave.failed();
            }
            return false;
        }
        exposureRefusedInEdit = false;
        if (!captureFinished)
            MainCtrl._MultTSPreExpChanged(total);
        return true;
    }
    // After a capture and when the page is reset, a long exposure does not stay for the preview.
    function limitPreviewExposure() {
        var total = exposureTotal();
        var kept = Mult.previewExposureAfterCapture(total);
        if (kept !== total) {
            showPreviewExposure(kept);
            storePreviewExposure();
        }
    }
}
