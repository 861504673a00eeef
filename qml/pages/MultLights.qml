import QtQuick 2.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0
import an.qt.ImagePaintedItem 1.0
import "../dialogs"
import "../js/GelCapture.js" as Gel
import "../js/MultCapture.js" as Mult

// The multi-fluorescence page's lights and filter wheel: which light is on, which filter is in,
// and the filter a light brings with it.
QtObject {
    id: lighting
    // The cabinet that detects its light table (its own filter set).
    required property bool sensing
    required property var lights
    required property var filterAuditTexts
    required property Repeater lightRepeater
    required property ImagePaintedItem imageItem
    required property LoadingDialog cameraDialog
    required property LoadingDialog filterDialog

    property int curLightType: EnumOBJ.Unknow_LightType
    property bool lighton: false
    // The checked filter button (its index; what goes to the wheel may differ, see Mult.wheelPosition).
    property int curFilterPos: -1
    property int rotateCount: 0

    signal audited(string chinese, string english)
    // The preview is to go on under the new light (showing the camera dialog when asked).
    signal previewWanted(bool showDialog)
    // The light changed: the camera is told the preview exposure again.
    signal exposureResent()

    property Timer filterTimer: Timer { onTriggered: lighting.filterDialog.close() }
    // The board let a light command pass or answered one late while newer ones were on their
    // way: the buttons follow what it confirms once those are answered too.
    property ConfirmedLightFollow follow: ConfirmedLightFollow { onShown: lighting.showConfirmedLight() }

    function setLightChecked(type) {
        for (var i = 0; i < lightRepeater.count; ++i)
            lightRepeater.itemAt(i).checked = lights[i] === type;
    }
    // What the board last confirmed, as the buttons and the next capture's name have it (the one
    // slot of 715 and 840 nm is the button after 700 nm); none while another lamp may be lit
    // beside it (the next light command puts that out).
    function showConfirmedLight() {
        var lit = MainCtrl.lampsUncertain() ? EnumOBJ.Unknow_LightType : MainCtrl.litLight();
        setLightChecked(lit);
        curLightType = lit;
        lighton = lit !== EnumOBJ.Unknow_LightType;
    }
    function followConfirmedLight() { follow.request() }
    function showConfirmedFilter(position) {
        curFilterPos = sensing && position > 5 ? position - 1 : position;
        imageItem.curFilterPosition = Mult.wheelPosition(curFilterPos, sensing);
    }
    function lightClicked(type, checked) {
        var texts = Mult.lightAudit(type, checked);
        if (checked) {
            setLightChecked(type);
            chooseLight(type);
        } else {
            if (sensing)
                MainCtrl.lightChange(false);
            else
                MainCtrl._MultiLightCmd(type, false);
            lighton = false;
            curLightType = EnumOBJ.Unknow_LightType;
        }
        audited(texts[0], texts[1]);
    }
    function chooseLight(type) {
        curLightType = type;
        lighton = true;
        UserOpts.loadUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        var info = Mult.lightInfo[type];
        if (info)
            UserOpts.loadUserOptsByName(UserOpts[info.optionName]);
        var match = Mult.matchedFilter(type, UserOpts.autoMatchFilter, UserOpts);
        // A wheel the board may have turned unseen goes back to no filter: the window shows only
        // a filter the cabinet confirmed.
        if (match < 0 && MainCtrl.filterUncertain())
            match = EnumOBJ.NoFilter;
        if (match >= 0 && match !== curFilterPos) {
            rotateCount = Gel.rotateCount(Math.max(0, curFilterPos), match);
            MainCtrl._MultTSLightChanged(type, true, Mult.wheelPosition(match, sensing));
            curFilterPos = match;
            imageItem.curFilterPosition = Mult.wheelPosition(match, sensing);
            showFilterDialog();
            previewWanted(false);
        } else {
            MainCtrl._MultTSLightChanged(type, false, 0);
            previewWanted(true);
        }
        exposureResent();
    }
    function chooseFilter(i) {
        if (i === curFilterPos)
            return;
        MainCtrl._MultTSFilterChanged(Mult.wheelPosition(i, sensing));
        rotateCount = Gel.rotateCount(Math.max(0, curFilterPos), i);
        curFilterPos = i;
        imageItem.curFilterPosition = Mult.wheelPosition(i, sensing);
        audited("滤光片切换: " + filterAuditTexts[i], "Filter change: " + filterAuditTexts[i]);
        showFilterDialog();
    }
    function showFilterDialog() {
        cameraDialog.close();
        filterDialog.text = qsTr("Filter Switching...");
        filterDialog.open();
        filterTimer.interval = Mult.filterDialogMs(rotateCount);
        filterTimer.restart();
    }
    // The wheel has stopped, or will not move.
    function wheelStopped() {
        filterTimer.stop();
        filterDialog.close();
    }
}
