// Automatic exposure while the camera stops, on the Western-blot page of the small cabinet.
import QtQuick 2.15

AutoExposureStopsCase {
    name: "WBAutoExposureSilentCameraMini695"
    rowTags: ["Western blot"]
}
