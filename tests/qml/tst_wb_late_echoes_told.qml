import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.EnumOBJ 1.0
import an.qt.UserOpts 1.0

// "Did not answer" on the Western-blot page of a slow board: the wheel's turn back at the page's
// entry is answered 2.5 s late, past the time the program waits for it (as the operator's
// virtualCabinet.ini makes it), or never, or let pass. The wheel's report of the turn answers for
// an echo late or lost; whether or not a message is still open, the operator's capture click
// reaches the page: a capture with its files and its experiment row.
WBPageCase {
    id: test
    name: "WBLateEchoesTold"

    function setUpFile() {
        MainCtrl.lightAutoShutDown(255);
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        setUpPage();
    }
    function tearDownFile() { tearDownPage() }
    function cleanupEach() {
        boardFile("");
        testProbe.clearBoardAnswerRules();
    }
    // The board's rules as the operator writes them (an empty file: none).
    function boardFile(text) {
        testProbe.run("sh", ["-c", "printf '%s\\n' \"$1\" > \"$2/virtualCabinet.ini\"", "sh", text, testProbe.appDir()]);
    }
    function rowNames(folder) {
        var text = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                             "select imageNames from WesternBlotExperiment where imageSavePath = '" + folder + "'"]).trim();
        return text.split(",").filter(function(n) { return n !== "" });
    }
    function folderOf(path) { return path.substring(0, path.lastIndexOf("/") + 1) }
    function nameOf(path) { return path.substring(path.lastIndexOf("/") + 1) }
    function filterMessage() { return overlayDialog(window, "customMessageDialog") }

    // board: how the board answers the wheel's turn back (its echo 2.5 s late, or lost after the
    // turn), or missed: it lets the turn pass, neither turned nor answered; told: the operator
    // hears it did not answer; closes: the board's answer takes the message back before the click.
    function test_captureClickAfterDidNotAnswer_data() {
        return [
            // The wheel's report of the turn comes first and answers for the late or lost echo.
            { tag: "the wheel's echo 2.5 s late", board: "boardDelay=2500 F1 18", told: false, closes: true },
            { tag: "the wheel's echo lost", board: "boardDrop=1 F1 18", told: false, closes: true },
            { tag: "the turn let pass", board: "", missed: true, told: true, closes: false }
        ];
    }
    function test_captureClickAfterDidNotAnswer(row) {
        leave();
        // The wheel stands at 590 nm: the entry turns it back.
        MainCtrl._GelTSFilterChanged(2);
        tryVerify(function() { return testProbe.cabinetFilter() === 2 }, 10000, "the wheel at 590 nm");
        tryVerify(function() { return MainCtrl.confirmedFilter() === EnumOBJ.F_590nm }, 5000, "the board confirmed it");
        window.curGlobalFilterPos = 2;
        boardFile(row.board);
        testProbe.clearLog();
        if (row.missed)
            testProbe.ignoreBoardRequests(0xF1, 1);
        click(part(window.mainPage.body.homePage, "wbButton"));
        tryVerify(function() { return page.visible && page.entered });
        if (row.told)
            messageSaying(window, "The cabinet did not answer the filter command.");
        else
            tryVerify(function() { return testProbe.logCount("视为已执行") > 0 }, 10000, "the wheel's report taken");
        if (row.closes) {
            tryVerify(function() { return filterMessage() === null }, 10000, "the late answer takes the message back");
            compare(MainCtrl.confirmedFilter(), EnumOBJ.NoFilter);
        }
        tryVerify(function() { return page.previewing && page.cameraSetted && !page.cameraDialog.visible }, 20000, "the preview runs");
        if (page.cameraBar.aeRunning) {
            page.aeDialog.dialogClosedSignal();
            page.aeDialog.close();
        }
        tryVerify(function() { return !page.aeDialog.visible }, 5000);
        chooseExposure(40);
        setSingle(300);
        compare(filterMessage() !== null, !row.closes, "the message is still open");
        started.clear();
        capture();
        tryVerify(function() { return started.count > 0 }, 20000, "the click starts the capture");
        tryVerify(function() { return page.captureFinished }, 60000, "the capture ends");
        verify(page.imageModel.count > 0);
        var names = [];
        for (var i = 0; i < page.imageModel.count; ++i) {
            var path = page.imageModel.get(i).path;
            verify(fileExists(path), path);
            names.push(nameOf(path));
        }
        var stored = rowNames(folderOf(page.imageModel.get(0).path));
        verify(stored.length > 0, "the experiment's row");
        for (i = 0; i < stored.length; ++i)
            verify(names.indexOf(stored[i]) >= 0 || names.indexOf(stored[i].replace(".tif", "_OE.tif")) >= 0, stored[i]);
        dismissMessages();
        click(part(page, "backButton"));
        tryVerify(function() { return page.previewing && !page.captureFinished }, 20000);
    }
}
