.pragma library
.import an.qt.UserOpts 1.0 as Options
.import an.qt.CamOpts 1.0 as Camera
.import "Popups.js" as Popups
// Saves the operator asked for. A save the settings file did not take is told to the operator
// and its options are read back, so memory and the page follow the file again; the caller then
// writes no audit row, as nothing changed.

// Saves the options of the indexes in order; false when one could not be written (those after
// it are not tried).
function save(indexes) {
    var list = Array.isArray(indexes) ? indexes : [indexes];
    for (var i = 0; i < list.length; ++i) {
        if (!Options.UserOpts.saveUserOptsByName(list[i])) {
            for (var j = 0; j < list.length; ++j)
                Options.UserOpts.loadUserOptsByName(list[j]);
            failed();
            return false;
        }
    }
    return true;
}
// Camera options the same way, but untold: false when one could not be written, and then all
// of them are read back, so memory holds what the file does and the camera, which is set only
// from a taken save, keeps it too. A box the operator types into tells once its edit ends.
function storeCamera(indexes) {
    var list = Array.isArray(indexes) ? indexes : [indexes];
    for (var i = 0; i < list.length; ++i) {
        if (!Camera.CamOpts.saveCamOptsByName(list[i])) {
            for (var j = 0; j < list.length; ++j)
                Camera.CamOpts.loadCamOptsByName(list[j]);
            return false;
        }
    }
    return true;
}
function failed() {
    Popups.notify("qrc:/Image/error.png", qsTr("Error"), qsTr("Save failed: the settings file could not be written."));
}
