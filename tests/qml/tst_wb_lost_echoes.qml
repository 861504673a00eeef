import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0

// A Western-blot capture whose own lamp command the board carries out without an answer (the
// rule written to virtualCabinet.ini as the capture lights the marker, or before it): a frame is
// kept only under the light it is recorded as, the page says the cabinet did not answer, and no
// lamp stays lit after the capture or after leaving. Lamps are read from the virtual cabinet,
// files from the disk, names from the experiment row.
WBPageCase {
    id: test
    name: "WBLostEchoes"

    function setUpFile() {
        MainCtrl.lightAutoShutDown(255);
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        setUpPage();
    }
    function tearDownFile() { tearDownPage() }
    function cleanupEach() {
        translatorControl.loadLanguage(UserOpts.English);
        testProbe.run("rm", ["-f", ruleFile()]);
        testProbe.clearBoardAnswerRules();
    }
    function ruleFile() { return testProbe.appDir() + "/virtualCabinet.ini" }
    // The rule file's text (tagged, so that the board sees a new file).
    function ruleText(tag, rule) { return "# " + tag + "\n" + rule + "\n" }
    function lampsAre(bits, what) {
        tryVerify(function() { return testProbe.cabinetLamps() === bits }, 10000,
                  what + ": lamps 0x" + testProbe.cabinetLamps().toString(16));
    }
    function rowNames() {
        var text = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                             "select imageNames from WesternBlotExperiment where name = '" + MainCtrl.curExpName + "'"]).trim();
        return text.split(",").filter(function(n) { return n !== "" });
    }
    function folderFiles(folder) {
        return testProbe.run("sh", ["-c", "ls \"$0\" 2>/dev/null", folder]).trim().split("\n").filter(function(n) { return n !== "" });
    }

    // armedBy: the thread's marker light (0x01) writes the rule as the board carries it out, so
    // that only the lamp commands after it meet the rule; none: written before the click.
    // kept: the pictures the capture keeps (their name parts, "" for the sample), in order; told:
    // the page says the cabinet did not answer (the second try was lost too).
    function test_captureLampUnanswered_data() {
        return [
            { tag: "the marker light's off lost twice", rule: "boardDrop=2 F2 C1", armedBy: 0x01, kept: ["_Marker"], told: true,
              shot: "en_1.0" },
            { tag: "the marker light's on lost twice", rule: "boardDrop=2 F2 01", armedBy: -1, kept: [], told: true,
              shot: "zh_1.0" },
            // The second try is answered: the sample is taken dark, as planned.
            { tag: "the marker light's off lost once", rule: "boardDrop=1 F2 C1", armedBy: 0x01,
              kept: ["_Marker", "", "_Merge"], told: false }
        ];
    }
    function test_captureLampUnanswered(row) {
        setSingle(300);
        lampsAre(0x03, "the preview's light");
        if (row.armedBy >= 0)
            testProbe.writeBeforeBoardRequest(0xF2, row.armedBy, ruleFile(), ruleText(row.tag, row.rule));
        else
            testProbe.run("sh", ["-c", "printf '%s' \"$1\" > \"$0\"", ruleFile(), ruleText(row.tag, row.rule)]);
        if (row.shot === "zh_1.0")
            translatorControl.loadLanguage(UserOpts.Chinese);
        started.clear();
        finished.clear();
        capture();
        if (row.told) {
            messageSaying(window, qsTranslate("WesternBlotCapturePage", "The cabinet did not answer the light command."));
            if (row.shot)
                shoot(row.shot, "wb_light_unanswered");
        }
        tryVerify(function() { return finished.count > 0 && page.captureFinished }, 60000, "the capture ends");
        var shown = overlayDialog(window, "customMessageDialog");
        if (!row.told)
            verify(shown === null, "no message: the board answered the second try; shown: " + (shown ? shown.bodyText : ""));
        lampsAre(0, "after the capture");

        compare(page.imageModel.count, row.kept.length, "the pictures kept");
        var names = rowNames();
        // The merge is made from the row's pictures and is not one of them.
        compare(names.length, row.kept.filter(function(k) { return k !== "_Merge" }).length, "the row's pictures " + JSON.stringify(names));
        for (var i = 0; i < row.kept.length; ++i) {
            var path = page.imageModel.get(i).path;
            var base = path.substring(path.lastIndexOf("/") + 1);
            verify(row.kept[i] === "" ? !/_(Marker|Merge)/.test(base) : base.indexOf(row.kept[i]) > 0, "picture " + i + ": " + base);
            verify(fileExists(path), path);
            verify(row.kept[i] === "_Merge" || names.indexOf(base) >= 0, "the row lists " + base);
        }
        // No sample frame reached the disk: the folder holds the marker's files alone.
        var files = folderFiles(page.imageSavePath);
        if (row.kept.indexOf("") < 0)
            verify(files.every(function(f) { return f.indexOf("_Marker") >= 0 }), "the folder holds " + JSON.stringify(files));

        dismissMessages();
        leave();
        lampsAre(0, "after leaving");
        tryVerify(function() { return !MainCtrl.lightCommandPending() }, 10000, "the way out's light command answered");
        verify(!MainCtrl.lampsUncertain(), "no lamp in doubt once the board answered the way out");
        lampsAre(0, "once the board answered the way out");
    }
}
