import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The gel page when the board loses the echo of a light it switched on: the window never shows
// a light as the only one while another lamp may be lit, the next light puts that lamp out, and
// the capture, its row and every way out follow the cabinet's lamps.
LostEchoesCase {
    id: test
    name: "GelLostEchoes"
    property int savedAuthority: 0

    function setUpFile() {
        savedAuthority = MainCtrl.authorityType;
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        // The cabinet's own lamp shut-off (minutes, seconds at this time scale) stays out of the way.
        MainCtrl.lightAutoShutDown(255);
    }
    function tearDownFile() { MainCtrl.authorityType = savedAuthority }
    // A test that turns filter matching on has it off again after it, however it ended.
    function initEach() { matchFilters(false) }

    function open(authority) {
        // Only the marker's own test takes one.
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        MainCtrl.authorityType = authority;
        openPage();
        idle();
        // A short exposure of its own: the capture's length is no matter here.
        var aeBox = function() { return part(page, "aeBox") };
        if (aeBox().checked)
            click(aeBox);
        CamOpts.gelTSCurExposurePre = 20;
        CamOpts.saveCamOptsByName(CamOpts.GelTS_CurExposurePre);
        MainCtrl._GelTSPreExpChanged(20);
    }
    function idle() {
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 30000, "the page is idle");
        closeMessages();
    }

    // lost: the command and first data byte of the light frame whose echo is lost; white: the
    // white lamp, lit on entering and chosen again after the miss.
    function test_lostLightEcho_data() {
        var sensing = { 0: 1 << 11, 9: 1 << 12, 10: 1 << 13 };
        var plain = { 0: 1 << 1, 1: 1 << 2, 2: 1 << 4, 3: 1 << 5 };
        // The program's end closes the camera: it comes last.
        return [
            { tag: "light-table cabinet with lens, left by Back", authority: EnumOBJ.AllAuthorityTS695_Auto, lamps: sensing,
              lost: EnumOBJ.UV302, firstByte: 0x22, way: "back" },
            // Its UV302C list puts the white source out first.
            { tag: "S60, left by Back", authority: EnumOBJ.AllAuthorityTS, lamps: plain,
              lost: EnumOBJ.UV302C, firstByte: 0xC2, way: "back" },
            { tag: "light-table cabinet with lens, the program's end", authority: EnumOBJ.AllAuthorityTS695_Auto, lamps: sensing,
              lost: EnumOBJ.UV302, firstByte: 0x22, way: "exit" }
        ];
    }
    function test_lostLightEcho(row) {
        lampOf = row.lamps;
        open(row.authority);
        agreeOn(EnumOBJ.White, "on entering");

        loseNextEcho(0xF1, row.firstByte, row.tag);
        chooseLight(row.lost);
        // The board carried the command out: the lamp is lit though its echo never comes.
        lampsAre(row.lamps[row.lost], "the light whose echo was lost");
        missTold("the lost echo");
        noFalseLight("the miss told");
        idle();
        noFalseLight("the page settled after the miss");
        lampsAre(row.lamps[row.lost], "the light whose echo was lost, the page settled");

        chooseLight(EnumOBJ.White);
        agreeOn(EnumOBJ.White, "white chosen after the miss");
        idle();
        agreeOn(EnumOBJ.White, "the page settled under white");

        var count = page.imageModel.count;
        clickOnPage("captureButton");
        capturedAs(count, "_White", "the capture");
        wayOut(row.way);
    }

    // The capture asked for at once after the miss: the lamp the board may have lit goes out,
    // nothing is stored and the operator is told; the light chosen again, the capture is lit.
    function test_captureRightAfterTheMiss_data() {
        return [
            { tag: "light-table cabinet with lens", authority: EnumOBJ.AllAuthorityTS695_Auto,
              lamps: { 0: 1 << 11, 9: 1 << 12, 10: 1 << 13 }, lost: EnumOBJ.UV302, firstByte: 0x22, suffix: "_UV", zh: false },
            { tag: "S60, in Chinese", authority: EnumOBJ.AllAuthorityTS, lamps: { 0: 1 << 1, 1: 1 << 2, 2: 1 << 4, 3: 1 << 5 },
              lost: EnumOBJ.UV302C, firstByte: 0xC2, suffix: "_UV302", zh: true }
        ];
    }
    function test_captureRightAfterTheMiss(row) {
        lampOf = row.lamps;
        open(row.authority);
        agreeOn(EnumOBJ.White, "on entering");
        testProbe.clearLog();

        loseNextEcho(0xF1, row.firstByte, row.tag);
        chooseLight(row.lost);
        lampsAre(lampOf[row.lost], "the light whose echo was lost");
        missTold("the lost echo");
        noFalseLight("the miss told");
        idle();

        var count = page.imageModel.count;
        if (row.zh)
            translatorControl.loadLanguage(UserOpts.Chinese);
        clickOnPage("captureButton");
        heldBack(count, false, row.zh, (row.zh ? "zh" : "en") + "_gel_capture_lamps_put_out", "the capture");
        translatorControl.loadLanguage(UserOpts.English);

        chooseLight(row.lost);
        agreeOn(row.lost, "the light chosen again");
        idle();
        clickOnPage("captureButton");
        capturedAs(count, row.suffix, "the capture under the light chosen again");
        wayOut("back");
    }

    // S60: the board turns the wheel to 590 nm and loses the echo. The wheel's report tells the
    // turn done: the window shows 590 nm, and UV302C (no filter of its own) turns the wheel back,
    // its picture taken through the filter the window shows.
    function test_aLostWheelEchoIsMadeGood() {
        lampOf = { 0: 1 << 1, 1: 1 << 2, 2: 1 << 4, 3: 1 << 5 };
        matchFilters(true);
        open(EnumOBJ.AllAuthorityTS);
        agreeOn(EnumOBJ.White, "on entering");
        idle();
        tryVerify(function() { return testProbe.cabinetFilter() === 0 && page.curFilterPos === 0 }, 10000, "no filter on entering");
        testProbe.clearLog();

        loseNextEcho(0xF1, 0x13, "590 nm's echo lost");
        clickOnPage("filter_2");
        tryVerify(function() { return testProbe.cabinetFilter() === 2 }, 10000, "the wheel turned");
        // The report, or the board's silence past the echo's time.
        tryVerify(function() { return testProbe.logCount("视为已执行") + testProbe.logCount("滤光轮指令无应答") > 0 }, 20000,
                  "the lost echo settled");
        idle();
        throughShownFilter("the wheel's report taken");
        verify(part(page, "filter_2").checked, "590 nm shown");

        chooseLight(EnumOBJ.UV302C);
        agreeOn(EnumOBJ.UV302C, "UV302C chosen");
        idle();
        var count = page.imageModel.count;
        clickOnPage("captureButton");
        capturedAs(count, "_UV302", "the capture");
        throughShownFilter("the capture");
        compare(page.curFilterPos, 0, "UV302C's own filter");
        wayOut("back");
    }

    // S60: the board lets 590 nm pass without a word or a turn. It might have turned the wheel:
    // no filter is shown, a capture is not taken (the operator is told why, in both languages),
    // and the next light turns the wheel to its filter before its picture is taken.
    function test_filterLeftInDoubt_data() {
        return [ { tag: "English", zh: false }, { tag: "Chinese", zh: true } ];
    }
    function test_filterLeftInDoubt(row) {
        lampOf = { 0: 1 << 1, 1: 1 << 2, 2: 1 << 4, 3: 1 << 5 };
        matchFilters(true);
        open(EnumOBJ.AllAuthorityTS);
        agreeOn(EnumOBJ.White, "on entering");
        idle();
        tryVerify(function() { return testProbe.cabinetFilter() === 0 && page.curFilterPos === 0 }, 10000, "no filter on entering");

        testProbe.ignoreBoardRequests(0xF1, 1);
        clickOnPage("filter_2");
        messageSaying(window, "The cabinet did not answer the filter command.");
        idle();
        compare(page.curFilterPos, -1, "no filter shown");
        for (var i = 0; i < page.filterTexts.length; ++i) {
            var button = findChild(page, "filter_" + i);
            verify(!button || !button.checked, "filter " + i + " not shown");
        }

        var count = page.imageModel.count;
        if (row.zh)
            translatorControl.loadLanguage(UserOpts.Chinese);
        clickOnPage("captureButton");
        heldBack(count, true, row.zh, (row.zh ? "zh" : "en") + "_gel_capture_filter_in_doubt", "the capture");
        translatorControl.loadLanguage(UserOpts.English);

        chooseLight(EnumOBJ.UV302C);
        agreeOn(EnumOBJ.UV302C, "UV302C chosen");
        idle();
        tryVerify(function() { return !MainCtrl.filterUncertain() && page.curFilterPos === 0 }, 10000, "the wheel confirmed");
        clickOnPage("captureButton");
        capturedAs(count, "_UV302", "the capture");
        throughShownFilter("the capture");
        wayOut("back");
    }
    // Each light brings its filter (none for white and UV302C), or none does.
    function matchFilters(on) {
        UserOpts.autoMatchFilter = on;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.whiteLightFilterPos = 0;
        UserOpts.saveUserOptsByName(UserOpts.OPT_WhiteLightFilterPos);
        UserOpts.uv302nmFilterPos = 0;
        UserOpts.saveUserOptsByName(UserOpts.OPT_UV302nmFilterPos);
    }

    // After a lost wheel-reset echo (made good by the wheel's report of the turn, or told) and a
    // lost UV302 echo, each later light click's echoes go to its own commands: every reset's turn
    // ends on the wheel's report, no later command is told missed, and once the board answered
    // the last one the window's light is the lit lamp.
    SignalSpy { id: turns; target: MainCtrl; signalName: "filterFin" }
    function test_echoesGoToTheCommandsTheyAnswer() {
        lampOf = { 0: 1 << 11, 9: 1 << 12, 10: 1 << 13 };
        open(EnumOBJ.AllAuthorityTS695_Auto);
        agreeOn(EnumOBJ.White, "on entering");
        idle();
        testProbe.clearLog();
        testProbe.run("sh", ["-c", "printf 'boardDrop=1 F1 18\\nboardDrop=1 F1 22\\n' > \"$0\"", ruleFile()]);
        chooseLight(EnumOBJ.UV302);
        lampsAre(lampOf[EnumOBJ.UV302], "the light whose echo was lost");
        var wheelSettled = function() { return testProbe.logCount("滤光轮指令无应答") + testProbe.logCount("视为已执行") };
        tryVerify(function() { return wheelSettled() === 1 && testProbe.logCount("灯光指令无应答，灯光保持原状态") === 1 },
                  20000, "both lost echoes settled");
        idle();

        var lights = [EnumOBJ.White, EnumOBJ.UV302, EnumOBJ.White, EnumOBJ.UV302];
        for (var i = 0; i < lights.length; ++i) {
            var count = turns.count;
            chooseLight(lights[i]);
            tryVerify(function() { return turns.count === count + 1 }, 10000, "click " + i + ": its wheel turn ends on its report");
            agreeOn(lights[i], "click " + i);
            idle();
        }
        compare(wheelSettled(), 1, "no later wheel command told missed or taken without its echo");
        compare(testProbe.logCount("灯光指令无应答，灯光保持原状态"), 1, "no later light command told missed");
        agreeOn(EnumOBJ.UV302, "the last click");
        wayOut("back");
    }
    // The colour marker of a capture under UV302C, whose own lamp command the board carries out
    // twice without an answer (the UV put out, or the marker's white lit): the marker is given up
    // and the page says so; the picture and its row keep the light they were taken under, and no
    // lamp stays lit after the capture or after leaving.
    function test_colourMarkerLampUnanswered_data() {
        return [
            { tag: "the UV lamp's put-out lost twice", rule: "boardDrop=2 F1 C3" },
            { tag: "the marker's white lost twice", rule: "boardDrop=2 F2 01" }
        ];
    }
    function test_colourMarkerLampUnanswered(row) {
        lampOf = { 0: 1 << 1, 1: 1 << 2, 2: 1 << 4, 3: 1 << 5 };
        open(EnumOBJ.AllAuthorityTS);
        UserOpts.colorMarker = true;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        agreeOn(EnumOBJ.White, "on entering");
        chooseLight(EnumOBJ.UV302C);
        agreeOn(EnumOBJ.UV302C, "UV302C chosen");
        idle();
        agreeOn(EnumOBJ.UV302C, "the page settled under UV302C");
        testProbe.clearLog();
        testProbe.run("sh", ["-c", "printf '# %s\\n%s\\n' \"$1\" \"$2\" > \"$0\"", ruleFile(), row.tag, row.rule]);

        var count = page.imageModel.count;
        clickOnPage("captureButton");
        missTold("the capture's lamp command");
        capturedAs(count, "_UV302", "the capture without its marker");
        compare(testProbe.logCount("colour marker given up"), 1, "the marker was given up");
        wayOut("back");
    }
}
