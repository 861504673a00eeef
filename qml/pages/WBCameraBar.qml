import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import "../components"
import "../dialogs"
import "../js/WesternBlot.js" as WB
import "../js/GelCapture.js" as Gel
import "../js/OptionSave.js" as OptionSave

// Camera settings of the Western-blot preview: binning, gain, preview exposure and their reset,
// the light, "More Setting"; on the Tucsen cameras also automatic exposure, the lens and the
// colour marker.
Column {
    id: bar
    required property bool kestrix
    required property bool fl9bw
    required property bool previewing
    required property bool captureFinished
    required property bool lighton
    required property Item overlayItem
    property alias aeDialog: aeDialog
    property alias afDialog: afDialog
    // A new binning changes the picture's size, and on the Tucsen cameras drops the estimation
    // region; a camera set up anew shows "Camera Setting..." until its first frame.
    signal refitRequested()
    signal rangeDropRequested()
    signal cameraDialogRequested()
    signal lightClicked(bool open)
    signal audited(string chinese, string english)
    signal warned(string text)
    property bool wide: false
    property bool loading: true
    // Kestrix: the binning text ("2*2"); Tucsen: the button's position.
    property string qiBinning: "1*1"
    property int tsBinning: 0
    property int gainIndex: 1
    property alias lensValue: lensSlider.value
    readonly property var binnings: kestrix ? WB.qiBinnings : WB.tsBinnings(fl9bw)
    readonly property var purposes: [qsTr("High resolution"), qsTr("Standard"), qsTr("High sensitivity")]
    readonly property var qiGains: [" " + qsTr("Low") + " ", qsTr("Middle"), " " + qsTr("High") + " "]
    readonly property var tsGainLevels: [qsTr("Low"), qsTr("Middle"), qsTr("High"), qsTr("Ultra-high")]
    spacing: Style.s(6)

    function load() {
        if (kestrix)
            CamOpts.loadCurWBQICamOpts();
        else
            CamOpts.loadCurWBTSCamOpts();
        showStored();
        UserOpts.loadUserOptsByName(UserOpts.OPT_ColorMarker);
        colorBox.checked = UserOpts.colorMarker;
        // Loaded on entry, where the preview starts anew.
        aeFollow.cameraSilent = false;
    }
    function showStored() {
        loading = true;
        if (kestrix) {
            qiBinning = CamOpts.wBQICurBinning;
            gainIndex = CamOpts.wBQICurGainIndex;
            exposureBox.setRealValue(CamOpts.wBQICurExposurePre);
        } else {
            tsBinning = CamOpts.wBTSCurBinning;
            gainIndex = CamOpts.wBTSCurGainIndex;
            gainBox.value = CamOpts.wBTSCurGain;
            exposureBox.setRealValue(CamOpts.wBTSCurExposurePre);
        }
        loading = false;
    }
    // A binning, gain or exposure is stored first and sent only when stored, so the camera, the
    // boxes, the capture and its audit row hold one value.
    readonly property StoredCameraEdit exposureEdit: StoredCameraEdit {
        loading: bar.loading
        store: function(value) {
            if (bar.kestrix) {
                CamOpts.wBQICurExposurePre = value;
                return OptionSave.storeCamera(CamOpts.WBQI_CurExposurePre);
            }
            CamOpts.wBTSCurExposurePre = value;
            return OptionSave.storeCamera(CamOpts.WBTS_CurExposurePre);
        }
        send: function(value) {
            if (bar.kestrix)
                MainCtrl._WBQIPreExpChanged(value);
            else
                MainCtrl._WBTSPreExpChanged(value, true);
        }
        showStored: function() { bar.showStored() }
    }
    readonly property StoredCameraEdit gainEdit: StoredCameraEdit {
        loading: bar.loading
        store: function(value) {
            CamOpts.wBTSCurGain = value;
            return OptionSave.storeCamera(CamOpts.WBTS_CurGain);
        }
        send: function(value) { MainCtrl._WBTSGainChanged(value) }
        showStored: function() { bar.showStored() }
    }
    function refused() { exposureEdit.tell() }
    // An exposure the camera refused: the stored one is what it kept.
    Connections {
        target: MainCtrl
        function onPreviewExposureTakenBack() { if (!bar.kestrix) bar.showExposure(CamOpts.wBTSCurExposurePre) }
    }
    // The Tucsen preview starts at gain 45 (the FL9BW cameras at their second level).
    function presetGain() {
        if (fl9bw) {
            gainIndex = 1;
            CamOpts.wBTSCurGainIndex = 1;
            CamOpts.saveCamOptsByName(CamOpts.WBTS_CurGainIndex);
        } else {
            gainBox.value = 45;
            CamOpts.wBTSCurGain = 45;
            CamOpts.saveCamOptsByName(CamOpts.WBTS_CurGain);
        }
    }
    function previewExposure() { return kestrix ? CamOpts.wBQICurExposurePre : CamOpts.wBTSCurExposurePre }
    function binningText() { return kestrix ? qiBinning : binnings[tsBinning] }
    function gainText() { return kestrix || fl9bw ? String(gainIndex) : String(CamOpts.wBTSCurGain) }
    function label(i) {
        return !wide && i < 3 ? purposes[i] + "(" + binnings[i] + ")" : binnings[i];
    }
    function isChecked(i) { return kestrix ? binnings[i] === qiBinning : i === tsBinning }

    // False when the settings file refused the binning.
    function chooseBinning(i) {
        // The defaults are in the file from the first run on; memory holds them only once read.
        CamOpts.loadCamOptsByName(kestrix ? CamOpts.WBQI_DefExposurePre
                                          : fl9bw ? CamOpts.WBTS_DefExposurePre6Para : CamOpts.WBTS_DefExposurePre);
        if (kestrix) {
            var n = WB.binningOfText(label(i));
            var exposure = Math.round(WB.listValue(CamOpts.wBQIDefExposurePre, i, exposureBox.realValue));
            CamOpts.wBQICurBinning = n + "*" + n;
            CamOpts.wBQICurExposurePre = exposure;
            CamOpts.wBQICurGainIndex = gainIndex;
            if (!OptionSave.storeCamera([CamOpts.WBQI_CurBinning, CamOpts.WBQI_CurExposurePre, CamOpts.WBQI_CurGainIndex])) {
                refused();
                return false;
            }
            refitRequested();
            MainCtrl._WBQIBinChanged(n, exposure, gainIndex);
            qiBinning = n + "*" + n;
            showExposure(exposure);
            return true;
        }
        var defaults = fl9bw ? CamOpts.wBTSDefExposurePre6Para : CamOpts.wBTSDefExposurePre;
        var tsExposure = WB.listValue(defaults, i, exposureBox.realValue);
        CamOpts.wBTSCurBinning = i;
        CamOpts.wBTSCurExposurePre = tsExposure;
        // The gain the camera is set up with (a reset shows the default one).
        if (fl9bw)
            CamOpts.wBTSCurGainIndex = gainIndex;
        else
            CamOpts.wBTSCurGain = gainBox.value;
        if (!OptionSave.storeCamera([CamOpts.WBTS_CurBinning, CamOpts.WBTS_CurExposurePre, CamOpts.WBTS_CurGain,
                                     CamOpts.WBTS_CurGainIndex])) {
            refused();
            return false;
        }
        refitRequested();
        MainCtrl._WBTSBinChanged(i, tsExposure, fl9bw ? gainIndex : gainBox.value);
        rangeDropRequested();
        tsBinning = i;
        showExposure(tsExposure);
        // The camera is set up anew: its first frame closes the dialog and automatic exposure
        // follows.
        if (previewing && !captureFinished)
            cameraDialogRequested();
        return true;
    }
    function showExposure(value) {
        loading = true;
        exposureBox.setRealValue(value);
        loading = false;
    }
    function chooseGain(index) {
        if (kestrix) {
            CamOpts.wBQICurGainIndex = index;
            if (!OptionSave.storeCamera(CamOpts.WBQI_CurGainIndex))
                return refused();
            MainCtrl._WBQIGainChanged(index);
        } else {
            CamOpts.wBTSCurGainIndex = index;
            if (!OptionSave.storeCamera(CamOpts.WBTS_CurGainIndex))
                return refused();
            MainCtrl._WBTSGainChanged(index);
        }
        gainIndex = index;
    }
    function gainValueChosen(value) { gainEdit.choose(value) }
    function gainEditEnded() { gainEdit.editEnded() }
    function exposureChosen(value) { exposureEdit.choose(value) }
    function exposureEditEnded() { exposureEdit.editEnded() }
    function reset() {
        if (kestrix) {
            CamOpts.loadDefWBQICamOpts();
            gainIndex = CamOpts.wBQIDefGainIndex;
            var i = binnings.indexOf(CamOpts.wBQIDefBinning);
            chooseBinning(i < 0 ? 0 : i);
        } else {
            CamOpts.loadDefWBTSCamOpts();
            gainIndex = CamOpts.wBTSDefGainIndex;
            loading = true;
            gainBox.value = CamOpts.wBTSDefGain;
            loading = false;
            chooseBinning(CamOpts.wBTSDefBinning);
        }
    }

    // ---- automatic exposure (Tucsen) ----
    property alias aeHistory: aeFollow.history
    property alias aePolls: aeFollow.polls
    // Automatic exposure was asked for and has not settled.
    property bool aeRunning: false
    function startAutoExposure() {
        if (kestrix)
            return;
        aeRunning = true;
        MainCtrl._WBTSAtExposure(1);
        aeDialog.text = qsTr("Auto Exposuring...");
        aeDialog.open();
    }
    function onAEFinished() {
        // The answer to switching it off, or to another page's request.
        if (!aeRunning)
            return;
        aeFollow.start();
    }
    function stopAutoExposure() {
        aeRunning = false;
        aeFollow.stop();
        aeFollow.reset();
        aeDialog.close();
    }
    // A cancelled run leaves the camera where it had climbed to: the box shows, and the camera
    // takes again, the exposure and gain stored before the run (only a settled run stores).
    function backToStoredExposure() {
        showExposure(CamOpts.wBTSCurExposurePre);
        MainCtrl._WBTSPreExpChanged(CamOpts.wBTSCurExposurePre, true);
        if (fl9bw)
            return;
        loading = true;
        gainBox.value = CamOpts.wBTSCurGain;
        loading = false;
        MainCtrl._WBTSGainChanged(CamOpts.wBTSCurGain);
    }
    function aeShown(exposure, gain) {
        showExposure(exposure);
        if (!fl9bw) {
            loading = true;
            gainBox.value = gain;
            loading = false;
        }
    }
    // The run ends storing nothing: the camera goes back to the stored exposure and gain.
    function cancelAutoExposure() {
        MainCtrl._WBTSAtExposure(0);
        stopAutoExposure();
        backToStoredExposure();
    }
    function aeGaveUp() {
        cancelAutoExposure();
        warned(qsTr("Auto exposure did not settle. The exposure was set back; please set it by hand or try again."));
    }
    function aeUnsettled(exposure, gain) {
        if (fl9bw)
            MainCtrl._WBTSPreExpChanged(exposure, false);
        else
            MainCtrl._WBTSPreExpAndGainChanged(exposure, gain);
    }
    function aeSettled(exposure, gain) {
        // The camera's own automatic exposure goes off with the poll: from now on the exposure
        // box rules the preview as it rules the capture.
        MainCtrl._WBTSAtExposure(0);
        // Stored first, to the 0.001 ms, and sent only when stored: a found exposure the settings
        // file refuses is told, and the camera and the boxes stay at the stored one.
        var kept = Gel.aeKept(exposure, CamOpts.lowest(CamOpts.WBTS_CurExposurePre), CamOpts.highest(CamOpts.WBTS_CurExposurePre));
        CamOpts.wBTSCurExposurePre = kept;
        if (!fl9bw)
            CamOpts.wBTSCurGain = gain;
        if (!OptionSave.storeCamera(fl9bw ? [CamOpts.WBTS_CurExposurePre]
                                          : [CamOpts.WBTS_CurExposurePre, CamOpts.WBTS_CurGain])) {
            stopAutoExposure();
            backToStoredExposure();
            OptionSave.failed();
            return;
        }
        MainCtrl._WBTSPreExpChanged(kept, true);
        stopAutoExposure();
        showExposure(kept);
        var warning = Gel.aeWarning(exposure, gain, fl9bw);
        if (warning === "upper")
            warned(qsTr("Auto exposure time reaches the upper limit. Please increase exposure time or adjust gain!"));
        else if (warning === "lower")
            warned(qsTr("Auto exposure time is too short. Please reduce gain or adjust to high resolution!"));
    }
    AutoExposurePoll {
        id: aeFollow
        exposureOnly: bar.fl9bw
        readExposure: function() { return MainCtrl._WBTSGetExposure() }
        readGain: function() { return MainCtrl._WBTSGetGain() }
        onRead: function(exposure, gain) { bar.aeShown(exposure, gain) }
        onUnsettled: function(exposure, gain) { bar.aeUnsettled(exposure, gain) }
        onSettled: function(exposure, gain) { bar.aeSettled(exposure, gain) }
        onGaveUp: bar.aeGaveUp()
        runUnderWay: bar.aeRunning
        // (The page tells of a camera that stops during the run.)
        onCameraStopped: function(atStart) {
            bar.cancelAutoExposure();
            if (atStart)
                bar.warned(qsTr("The camera is not answering. Leave the page or try again."));
        }
    }
    LoadingDialog {
        id: aeDialog
        objectName: "aeDialog"
        parent: bar.overlayItem
        onDialogClosedSignal: bar.cancelAutoExposure()
    }
    Connections {
        target: MainCtrl
        // The main window says why the search found nothing.
        function onAutofocusFoundNothing() { bar.afTold = true }
        function onAutofocusRefused() { bar.afTold = true }
    }

    // ---- autofocus (Tucsen) ----
    property bool afCancelled: false
    property bool afTold: false
    function startAutoFocus() {
        // The search writes the position it found; -1 tells that it found none.
        CamOpts.autoFocusPosition = -1;
        afCancelled = false;
        afTold = false;
        MainCtrl._WBTSSpacecomAtFocus();
        afDialog.text = qsTr("Auto Focusing...");
        afDialog.open();
        audited("镜头设置: 点击自动聚焦", "Lens setting: Autofocus Clicked");
    }
    function onAFFinished() {
        if (!afDialog.opened)
            return;
        afDialog.close();
        if (CamOpts.autoFocusPosition !== -1)
            return;
        CamOpts.loadCamOptsByName(CamOpts.AutoFocusPosition);
        if (!afCancelled && !afTold)
            warned(qsTr("Auto focus failed: no sharp position was found."));
    }
    // The board reports where the lens stands: the slider and curFocusWB follow it.
    function lensReported() {
        UserOpts.loadUserOptsByName(UserOpts.OPT_CurFocusValue);
        lensValue = UserOpts.curFocusValue;
        UserOpts.curFocusWB = UserOpts.curFocusValue;
        UserOpts.saveUserOptsByName(UserOpts.OPT_CurFocusWB);
    }
    LoadingDialog {
        id: afDialog
        objectName: "afDialog"
        parent: bar.overlayItem
        onDialogClosedSignal: { bar.afCancelled = true; MainCtrl.stopAutoFocus() }
    }

    // ---- binning ----
    Row {
        spacing: Style.s(6)
        Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Binning"); font.family: Style.fontFamily; font.pixelSize: Style.fontNormal; color: Style.textDark }
        NormalButton {
            objectName: "wideButton"
            implicitWidth: Style.s(40)
            text: bar.wide ? "<" : ">"
            onClicked: bar.wide = !bar.wide
        }
        NormalButton { objectName: "resetCameraButton"; text: qsTr("Reset"); onClicked: bar.reset() }
    }
    Flow {
        width: bar.width
        spacing: Style.s(4)
        Repeater {
            model: bar.binnings.length
            BinningButton {
                objectName: "binning_" + index
                visible: bar.wide || index < 3
                width: Math.max(Style.s(60), contentItem.implicitWidth + Style.s(16))
                autoExclusive: false
                checked: bar.isChecked(index)
                text: bar.label(index)
                onClicked: { checked = Qt.binding(function() { return bar.isChecked(index) }); bar.chooseBinning(index) }
            }
        }
    }
    // ---- gain ----
    Row {
        spacing: Style.s(4)
        Text { anchors.verticalCenter: parent.verticalCenter; width: Style.s(60); text: qsTr("Gain"); font.family: Style.fontFamily; font.pixelSize: Style.fontNormal; color: Style.textDark }
        Repeater {
            model: bar.kestrix ? bar.qiGains : bar.fl9bw ? bar.tsGainLevels : []
            BinningButton {
                objectName: "gain_" + index
                autoExclusive: false
                width: Math.max(Style.s(60), contentItem.implicitWidth + Style.s(16))
                readonly property int level: bar.kestrix ? index + 1 : index
                checked: bar.gainIndex === level
                text: modelData
                onClicked: { checked = Qt.binding(function() { return bar.gainIndex === level }); bar.chooseGain(level) }
            }
        }
        MySpinBox {
            id: gainBox
            objectName: "gainBox"
            visible: !bar.kestrix && !bar.fl9bw
            from: CamOpts.lowest(CamOpts.WBTS_CurGain)
            to: CamOpts.highest(CamOpts.WBTS_CurGain)
            onValueModified: bar.gainValueChosen(value)
            onValueEdited: bar.gainEditEnded()
        }
    }
    // ---- preview exposure ----
    Row {
        spacing: Style.s(6)
        Text { anchors.verticalCenter: parent.verticalCenter; width: Style.s(90); text: qsTr("Exposure: "); font.family: Style.fontFamily; font.pixelSize: Style.fontNormal; color: Style.textDark }
        MySpinBox {
            id: exposureBox
            objectName: "exposureBox"
            // The Tucsen cameras take real exposures (automatic exposure finds them to 0.001 ms).
            decimals: bar.kestrix ? 0 : 3
            // The camera's range: a typed value outside it is refused, never stored or sent.
            from: Math.round(CamOpts.lowest(bar.kestrix ? CamOpts.WBQI_CurExposurePre : CamOpts.WBTS_CurExposurePre) * factor)
            to: Math.round(CamOpts.highest(bar.kestrix ? CamOpts.WBQI_CurExposurePre : CamOpts.WBTS_CurExposurePre) * factor)
            onValueModified: bar.exposureChosen(realValue)
            onValueEdited: bar.exposureEditEnded()
        }
        Text { anchors.verticalCenter: parent.verticalCenter; text: "ms"; font.family: Style.fontFamily; font.pixelSize: Style.fontSmall; color: Style.textGrey }
        NormalButton {
            objectName: "aeButton"
            visible: !bar.kestrix
            text: qsTr("AE")
            onClicked: { bar.startAutoExposure(); bar.audited("点击自动曝光", "Click automatic exposure") }
        }
    }
    MySlider {
        objectName: "exposureSlider"
        width: bar.width
        from: exposureBox.lowest / exposureBox.factor
        to: exposureBox.to / exposureBox.factor
        value: exposureBox.realValue
        mColor: Style.blue
        onMoved: {
            var exposure = Math.max(from, Math.round(value));
            exposureBox.setRealValue(exposure);
            bar.exposureChosen(exposure);
        }
        onPressedChanged: if (!pressed) bar.exposureEditEnded()
    }
    // ---- lens (Tucsen) ----
    Row {
        objectName: "lensRow"
        visible: !bar.kestrix && MainCtrl.hasMotorLens
        spacing: Style.s(4)
        Text { anchors.verticalCenter: parent.verticalCenter; width: Style.s(60); text: qsTr("Focus"); font.family: Style.fontFamily; font.pixelSize: Style.fontNormal; color: Style.textDark }
        MySlider {
            id: lensSlider
            objectName: "lensSlider"
            width: bar.width - Style.s(60) - afButton.width - 2 * parent.spacing
            from: 1000
            to: 3500
            mColor: Style.blue
            onPressedChanged: if (!pressed) MainCtrl.lensCtrl(Math.round(value))
        }
        NormalBlueButton {
            id: afButton
            objectName: "afButton"
            text: qsTr("AF")
            onClicked: bar.startAutoFocus()
        }
    }
    // ---- light, colour marker, more ----
    Flow {
        width: bar.width
        spacing: Style.s(6)
        BlueRectButton {
            objectName: "lightOpenButton"
            checkable: true
            checked: bar.lighton
            text: qsTr("Open")
            onClicked: bar.lightClicked(true)
        }
        BlueRectButton {
            objectName: "lightCloseButton"
            checkable: true
            checked: !bar.lighton
            text: qsTr("Close")
            onClicked: bar.lightClicked(false)
        }
        RectCheckBox {
            id: colorBox
            objectName: "colorMarkerBox"
            width: implicitWidth + Style.s(10)
            visible: !bar.kestrix && UserOpts.colorMarkerVisible
            text: qsTr("Color Marker")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Color marker shooting requires an additional 20s.")
            onClicked: {
                UserOpts.colorMarker = checked;
                // Refused by the file: the box shows the choice in force, which the capture uses.
                if (!OptionSave.save(UserOpts.OPT_ColorMarker)) {
                    checked = UserOpts.colorMarker;
                    return;
                }
                bar.audited("彩色Marker: " + (checked ? "勾选" : "取消勾选"), "Color Marker: " + (checked ? "Check" : "Uncheck"));
            }
        }
        NormalButton { objectName: "moreSettingButton"; text: qsTr("More Setting"); onClicked: bar.openMoreSetting() }
    }
    Component { id: moreComponent; WBMoreSettingDialog {} }
    function openMoreSetting() {
        var dialog = moreComponent.createObject(overlayItem);
        dialog.closed.connect(function() { dialog.destroy() });
        dialog.open();
        return dialog;
    }
}
