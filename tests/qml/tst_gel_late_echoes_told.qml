import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// "Did not answer" taken back on the gel page of the light-table cabinet with lens: UV302's echo
// comes 1.5 s late, after the program has told it missed. The late answer closes the message, the
// buttons and the cabinet show UV302, and the operator's next click (the capture) reaches the
// page: a picture named after UV302 and its experiment row.
ShellTestCase {
    id: test
    name: "GelLateEchoesTold"
    property var window: null
    property var page: null

    readonly property int lampMiniUV: 1 << 12
    readonly property int uv302On: 0x22

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        MainCtrl.authorityType = EnumOBJ.AllAuthorityTS695_Auto;
        MainCtrl.lightAutoShutDown(255);
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
    }
    function rules() { return testProbe.appDir() + "/virtualCabinet.ini" }
    function initEach() { testProbe.run("rm", ["-f", rules()]) }
    function tearDownFile() {
        testProbe.run("rm", ["-f", rules()]);
        testProbe.clearBoardAnswerRules();
        dismissMessages();
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function dismissMessages() {
        var dialog;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null) {
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
        }
    }
    function idle() {
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 30000, "the page is idle");
    }

    function test_lateLightAnswerTakesTheMessageBack() {
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        idle();
        dismissMessages();
        if (part(page, "aeBox").checked)
            click(part(page, "aeBox"));
        MainCtrl._GelTSPreExpChanged(20);

        testProbe.delayBoardAnswers(0xF1, uv302On, 1500, 0, 1);
        click(part(page, "light_" + EnumOBJ.UV302));
        var message = messageSaying(window, "The cabinet did not answer the light command.");
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null }, 10000,
                  "the late answer takes the message back");
        tryVerify(function() { return !MainCtrl.lightCommandPending() && MainCtrl.litLight() === EnumOBJ.UV302 }, 10000,
                  "the board confirmed UV302");
        compare(testProbe.cabinetLamps(), lampMiniUV);
        verify(part(page, "light_" + EnumOBJ.UV302).checked);
        idle();

        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 60000, "the capture ends");
        var path = page.imageModel.get(count).path;
        var name = path.substring(path.lastIndexOf("/") + 1);
        verify(/_UV([^A-Za-z0-9]|$)/.test(name), name);
        compare(testProbe.run("ls", [path]).trim(), path);
        var folder = path.substring(0, path.lastIndexOf("/") + 1);
        var row = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                            "select imageNames from GelExperiment where imageSavePath = '" + folder + "'"]).trim();
        verify(row.indexOf(name) >= 0 || row.indexOf(name.replace("_OE.tif", ".tif")) >= 0, row + " / " + name);
    }

    // The lens's echo 2.5 s late (boardDelay=2500 B2 in virtualCabinet.ini), past the time the
    // program waits for it: the step is told unanswered, and its late echo closes that message
    // as a light's does.
    SignalSpy { id: lensMissed; target: MainCtrl; signalName: "lensCommandUnanswered" }
    function test_lateLensAnswerTakesTheMessageBack() {
        if (!page.entered) {
            click(part(window.mainPage.body.homePage, "gelButton"));
            tryVerify(function() { return page.visible && page.entered });
        }
        if (page.captureFinished)
            click(part(page, "backButton"));
        tryVerify(function() { return page.previewing && !page.captureFinished }, 10000, "the preview runs");
        idle();
        dismissMessages();
        var slider = function() { return part(page, "lensSlider") };
        tryVerify(function() { return MainCtrl.confirmedLens() === Math.round(slider().value) }, 5000,
                  "the board confirmed the lens at " + slider().value);
        var before = Math.round(slider().value);
        testProbe.run("sh", ["-c", "printf 'boardDelay=2500 B2\\n' > \"$0\"", rules()]);
        lensMissed.clear();
        mouseClick(stepButton(slider(), "+5"));
        tryVerify(function() { return lensMissed.count === 1 }, 10000, "the lens step told unanswered");
        tryVerify(function() { return MainCtrl.confirmedLens() === before + 5 }, 10000, "the late echo");
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null }, 10000,
                  "the late answer takes the message back");
        tryVerify(function() { return Math.round(slider().value) === before + 5 }, 10000, "the slider shows the lens");
    }
}
