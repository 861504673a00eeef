import QtQuick 2.15
import QtTest 1.15
import an.qt.UserOpts 1.0
import "qrc:/js/ATDatabase.js" as ATJS

// The audit-trail store refusing the events of changes the operator makes on the user tab (its
// file immutable, or held by another program's reader that its commit waits for in vain), and its
// tables at a first start. No row is claimed written: each event stays in the journal beside the
// store, the refusal is told once, and once the store can be written again every event is in it,
// once, in order.
ShellTestCase {
    id: test
    name: "AuditRefused"
    property var window: null
    property var settings: null

    StoreFault { id: fault; test: test }

    function journal() { return testProbe.run("cat", [testProbe.appDir() + "/Databases/" + Qt.md5("AuditTrailDB") + ".journal"]) }
    // The English rows after mark, read by another program.
    function rowsSince(mark) {
        var out = testProbe.sqlite("AuditTrailDB", "SELECT content FROM AuditTrailTable WHERE languageId = 1 AND id > " + mark + " ORDER BY id");
        return out === "" ? [] : out.split("\n");
    }
    function usersNamed(name) { return testProbe.sqlite("UserInfoDB", "SELECT count(*) FROM userInfoTable WHERE userName = '" + name + "'") }
    function lastId() { return Number(testProbe.sqlite("AuditTrailDB", "SELECT coalesce(max(id), 0) FROM AuditTrailTable")) }

    // A first start: the store's file is there but empty, and another program reads it while the
    // window opens, so the tables cannot be made yet.
    function setUpFile() {
        testProbe.run("mkdir", ["-p", testProbe.appDir() + "/Databases"]);
        testProbe.run("touch", [fault.file("AuditTrailDB")]);
        var ini = "Databases/" + Qt.md5("AuditTrailDB") + ".ini";
        testProbe.setIniValue(ini, "Name", "AuditTrailDB");
        testProbe.setIniValue(ini, "Version", "1.0");
        testProbe.setIniValue(ini, "Description", "Save AuditTrail information");
        testProbe.setIniValue(ini, "EstimatedSize", "100000000");
        testProbe.setIniValue(ini, "Driver", "QSQLITE");
    }
    function tearDownFile() {
        fault.undo();
        if (window)
            window.destroy();
    }
    function openSettings() {
        if (window === null)
            window = makeWindow(true);
        settings = window.mainPage.body.settingPage;
        UserOpts.isSignature = false;
        click(part(window, "settingButton"));
        tryCompare(settings, "visible", true);
    }
    function cleanupEach() { fault.undo() }

    function userPage() {
        settings.selectTab(2);
        settle(window.contentItem);
        return part(window, "UserManagementPage");
    }
    function addUser(page, userName) {
        click(part(page, "addButton"));
        part(page, "userNameField").text = userName;
        part(page, "passwordField").text = "pw-" + userName;
        part(page, "nameField").text = "Name " + userName;
        part(page, "roleCombo").currentIndex = 0;
        part(page, "groupCombo").currentIndex = 0;
        click(part(page, "saveButton"));
        tryVerify(function() { return part(page, "homeView").visible }, 5000, "back on the list");
    }
    function deleteUser(page, userName) {
        page.refresh();
        var table = part(page, "userTable");
        for (var i = 0; i < table.count; ++i) {
            if (String(table.model.get(i).userName) === userName) {
                table.currentIndex = i;
                table.rowClicked(i);
                click(part(page, "deleteButton"));
                return;
            }
        }
        fail("no row " + userName);
    }

    // The tables' commit refused at the start is no table made: the login's event is kept, not
    // lost for want of a table, and written with the tables once the reader lets go.
    function test_a_tablesRefusedAtTheStart() {
        fault.make("held", "AuditTrailDB");
        testProbe.expectWarning("Error insert table in database: ");
        window = makeWindow(true);
        compare(takeMessages(window),
                ["The audit trail store is busy (another program is using it); the event is kept and written as soon as the store answers again."]);
        compare(ATJS.initialised, false);
        verify(journal().indexOf("User Login") >= 0, journal());
        fault.undo();
        tryVerify(function() { return rowsSince(0).length === 1 }, 10000, "the login's event is written");
        compare(rowsSince(0), ["User Login"]);
        tryVerify(function() { return journal() === "" }, 5000, "the journal emptied");
        compare(overlayDialog(window, "customMessageDialog"), null);
    }

    function test_b_refusedEventIsKeptAndWrittenLater_data() {
        return [
            { tag: "immutable", fault: "immutable",
              told: "The audit trail cannot be written now (its store refuses writes); the event is kept and written as soon as the store can be written again." },
            { tag: "held", fault: "held",
              told: "The audit trail store is busy (another program is using it); the event is kept and written as soon as the store answers again." }
        ];
    }
    function test_b_refusedEventIsKeptAndWrittenLater(row) {
        var user = "bob" + row.fault;
        openSettings();
        var page = userPage();
        var mark = lastId();
        // Each event kept is logged as critical.
        testProbe.expectWarning("Error insert table in database: ");
        testProbe.expectWarning("Error insert table in database: ");
        fault.make(row.fault, "AuditTrailDB");
        addUser(page, user);
        compare(takeMessages(window), [row.told]);
        // The user store took the change; the audit trail holds nothing of it yet, and the
        // event is in the journal, not taken for written.
        compare(usersNamed(user), "1");
        compare(rowsSince(mark), []);
        verify(journal().indexOf("Add new user: " + user) >= 0, journal());
        compare(ATJS.pending.length, 1);
        // A second change while the store still refuses: kept as well, and not told again.
        deleteUser(page, user);
        compare(usersNamed(user), "0");
        tryVerify(function() { return ATJS.pending.length === 2 }, 5000, "the second event kept");
        compare(overlayDialog(window, "customMessageDialog"), null, "told once");
        compare(rowsSince(mark), []);
        verify(journal().indexOf("Delete user: " + user) >= 0, journal());

        fault.undo();
        // Written by the store's own retries, with no other event to carry them.
        tryVerify(function() { return rowsSince(mark).length === 2 }, 10000, "the kept events are written");
        compare(rowsSince(mark), ["Add new user: " + user + " name:Name " + user, "Delete user: " + user]);
        compare(testProbe.sqlite("AuditTrailDB", "SELECT group_concat(content, '|') FROM AuditTrailTable WHERE languageId = 0 AND id > " + mark),
                "新增用户: " + user + " 姓名:Name " + user + "|删除用户: " + user);
        tryVerify(function() { return ATJS.pending.length === 0 && journal() === "" }, 5000, "the journal emptied");
        compare(overlayDialog(window, "customMessageDialog"), null);
        // Written once: nothing is left to try again.
        verify(ATJS.retryTimer === null || !ATJS.retryTimer.running, "no retry left");
        compare(rowsSince(mark).length, 2);
    }
}
