// A camera that stops handing frames over on the gel page of the S20Mini.
import QtQuick 2.15

SilentCameraCase {
    name: "GelSilentCameraS20Mini"
}
