import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import "../components"
import "../js/OptionSave.js" as OptionSave

// Camera settings of a capture page's preview: automatic exposure, exposure, gain and binning.
// The gel page and the multi-fluorescence page (multMode) keep their own camera options;
// the multi-fluorescence page sets its exposure in its own minute/second/millisecond boxes.
Column {
    id: bar
    required property bool multMode
    required property bool fl9bw
    // A new binning is about to be set (the picture changes its size).
    signal binningChanging(int index)
    signal auditRequested(string chinese, string english)
    // The multi-fluorescence preview exposure a binning brought.
    signal previewExposureShown(real exposure)
    signal autoExposureRequested(bool on)
    // CamOpts property and index names of the page's mode.
    readonly property string optPrefix: multMode ? "multTS" : "gelTS"
    readonly property string indexPrefix: multMode ? "MultTS_" : "GelTS_"
    function camOpt(name) { return CamOpts[optPrefix + name] }
    function camIndex(name) { return CamOpts[indexPrefix + name] }
    // False when the settings file refused it: the option is back at its stored value.
    function setCamOpt(name, value) {
        CamOpts[optPrefix + name] = value;
        return OptionSave.storeCamera(camIndex(name));
    }
    readonly property StoredCameraEdit exposureEdit: StoredCameraEdit {
        loading: bar.loading
        store: function(value) { return bar.setCamOpt("CurExposurePre", value) }
        send: function(value) { MainCtrl._GelTSPreExpChanged(value) }
        showStored: function() { bar.showStored() }
    }
    readonly property StoredCameraEdit gainEdit: StoredCameraEdit {
        loading: bar.loading
        store: function(value) { return bar.setCamOpt(bar.fl9bw ? "CurGainIndex" : "CurGain", value) }
        send: function(value) {
            if (bar.multMode)
                MainCtrl._MultTSGainChanged(value);
            else
                MainCtrl._GelTSGainChanged(value);
        }
        showStored: function() { bar.showStored() }
    }
    // The bar is opened by "Camera Setting".
    property bool shown: false
    property bool showMoreResolution: false
    property bool loading: true
    readonly property var binnings: fl9bw ? ["1*1", "2*2", "3*3", "4*4", "6*6", "8*8"]
                                          : ["1*1", "2*2", "4*4", "6*6", "8*8", "12*12", "16*16", "24*24"]
    // Binnings behind the more button.
    readonly property var moreBinnings: fl9bw ? [2, 4, 5] : [3, 4, 5, 6, 7]
    readonly property var gainLevels: [qsTr("Low"), qsTr("Middle"), qsTr("High"), qsTr("Ultra-high")]
    property int binningIndex: 0
    property alias aeOn: aeButton.checked
    spacing: Style.s(6)

    // The audit trail keeps a Chinese and an English row whatever language is shown: its texts
    // ask for their row's words ("zh", "en"), the buttons for the shown ones.
    readonly property var purposeWords: ({ en: ["High resolution", "Standard", "High sensitivity"],
                                           zh: ["高分辨率", "标准", "高灵敏度"] })
    readonly property var gainWords: ({ en: ["Low", "Middle", "High", "Ultra-high"], zh: ["低", "中", "高", "超高"] })
    function binningLabel(i, language) {
        if (fl9bw || showMoreResolution || i > 2)
            return binnings[i];
        var purpose = language ? purposeWords[language][i]
                               : [qsTr("High resolution"), qsTr("Standard"), qsTr("High sensitivity")][i];
        return purpose + "(" + binnings[i] + ")";
    }
    function binningText(language) { return binningLabel(binningIndex, language) }
    function gainLevelText(language) {
        var level = Math.max(0, Math.min(3, camOpt("CurGainIndex")));
        return language ? gainWords[language][level] : gainLevels[level];
    }
    function load() {
        if (multMode)
            CamOpts.loadCurMultTSCamOpts();
        else
            CamOpts.loadCurGelTSCamOpts();
        showStored();
    }
    function showStored() {
        loading = true;
        binningIndex = camOpt("CurBinning");
        exposureBox.setRealValue(camOpt("CurExposurePre"));
        gainBox.value = camOpt("CurGain");
        gainLevel.currentIndex = camOpt("CurGainIndex");
        loading = false;
    }
    function showExposure(exposure, gain) {
        loading = true;
        exposureBox.setRealValue(exposure);
        if (!fl9bw)
            gainBox.value = gain;
        loading = false;
    }
    function exposureChosen(value) { exposureEdit.choose(value) }
    function exposureEditEnded() { exposureEdit.editEnded() }
    function gainChosen(value) { gainEdit.choose(value) }
    function gainEditEnded() { gainEdit.editEnded() }
    function chooseGainLevel(i) {
        loading = true;
        gainLevel.currentIndex = i;
        loading = false;
        gainChosen(i);
        gainEditEnded();
    }
    // False when the settings file refused the binning: camera, buttons and boxes keep the
    // stored one.
    function chooseBinning(i) {
        // The defaults are in the file from the first run on; memory holds them only once read.
        CamOpts.loadCamOptsByName(multMode ? (fl9bw ? CamOpts.MultTS_DefExposurePre6Para : CamOpts.MultTS_DefExposurePre)
                                           : (fl9bw ? CamOpts.GelTS_DefExposurePre6Para : CamOpts.GelTS_DefExposurePre));
        var defaults = String(camOpt(fl9bw ? "DefExposurePre6Para" : "DefExposurePre")).split(",");
        var exposure = parseFloat(defaults[i]);
        if (isNaN(exposure))
            exposure = multMode ? camOpt("CurExposurePre") : exposureBox.realValue;
        var gain = fl9bw ? gainLevel.currentIndex : gainBox.value;
        CamOpts[optPrefix + "CurBinning"] = i;
        CamOpts[optPrefix + "CurExposurePre"] = exposure;
        // The gain the camera is set up with (a reset shows the default one).
        CamOpts[optPrefix + (fl9bw ? "CurGainIndex" : "CurGain")] = gain;
        if (!OptionSave.storeCamera([camIndex("CurBinning"), camIndex("CurExposurePre"), camIndex("CurGain"),
                                     camIndex("CurGainIndex")])) {
            exposureEdit.tell();
            return false;
        }
        binningChanging(i);
        binningIndex = i;
        if (multMode) {
            MainCtrl._MultTSBinChanged(i, exposure, gain);
            auditRequested("像素合并: " + binningLabel(i, "zh"), "Binning" + binningLabel(i, "en"));
            previewExposureShown(exposure);
        } else {
            MainCtrl._GelTSBinChanged(i, exposure, gain);
        }
        showExposure(exposure, gain);
        autoExposureRequested(true);
        return true;
    }
    function reset() {
        if (multMode)
            CamOpts.loadDefMultTSCamOpts();
        else
            CamOpts.loadDefGelTSCamOpts();
        loading = true;
        gainBox.value = camOpt("DefGain");
        gainLevel.currentIndex = camOpt("DefGainIndex");
        loading = false;
        if (chooseBinning(camOpt("DefBinning")))
            auditRequested("重置相机设置", "Reset camera settings");
    }

    Component.onCompleted: load()
    // An exposure the camera refused: the stored one is what it kept.
    Connections {
        target: MainCtrl
        function onPreviewExposureTakenBack() { if (!bar.multMode) bar.showStored() }
    }
    // Each showing starts from the stored values (another page or a pop-up may have changed them).
    onShownChanged: if (shown) load()

    Row {
        spacing: Style.s(6)
        NormalButton {
            objectName: "cameraSettingButton"
            checkable: true
            checked: bar.shown
            text: qsTr("Camera Setting")
            onClicked: bar.shown = checked
        }
        NormalButton {
            id: aeButton
            objectName: "aeButton"
            checkable: true
            text: qsTr("AE")
            onClicked: bar.autoExposureRequested(checked)
            onReleased: bar.auditRequested("点击自动曝光", "Click automatic exposure")
        }
        NormalButton {
            objectName: "resetCameraButton"
            visible: bar.shown
            text: qsTr("Reset")
            onClicked: bar.reset()
        }
    }
    Row {
        visible: bar.shown && !bar.multMode
        spacing: Style.s(6)
        Text { anchors.verticalCenter: parent.verticalCenter; width: Style.s(70); text: qsTr("Exposure"); font.family: Style.fontFamily; font.pixelSize: Style.fontSmall; color: Style.textDark }
        MySpinBox {
            id: exposureBox
            objectName: "exposureBox"
            enabled: !aeButton.checked
            // Automatic exposure finds exposures to 0.001 ms (well below 1 ms at high binnings).
            decimals: 3
            // The camera's range: a typed value outside it is refused, never stored or sent.
            from: Math.round(CamOpts.lowest(bar.camIndex("CurExposurePre")) * factor)
            to: Math.round(CamOpts.highest(bar.camIndex("CurExposurePre")) * factor)
            onValueModified: bar.exposureChosen(realValue)
            onValueEdited: bar.exposureEditEnded()
        }
        Text { anchors.verticalCenter: parent.verticalCenter; text: "ms"; font.family: Style.fontFamily; font.pixelSize: Style.fontSmall; color: Style.textGrey }
    }
    MySlider {
        objectName: "exposureSlider"
        visible: bar.shown && !bar.multMode
        width: bar.width
        enabled: !aeButton.checked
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
    Row {
        visible: bar.shown
        spacing: Style.s(6)
        Text { anchors.verticalCenter: parent.verticalCenter; width: Style.s(70); text: qsTr("Gain"); font.family: Style.fontFamily; font.pixelSize: Style.fontSmall; color: Style.textDark }
        MySpinBox {
            id: gainBox
            objectName: "gainBox"
            visible: !bar.fl9bw
            from: CamOpts.lowest(bar.camIndex("CurGain"))
            to: CamOpts.highest(bar.camIndex("CurGain"))
            onValueModified: bar.gainChosen(value)
            onValueEdited: bar.gainEditEnded()
        }
        ComboBox {
            id: gainLevel
            objectName: "gainLevel"
            visible: bar.fl9bw
            model: bar.gainLevels
            onActivated: { bar.gainChosen(index); bar.gainEditEnded() }
        }
    }
    Flow {
        visible: bar.shown
        width: bar.width
        spacing: Style.s(4)
        Repeater {
            model: bar.binnings.length
            BinningButton {
                objectName: "binning_" + index
                visible: bar.moreBinnings.indexOf(index) < 0 || bar.showMoreResolution
                width: Math.max(Style.s(60), contentItem.implicitWidth + Style.s(16))
                autoExclusive: false
                checked: bar.binningIndex === index
                text: bar.binningLabel(index)
                onClicked: { checked = Qt.binding(function() { return bar.binningIndex === index }); bar.chooseBinning(index) }
            }
        }
        NormalButton {
            objectName: "moreBinningButton"
            checkable: true
            text: qsTr("More")
            onClicked: bar.showMoreResolution = checked
        }
    }
}
