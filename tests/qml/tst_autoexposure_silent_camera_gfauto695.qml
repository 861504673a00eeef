// Automatic exposure while the camera stops, on the pages of the cabinet that detects its light
// table and in its flat-field calibration.
import QtQuick 2.15

AutoExposureStopsCase {
    name: "AutoExposureSilentCameraGF695"
    rowTags: ["gel", "multi-fluorescence", "Western blot", "flat-field calibration"]
}
