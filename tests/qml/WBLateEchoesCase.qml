import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.EnumOBJ 1.0

// A board that echoes late on the Western-blot page: an echo of the light's last switch that
// comes while the next one is on its way leaves the buttons showing what the cabinet has lit once
// the board has answered all. The light buttons on every cabinet; the door on those whose door
// switches the light (the Kestrix cabinet; the Tucsen ones lock it).
WBPageCase {
    id: test
    SignalSpy { id: confirmedLate; target: MainCtrl; signalName: "boardConfirmedLate" }
    readonly property int powerOn: 0x01
    readonly property int powerOff: 0xC1

    function setUpFile() {
        // The cabinet's own lamp shut-off (minutes, seconds at this time scale) stays out of the way.
        MainCtrl.lightAutoShutDown(255);
        setUpPage();
    }
    function tearDownFile() { tearDownPage() }
    function initEach() {
        testProbe.setCabinetDoor(false, false);
        enter();
        if (!page.lighton)
            click(part(page, "lightOpenButton"));
        agreeOn(true, "at the start");
    }
    function cleanupEach() {
        testProbe.clearBoardAnswerRules();
        testProbe.setCabinetDoor(false, false);
    }

    function agreeOn(on, what) {
        tryVerify(function() { return !MainCtrl.lightCommandPending()
                                      && (MainCtrl.litLight() !== EnumOBJ.Unknow_LightType) === on }, 10000,
                  what + ": the board confirmed " + MainCtrl.litLight());
        tryVerify(function() { return (testProbe.cabinetLamps() !== 0) === on }, 10000,
                  what + ": lamps 0x" + testProbe.cabinetLamps().toString(16));
        tryVerify(function() { return page.lighton === on && part(page, "lightOpenButton").checked === on
                                      && part(page, "lightCloseButton").checked === !on }, 5000,
                  what + ": the page shows the light " + (page.lighton ? "on" : "off"));
    }
    function step(s) {
        if (s === "open" || s === "close") {
            testProbe.setCabinetDoor(s === "open", false);
            tryVerify(function() { return page.dooropen === (s === "open") }, 5000, "the board reports the door");
        }
        else
            click(part(page, s === "on" ? "lightOpenButton" : "lightCloseButton"));
        // Closing the door starts automatic exposure on the Tucsen camera, which is no matter here.
        if (s === "close" && !page.kestrix) {
            tryVerify(function() { return page.aeDialog.visible }, 5000, "the door's automatic exposure");
            page.aeDialog.dialogClosedSignal();
            page.aeDialog.close();
            tryVerify(function() { return !page.aeDialog.visible && !page.cameraBar.aeRunning }, 5000);
        }
    }

    // late: the first data byte of the light command echoed late, held until the board has read
    // afterRequests more requests (else delayMs after it came); steps: the one before the last
    // afterRequests + 1 sends it, the others after it follow once it is told missed.
    function test_lateEcho_data() {
        return [
            { tag: "off echoed as the light is switched on", late: powerOff, afterRequests: 1, steps: ["off", "on"], on: true },
            { tag: "on echoed as the light is switched off", late: powerOn, afterRequests: 1, steps: ["off", "on", "off"], on: false },
            // The board's door report would wait behind an echo held for the next request: the
            // echo comes late on its own, after the door's light command was answered.
            { tag: "on echoed after the opened door put the light out", late: powerOn, afterRequests: 0, delayMs: 1500,
              steps: ["off", "on", "open"], on: false, door: true }
        ].filter(function(row) { return !row.door || !page.doorLocked });
    }
    function test_lateEcho(row) {
        var first = row.steps.length - 1 - Math.max(1, row.afterRequests);
        for (var i = 0; i < first; ++i) {
            step(row.steps[i]);
            agreeOn(row.steps[i] === "on", "before");
        }
        var missedLines = testProbe.logCount("无应答");
        testProbe.delayBoardAnswers(0xF2, row.late, row.delayMs || 0, row.afterRequests, 1);
        confirmedLate.clear();
        step(row.steps[first]);
        tryVerify(function() { return testProbe.logCount("无应答") > missedLines }, 10000, "the late command is told missed");
        dismissMessages();
        for (i = first + 1; i < row.steps.length; ++i)
            step(row.steps[i]);
        tryVerify(function() { return confirmedLate.count > 0 }, 10000, "the late echo comes");
        agreeOn(row.on, "the late echo in");
    }
}
