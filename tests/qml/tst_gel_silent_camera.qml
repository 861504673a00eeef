// A camera that stops handing frames over on the gel page (S60): on entry, and during a capture,
// which ends with the message and leaves no picture and no recorded picture behind.
import QtQuick 2.15
import an.qt.MainCtrl 1.0
import an.qt.EnumOBJ 1.0

SilentCameraCase {
    name: "GelSilentCamera"

    function previewReady() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000, "no dialog over the page");
    }
    // The pictures written anywhere below the application folder (the operator's image folder
    // included), and the experiments that record a picture.
    function pictureFiles() {
        return testProbe.run("sh", ["-c", "find \"$1\" -name '*.tif' | wc -l", "sh", testProbe.appDir()]).trim();
    }
    function recordedPictures() {
        return testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                         "SELECT count(*) FROM GelExperiment WHERE ifnull(imageNames, '') <> ''"]).trim();
    }

    function test_captureOnASilentCamera() {
        enter();
        verifyLive("entered");
        var white = part(page, "light_" + EnumOBJ.White);
        if (!white.checked) {
            click(white);
            previewReady();
        }
        var files = pictureFiles();
        var rows = recordedPictures();
        silentCamera(true);
        clearTold();
        click(part(page, "captureButton"));
        tryVerify(function() { return page.progressDialog.visible }, 10000, "the capture runs");
        acknowledgeNotAnswering();
        tryVerify(function() { return !page.progressDialog.visible }, 20000, "the capture has ended");
        compare(page.imageModel.count, 0, "no picture listed");
        compare(pictureFiles(), files, "no picture written");
        compare(recordedPictures(), rows, "no picture recorded");
        compare(MainCtrl.errorCode, 0, "no device error: the camera stays open");
        verify(toldCount() >= 1);
        // Back answers.
        silentCamera(false);
        closeMessages();
        leaveCapturePage(window, page);
    }
}
