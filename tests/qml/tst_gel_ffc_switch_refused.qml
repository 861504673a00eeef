import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0

// The correction switch on a settings folder that takes no file (immutable: root passes the
// permission bits): the refused click is told, and switch, option and camera stay together on
// the stored state, also at the next entry of the page.
FlatFieldTrustCase {
    id: test
    name: "GelFlatFieldSwitchRefused"
    machine: "s60"
    readonly property string failedText: "Save failed: the settings file could not be written."

    PictureProbe { id: probe; test: test }

    function iniFolder() { return testProbe.appDir() + "/Ini" }
    // False when no immutable folder can be made here.
    function makeImmutable() {
        testProbe.run("chattr", ["+i", iniFolder()]);
        return testProbe.run("sh", ["-c", "touch \"$0\"/probe 2>/dev/null && rm \"$0\"/probe && echo writable",
                                    iniFolder()]).trim() === "";
    }
    function writable() { testProbe.run("chattr", ["-i", iniFolder()]) }
    function cleanupEach() {
        writable();
        translatorControl.loadLanguage(UserOpts.English);
        var w = wizard();
        if (w.active)
            w.cancel();
        closeMessages();
    }
    function tearDownFile() {
        writable();
        translatorControl.loadLanguage(UserOpts.English);
        testProbe.run("rm", ["-f", switchFile()]);
        testProbe.setCabinetSample(true);
        leavePage();
        window.destroy();
    }

    function ffcSwitch() {
        if (!page().ffcVisible)
            click(part(page(), "ffcButton"));
        return part(page(), "ffcSwitch");
    }
    // The switch as painted (its digest) once its handle has come to rest.
    function paintedSwitch() {
        var last = null, now = probe.grab(ffcSwitch).digest;
        var deadline = Date.now() + patience * 5000;
        while (now !== last && Date.now() < deadline) {
            wait(100);
            last = now;
            now = probe.grab(ffcSwitch).digest;
        }
        compare(now, last, "the switch comes to rest");
        return now;
    }
    function clickSwitch() { click(ffcSwitch()) }

    function test_refusedSwitchStaysWithTheStoredState_data() {
        return [
            { tag: "turning the correction on", stored: false },
            { tag: "turning the correction off", stored: true }
        ];
    }
    function test_refusedSwitchStaysWithTheStoredState(row) {
        if (!MainCtrl.isAlreadyFFC()) {
            // A calibration of the plate to correct with.
            placeSample(false);
            prepareCamera(1, 23.375);
            startRun();
            tryVerify(function() { return wizard().step === -1 }, 90000, "the run ends");
            answerMessage("Calibration Success!", "okButton");
        }
        placeSample(true);
        idle();
        // The stored state set by the switch, and both states as painted.
        if (ffcSwitch().checked === row.stored)
            clickSwitch();
        var otherState = paintedSwitch();
        clickSwitch();
        var storedState = paintedSwitch();
        verify(storedState !== otherState);
        compare(testProbe.iniValue("Ini/userOption.ini", "UserOption/isFFCOpen"), String(row.stored));
        compare(MainCtrl.isFFC(), row.stored);

        if (!makeImmutable()) {
            writable();
            skip("no immutable folder here (chattr +i needs root on a file system that has it)");
        }
        clickSwitch();
        compare(ffcSwitch().checked, row.stored, "the switch shows the stored state");
        compare(paintedSwitch(), storedState, "the switch is painted in the stored state");
        compare(UserOpts.isFFCOpen, row.stored, "the option in force");
        compare(MainCtrl.isFFC(), row.stored, "the camera's correction");
        compare(takeMessages(window), [failedText]);
        shoot("en_1.0_gel_ffc_switch_refused_" + (row.stored ? "on" : "off") + "_" + machine);
        writable();
        compare(testProbe.iniValue("Ini/userOption.ini", "UserOption/isFFCOpen"), String(row.stored));

        // A capture is corrected as the switch shows: even to the corners, or with the fall-off.
        var shot = regions(captureFile());
        if (row.stored)
            verify(shot.corner > 0.9 * shot.middle, "corrected: " + JSON.stringify(shot));
        else
            verify(shot.corner < 0.8 * shot.middle, "uncorrected: " + JSON.stringify(shot));
        backToPreview();

        // The next entry reads the same state.
        leavePage();
        enterPage();
        tryVerify(function() { return UserOpts.isFFCOpen === row.stored && MainCtrl.isFFC() === row.stored }, 10000,
                  "the stored state applies at entry");
        compare(ffcSwitch().checked, row.stored);
    }
}
