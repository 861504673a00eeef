import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0
import "../components"
import "../js/FlatField.js" as FFC
import "../js/GelCapture.js" as Gel
import "../js/Popups.js" as Popups
import "../js/OptionSave.js" as OptionSave

// The gel page's flat-field calibration: with an empty cabin and the white plate in place it
// sets full resolution, runs automatic exposure, records a bright and a dark reference (and,
// on the cabinets that need them, pairs behind further filters) and lets the camera compute the
// correction. The switch turns the correction on and off. However the run ends (success, a
// refused reference, "Cancel") the page's binning, exposure, gain, wheel and light are put back.
// A run begins only once the calibration of before is set aside and those settings are noted.
Column {
    id: wizard
    objectName: "flatFieldWizard"
    // ---- what the page tells ----
    required property bool singleGel
    required property bool fl9bw
    required property bool boardSensing
    required property bool captureFinished
    required property int curFilterPos
    required property int curLightType
    // The camera bar beside it: the run sets its binning and gain and waits for its exposure.
    required property GelCameraBar cameraBar
    // The page's filter dialog, which closes when the wheel has stopped.
    required property Popup filterDialog
    // ---- what it asks of the page ----
    // The run's own light switches (its steps, the put-back of the light of before): the
    // program's doing, not an operator's click, so not audited as one.
    signal lightSet(int type, bool on)
    signal autoExposureRequested(bool on)
    signal aePollStopRequested()
    // The wheel was sent to position, rotations steps from where it was.
    signal filterTurned(int position, int rotations)
    // The run succeeded and its message was answered: the panel may close.
    signal closeRequested()
    // The wizard's step (see FlatField.js); 0 before a run, -1 after one.
    property int step: 0
    property bool active: false
    // The preparation timer's own step.
    property int prepStep: 0
    // Automatic exposure runs for the calibration, before the first pair / behind a new filter.
    property bool exposureForCalibration: false
    property bool exposureAfterFilter: false
    property bool exposureAfterFilterStarted: false
    property int target: 0
    // What automatic exposure found at no filter for the first pair ({exposure, gain}): behind
    // a filter it finds a longer exposure, which the camera must not keep once the wheel is
    // back at no filter.
    property var noFilterExposure: null
    // Preview frames since the light, filter or exposure last changed; a step that takes a
    // reference waits for a frame that began after the change.
    property int framesSinceChange: 0
    property bool waitingForFrame: false
    // The light the board must confirm before frames count (-2: none awaited): until its echo
    // the command is on its way, and a dark reference taken meanwhile is of the lit plate.
    property int wantedLight: -2
    // The run wants the white light on (all but its dark references): a timed shut-down of the
    // board meanwhile is undone.
    property bool lightNeeded: false
    // The light went out while an exposure of the run was being found: what it settles on was
    // partly read in the dark, so it is found again under the light.
    property bool exposureInDark: false
    property int bar: 0
    property int barMax: 10
    property string status: "Calibration not performed"
    // What a cancel puts back.
    property var saved: null
    // A bright reference is stored whose dark partner is not yet: the pair on disk is mixed.
    property bool halfPair: false
    // The references in memory were cleared for this run (its first step); a reference was
    // recorded since.
    property bool referencesCleared: false
    property bool referenceTaken: false
    // The calibration of before was set aside when the run began.
    property bool calibrationKept: false
    // 2 s between steps; a test may shorten it.
    property int stepInterval: 2000
    readonly property var statusTexts: [QT_TR_NOOP("Calibration not performed"), QT_TR_NOOP("Set Camera Binning"),
        QT_TR_NOOP("Auto Exposure..."), QT_TR_NOOP("Prepare to shoot bright field"), QT_TR_NOOP("Prepare to shoot dark field"),
        QT_TR_NOOP("Calculating"), QT_TR_NOOP("Calibration success"), QT_TR_NOOP("Shoot light field for 535nm"),
        QT_TR_NOOP("Shoot dark field for 535nm"), QT_TR_NOOP("Shoot light field for 605nm"), QT_TR_NOOP("Shoot dark field for 605nm"),
        QT_TR_NOOP("Shoot light field for 470nm"), QT_TR_NOOP("Shoot dark field for 470nm"),
        QT_TR_NOOP("Shoot light field for 590nm"), QT_TR_NOOP("Shoot dark field for 590nm"), QT_TR_NOOP("Calibration cancelled"),
        QT_TR_NOOP("Calibration failed")]
    spacing: Style.s(6)

    function options() { return { colorMarker: UserOpts.colorMarkerVisible, plain: !boardSensing } }

    Component.onCompleted: {
        if (MainCtrl.isAlreadyFFC()) {
            bar = 10;
            status = "Calibration success";
        }
    }

    function message(title, text, withCancel) {
        return Popups.message(wizard.Overlay.overlay, "qrc:/Image/warning.png", title, text, withCancel === true);
    }

    // ---- start and finish --------------------------------------------------------------------
    function start() {
        var refusal = FFC.startRefusal(captureFinished, curFilterPos);
        if (refusal !== "") {
            message(qsTr("Warning"), qsTr(refusal));
            return null;
        }
        var dialog = message(qsTr("Tips"), qsTr("Flat field correction is about to begin, please do not control the lighting or shoot")
                              + "\n" + qsTr("Make sure that your current cabin is empty and place the white light plate"), true);
        if (dialog)
            dialog.accepted.connect(begin);
        return dialog;
    }
    function begin() {
        // Before the run changes anything: the operator's camera settings are noted and the
        // calibration of before is set aside, or the run does not begin (a run that could not
        // go back to it would leave a mix of old and new references).
        var kept = MainCtrl.keepCalibration();
        var refusal = FFC.keepRefusal(kept);
        if (refusal !== "") {
            message(qsTr("Warning"), qsTr(refusal));
            return;
        }
        barMax = FFC.barMax(UserOpts.colorMarkerVisible);
        saved = { light: curLightType, filter: curFilterPos, binning: CamOpts.gelTSCurBinning,
                  exposure: CamOpts.gelTSCurExposurePre, gain: CamOpts.gelTSCurGain, gainIndex: CamOpts.gelTSCurGainIndex };
        active = true;
        halfPair = false;
        referencesCleared = false;
        referenceTaken = false;
        calibrationKept = kept === FFC.Kept;
        noFilterExposure = null;
        wantedLight = -2;
        lightNeeded = true;
        exposureInDark = false;
        step = 0;
        prepStep = 0;
        prepTimer.interval = stepInterval;
        prepTimer.start();
    }
    function prepare() {
        if (prepStep === 0) {
            MainCtrl.setisInFFC(true);
            bar = 1;
            status = "Set Camera Binning";
            // The exposure is found on the lit plate: the board's timer may have put the light
            // out while the page stood (the exposure then runs up to minutes in the dark).
            if (MainCtrl.litLight() !== EnumOBJ.White)
                switchWhite(true);
            if (singleGel) {
                // Full resolution at the stored exposure and gain.
                MainCtrl._GelTSBinChanged(0, CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain);
                CamOpts.gelTSCurBinning = 0;
                CamOpts.saveCurGelTSCamOpts();
            } else {
                if (fl9bw)
                    cameraBar.chooseGainLevel(0);
                cameraBar.chooseBinning(0);
            }
            prepStep = 1;
            return;
        }
        bar = 3;
        status = "Auto Exposure...";
        exposureForCalibration = true;
        prepTimer.stop();
        // The binning choice may have started it already: a second run on top would restart it.
        if (!cameraBar.aeOn)
            autoExposureRequested(true);
    }
    function finish() {
        MainCtrl.calculateFFC();
        MainCtrl.dropKeptCalibration();
        step = FFC.Done;
        stepTimer.stop();
        putBack();
        halfPair = false;
        referencesCleared = false;
        UserOpts.isFFCOpen = true;
        // (Refused by the file, the correction stays as stored, as the switch shows.)
        OptionSave.save(UserOpts.OPT_IsFFCOpen);
        MainCtrl.setFFC(UserOpts.isFFCOpen);
        var dialog = message(qsTr("Tips"), qsTr("Calibration Success!"));
        if (dialog)
            dialog.accepted.connect(function() { wizard.closeRequested() });
    }
    // A reference the camera refused: the run ends as a cancel does. A bright one that is no flat
    // field leaves the references of before, and the operator is told what the plate needs; a
    // dark one as bright as its light (the light did not go out) leaves a half pair, which goes.
    // One the disk did not take is told as that, with the calibration of before put back.
    function refuse(name) {
        var written = FFC.writeRefusal(MainCtrl.referenceWriteFault());
        var putBack = end("Calibration failed");
        if (written !== "")
            message(qsTr("Warning"), qsTr(written) + (putBack ? "" : "\n" + qsTr(FFC.notPutBack)));
        else if (name.indexOf("getDarkImage") === 0)
            message(qsTr("Warning"), qsTr("The dark picture is as bright as the white one: the light did not go out. Please calibrate again."));
        else
            message(qsTr("Warning"), qsTr("The picture is not an even white field, so it cannot serve as a flat-field reference. The cabinet must be empty, with the white light plate in place. The previous calibration is kept."));
    }
    function cancel() {
        end("Calibration cancelled");
    }
    // Puts back the camera settings, the wheel and the light of before the run and leaves
    // calibration mode, so that light changes move the wheel again.
    function putBack() {
        prepTimer.stop();
        stepTimer.stop();
        waitingForFrame = false;
        exposureForCalibration = false;
        exposureAfterFilter = false;
        active = false;
        if (cameraBar.aeOn)
            autoExposureRequested(false);
        aePollStopRequested();
        MainCtrl.setisInFFC(false);
        // (Nothing to put back when no run began.)
        if (!saved)
            return;
        MainCtrl._GelTSBinChanged(saved.binning, saved.exposure, fl9bw ? saved.gainIndex : saved.gain);
        CamOpts.gelTSCurBinning = saved.binning;
        CamOpts.gelTSCurExposurePre = saved.exposure;
        CamOpts.gelTSCurGain = saved.gain;
        CamOpts.gelTSCurGainIndex = saved.gainIndex;
        CamOpts.saveCurGelTSCamOpts();
        // The operator's settings are stored again: a start no longer needs the note.
        MainCtrl.dropCalibrationSettings();
        cameraBar.load();
        if (curFilterPos !== saved.filter)
            turnFilter(saved.filter);
        if (curLightType !== saved.light) {
            if (saved.light === EnumOBJ.Unknow_LightType)
                lightSet(curLightType, false);
            else
                lightSet(saved.light, true);
        }
    }
    // A run that did not complete: what it changed is put back, and the correction uses the
    // calibration of before, which was set aside at the run's first step. False when its files
    // could not all go back in place (it is then used from where it was set aside, and the next
    // start puts it back).
    function end(statusText) {
        if (!active)
            return true;
        putBack();
        var inPlace = true;
        if (referencesCleared && calibrationKept) {
            inPlace = MainCtrl.restoreCalibration();
            halfPair = false;
            if (!MainCtrl.isAlreadyFFC() && UserOpts.isFFCOpen) {
                // There was none: nothing to correct with.
                UserOpts.isFFCOpen = false;
                UserOpts.saveUserOptsByName(UserOpts.OPT_IsFFCOpen);
            }
        } else if (halfPair) {
            // Nothing of before could be set aside. A bright reference without its dark one
            // would correct every later picture wrongly (the files are read again at start): no
            // references until a calibration completes.
            MainCtrl.resetFFC();
            MainCtrl.removeCorrectionData();
            halfPair = false;
            UserOpts.isFFCOpen = false;
            UserOpts.saveUserOptsByName(UserOpts.OPT_IsFFCOpen);
        } else if (referencesCleared && !referenceTaken) {
            // Nothing new was recorded: the stored calibration applies again, not only after a
            // restart.
            MainCtrl.reloadFFC();
        } else if (!referencesCleared && calibrationKept) {
            // Ended before its first step: the references in place are those set aside.
            MainCtrl.dropKeptCalibration();
        }
        referencesCleared = false;
        calibrationKept = false;
        MainCtrl.setFFC(UserOpts.isFFCOpen);
        step = 0;
        bar = 0;
        status = statusText;
        return inPlace;
    }

    // ---- steps -------------------------------------------------------------------------------
    function settingChanged() { framesSinceChange = 0 }
    function switchWhite(on) {
        settingChanged();
        wantedLight = on ? EnumOBJ.White : EnumOBJ.Unknow_LightType;
        lightNeeded = on;
        lightSet(EnumOBJ.White, on);
    }
    // The board put its lamps out by itself: without the light the exposure climbs in the dark
    // and never settles, and a bright reference would be of the dark plate. Lit again, the
    // frames count once the board confirms it.
    function lightWentOut() {
        if (!active || !lightNeeded)
            return;
        if (exposureForCalibration || (exposureAfterFilter && exposureAfterFilterStarted))
            exposureInDark = true;
        switchWhite(true);
    }
    // The calibration runs the exposure behind its filters itself (filterStopped), and none
    // after its way back to no filter or a cancel's: the page's own does not follow these moves.
    function turnFilter(position) {
        settingChanged();
        MainCtrl._GelTSFilterChanged(position);
        filterTurned(position, Gel.rotateCount(Math.max(0, curFilterPos), position));
    }
    function fire() {
        if (step === FFC.WaitExposure) {
            console.log("等待");
            return;
        }
        if (step === FFC.FilterChange) {
            console.log("需要执行彩色Marker的平场校准");
            var next = FFC.afterFilterChange(target);
            if (next === FFC.WaitExposure) {
                exposureAfterFilter = true;
                exposureAfterFilterStarted = false;
            }
            status = FFC.filterChangeText(target);
            turnFilter(target);
            if (target === 0)
                restoreNoFilterExposure();
            step = next;
            return;
        }
        var plan = FFC.stepPlan(step, options());
        if (plan.reference !== "" && !FFC.frameIsFresh(framesSinceChange)) {
            waitingForFrame = true;
            stepTimer.stop();
            return;
        }
        run(plan);
    }
    // The reference a step names, each call written out so that the controller's contract covers it.
    // False: the camera refused it and nothing was stored.
    function takeReference(name) {
        switch (name) {
        case "getStandardImage": return MainCtrl.getStandardImage();
        case "getDarkImage": return MainCtrl.getDarkImage();
        case "getStandardImageFor535": return MainCtrl.getStandardImageFor535();
        case "getDarkImageFor535": return MainCtrl.getDarkImageFor535();
        case "getStandardImageFor605": return MainCtrl.getStandardImageFor605();
        case "getDarkImageFor605": return MainCtrl.getDarkImageFor605();
        case "getStandardImageFor715": return MainCtrl.getStandardImageFor715();
        case "getDarkImageFor715": return MainCtrl.getDarkImageFor715();
        case "getStandardImageFor590": return MainCtrl.getStandardImageFor590();
        case "getDarkImageFor590": return MainCtrl.getDarkImageFor590();
        }
        console.warn("no flat-field reference named", name);
        return false;
    }
    function run(plan) {
        if (plan.log !== "")
            console.log(plan.log);
        if (plan.text !== "")
            status = plan.text;
        bar = plan.bar;
        if (plan.reset) {
            MainCtrl.resetFFC();
            referencesCleared = true;
        }
        if (plan.reference !== "") {
            if (!takeReference(plan.reference)) {
                refuse(plan.reference);
                return;
            }
            referenceTaken = true;
            halfPair = plan.reference.indexOf("getStandardImage") === 0;
        }
        if (plan.compute) {
            finish();
            return;
        }
        if (plan.light !== undefined)
            switchWhite(plan.light);
        if (plan.target >= 0)
            target = plan.target;
        step = plan.next;
    }
    function frameArrived() {
        if (!active)
            return;
        if (wantedLight !== -2) {
            if (MainCtrl.litLight() !== wantedLight) {
                framesSinceChange = 0;
                return;
            }
            wantedLight = -2;
        }
        ++framesSinceChange;
        if (waitingForFrame && FFC.frameIsFresh(framesSinceChange)) {
            waitingForFrame = false;
            run(FFC.stepPlan(step, options()));
            if (active)
                stepTimer.restart();
        }
    }
    function exposureEnded() {
        if (!active)
            return;
        settingChanged();
        if (exposureInDark && (exposureForCalibration || (exposureAfterFilter && step === FFC.WaitExposure))) {
            exposureInDark = false;
            // After the ending has passed through the page.
            Qt.callLater(function() { if (wizard.active) wizard.autoExposureRequested(true) });
            return;
        }
        if (exposureForCalibration) {
            exposureForCalibration = false;
            noFilterExposure = { exposure: CamOpts.gelTSCurExposurePre, gain: CamOpts.gelTSCurGain };
            stepTimer.interval = stepInterval;
            stepTimer.start();
        } else if (exposureAfterFilter && step === FFC.WaitExposure) {
            exposureAfterFilter = false;
            step = FFC.pairAfterExposure(curFilterPos);
        }
    }
    // The page's exposure (and gain) as automatic exposure left them at no filter, set again as
    // the operator would set them.
    function restoreNoFilterExposure() {
        if (!noFilterExposure)
            return;
        if (!fl9bw && CamOpts.gelTSCurGain !== noFilterExposure.gain)
            cameraBar.gainChosen(noFilterExposure.gain);
        cameraBar.exposureChosen(noFilterExposure.exposure);
        cameraBar.showExposure(noFilterExposure.exposure, noFilterExposure.gain);
    }
    // Behind a new filter automatic exposure runs once the wheel has stopped.
    function filterStopped() {
        if (active && exposureAfterFilter && !exposureAfterFilterStarted) {
            exposureAfterFilterStarted = true;
            autoExposureRequested(true);
        }
    }

    Timer { id: prepTimer; repeat: true; triggeredOnStart: true; onTriggered: wizard.prepare() }
    Timer { id: stepTimer; repeat: true; onTriggered: wizard.fire() }
    Connections {
        target: MainCtrl
        function onImageChanged() { if (MainCtrl.expMode === EnumOBJ.Gel) wizard.frameArrived() }
        // After the page has shown the light out.
        function onLightStatusChange(on) { if (!on) Qt.callLater(wizard.lightWentOut) }
    }
    Connections {
        target: wizard.filterDialog
        function onClosed() { wizard.filterStopped() }
    }

    // ---- panel -------------------------------------------------------------------------------
    Row {
        spacing: Style.s(8)
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Flat field correction")
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            color: Style.textDark
        }
        Switch {
            id: ffcSwitch
            objectName: "ffcSwitch"
            checked: UserOpts.isFFCOpen
            onClicked: {
                // The click has toggled what is shown; the stored state follows that. A save the
                // file refuses puts the option back, and switch and camera follow it.
                UserOpts.isFFCOpen = checked;
                checked = Qt.binding(function() { return UserOpts.isFFCOpen });
                OptionSave.save(UserOpts.OPT_IsFFCOpen);
                MainCtrl.setFFC(UserOpts.isFFCOpen);
            }
        }
    }
    ProgressBar {
        objectName: "ffcProgress"
        width: wizard.width
        from: 0
        to: wizard.barMax
        value: wizard.bar
    }
    Text {
        objectName: "ffcStatus"
        width: wizard.width
        text: qsTr(wizard.status)
        wrapMode: Text.WordWrap
        font.family: Style.fontFamily
        font.pixelSize: Style.fontSmall
        color: Style.textGrey
    }
    Row {
        spacing: Style.s(6)
        NormalBlueButton {
            objectName: "ffcStartButton"
            text: qsTr("Start")
            enabled: !wizard.active
            onClicked: wizard.start()
        }
        NormalButton {
            objectName: "ffcCancelButton"
            text: qsTr("Cancel")
            enabled: wizard.active
            onClicked: wizard.cancel()
        }
    }
}
