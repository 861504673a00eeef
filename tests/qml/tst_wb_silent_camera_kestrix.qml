// A camera that stops handing frames over on the Western-blot page of the Kestrix camera.
import QtQuick 2.15

SilentCameraCase {
    name: "WBSilentCameraKestrix"
    pageIndex: 4
    buttonName: "wbButton"
    function settle() {
        tryVerify(function() { return page.previewing && !page.isCooling }, 30000, "cooled and previewing");
    }
}
