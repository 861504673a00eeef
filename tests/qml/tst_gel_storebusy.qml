import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0
import an.qt.UserOpts 1.0

// Another program holds the experiment store (BEGIN EXCLUSIVE from the sqlite3 shell) when the
// operator presses "Capture" on the gel page: the window waits about a second, not the store's
// long wait, says the store is busy, audits the refusal beside the press and starts no capture;
// once the store is free the same press captures and records.
ShellTestCase {
    id: test
    name: "GelStoreBusy"
    property var window: null
    property var page: null
    property string fifo: ""
    readonly property string file: testProbe.appDir() + "/Databases/Experiment.db"

    SignalSpy { id: started; target: MainCtrl; signalName: "captureStart" }

    function locked() {
        return testProbe.run("sh", ["-c", "sqlite3 -batch '" + file + "' 'BEGIN IMMEDIATE; ROLLBACK;' 2>&1 | grep -q locked && echo locked"])
                .indexOf("locked") === 0;
    }
    // The holder keeps its lock until release() writes into its pipe.
    function hold() {
        fifo = testProbe.appDir() + "/release-" + Date.now();
        testProbe.run("mkfifo", [fifo]);
        testProbe.run("sh", ["-c", "{ { echo '.timeout 10000'; echo 'BEGIN EXCLUSIVE;'; cat '" + fifo + "'; echo 'COMMIT;'; } | sqlite3 -batch '" + file
                                   + "'; } </dev/null >/dev/null 2>&1 & echo started"]);
        tryVerify(locked, 10000, "the other program holds the store");
    }
    function release() {
        testProbe.run("sh", ["-c", "echo go > '" + fifo + "'"]);
        tryVerify(function() { return !locked() }, 10000, "the other program let go");
    }
    function rows() {
        return testProbe.run("sqlite3", ["-batch", file, "SELECT count(*) FROM GelExperiment"]).trim();
    }

    function setUpFile() {
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000);
        var aeBox = part(page, "aeBox");
        if (aeBox.checked)
            click(aeBox);
        CamOpts.gelTSCurExposurePre = 20;
        CamOpts.saveCamOptsByName(CamOpts.GelTS_CurExposurePre);
        MainCtrl._GelTSPreExpChanged(20);
    }
    function tearDownFile() {
        if (locked())
            release();
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        window.destroy();
    }

    // The press while another program holds the store: the message, in the interface's language
    // only, and the audit rows of the press and of its refusal, each row in its own language.
    function pressWhileHeld(told) {
        var mark = auditMark();
        hold();
        started.clear();
        var pressed = Date.now();
        click(part(page, "captureButton"));
        var message = messageSaying(window, told);
        // The GUI thread's second, not the store's 15-second wait for the capture threads: the
        // bound only tells the two apart, with room for a slow (sanitized, loaded) run.
        verify(Date.now() - pressed < 10000, Date.now() - pressed);
        compare(started.count, 0, "no capture started");
        verify(!page.progressDialog.opened);
        message.close();
        release();
        compare(MainCtrl.errorCode, EnumOBJ.StoreErr);
        MainCtrl.errorCode = EnumOBJ.NoErr;
        tryVerify(function() { return auditSince(mark).length === 4 }, 5000, "the refusal is audited");
        var audited = auditSince(mark).map(function(r) { return [r.module, r.content] });
        verify(audited[1][1].indexOf("Capture Clicked: ") === 0, audited[1][1]);
        compare(audited.slice(2), [["采集/凝胶成像", "实验无法记录。\n实验数据库正被另一程序使用，请稍后再试：" + file],
                                   ["Capture/Gel", "The experiment could not be recorded.\nThe experiment store is busy (another program is using it); try again shortly: " + file]]);
    }

    function test_heldStoreInTheChineseInterface() {
        translatorControl.loadLanguage(UserOpts.Chinese);
        try {
            pressWhileHeld("实验无法记录。\n实验数据库正被另一程序使用，请稍后再试：" + file);
        } finally {
            translatorControl.loadLanguage(UserOpts.English);
        }
    }

    function test_heldStoreIsToldSoonAndTheCaptureWaitsForIt() {
        var before = rows();
        pressWhileHeld("The experiment could not be recorded.\nThe experiment store is busy (another program is using it); try again shortly: " + file);
        compare(rows(), before);

        // Free again: the same press captures, and the experiment is recorded.
        verify(page.previewing);
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished }, 60000, "the capture ends");
        compare(started.count, 1);
        compare(Number(rows()), Number(before) + 1);
        compare(overlayDialog(window, "customMessageDialog"), null);
    }
}
