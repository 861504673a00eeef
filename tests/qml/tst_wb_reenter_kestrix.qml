// The Western-blot page of the Kestrix camera entered again while its preview stops on a slow
// camera.
import QtQuick 2.15

ReenterCase {
    name: "WBReenterKestrix"
    pageIndex: 4
    buttonName: "wbButton"
    deferredText: "Western-blot preview starts when the stopping one has ended"
    stopOutlastsEntry: false
    function settle() {
        tryVerify(function() { return page.previewing && !page.isCooling }, 30000, "cooled and previewing");
    }
}
