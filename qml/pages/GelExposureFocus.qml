import QtQuick 2.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import "../dialogs"
import "../js/GelCapture.js" as Gel
import "../js/OptionSave.js" as OptionSave

// Automatic exposure (the poll that follows the camera until exposure and gain settle) and the
// autofocus runs of a capture page (the gel page, or the multi-fluorescence page in multMode); a
// capture that waits for them is asked for when they end.
QtObject {
    id: worker
    required property bool multMode
    // Reports that come after the page was left are dropped.
    required property bool entered
    required property bool singleGel
    required property bool fl9bw
    // A capture waits for the runs, and whether autofocus comes between exposure and capture.
    required property bool captureWaiting
    required property bool focusWanted
    required property GelCameraBar cameraBar
    required property LoadingDialog cameraDialog
    required property LoadingDialog filterDialog
    // Where the runs' dialogs open.
    required property Item overlayItem
    // The readings of the running automatic exposure.
    property alias aeHistory: aeFollow.history
    property alias aePolls: aeFollow.polls
    // Automatic exposure was switched off and its end reported (a calibration waits for this).
    signal autoExposureEnded()
    // The operator closed the automatic exposure dialog.
    signal autoExposureCancelled()
    // The single-gel cabinet keeps what automatic exposure found.
    signal exposureKept()
    signal exposureRead(real exposure)
    // The waiting capture is to start now.
    signal captureWanted()
    // The operator cancelled a run the waiting capture depended on: that capture is dropped.
    signal captureDropped()
    signal warning(string text)
    signal audited(string chinese, string english)
    // Closing it cancels automatic exposure.
    property LoadingDialog aeDialog: LoadingDialog {
        objectName: "aeDialog"
        parent: worker.overlayItem
        onDialogClosedSignal: worker.endAsCancelled()
    }
    property LoadingDialog afDialog: LoadingDialog {
        objectName: "afDialog"
        parent: worker.overlayItem
        onDialogClosedSignal: {
            worker.captureAfterFocus.stop();
            worker.captureDropped();
            MainCtrl.stopAutoFocus();
            close();
        }
    }
    property AutoExposurePoll aePoll: AutoExposurePoll {
        id: aeFollow
        exposureOnly: worker.fl9bw
        untilRepeated: worker.singleGel
        nextIntervalMs: worker.singleGel ? 1000 : 500
        readExposure: function() { return worker.multMode ? MainCtrl._MultTSGetExposure() : MainCtrl._GelTSGetExposure() }
        readGain: function() { return worker.multMode ? MainCtrl._MultTSGetGain() : MainCtrl._GelTSGetGain() }
        onRead: function(exposure, gain) {
            worker.cameraBar.showExposure(exposure, gain);
            worker.exposureRead(exposure);
        }
        onUnsettled: function(exposure, gain) { worker.sendBack(exposure, gain) }
        onSettled: function(exposure, gain) { worker.aeSettled(exposure, gain) }
        onGaveUp: worker.aeGaveUp()
        runUnderWay: worker.entered && worker.cameraBar.aeOn
        // (The page tells of a camera that stops during the run.)
        onCameraStopped: function(atStart) {
            worker.endAsCancelled();
            if (atStart)
                worker.warning(qsTr("The camera is not answering. Leave the page or try again."));
        }
    }
    // The preview starts anew on entry.
    onEnteredChanged: if (entered) aePoll.cameraSilent = false
    property Timer captureAfterFocus: Timer { interval: 1000; onTriggered: worker.captureWanted() }
    function atExposure(on) {
        if (multMode)
            MainCtrl._MultTSAtExposure(on ? 1 : 0);
        else
            MainCtrl._GelTSAtExposure(on ? 1 : 0);
    }

    // A cancelled run leaves the camera where it had climbed to: the box shows, and the camera
    // takes again, the exposure and gain stored before the run (only a settled run stores).
    function backToStoredExposure() {
        cameraBar.load();
        var exposure = cameraBar.camOpt("CurExposurePre");
        // (The multi-fluorescence page's own boxes show what is read.)
        exposureRead(exposure);
        if (multMode)
            MainCtrl._MultTSPreExpChanged(exposure);
        else
            MainCtrl._GelTSPreExpChanged(exposure);
        if (fl9bw)
            return;
        var gain = cameraBar.camOpt("CurGain");
        if (multMode)
            MainCtrl._MultTSGainChanged(gain);
        else
            MainCtrl._GelTSGainChanged(gain);
    }
    function startAutoExposure(on) {
        cameraDialog.close();
        filterDialog.close();
        aePoll.reset();
        cameraBar.aeOn = on;
        atExposure(on);
        if (on) {
            aeDialog.text = qsTr("Auto Exposuring...");
            aeDialog.open();
        }
    }
    function onAEFinished() {
        if (!entered)
            return;
        if (cameraBar.aeOn) {
            aePoll.start();
        } else {
            stopAePoll();
            // The single-gel cabinet keeps what automatic exposure found: its dialog turns manual.
            if (singleGel)
                exposureKept();
            autoExposureEnded();
        }
    }
    function stopAePoll() { aePoll.stop(); aeDialog.close() }
    // The run ends storing nothing, as when the operator cancels it.
    function endAsCancelled() {
        captureDropped();
        autoExposureCancelled();
        cameraBar.aeOn = false;
        atExposure(false);
        stopAePoll();
        backToStoredExposure();
    }
    // A run that did not settle stores nothing: the camera goes back to the stored exposure and
    // gain, and a capture or calibration waiting for the run is dropped, as on a cancel.
    function aeGaveUp() {
        endAsCancelled();
        warning(qsTr("Auto exposure did not settle. The exposure was set back; please set it by hand or try again."));
    }
    function sendBack(exposure, gain) {
        if (multMode && fl9bw)
            MainCtrl._MultTSPreExpChanged(exposure, false);
        else if (multMode)
            MainCtrl._MultTSPreExpAndGainChanged(exposure, gain);
        else if (fl9bw)
            MainCtrl._GelTSPreExpChanged(exposure, false);
        else
            MainCtrl._GelTSPreExpAndGainChanged(exposure, gain);
    }
    function aeSettled(exposure, gain) {
        cameraBar.aeOn = false;
        atExposure(false);
        stopAePoll();
        // Stored first, to the 0.001 ms, and sent only when stored: a found exposure the settings
        // file refuses is told, and the camera, the boxes and a waiting capture stay at the
        // stored one, as after a cancel.
        var range = cameraBar.camIndex("CurExposurePre");
        var kept = Gel.aeKept(exposure, CamOpts.lowest(range), CamOpts.highest(range));
        if (!cameraBar.setCamOpt("CurExposurePre", kept)
                || (!fl9bw && !cameraBar.setCamOpt("CurGain", gain))) {
            captureDropped();
            autoExposureCancelled();
            backToStoredExposure();
            OptionSave.failed();
            return;
        }
        if (multMode)
            MainCtrl._MultTSPreExpChanged(kept);
        else
            MainCtrl._GelTSPreExpChanged(kept);
        cameraBar.showExposure(kept, gain);
        var limit = singleGel ? "" : Gel.aeWarning(exposure, gain, fl9bw);
        if (limit === "upper")
            warning(qsTr("Auto exposure time reaches the upper limit. Please increase exposure time or adjust gain!"));
        else if (limit === "lower")
            warning(qsTr("Auto exposure time is too short. Please reduce gain or adjust to high resolution!"));
        if (captureWaiting) {
            if (focusWanted) {
                if (singleGel)
                    startSmbusAutoFocus();
                else
                    startLensAutoFocus();
            } else {
                captureWanted();
            }
        }
    }
    function startLensAutoFocus() {
        if (multMode)
            MainCtrl._MultTSSpacecomAtFocus();
        else
            MainCtrl._GelTSSpacecomAtFocus();
        afDialog.text = qsTr("Auto Focusing...");
        afDialog.open();
        audited("镜头设置: 点击自动聚焦", "Lens setting: Autofocus Clicked");
    }
    // The single-gel cabinet's own lens.
    function startSmbusAutoFocus() {
        MainCtrl._GelTS20BWAtFocus();
        afDialog.text = qsTr("Auto Focusing...");
        afDialog.open();
    }
    function onAFFinished() {
        if (!afDialog.opened)
            return;
        afDialog.close();
        if (captureWaiting)
            captureAfterFocus.restart();
    }
}
