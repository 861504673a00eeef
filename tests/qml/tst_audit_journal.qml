import QtQuick 2.15
import QtTest 1.15
import "qrc:/js/ATDatabase.js" as ATJS
import "qrc:/js/Audit.js" as Audit

// The journal of kept audit events as the window finds it at its start: something that is no
// regular file at its path, a line no build of the program would write, an event refused for its
// own sake. Each is dealt with alone, and every other event reaches the store.
ShellTestCase {
    name: "AuditJournal"
    property var window: null

    function folder() { return testProbe.appDir() + "/Databases" }
    function journalFile() { return folder() + "/" + Qt.md5("AuditTrailDB") + ".journal" }
    function rejectedFile() { return journalFile() + ".rejected" }
    function sh(script, args) { return testProbe.run("sh", ["-c", script, "sh"].concat(args || [])) }
    // The English rows, oldest first.
    function rows() {
        return testProbe.sqlite("AuditTrailDB", "SELECT content FROM AuditTrailTable WHERE languageId = 1 ORDER BY id").split("\n");
    }
    function chineseRows() {
        return testProbe.sqlite("AuditTrailDB", "SELECT content FROM AuditTrailTable WHERE languageId = 0 ORDER BY id").split("\n");
    }
    function line(entry, chinese, english) {
        return JSON.stringify({ entry: entry, module: ["系统", "System"], chinese: chinese, english: english, handler: "admin",
                                time: "2030-01-01 00:00:0" + entry.slice(-1) });
    }

    function newFile() { return journalFile() + ".new" }
    function outsideFile() { return testProbe.appDir() + "/outside.txt" }

    function initEach() {
        sh("mkdir -p \"$1\" && rm -rf \"$2\" \"$3\" \"$4\" \"$5\"", [folder(), journalFile(), rejectedFile(), newFile(), outsideFile()]);
        testProbe.clearLog();
    }
    function cleanupEach() {
        // As at the program's end: the next window reads the journal again.
        ATJS.dbFlushAtExit();
        if (window)
            window.destroy();
        window = null;
        sh("rm -rf \"$1\" \"$2\" \"$3\" \"$4\"", [journalFile(), rejectedFile(), newFile(), outsideFile()]);
    }

    // A named pipe where the journal belongs: the window comes up (a read of the pipe would wait
    // for a writer that never comes), the pipe stays as it was, and the login's rows are written.
    function test_a_pipeAtTheJournalStopsNoStart() {
        sh("mkfifo \"$1\"", [journalFile()]);
        window = makeWindow(false);
        verify(testProbe.logCount("is not a regular file") > 0);
        logIn(window);
        compare(rows().filter(function(r) { return r === "User Login" }).length, 1);
        compare(sh("test -p \"$1\" && echo pipe", [journalFile()]), "pipe\n");
        compare(overlayDialog(window, "customMessageDialog"), null);
    }

    // A line that parses but has no module, between two whole events: the two are written at the
    // start, the line is set aside byte for byte, the journal is emptied, and neither the login
    // nor a later event of the run is lost.
    function test_b_lineWithoutModuleTakesNoOtherEvent() {
        var bad = JSON.stringify({ entry: "e2", chinese: "旧版本写的", english: "written by another build", handler: "admin",
                                   time: "2030-01-01 00:00:02" });
        sh("printf '%s\\n' \"$1\" \"$2\" \"$3\" > \"$4\" && printf '%s\\n' \"$2\" > \"$5\"",
           [line("e1", "之前", "kept before"), bad, line("e3", "之后", "kept after"), journalFile(), folder() + "/bad.line"]);
        window = makeWindow(false);
        logIn(window);
        var written = rows();
        compare(written.slice(written.length - 3), ["kept before", "kept after", "User Login"]);
        compare(chineseRows().slice(-3), ["之前", "之后", "用户登录"]);
        compare(sh("cmp -s \"$1\" \"$2\" && echo same", [folder() + "/bad.line", rejectedFile()]), "same\n");
        compare(sh("wc -c < \"$1\"", [journalFile()]).trim(), "0");
        compare(Audit.write(ATJS.ModuleType.Setting, "之后的事件", "a later event"), true);
        compare(rows().slice(-1), ["a later event"]);
        compare(testProbe.logCount("lost audit event"), 0);
        compare(overlayDialog(window, "customMessageDialog"), null);
        // The next start finds nothing more to write or set aside.
        ATJS.dbFlushAtExit();
        ATJS.dbResume();
        compare(rows().filter(function(r) { return r === "kept before" }).length, 1);
        compare(sh("cmp -s \"$1\" \"$2\" && echo same", [folder() + "/bad.line", rejectedFile()]), "same\n");
    }

    // An event kept in this run that the store refuses for its own sake (no module) goes aside
    // alone: the event written with it and every later one reach the store.
    function test_c_eventRefusedForItsOwnSakeTakesNoOther() {
        window = makeWindow(true);
        ATJS.pending.push({ entry: "e-own", chinese: "缺模块", english: "no module", handler: "admin", time: "2030-01-01 00:00:04" });
        testProbe.expectWarning("audit event set aside in ");
        compare(Audit.write(ATJS.ModuleType.Setting, "同时", "written with it"), true);
        compare(ATJS.pending.length, 0);
        compare(Audit.write(ATJS.ModuleType.Setting, "再后", "later still"), true);
        compare(rows().slice(-2), ["written with it", "later still"]);
        verify(rows().indexOf("no module") < 0);
        verify(sh("cat \"$1\"", [rejectedFile()]).indexOf("\"entry\":\"e-own\"") >= 0, sh("cat \"$1\"", [rejectedFile()]));
        compare(testProbe.logCount("lost audit event"), 0);
        compare(overlayDialog(window, "customMessageDialog"), null);
    }

    // A hard link planted at one of the journal's files, to a file of the operator's: the window
    // starts, reads the journal, sets its bad line aside, writes its events and empties it, and the
    // operator's file keeps every byte.
    function test_d_plantedLinkLeavesTheFileElsewhere_data() {
        return [
            { tag: "journal", at: journalFile, entry: "d1" },
            { tag: "rewrite", at: newFile, entry: "d2" },
            { tag: "set aside", at: rejectedFile, entry: "d3" },
        ];
    }
    function test_d_plantedLinkLeavesTheFileElsewhere(data) {
        var bad = JSON.stringify({ entry: "bad-" + data.entry, chinese: "无模块", english: "no module", handler: "admin",
                                   time: "2030-01-01 00:00:02" });
        var kept = "kept beside a link " + data.entry;
        var journal = [line(data.entry, "链接旁", kept), bad];
        var at = data.at();
        // What cannot be set aside stays in the journal, which is then not emptied.
        if (at === rejectedFile())
            testProbe.expectWarning("audit journal not emptied");
        // The operator's file holds whole events too when the journal is the link: none of them
        // is written to the store or taken out of the file.
        var outside = at === journalFile() ? journal : ["the operator's own line"];
        sh("f=\"$1\"; shift; printf '%s\\n' \"$@\" > \"$f\"", [outsideFile()].concat(outside));
        sh("cp \"$1\" \"$1.before\"", [outsideFile()]);
        if (at !== journalFile())
            sh("f=\"$1\"; shift; printf '%s\\n' \"$@\" > \"$f\"", [journalFile()].concat(journal));
        compare(sh("ln \"$1\" \"$2\" && echo linked", [outsideFile(), at]), "linked\n");
        window = makeWindow(false);
        logIn(window);
        compare(rows().slice(-1), ["User Login"]);
        compare(sh("cmp \"$1\" \"$1.before\" && echo same", [outsideFile()]), "same\n");
        compare(sh("cmp \"$1\" \"$2\" && echo same", [outsideFile(), at]), "same\n");
        compare(rows().filter(function(r) { return r === kept }).length, at === journalFile() ? 0 : 1);
        sh("rm -f \"$1.before\"", [outsideFile()]);
    }

    // The file lines are set aside in cannot be written (a folder has its name): the whole events
    // reach the store, and the bad line stays in the journal, as the log says, for a later start.
    function test_e_badLineStaysWhenItCannotBeSetAside() {
        var bad = JSON.stringify({ entry: "f2", chinese: "无模块", english: "no module", handler: "admin", time: "2030-01-01 00:00:02" });
        sh("mkdir \"$1\" && printf '%s\\n' \"$2\" \"$3\" \"$4\" > \"$5\"",
           [rejectedFile(), line("f1", "之前", "kept first"), bad, line("f3", "之后", "kept last"), journalFile()]);
        testProbe.expectWarning("audit journal not emptied");
        window = makeWindow(false);
        logIn(window);
        var written = rows();
        compare(written.slice(written.length - 3), ["kept first", "kept last", "User Login"]);
        verify(testProbe.logCount("they stay in the journal") > 0);
        ATJS.dbFlushAtExit();
        compare(sh("grep -cxF \"$1\" \"$2\"", [bad, journalFile()]), "1\n");
        // A later start that can set it aside takes it out, and writes no event twice.
        sh("rmdir \"$1\"", [rejectedFile()]);
        ATJS.dbResume();
        compare(sh("cat \"$1\"", [rejectedFile()]), bad + "\n");
        compare(rows().filter(function(r) { return r === "kept first" }).length, 1);
        compare(testProbe.logCount("lost audit event"), 0);
    }
}
