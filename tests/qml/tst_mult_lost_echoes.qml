import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// The multi-fluorescence page when the board loses the echo of a light it switched: the
// window shows no light while the lamp it lit may be on, the next light is the only lamp lit,
// and the capture, its row and every way out follow the cabinet's lamps.
LostEchoesCase {
    id: test
    name: "MultLostEchoes"
    pageIndex: 5
    homeButton: "fluButton"
    table: "MultExperiment"

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        MainCtrl.lightAutoShutDown(255);
        // White, R625nm, G520nm and B470nm of the cabinet's lamps.
        lampOf = { 0: 1 << 1, 4: 1 << 6, 5: 1 << 7, 6: 1 << 8 };
    }
    function idle() {
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible }, 30000, "the page is idle");
        closeMessages();
    }

    // firstByte: the lost light's frame starts with it (the other lamps' off bytes come first).
    function test_lostLightEcho_data() {
        // The program's end closes the camera: it comes last (and after test_captureRightAfterTheMiss).
        return [
            { tag: "B470nm lost, white chosen, left by Back", lost: EnumOBJ.B470nm, firstByte: 0xC7, next: EnumOBJ.White,
              suffix: "_White", way: "back" },
            { tag: "B470nm lost, R625nm chosen, the program's end", lost: EnumOBJ.B470nm, firstByte: 0xC7, next: EnumOBJ.R625nm,
              suffix: "_Red", way: "exit" }
        ];
    }
    function test_lostLightEcho(row) {
        openPage();
        idle();
        page.aeBox.checked = false;
        // A short exposure of its own: the capture's length is no matter here.
        page.showPreviewExposure(40);
        page.storePreviewExposure();
        agreeOn(EnumOBJ.White, "on entering");

        loseNextEcho(0xF3, row.firstByte, row.tag);
        chooseLight(row.lost);
        lampsAre(lampOf[row.lost], "the light whose echo was lost");
        missTold("the lost echo");
        noFalseLight("the miss told");
        idle();
        noFalseLight("the page settled after the miss");

        chooseLight(row.next);
        agreeOn(row.next, "the next light chosen");
        idle();
        agreeOn(row.next, "the page settled under the next light");

        var count = page.imageModel.count;
        clickOnPage("captureButton");
        capturedAs(count, row.suffix, "the capture");
        wayOut(row.way);
    }

    // The capture asked for at once after the miss: the lamp the board may have lit goes out
    // first, and the capture is taken and named under no light.
    function test_captureRightAfterTheMiss() {
        openPage();
        idle();
        page.aeBox.checked = false;
        page.showPreviewExposure(40);
        page.storePreviewExposure();
        agreeOn(EnumOBJ.White, "on entering");
        testProbe.clearLog();

        loseNextEcho(0xF3, 0xC7, "capture right after");
        chooseLight(EnumOBJ.B470nm);
        lampsAre(lampOf[EnumOBJ.B470nm], "the light whose echo was lost");
        missTold("the lost echo");
        noFalseLight("the miss told");
        idle();

        var count = page.imageModel.count;
        clickOnPage("captureButton");
        capturedUnderNoLight(count, "the capture");
        wayOut("back");
    }
}
