import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The gel page of a cabinet whose board turns a motorised lens: the board's timed lamp shut-down
// comes while autofocus searches. The search keeps nothing: the page says why, the lens goes
// back to where it stood, and neither the autofocus position nor the stored lens positions change.
ShellTestCase {
    id: test
    name: "GelFocusLightOut"
    property var window: null
    property var page: null
    property int savedAuthority: 0

    SignalSpy { id: focusEnds; target: MainCtrl; signalName: "setAFFinished" }
    SignalSpy { id: stopped; target: MainCtrl; signalName: "previewStoped" }

    function setUpFile() {
        savedAuthority = MainCtrl.authorityType;
        MainCtrl.authorityType = EnumOBJ.AllAuthorityTS695_Auto;
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.curFocusGel = 1500;
        UserOpts.saveUserOptsByName(UserOpts.OPT_CurFocusGel);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        MainCtrl.lightAutoShutDown(255);
    }
    function tearDownFile() {
        stopped.clear();
        if (page.entered)
            leaveCapturePage(window, page);
        tryVerify(function() { return stopped.count > 0 }, 10000);
        window.destroy();
        MainCtrl.authorityType = savedAuthority;
    }

    function test_lampOutMidSearchKeepsTheLensWhereItWas() {
        click(part(window.mainPage.body.homePage, "gelButton"));
        waitCapturePageIdle(page);
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 10000, "the table's lamp is lit");
        var slider = function() { return part(page, "lensSlider") };
        tryVerify(function() { return MainCtrl.confirmedLens() === 1500 && Math.round(slider().value) === 1500 }, 10000,
                  "the lens at 1500");
        CamOpts.autoFocusPosition = 2345;
        CamOpts.saveCamOptsByName(CamOpts.AutoFocusPosition);
        UserOpts.focusCurrentAddr = 777;
        UserOpts.saveUserOptsByName(UserOpts.OPT_FocusCurrentAddr);
        // Sharp far above where the search starts: it runs long enough for the lamp's timer.
        UserOpts.lastFocusGel = 1100;
        UserOpts.saveUserOptsByName(UserOpts.OPT_LastFocusGel);
        testProbe.setCabinetFocus(3300, 1500);
        var moves = testProbe.logCount("sig_FocusMove:");
        focusEnds.clear();
        click(part(page, "lensAfButton"));
        verify(page.afDialog.visible);
        tryVerify(function() { return testProbe.logCount("sig_FocusMove:") >= moves + 3 }, 20000, "the search steps the lens");
        // The board's own timer: a minute, about a second at this time scale.
        MainCtrl.lightAutoShutDown(1);
        tryVerify(function() { return focusEnds.count > 0 }, 60000, "the search ends");
        compare(testProbe.cabinetLamps(), 0, "the lamp went out during the search");
        messageSaying(window, "Autofocus stopped: the light went out. The lens went back where it was.");
        verify(!page.afDialog.visible);
        tryVerify(function() { return MainCtrl.confirmedLens() === 1500 }, 10000, "the board reports the lens back at 1500");
        tryVerify(function() { return Math.round(slider().value) === 1500 }, 5000, "the slider at " + slider().value);
        UserOpts.loadUserOptsByName(UserOpts.OPT_CurFocusValue);
        compare(UserOpts.curFocusValue, 1500);
        CamOpts.loadCamOptsByName(CamOpts.AutoFocusPosition);
        compare(CamOpts.autoFocusPosition, 2345);
        UserOpts.loadUserOptsByName(UserOpts.OPT_FocusCurrentAddr);
        compare(UserOpts.focusCurrentAddr, 777);
        clickMessage(window, "okButton");
        MainCtrl.lightAutoShutDown(255);
    }
}
