// The gel page entered again while its preview stops on a slow camera.
import QtQuick 2.15

ReenterCase {
    name: "GelReenter"
    deferredText: "gel preview starts when the stopping one has ended"
}
