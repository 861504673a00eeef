// Automatic exposure while the camera stops, on the gel page of the single-gel cabinet, whose run
// waits until exposure and gain repeat.
import QtQuick 2.15

AutoExposureStopsCase {
    name: "GelAutoExposureSilentCameraS20Mini"
    rowTags: ["gel"]
}
