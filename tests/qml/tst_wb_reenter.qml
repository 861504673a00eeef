// The Western-blot page (Tucsen camera) entered again while its preview stops on a slow camera.
import QtQuick 2.15

ReenterCase {
    name: "WBReenter"
    pageIndex: 4
    buttonName: "wbButton"
    deferredText: "Western-blot preview starts when the stopping one has ended"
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
