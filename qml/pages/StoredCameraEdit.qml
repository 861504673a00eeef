import QtQuick 2.15
import "../js/OptionSave.js" as OptionSave

// One camera setting a box or slider edits: stored first and sent only when stored, so the box,
// the camera, the file and a capture's rows name one value. An edit the settings file refused is
// told, and the bar shows the stored values again, once the edit ends (typing ends at Enter or
// when the focus leaves, a slider when it is let go).
QtObject {
    // The bar is showing values it did not get from the operator: nothing is chosen.
    property bool loading: false
    // store(value): put into the options and saved; false when the settings file refused it.
    required property var store
    // send(value): the camera takes the stored value.
    required property var send
    // The bar shows the stored values again.
    required property var showStored
    property bool refused: false

    function choose(value) {
        if (loading)
            return;
        refused = !store(value);
        if (!refused)
            send(value);
    }
    function editEnded() {
        if (!refused)
            return;
        refused = false;
        tell();
    }
    // A refused save: the stored values shown again, and the message.
    function tell() {
        showStored();
        OptionSave.failed();
    }
}
