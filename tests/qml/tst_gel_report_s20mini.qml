import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// The report of a single-gel cabinet's capture (an S20Mini, 3694 x 2620): its picture, the capture
// enlarged twice, is read back and put into the document.
ShellTestCase {
    id: test
    name: "GelReportS20Mini"
    property var window: null
    property var page: null
    SignalSpy { id: reportSpy; target: MainCtrl; signalName: "exportFinished" }

    function setUpFile() {
        testProbe.setCabinetDoor(false, false);
        MainCtrl.lightAutoShutDown(255);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible }, 10000);
    }
    function tearDownFile() {
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        window.destroy();
    }
    function size(text) { var p = String(text).split("x"); return { width: Number(p[0]), height: Number(p[1]) } }

    function test_reportHoldsTheEnlargedCapture() {
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 60000, "the capture ends");
        var captured = size(testProbe.pictureSize(page.imageModel.get(count).path));
        compare(captured.width, 3694);
        compare(captured.height, 2620);

        var document = testProbe.appDir() + "/s20mini report.docx";
        click(part(page, "exportButton"));
        var exporter = null;
        tryVerify(function() { exporter = overlayDialog(window, "exportDialog"); return exporter && exporter.opened }, 5000);
        reportSpy.clear();
        exporter.documentChosen("file://" + encodeURI(document));
        exporter = null;
        tryVerify(function() { return reportSpy.count === 1 }, 120000, "the report ends");
        compare(reportSpy.signalArguments[0][0], true, String(reportSpy.signalArguments[0][2]));
        compare(testProbe.logCount("picture too large"), 0);
        var media = testProbe.run("sh", ["-c", "unzip -p \"$1\" word/media/picture1.png | file -b -", "sh", document]);
        verify(media.indexOf("PNG image data, 7388 x 5240") === 0, media);
        // The picture made for the report is gone again.
        compare(testProbe.run("find", [testProbe.appDir(), "-maxdepth", "1", "-name", "*_ForWPS.tif"]), "");
        messageSaying(window, "Export success!");
        settle(window.contentItem);
        mouseClick(findChild(overlayDialog(window, "customMessageDialog").contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
    }
}
