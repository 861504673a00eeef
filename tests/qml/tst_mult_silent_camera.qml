// A camera that stops handing frames over on the multi-fluorescence page.
import QtQuick 2.15

SilentCameraCase {
    name: "MultSilentCamera"
    pageIndex: 5
    buttonName: "fluButton"
}
