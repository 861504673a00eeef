// The multi-fluorescence page entered again while its preview stops on a slow camera.
import QtQuick 2.15

ReenterCase {
    name: "MultReenter"
    pageIndex: 5
    buttonName: "fluButton"
    deferredText: "multi-fluorescence preview starts when the stopping one has ended"
}
