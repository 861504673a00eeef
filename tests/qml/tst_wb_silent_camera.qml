// A camera that stops handing frames over on the Western-blot page (Tucsen camera).
import QtQuick 2.15

SilentCameraCase {
    name: "WBSilentCamera"
    pageIndex: 4
    buttonName: "wbButton"
    // The preview starts with automatic exposure, which climbs to minutes in the dark cabinet.
    function settle() {
        tryVerify(function() { return page.previewing }, 20000, "the preview runs");
        if (page.cameraBar.aeRunning) {
            page.aeDialog.dialogClosedSignal();
            page.aeDialog.close();
        }
        tryVerify(function() { return !page.aeDialog.visible }, 5000);
        page.cameraBar.exposureChosen(40);
    }
}
