import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// A board that loses the echo of a light command it carried out, made real with boardDrop in
// the cabinet's virtualCabinet.ini: the lamps are read from the virtual cabinet, the names from
// the capture's file and experiment row. The page files set page, the lamp bits of their lights
// and how a capture is taken.
ShellTestCase {
    id: test
    property var window: null
    property var page: null
    // The page's index in the body and the home button that opens it.
    property int pageIndex: 3
    property string homeButton: "gelButton"
    property string table: "GelExperiment"
    // The lamp bits of each light the test uses, by light type.
    property var lampOf: ({})
    property int quits: 0

    SignalSpy { id: stopped; target: MainCtrl; signalName: "previewStoped" }

    function ruleFile() { return testProbe.appDir() + "/virtualCabinet.ini" }
    // The board loses the echo of its next request of that command and first data byte; the
    // tag makes each file new to the board's watch.
    function loseNextEcho(code, firstByte, tag) {
        var line = "boardDrop=1 " + code.toString(16).toUpperCase() + " " + firstByte.toString(16).toUpperCase();
        testProbe.run("sh", ["-c", "printf '# %s\\n%s\\n' \"$1\" \"$2\" > \"$0\"", ruleFile(), tag, line]);
    }
    function cleanupEach() {
        testProbe.run("rm", ["-f", ruleFile()]);
        testProbe.clearBoardAnswerRules();
        if (window)
            close();
    }

    function openPage() {
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        window.mainPage.head.quitAction = function() { test.quits += 1 };
        quits = 0;
        page = window.mainPage.body.pages[pageIndex];
        click(part(window.mainPage.body.homePage, homeButton));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
    }
    function close() {
        closeMessages();
        // After the program's way out the camera is closed: there is nothing to leave.
        if (page.entered && quits === 0) {
            stopped.clear();
            leaveCapturePage(window, page);
            tryVerify(function() { return stopped.count > 0 }, 10000, "the preview stops");
        }
        window.destroy();
        window = null;
        page = null;
    }
    function closeMessages() {
        var dialog;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null) {
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
        }
    }
    // Clicks a part of the page once no popup (a message, a dialog that holds the page) takes
    // the click.
    function clickOnPage(name) {
        closeMessages();
        tryVerify(function() { return !popupShown(window) }, 30000, "no popup over the page before " + name);
        click(part(page, name));
    }
    function chooseLight(light) {
        clickOnPage("light_" + light);
        verify(part(page, "light_" + light).checked, "light " + light + " chosen");
    }
    function lampName(bits) {
        var names = [];
        var rest = bits;
        for (var light in lampOf) {
            if ((bits & lampOf[light]) === lampOf[light]) {
                names.push("light " + light);
                rest &= ~lampOf[light];
            }
        }
        if (rest !== 0)
            names.push("other 0x" + rest.toString(16));
        return names.length > 0 ? names.join(" + ") : "none";
    }
    // The lamp bits the lights of this page have (the power bit aside).
    function lamps() { return testProbe.cabinetLamps() & ~1 }
    function lampsAre(bits, what) {
        tryVerify(function() { return lamps() === bits }, 10000,
                  what + ": lit " + lampName(lamps()) + ", expected " + lampName(bits));
    }
    function checkedLights() {
        var on = [];
        for (var i = 0; i < page.lights.length; ++i) {
            if (part(page, "light_" + page.lights[i]).checked)
                on.push(page.lights[i]);
        }
        return on;
    }
    // The window shows one light only when the cabinet has that lamp alone.
    function noFalseLight(what) {
        var checked = checkedLights();
        verify(checked.length === 0 || (checked.length === 1 && lamps() === lampOf[checked[0]]),
               what + ": checked " + JSON.stringify(checked) + " with " + lampName(lamps()) + " lit");
        if (page.curLightType !== EnumOBJ.Unknow_LightType)
            compare(lamps(), lampOf[page.curLightType], what + ": the next capture's light " + page.curLightType);
    }
    // The window, the program and the cabinet agree on one light once the board answered all.
    function agreeOn(light, what) {
        tryVerify(function() { return !MainCtrl.lightCommandPending() && MainCtrl.litLight() === light }, 10000,
                  what + ": the board confirmed " + MainCtrl.litLight() + ", expected " + light);
        lampsAre(lampOf[light], what);
        tryVerify(function() { return JSON.stringify(checkedLights()) === JSON.stringify([light]) }, 5000,
                  what + ": checked " + JSON.stringify(checkedLights()) + ", expected " + light);
        compare(page.curLightType, light, what + ": the capture's light");
    }
    // The miss is told once the board's silence shows; the operator closes the warning.
    function missTold(what) {
        var dialog = messageSaying(window, "The cabinet did not answer the light command.");
        verify(dialog !== null, what);
        dialog.close();
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
        tryVerify(function() { return !MainCtrl.lightCommandPending() }, 10000, what + ": nothing on its way");
    }
    function rowImages() {
        return testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                         "select imageNames from " + table + " where name = '" + MainCtrl.curExpName + "'"]).trim();
    }
    // The capture's picture and experiment row are named after suffix ("_White").
    function capturedAs(count, suffix, what) {
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, what + ": the capture ends");
        var path = page.imageModel.get(count).path;
        var base = path.substring(path.lastIndexOf("/") + 1);
        verify(new RegExp(suffix + "([^A-Za-z0-9]|$)").test(base), what + ": the file " + base);
        var row = rowImages();
        verify(row.indexOf(base) >= 0, what + ": the row " + row + " lists " + base);
        lampsAre(0, what + ": after the capture");
    }
    // The capture's picture was taken through the filter the window shows.
    function throughShownFilter(what) {
        compare(testProbe.cabinetFilter(), page.curFilterPos, what + ": the wheel's filter against the window's");
    }
    readonly property string lampsPutOutText: "The cabinet did not confirm its lamps: every lamp was put out and nothing was captured. Choose the light again, then capture."
    readonly property string filterInDoubtText: "The cabinet did not confirm the filter wheel's position: nothing was captured. Choose the filter or the light again, then capture."
    // A capture asked for while the board had not confirmed the lamps (filter false: every lamp
    // went out first) or the filter: nothing is stored, the page previews on and the operator is
    // told why, in the window's language (zh: Chinese), the window shot into build/screens/<shot>.png.
    function heldBack(count, filter, zh, shot, what) {
        var english = filter ? filterInDoubtText : lampsPutOutText;
        var text = zh ? qsTranslate("main", english) : english;
        verify(!zh || text !== english, "the message has its Chinese");
        var dialog = messageSaying(window, text);
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + shot + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
        if (!filter) {
            compare(testProbe.logCount("every lamp goes out before the capture"), 1, what + ": the lamps were put out");
            lampsAre(0, what + ": every lamp out");
            compare(checkedLights().length, 0, what + ": no light shown");
        }
        verify(!page.captureFinished && page.imageModel.count === count, what + ": nothing stored");
        verify(page.previewing, what + ": the preview runs on");
        compare(rowImages(), "", what + ": the row lists no picture");
        dialog.close();
    }
    // Leaves the page by way ("back", or "exit": the window closed, the program's end) and finds
    // every lamp out.
    function wayOut(way) {
        if (way === "back") {
            stopped.clear();
            leaveCapturePage(window, page);
            tryVerify(function() { return stopped.count > 0 }, 10000, "the preview stops");
        } else {
            window.close();
            tryVerify(function() { return test.quits === 1 }, 20000, "the program ends");
            tryVerify(function() { return !testProbe.workersRunning() }, 20000, "the page's threads have stopped");
        }
        lampsAre(0, "after the way out (" + way + ")");
        tryVerify(function() { return !MainCtrl.lightCommandPending() }, 10000, "the way out's light command answered");
        lampsAre(0, "once the board answered the way out (" + way + ")");
    }
}
