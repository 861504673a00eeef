// Automatic exposure while the camera stops, on the S60's gel, multi-fluorescence and Western-blot
// pages and in its flat-field calibration.
import QtQuick 2.15

AutoExposureStopsCase {
    name: "AutoExposureSilentCamera"
    rowTags: ["gel", "multi-fluorescence", "Western blot", "flat-field calibration"]
}
