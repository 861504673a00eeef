import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0

// The small Western-blot cabinet's colour marker lights its red, green and blue lamps one by one.
// A lamp command of it the board carries out without an answer, twice: no plane is taken under a
// light the program does not know, the marker is given up (the sample and its plain merge stay),
// the page says the cabinet did not answer, and no lamp stays lit. Lamps are read from the
// virtual cabinet, files from the disk.
WBPageCase {
    id: test
    name: "WBLostEchoesMini"

    function setUpFile() {
        MainCtrl.lightAutoShutDown(255);
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        UserOpts.colorMarker = true;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        setUpPage();
    }
    function tearDownFile() { tearDownPage() }
    function cleanupEach() {
        testProbe.run("rm", ["-f", ruleFile()]);
        testProbe.clearBoardAnswerRules();
    }
    function ruleFile() { return testProbe.appDir() + "/virtualCabinet.ini" }
    function lampsAre(bits, what) {
        tryVerify(function() { return testProbe.cabinetLamps() === bits }, 10000,
                  what + ": lamps 0x" + testProbe.cabinetLamps().toString(16));
    }
    function keptNames() {
        var names = [];
        for (var i = 0; i < page.imageModel.count; ++i) {
            var path = page.imageModel.get(i).path;
            verify(fileExists(path), path);
            var base = path.substring(path.lastIndexOf("/") + 1);
            var part = /_(Marker|Merge|Color)\./.exec(base);
            names.push(part ? "_" + part[1] : "");
        }
        return names.sort();
    }

    // rule: the board's lost answers (written before the click; the preview's own light
    // commands are not of these lamps). kept: the pictures' name parts ("" for the sample).
    function test_colourLampUnanswered_data() {
        return [
            { tag: "every answer in", rule: "", kept: ["", "_Color", "_Marker", "_Merge"], told: false },
            { tag: "green's off lost twice", rule: "boardDrop=2 F2 29", kept: ["", "_Marker", "_Merge"], told: true },
            { tag: "red's on lost twice", rule: "boardDrop=2 F2 26", kept: ["", "_Marker", "_Merge"], told: true },
            // The second try is answered: the marker goes on as planned.
            { tag: "blue's on lost once", rule: "boardDrop=1 F2 2A", kept: ["", "_Color", "_Marker", "_Merge"], told: false }
        ];
    }
    function test_colourLampUnanswered(row) {
        setSingle(300);
        lampsAre(0x20000, "the preview's white light");
        if (row.rule !== "")
            testProbe.run("sh", ["-c", "printf '# %s\\n%s\\n' \"$1\" \"$2\" > \"$0\"", ruleFile(), row.tag, row.rule]);
        started.clear();
        finished.clear();
        capture();
        if (row.told)
            messageSaying(window, "The cabinet did not answer the light command.");
        tryVerify(function() { return finished.count > 0 && page.captureFinished }, 60000, "the capture ends");
        var shown = overlayDialog(window, "customMessageDialog");
        if (!row.told)
            verify(shown === null, "no message; shown: " + (shown ? shown.bodyText : ""));
        lampsAre(0, "after the capture");
        compare(JSON.stringify(keptNames()), JSON.stringify(row.kept), "the pictures kept");

        dismissMessages();
        leave();
        lampsAre(0, "after leaving");
        tryVerify(function() { return !MainCtrl.lightCommandPending() }, 10000, "the way out's light command answered");
        verify(!MainCtrl.lampsUncertain(), "no lamp in doubt once the board answered the way out");
    }
}
