import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// The multi-fluorescence page when the operator's image folder takes no copy: a channel taken
// onto a read-only share, then (the share writable again) a channel copied, the stick pulled and
// the next channel taken. Every channel's picture is on disk, listed and in the row; each
// capture that lost its copy warns once, with the folder and the cause, and no error is raised.
ShellTestCase {
    id: test
    name: "MultCopy"
    property var window: null
    property var page: null
    property string stick: ""
    property string share: ""
    SignalSpy { id: started; target: MainCtrl; signalName: "captureStart" }
    CopyFaults { id: faults; test: test }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        stick = testProbe.appDir() + "/stick";
        share = stick + "/images";
        testProbe.run("mkdir", ["-p", share]);
        UserOpts.imageSavePath = share;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ImageSavePath);
        window = makeWindow(true);
        page = window.mainPage.body.pages[5];
        click(part(window.mainPage.body.homePage, "fluButton"));
        tryVerify(function() { return page.visible && page.entered });
        previewAgain();
    }
    function tearDownFile() {
        faults.writable(share);
        faults.writable(stick);
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        window.destroy();
    }
    function previewAgain() {
        if (page.captureFinished)
            click(part(page, "backButton"));
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible }, 6000);
        page.aeBox.checked = false;
    }
    // One channel through the page's buttons, lit and filtered as the operator chooses.
    function captureChannel(light, filter) {
        previewAgain();
        if (page.curFilterPos !== filter)
            page.chooseFilter(filter);
        tryVerify(function() { return testProbe.cabinetFilter() === filter }, 10000, "the wheel turned");
        tryVerify(function() { return !page.filterDialog.visible }, 6000);
        if (!part(page, "light_" + light).checked)
            page.lightClicked(light, true);
        tryVerify(function() { return !page.cameraDialog.visible }, 5000);
        page.showPreviewExposure(40);
        page.storePreviewExposure();
        started.clear();
        click(part(page, "captureButton"));
        tryVerify(function() { return started.count > 0 }, 10000, "the capture starts");
    }
    // Every listed channel is on disk and in the row.
    function verifyKept(count) {
        tryVerify(function() { return page.captureFinished }, 30000, "the capture ends");
        compare(page.imageModel.count, count);
        var row = faults.rowNames("MultExperiment", faults.folderOf(page.imageModel.get(0).path));
        compare(row.length, count, row.join(","));
        for (var i = 0; i < count; ++i) {
            var path = page.imageModel.get(i).path;
            verify(faults.fileExists(path), path);
            compare(row[i], faults.nameOf(path));
        }
        compare(MainCtrl.errorCode, EnumOBJ.NoErr);
    }

    function test_a_readOnlyShare() {
        if (!faults.readOnly(share))
            skip("no read-only folder can be made here");
        captureChannel(EnumOBJ.B470nm, 1);
        faults.verifyWarning(faults.copyWarning(window, "en_1.0_mult_copy_warning"), share);
        verifyKept(1);
        wait(200);
        compare(overlayDialog(window, "customMessageDialog"), null, "told once");
        faults.writable(share);
    }

    function test_b_stickPulledBetweenChannels() {
        captureChannel(EnumOBJ.G520nm, 2);
        verifyKept(2);
        compare(overlayDialog(window, "customMessageDialog"), null, "the copy was written");
        // <day>/<experiment>/<picture> below the share as below Images.
        var copy = page.imageModel.get(1).path.replace(/.*\/Images\//, share + "/");
        verify(faults.fileExists(copy), "copied: " + copy);
        if (!faults.pull(share, stick))
            skip("no read-only folder can be made here");
        captureChannel(EnumOBJ.R625nm, 4);
        faults.verifyWarning(faults.copyWarning(window, ""), stick);
        verifyKept(3);
        faults.writable(stick);
    }
}
