import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0

// The single-gel cabinet's first capture cancelled in its autofocus, then the page left: the
// experiment the capture began never got a picture, and the gel library lists nothing of it (no
// day, no experiment of no pictures), nor does the store keep its row.
ShellTestCase {
    name: "GelPicturelessS20Mini"
    property var window: null
    property var page: null

    function rows(sql) {
        return testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db", sql]).trim();
    }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        MainCtrl.lightAutoShutDown(255);
        tryVerify(function() { return testProbe.logCount("初始化S20Mini镜头成功。") > 0 }, 20000, "the lens is up");
    }
    function tearDownFile() {
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function idle() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.afDialog.visible && !page.cameraBar.aeOn }, 60000, "the page is idle");
    }

    function test_cancelledFirstCaptureIsNotListed() {
        compare(rows("SELECT count(*) FROM GelExperiment"), "0", "no experiment before");
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        page.exposureAuto = false;
        page.focusAuto = true;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.afDialog.visible }, 60000, "the autofocus runs first");
        click(findChild(page.afDialog.contentItem, "cancelButton"));
        tryVerify(function() { return !page.afDialog.visible }, 30000, "the autofocus stops");
        idle();
        // The click has begun the experiment; it has no picture.
        compare(rows("SELECT count(*) || '|' || coalesce(imageNames, '') FROM GelExperiment"), "1|");
        var folder = rows("SELECT imageSavePath FROM GelExperiment");
        compare(page.imageModel.count, 0, "no picture taken");

        leaveCapturePage(window, page);

        // The gel library, as the operator opens it from home.
        click(part(window, "imageButton"));
        var library = window.mainPage.body.pages[6];
        tryCompare(library, "visible", true);
        tryVerify(function() { return testProbe.logCount("ImagesPage.updateListView true") > 0
                                      && overlayDialog(window, "loadingDialog") === null }, 10000, "the library is listed");
        compare(library.dateModel.count, 0, "no day and no experiment listed");
        click(part(window, "backButton"));
        tryCompare(library, "visible", false);
        compare(rows("SELECT count(*) FROM GelExperiment"), "0", "the ended experiment leaves no row");
        compare(testProbe.run("sh", ["-c", "[ -e \"$0\" ] || echo absent", folder]), "absent\n");
    }
}
