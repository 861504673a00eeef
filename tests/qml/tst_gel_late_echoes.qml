import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// A board that echoes late, as real ones do (the wheel turns, the lamp lights, the echo follows):
// on the light-table cabinet with lens the light buttons, the capture's name and the lamp the
// cabinet has lit stay one light, and the capture's end leaves no lamp lit.
ShellTestCase {
    id: test
    name: "GelLateEchoes"
    property var window: null
    property var page: null

    readonly property int lampMiniWhite: 1 << 11
    readonly property int lampMiniUV: 1 << 12
    readonly property int wheelReset: 0x18
    readonly property int uv302On: 0x22

    SignalSpy { id: stopped; target: MainCtrl; signalName: "previewStoped" }
    // The buttons as the board confirms a light on.
    property var checkedWhenLit: []
    Connections {
        target: MainCtrl
        function onBoardLightAnswered() {
            if (test.page && MainCtrl.litLight() !== EnumOBJ.Unknow_LightType)
                test.checkedWhenLit.push({ lit: MainCtrl.litLight(), checked: test.checkedLights() });
        }
    }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        MainCtrl.authorityType = EnumOBJ.AllAuthorityTS695_Auto;
        // The cabinet's own lamp shut-off (minutes, seconds at this time scale) stays out of the way.
        MainCtrl.lightAutoShutDown(255);
    }
    function cleanupEach() {
        testProbe.clearBoardAnswerRules();
        if (window)
            close();
    }

    function open() {
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        idle();
        // A short exposure of its own: the capture's length is no matter here.
        var aeBox = function() { return part(page, "aeBox") };
        if (aeBox().checked)
            click(aeBox);
        CamOpts.gelTSCurExposurePre = 20;
        CamOpts.saveCamOptsByName(CamOpts.GelTS_CurExposurePre);
        MainCtrl._GelTSPreExpChanged(20);
        lampsAre(lampMiniWhite, "on entering");
    }
    function close() {
        closeMessages();
        if (page.entered) {
            stopped.clear();
            leaveCapturePage(window, page);
            tryVerify(function() { return stopped.count > 0 }, 10000, "the preview stops");
        }
        window.destroy();
        window = null;
        page = null;
    }
    function idle() {
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 30000, "the page is idle");
        closeMessages();
    }
    function closeMessages() {
        var dialog;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null) {
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
        }
    }
    function lampName(bits) {
        var names = [];
        if (bits & lampMiniWhite) names.push("white");
        if (bits & lampMiniUV) names.push("UV302");
        if (bits & ~(lampMiniWhite | lampMiniUV)) names.push("other 0x" + bits.toString(16));
        return names.length > 0 ? names.join(" + ") : "none";
    }
    function lampsAre(bits, what) {
        tryVerify(function() { return testProbe.cabinetLamps() === bits }, 10000,
                  what + ": lit " + lampName(testProbe.cabinetLamps()) + ", expected " + lampName(bits));
    }
    function checkedLights() {
        var on = [];
        for (var i = 0; i < page.lights.length; ++i) {
            if (part(page, "light_" + page.lights[i]).checked)
                on.push(page.lights[i]);
        }
        return on;
    }
    // The window, the program and the cabinet agree on one light once the board has answered all.
    function agreeOn(light, lamp, what) {
        tryVerify(function() { return !MainCtrl.lightCommandPending() && MainCtrl.litLight() === light }, 10000,
                  what + ": the board confirmed " + MainCtrl.litLight() + ", expected " + light);
        lampsAre(lamp, what);
        tryVerify(function() { return JSON.stringify(checkedLights()) === JSON.stringify([light]) }, 5000,
                  what + ": checked " + JSON.stringify(checkedLights()) + ", expected " + light);
        compare(page.curLightType, light, what + ": the capture's light");
    }
    function suffixOf(light) { return light === EnumOBJ.White ? "_White" : "_UV" }
    function capture(button, light, what) {
        var count = page.imageModel.count;
        click(part(page, button));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 60000, what + ": the capture ends");
        var path = page.imageModel.get(count).path;
        var base = path.substring(path.lastIndexOf("/") + 1);
        verify(new RegExp(suffixOf(light) + "([^A-Za-z0-9]|$)").test(base), what + ": " + base);
        lampsAre(0, what + ": after the capture");
        tryVerify(function() { return MainCtrl.litLight() === EnumOBJ.Unknow_LightType && !MainCtrl.lightCommandPending() },
                  10000, what + ": the board confirmed the lamp out");
    }

    // late: the first data byte of the command echoed late; afterRequests: its echo leaves once
    // the board has read that many more requests (then delayMs later), else delayMs after it
    // arrived. white: white is chosen once UV302's wheel reset is told missed.
    function test_lateEcho_data() {
        return [
            { tag: "wheel reset echoed while white's lamps are switched", late: wheelReset, afterRequests: 1, delayMs: 0,
              white: true, lit: EnumOBJ.White, lamp: lampMiniWhite },
            { tag: "wheel reset echoed after the next identical reset", late: wheelReset, afterRequests: 1, delayMs: 600,
              white: true, lit: EnumOBJ.White, lamp: lampMiniWhite },
            { tag: "UV302 echoed 1.5 s late", late: uv302On, afterRequests: 0, delayMs: 1500,
              white: false, lit: EnumOBJ.UV302, lamp: lampMiniUV }
        ];
    }
    function test_lateEcho(row) {
        open();
        var resets = testProbe.boardFrames(0xF1, wheelReset);
        var missedLines = testProbe.logCount("无应答");
        testProbe.delayBoardAnswers(0xF1, row.late, row.delayMs, row.afterRequests, 1);
        click(part(page, "light_" + EnumOBJ.UV302));
        lampsAre(lampMiniUV, "UV302 chosen");
        tryVerify(function() { return testProbe.boardFrames(0xF1, wheelReset) === resets + 1 }, 5000, "the wheel resets");
        // The late command is told missed: its reply window passed in silence, or the board echoed
        // a later one first.
        tryVerify(function() { return testProbe.logCount("无应答") > missedLines }, 10000, "the late command is told missed");
        if (row.white) {
            tryVerify(function() { return !page.filterDialog.visible }, 5000, "the wheel's dialog closes");
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== null }, 5000, "the miss is told");
            closeMessages();
            click(part(page, "light_" + EnumOBJ.White));
            lampsAre(lampMiniWhite, "white chosen");
            tryVerify(function() { return testProbe.boardFrames(0xF1, wheelReset) === resets + 2 }, 5000, "the wheel resets again");
        }
        agreeOn(row.lit, row.lamp, "the late echo in");
        idle();
        agreeOn(row.lit, row.lamp, "the page settled");
        capture("captureButton", row.lit, "the capture");

        // The retake lights the table's light again, its button with it.
        checkedWhenLit = [];
        var count = page.imageModel.count;
        click(part(page, "reCaptureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 60000, "the retake ends");
        compare(JSON.stringify(checkedWhenLit), JSON.stringify([{ lit: EnumOBJ.White, checked: [EnumOBJ.White] }]),
                "the retake's light as the board lit it");
        var path = page.imageModel.get(page.imageModel.count - 1).path;
        verify(/_White([^A-Za-z0-9]|$)/.test(path.substring(path.lastIndexOf("/") + 1)), path);
        lampsAre(0, "after the retake");
    }
}
