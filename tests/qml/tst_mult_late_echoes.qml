import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// A board that echoes late, as real ones do, on the multi-fluorescence page: a wheel or lamp
// echo that comes while the next light is on its way leaves the light buttons, the capture's
// light and the lamp the cabinet has lit one light, and the capture's end leaves no lamp lit.
ShellTestCase {
    id: test
    name: "MultLateEchoes"
    property var window: null
    property var page: null

    // Lamp bits of the virtual cabinet.
    readonly property int lampSource: 1 << 1
    readonly property int lampRed: 1 << 6
    readonly property int lampGreen: 1 << 7
    readonly property int allLamps: lampSource | lampRed | lampGreen | (1 << 8) | (1 << 9)
    // The requests echoed late, by their first data byte.
    readonly property int filter535: 0x12
    readonly property int redFrame: 0xC8

    SignalSpy { id: stopped; target: MainCtrl; signalName: "previewStoped" }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        // The cabinet's own lamp shut-off (minutes, seconds at this time scale) stays out of the way.
        MainCtrl.lightAutoShutDown(255);
    }
    function cleanupEach() {
        testProbe.clearBoardAnswerRules();
        if (window)
            close();
    }

    function open() {
        window = makeWindow(true);
        page = window.mainPage.body.pages[5];
        click(part(window.mainPage.body.homePage, "fluButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        idle();
        page.aeBox.checked = false;
        // A short exposure of its own: the capture's length is no matter here.
        page.showPreviewExposure(40);
        page.storePreviewExposure();
        agreeOn(EnumOBJ.White, lampSource, 0, "on entering");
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
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible }, 30000, "the page is idle");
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
        if (bits & lampSource) names.push("white");
        if (bits & lampRed) names.push("R625nm");
        if (bits & lampGreen) names.push("G520nm");
        if (bits & ~(lampSource | lampRed | lampGreen)) names.push("other 0x" + bits.toString(16));
        return names.length > 0 ? names.join(" + ") : "none";
    }
    function lampsAre(bits, what) {
        tryVerify(function() { return (testProbe.cabinetLamps() & allLamps) === bits }, 10000,
                  what + ": lit " + lampName(testProbe.cabinetLamps() & allLamps) + ", expected " + lampName(bits));
    }
    function checkedLights() {
        var on = [];
        for (var i = 0; i < page.lights.length; ++i) {
            if (part(page, "light_" + page.lights[i]).checked)
                on.push(page.lights[i]);
        }
        return on;
    }
    // The window, the program and the cabinet agree on one light and one filter once the board
    // has answered all.
    function agreeOn(light, lamp, filter, what) {
        tryVerify(function() { return !MainCtrl.lightCommandPending() && MainCtrl.litLight() === light }, 10000,
                  what + ": the board confirmed " + MainCtrl.litLight() + ", expected " + light);
        lampsAre(lamp, what);
        tryVerify(function() { return JSON.stringify(checkedLights()) === JSON.stringify([light]) }, 5000,
                  what + ": checked " + JSON.stringify(checkedLights()) + ", expected " + light);
        compare(page.curLightType, light, what + ": the capture's light");
        verify(page.lighton, what + ": the page has a light on");
        tryVerify(function() { return page.curFilterPos === filter && testProbe.cabinetFilter() === filter }, 10000,
                  what + ": filter " + page.curFilterPos + ", the wheel at " + testProbe.cabinetFilter() + ", expected " + filter);
    }
    function step(s) {
        // A light sent while the wheel is in doubt turns it too: its turn's dialog holds the page.
        tryVerify(function() { return !page.filterDialog.opened }, 10000, "no wheel dialog over the page");
        if (s.filter !== undefined)
            click(part(page, "filter_" + s.filter));
        else
            click(part(page, "light_" + s.light));
    }

    // late: the command echoed late (code, first data byte), held until the board has read
    // afterRequests more requests; first: the click that sends it, told missed before the
    // clicks of then are made one after the other. A light chosen while the wheel is in doubt
    // (its command told missed) turns it to no filter.
    function test_lateEcho_data() {
        return [
            { tag: "wheel echoed as the next light is sent", late: [0xF1, filter535], afterRequests: 1,
              first: { filter: 1 }, then: [{ light: EnumOBJ.R625nm }], lit: EnumOBJ.R625nm, suffix: "_Red", lamp: lampRed, filter: 0 },
            { tag: "lamp echoed as the next light is sent", late: [0xF3, redFrame], afterRequests: 1,
              first: { light: EnumOBJ.R625nm }, then: [{ light: EnumOBJ.G520nm }], lit: EnumOBJ.G520nm, suffix: "_Green", lamp: lampGreen, filter: 0 },
            { tag: "wheel echoed after the next identical wheel command", late: [0xF1, filter535], afterRequests: 2,
              first: { filter: 1 }, then: [{ light: EnumOBJ.R625nm }, { filter: 1 }], lit: EnumOBJ.R625nm, suffix: "_Red", lamp: lampRed, filter: 1 }
        ];
    }
    function test_lateEcho(row) {
        open();
        var missedLines = testProbe.logCount("无应答");
        testProbe.delayBoardAnswers(row.late[0], row.late[1], 0, row.afterRequests, 1);
        step(row.first);
        // Its reply window passes in silence: the page is told it missed.
        tryVerify(function() { return testProbe.logCount("无应答") > missedLines }, 10000, "the late command is told missed");
        tryVerify(function() { return !page.filterDialog.visible }, 5000, "the wheel's dialog closes");
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== null }, 5000, "the miss is told");
        closeMessages();
        for (var i = 0; i < row.then.length; ++i)
            step(row.then[i]);
        agreeOn(row.lit, row.lamp, row.filter, "the late echo in");
        idle();
        agreeOn(row.lit, row.lamp, row.filter, "the page settled");

        // The capture is taken and listed under that light, and puts its lamp out.
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 60000, "the capture ends");
        var path = page.imageModel.get(count).path;
        var base = path.substring(path.lastIndexOf("/") + 1);
        verify(new RegExp(row.suffix + "\\.").test(base), "the capture's file named after its light: " + base);
        compare(page.lastCloseLightType, row.lit, "the light the retake lights again");
        lampsAre(0, "after the capture");
        tryVerify(function() { return MainCtrl.litLight() === EnumOBJ.Unknow_LightType && !MainCtrl.lightCommandPending() },
                  10000, "the board confirmed the lamp out");

        // The retake lights that light again, its button with it.
        click(part(page, "reCaptureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 2 }, 60000, "the retake ends");
        compare(page.lastCloseLightType, row.lit, "the retake's light");
        path = page.imageModel.get(count + 1).path;
        base = path.substring(path.lastIndexOf("/") + 1);
        verify(new RegExp(row.suffix + "\\.").test(base), "the retake's file named after its light: " + base);
        lampsAre(0, "after the retake");
    }
}
