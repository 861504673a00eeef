import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// The single-gel cabinet with its SMBus lens: FocusShortCase on its gel page, the search asked
// for from the focus pop-up in its automatic setting, which a search that found nothing leaves so.
FocusShortCase {
    id: test
    name: "GelFocusSilentCameraS20Mini"
    bestFocus: 4400
    step: 50

    SignalSpy { id: moves; target: MainCtrl; signalName: "sig_FocusMove" }

    function popup() { return overlayDialog(window, "focusSettingDialog") }
    function openPopup() {
        click(part(page, "focusButton"));
        tryVerify(function() { return popup() && popup().opened });
    }
    function closePopup() {
        popup().close();
        tryVerify(function() { return !popup() || !popup().opened }, 5000);
    }
    // The focus in its automatic setting.
    function prepareAutofocus() {
        tryVerify(function() { return testProbe.logCount("初始化S20Mini镜头成功。") > 0 }, 20000, "the lens is up");
        openPopup();
        click(findChild(popup().contentItem, "autoButton"));
        closePopup();
        verify(page.focusAuto);
    }
    function startAutofocus() {
        openPopup();
        click(findChild(popup().contentItem, "afButton"));
        closePopup();
    }
    function lensAt() { return testProbe.cabinetSmbusFocus() }
    function kept() {
        UserOpts.loadUserOptsByName(UserOpts.OPT_FocusCurrentAddr);
        CamOpts.loadCamOptsByName(CamOpts.AutoFocusPosition);
        return {focusCurrentAddr: UserOpts.focusCurrentAddr, autoFocusPosition: CamOpts.autoFocusPosition,
                focusAuto: page.focusAuto};
    }
    function searchMoves() { return moves.count }
}
