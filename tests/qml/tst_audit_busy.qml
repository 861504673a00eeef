import QtQuick 2.15
import QtTest 1.15
import an.qt.UserOpts 1.0
import "qrc:/js/ATDatabase.js" as ATJS
import "qrc:/js/Audit.js" as Audit

// Another program holding the audit-trail file (BEGIN EXCLUSIVE from the sqlite3 shell): at
// start it is waited for and not taken for damage; later an event that cannot be written is kept
// and written when the file is free again, and the window is never held for long.
ShellTestCase {
    name: "AuditBusy"
    property var window: null
    property string file: ""
    property string fifo: ""
    property real startMs: 0

    function locked() {
        return testProbe.run("sh", ["-c", "sqlite3 -batch '" + file + "' 'BEGIN IMMEDIATE; ROLLBACK;' 2>&1 | grep -q locked && echo locked"])
                .indexOf("locked") === 0;
    }
    // The holder keeps its exclusive lock until release() writes into its pipe; it waits for a
    // write of the program's own in flight (the kept events' retries) before it takes it.
    function hold() {
        fifo = testProbe.appDir() + "/release-" + Date.now();
        testProbe.run("mkfifo", [fifo]);
        testProbe.run("sh", ["-c", "{ { echo '.timeout 10000'; echo 'BEGIN EXCLUSIVE;'; cat '" + fifo + "'; echo 'COMMIT;'; } | sqlite3 -batch '" + file
                                   + "'; } </dev/null >/dev/null 2>&1 & echo started"]);
        tryVerify(locked, 10000, "the other program holds the file");
    }
    function release() {
        testProbe.run("sh", ["-c", "echo go > '" + fifo + "'"]);
        tryVerify(function() { return !locked() }, 10000, "the other program let go");
    }

    function setUpFile() {
        var folder = testProbe.appDir() + "/Databases";
        file = folder + "/" + Qt.md5("AuditTrailDB") + ".sqlite";
        testProbe.run("mkdir", ["-p", folder]);
        // The file of an earlier start, with its table and a row.
        testProbe.sqlite("AuditTrailDB",
                         "CREATE TABLE AuditTrailTable (id INTEGER PRIMARY KEY AUTOINCREMENT, module TEXT, content TEXT, "
                         + "handler TEXT, dateTime DATETIME DEFAULT CURRENT_TIMESTAMP, languageId INTEGER);"
                         + "INSERT INTO AuditTrailTable (module, content, handler, languageId, dateTime) "
                         + "VALUES ('System', 'earlier', 'admin', 1, '2030-01-01 00:00:00');");
        var ini = "Databases/" + Qt.md5("AuditTrailDB") + ".ini";
        testProbe.setIniValue(ini, "Name", "AuditTrailDB");
        testProbe.setIniValue(ini, "Version", "1.0");
        testProbe.setIniValue(ini, "Description", "Save AuditTrail information");
        testProbe.setIniValue(ini, "EstimatedSize", "100000000");
        testProbe.setIniValue(ini, "Driver", "QSQLITE");
        // Held while the window opens the store.
        hold();
        startMs = Date.now();
        window = makeWindow(false);
        startMs = Date.now() - startMs;
        release();
    }
    function tearDownFile() { if (window) window.destroy() }

    function rows(content) {
        return testProbe.sqlite("AuditTrailDB", "SELECT content FROM AuditTrailTable WHERE languageId = 1 ORDER BY id").split("\n");
    }

    function test_a_lockAtStartIsNoDamage() {
        // The window came up while the file was still held (it is let go only afterwards): the
        // start gave up its check at the busy time-out, said so, and took no damage.
        verify(testProbe.logCount("AuditTrailDB未能检查（被另一程序占用）") > 0, startMs);
        compare(ATJS.damaged, false);
        compare(overlayDialog(window, "customMessageDialog"), null);
        verify(testProbe.logCount("完整性检查失败") === 0);
        logIn(window);
        compare(rows(), ["earlier", "User Login"]);
        compare(overlayDialog(window, "customMessageDialog"), null);
    }

    function test_b_eventWhileHeldIsKeptAndWrittenLater() {
        hold();
        testProbe.expectWarning("Error insert table in database: ");
        var started = Date.now();
        compare(Audit.write(ATJS.ModuleType.Setting, "占用时", "while held"), false);
        // The click's wait is short.
        verify(Date.now() - started < 3000, Date.now() - started);
        var message = messageSaying(window, "The audit trail store is busy (another program is using it); the event is kept and written as soon as the store answers again.");
        click(findChild(message.contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
        // Told once while it stays held.
        testProbe.expectWarning("Error insert table in database: ");
        compare(Audit.write(ATJS.ModuleType.Setting, "仍占用", "still held"), false);
        compare(overlayDialog(window, "customMessageDialog"), null);
        release();

        compare(Audit.write(ATJS.ModuleType.Setting, "之后", "after"), true);
        compare(rows(), ["earlier", "User Login", "while held", "still held", "after"]);
        compare(testProbe.sqlite("AuditTrailDB", "SELECT group_concat(content, '|') FROM AuditTrailTable WHERE languageId = 0 AND id > 2"),
                "占用时|仍占用|之后");
    }

    // A kept event does not wait for the next one (or the exit) to be written: once the other
    // program lets go, it is in the file within moments, read back by another connection, so a
    // kill after that loses nothing.
    function test_c_keptEventIsWrittenWhenTheFileIsFree() {
        hold();
        testProbe.expectWarning("Error insert table in database: ");
        compare(Audit.write(ATJS.ModuleType.Capture_Gel, "占用时拍摄", "captured while held"), false);
        var message = messageSaying(window, "The audit trail store is busy (another program is using it); the event is kept and written as soon as the store answers again.");
        click(findChild(message.contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
        compare(rows().indexOf("captured while held"), -1);
        // Retries while held neither wait long on the lock nor tell the operator again.
        var started = Date.now();
        tryVerify(function() { return testProbe.logCount("audit events still kept: 1") >= 2 }, 10000, "retried while held");
        verify(Date.now() - started < 5000, Date.now() - started);
        compare(overlayDialog(window, "customMessageDialog"), null);
        release();
        tryVerify(function() { return rows().indexOf("captured while held") >= 0 }, 5000, "written once the file is free");
        compare(ATJS.pending.length, 0);
        compare(testProbe.sqlite("AuditTrailDB", "SELECT content FROM AuditTrailTable WHERE languageId = 0 ORDER BY id DESC LIMIT 1"),
                "占用时拍摄");
        compare(overlayDialog(window, "customMessageDialog"), null);
    }

    // Still held when the program ends: the exit makes a last try, and an event it cannot write
    // stays in the journal beside the store, not lost; the next start writes it, once.
    function test_d_eventsStillHeldAtExitStayForTheNextStart() {
        var head = window.mainPage.head;
        var quits = 0;
        head.quitAction = function() { quits += 1 };
        hold();
        testProbe.clearLog();
        testProbe.expectWarning("Error insert table in database: ");
        head.runExitSequence();
        var message = messageSaying(window, "The audit trail store is busy (another program is using it); the event is kept and written as soon as the store answers again.");
        click(findChild(message.contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
        tryVerify(function() { return quits === 1 }, 10000, "the program ends");
        compare(testProbe.logCount("lost audit event"), 0);
        compare(testProbe.logCount("audit event kept for the next start: System, User Logout, admin"), 1);
        compare(ATJS.pending.length, 0);
        verify(journal().indexOf("User Logout") >= 0, journal());
        release();
        compare(rows().indexOf("User Logout"), -1);

        ATJS.dbResume();
        tryVerify(function() { return rows().indexOf("User Logout") >= 0 }, 5000, "written at the start");
        compare(rows().filter(function(r) { return r === "User Logout" }).length, 1);
        compare(testProbe.sqlite("AuditTrailDB", "SELECT content FROM AuditTrailTable WHERE languageId = 0 ORDER BY id DESC LIMIT 1"),
                "用户退出");
        compare(journal(), "");
        // Another start finds nothing more to write.
        ATJS.dbResume();
        compare(rows().filter(function(r) { return r === "User Logout" }).length, 1);
    }

    // Only an event that neither the store nor the journal took is lost at the exit, and logged.
    function test_e_eventTheJournalCannotTakeIsLostAtExit() {
        // A folder where the journal's file belongs (the empty file of before goes).
        testProbe.run("rm", ["-f", journalFile()]);
        testProbe.run("mkdir", [journalFile()]);
        hold();
        testProbe.clearLog();
        testProbe.expectWarning("Error insert table in database: ");
        testProbe.expectWarning("audit event not kept in the journal: ");
        compare(Audit.write(ATJS.ModuleType.Setting, "无处可存", "nowhere to keep"), false);
        var message = messageSaying(window, "The audit trail store is busy (another program is using it); the event is kept and written as soon as the store answers again.");
        click(findChild(message.contentItem, "okButton"));
        testProbe.expectWarning("lost audit event: Setting, nowhere to keep, admin");
        ATJS.dbFlushAtExit();
        compare(testProbe.logCount("audit event not kept in the journal: "), 1);
        compare(testProbe.logCount("lost audit event: Setting, nowhere to keep, admin"), 1);
        release();
        testProbe.run("rmdir", [journalFile()]);
    }

    function journalFile() {
        return testProbe.appDir() + "/Databases/" + Qt.md5("AuditTrailDB") + ".journal";
    }
    function journal() {
        return testProbe.run("cat", [journalFile()]);
    }
}
