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
    // A test that turns filter matching on has it off again after it, however it ended.
    function initEach() { matchFilters(false) }
    // Each light brings its filter (none for white and G520nm), or none does.
    function matchFilters(on) {
        UserOpts.autoMatchFilter = on;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.whiteLightFilterPos = 0;
        UserOpts.saveUserOptsByName(UserOpts.OPT_WhiteLightFilterPos);
        UserOpts.g520nmFilterPos = 0;
        UserOpts.saveUserOptsByName(UserOpts.OPT_G520nmFilterPos);
    }
    function open() {
        openPage();
        idle();
        page.aeBox.checked = false;
        // A short exposure of its own: the capture's length is no matter here.
        page.showPreviewExposure(40);
        page.storePreviewExposure();
        agreeOn(EnumOBJ.White, "on entering");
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
        open();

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

    // The capture asked for at once after the miss: the lamp the board may have lit goes out,
    // nothing is stored and the operator is told; the light chosen again, the capture is lit.
    function test_captureRightAfterTheMiss() {
        open();
        testProbe.clearLog();

        loseNextEcho(0xF3, 0xC7, "capture right after");
        chooseLight(EnumOBJ.B470nm);
        lampsAre(lampOf[EnumOBJ.B470nm], "the light whose echo was lost");
        missTold("the lost echo");
        noFalseLight("the miss told");
        idle();

        var count = page.imageModel.count;
        clickOnPage("captureButton");
        heldBack(count, false, false, "en_mult_capture_lamps_put_out", "the capture");

        chooseLight(EnumOBJ.B470nm);
        agreeOn(EnumOBJ.B470nm, "the light chosen again");
        idle();
        clickOnPage("captureButton");
        capturedAs(count, "_Blue", "the capture under the light chosen again");
        wayOut("back");
    }

    // The board turns the wheel to 535 nm and loses the echo. The wheel's report tells the turn
    // done: the window shows 535 nm, and G520nm (no filter of its own) turns the wheel back, its
    // picture taken through the filter the window shows.
    function test_aLostWheelEchoIsMadeGood() {
        matchFilters(true);
        open();
        idle();
        tryVerify(function() { return testProbe.cabinetFilter() === 0 && page.curFilterPos === 0 }, 10000, "no filter on entering");
        testProbe.clearLog();

        loseNextEcho(0xF1, 0x12, "535 nm's echo lost");
        clickOnPage("filter_1");
        tryVerify(function() { return testProbe.cabinetFilter() === 1 }, 10000, "the wheel turned");
        // The report, or the board's silence past the echo's time.
        tryVerify(function() { return testProbe.logCount("视为已执行") + testProbe.logCount("滤光轮指令无应答") > 0 }, 20000,
                  "the lost echo settled");
        idle();
        throughShownFilter("the wheel's report taken");
        verify(part(page, "filter_1").checked, "535 nm shown");

        chooseLight(EnumOBJ.G520nm);
        agreeOn(EnumOBJ.G520nm, "G520nm chosen");
        idle();
        var count = page.imageModel.count;
        clickOnPage("captureButton");
        capturedAs(count, "_Green", "the capture");
        throughShownFilter("the capture");
        compare(page.curFilterPos, 0, "G520nm's own filter");
        wayOut("back");
    }
}
