import QtQuick 2.15

// The virtual cabinet's camera stopping: from the next frame on its read-out never ends, as with a
// camera that hangs or was unplugged. And the page's word of it, acknowledged.
QtObject {
    property var test
    property var window
    readonly property string notAnswering: "The camera is not answering. Leave the page or try again."
    // Far beyond the camera's frame time and its room: the wait ends on the program's bound.
    readonly property int toldWithinMs: 90000

    // Stopped (on), or answering with no read-out time, as the cabinet's file says.
    function stop(on) {
        testProbe.run("sh", ["-c", "printf 'cameraReadoutMs=%s\\n' \"$2\" > \"$1/virtualCabinet.ini\"", "sh",
                             testProbe.appDir(), on ? "1000000000" : "0"]);
    }
    function closeMessages() {
        var dialog = null;
        while ((dialog = test.overlayDialog(window, "customMessageDialog")) !== null && dialog.opened) {
            dialog.close();
            test.tryVerify(function() { return test.overlayDialog(window, "customMessageDialog") !== dialog }, 5000);
        }
    }
    // The message that the camera is not answering, acknowledged by its OK button.
    function acknowledge() {
        var dialog = null;
        test.tryVerify(function() {
            dialog = test.overlayDialog(window, "customMessageDialog");
            return dialog !== null && dialog.opened && dialog.bodyText === notAnswering;
        }, toldWithinMs, "the page says that the camera is not answering");
        test.click(test.findChild(dialog.contentItem, "okButton"));
        test.tryVerify(function() { return test.overlayDialog(window, "customMessageDialog") === null }, 5000,
                       "the message closes");
    }
}
