import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import "../js/CheckLoginFunctions.js" as CLJS
import "../js/GelCapture.js" as Gel

// How a multi-fluorescence capture starts: the press (signature, experiment record, audit), a
// retake waiting for the preview, and the automatic exposure that comes first.
QtObject {
    id: starter
    required property bool fl9bw
    required property int curLightType
    required property CheckBox aeBox
    required property GelCameraBar cameraBar

    // The experiment of this capture is recorded (once, before its first channel).
    property bool updateExpInfo: false
    // A capture waits for automatic exposure to end.
    property bool buttonCaptureClicked: false
    // A retake waits for the preview.
    property bool reCaptureClicked: false
    // The clicked capture's audit row waits for its start: it names the exposure the capture
    // takes, the one automatic exposure found when it ran first.
    property bool captureAuditPending: false
    // The controller held the capture back and has said why (captureHeldBack): the preview runs on.
    property bool heldBack: false

    signal exposureWanted()
    signal audited(string chinese, string english)

    function recordOnce() {
        if (!updateExpInfo) {
            MainCtrl._MultTSUpdateExpInfo();
            updateExpInfo = true;
        }
    }
    function binningText(language) { return cameraBar.binningText(language) }
    function gainText(language) { return fl9bw ? cameraBar.gainLevelText(language) : String(CamOpts.multTSCurGain) }
    function startCapture() {
        var exposure = CamOpts.multTSCurExposurePre;
        if (captureAuditPending) {
            captureAuditPending = false;
            // To the 0.001 ms the camera takes: high binnings expose well below 1 ms.
            var shown = Gel.round3(exposure);
            audited("点击采集: 预览曝光时间：" + shown + "ms 像素合并: " + binningText("zh") + " 增益：" + gainText("zh"),
                    "Capture Clicked: Preview exposure: " + shown + "ms Binning:" + binningText("en") + " Gain: " + gainText("en"));
        }
        MainCtrl._MultTSCaptureStart(exposure, curLightType);
    }
    function captureClicked() {
        CLJS.showCheckLogin(function() {
            recordOnce();
            captureAuditPending = true;
            if (aeBox.checked) {
                buttonCaptureClicked = true;
                exposureWanted();
            } else {
                startCapture();
            }
        });
    }
    // A retake captures once the preview runs again.
    function pendingCapture() {
        if (!reCaptureClicked)
            return;
        reCaptureClicked = false;
        recordOnce();
        if (aeBox.checked) {
            buttonCaptureClicked = true;
            exposureWanted();
        } else {
            startCapture();
        }
    }
}
