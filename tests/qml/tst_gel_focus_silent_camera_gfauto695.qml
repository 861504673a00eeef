import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0

// The gel and multi-fluorescence cabinet that detects its light table, with the lens the board
// turns: FocusShortCase on its gel page.
FocusShortCase {
    name: "GelFocusSilentCameraGfAuto695"
    bestFocus: 1700
    step: 15

    function startAutofocus() { click(part(page, "lensAfButton")) }
    function lensAt() { return MainCtrl.confirmedLens() }
    function kept() {
        UserOpts.loadUserOptsByName(UserOpts.OPT_CurFocusValue);
        UserOpts.loadUserOptsByName(UserOpts.OPT_CurFocusGel);
        CamOpts.loadCamOptsByName(CamOpts.AutoFocusPosition);
        return {curFocusValue: UserOpts.curFocusValue, curFocusGel: UserOpts.curFocusGel,
                autoFocusPosition: CamOpts.autoFocusPosition, slider: Math.round(part(page, "lensSlider").value)};
    }
    function searchMoves() { return testProbe.logCount("sig_FocusMove:") }
}
