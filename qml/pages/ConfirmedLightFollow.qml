import QtQuick 2.15
import an.qt.MainCtrl 1.0

// A page's light buttons follow the light the board confirmed (MainCtrl.litLight()) once no
// light command is on its way: until then litLight is the light before the newest click, which
// the board is still switching. A late echo or a missed light asks for it, and the light echo
// that leaves none on its way shows it.
QtObject {
    id: follow
    // The buttons wait for the board to answer the light commands on their way.
    property bool waiting: false

    // The buttons are to show what the board confirmed, now.
    signal shown()

    function request() {
        waiting = MainCtrl.lightCommandPending();
        if (!waiting)
            shown();
    }

    property Connections answers: Connections {
        target: MainCtrl
        function onBoardLightAnswered() {
            if (follow.waiting && !MainCtrl.lightCommandPending()) {
                follow.waiting = false;
                follow.shown();
            }
        }
    }
}
