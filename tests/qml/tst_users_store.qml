import QtQuick 2.15
import QtTest 1.15
import an.qt.UserOpts 1.0
import "qrc:/js/UMDatabase.js" as UMJS

// The user store refusing a change the operator makes on the user, group and role tabs: its file
// immutable (refused before it is tried), or held by another program's reader (the commit
// refused). Each refusal is said, writes no audit row, changes no row, and the lists show what
// is stored; with the store free again the same change is made.
ShellTestCase {
    id: test
    name: "UsersStore"
    property var window: null
    property var settings: null
    readonly property string refusedText: "Save failed: the user store could not be written."
    StoreFault { id: fault; test: test }

    function users(sql) { return testProbe.sqlite("UserInfoDB", sql) }
    // Every row of the three tables as the file holds them.
    function stored() {
        return users("SELECT 'u', rowid, userName, name, authority, groupId || passWord FROM userInfoTable UNION ALL "
                     + "SELECT 'r', id, roleName, authority, create_time, 0 FROM roleInfoTable UNION ALL "
                     + "SELECT 'g', id, groupName, create_time, 0, 0 FROM groupInfoTable ORDER BY 1, 2");
    }

    function setUpFile() {
        window = makeWindow(true);
        settings = window.mainPage.body.settingPage;
        UserOpts.isSignature = false;
        click(part(window, "settingButton"));
        tryCompare(settings, "visible", true);
    }
    function tearDownFile() {
        fault.undo();
        window.destroy();
    }
    function tab(index, name) {
        settings.selectTab(index);
        settle(window.contentItem);
        return part(window, name);
    }
    function selectRow(page, tableName, key, value) {
        var table = part(page, tableName);
        for (var i = 0; i < table.count; ++i) {
            if (String(table.model.get(i)[key]) === String(value)) {
                table.currentIndex = i;
                table.rowClicked(i);
                return;
            }
        }
        fail("no row " + value);
    }
    function indexIn(combo, text) {
        for (var i = 0; i < combo.count; ++i)
            if (combo.textAt(i) === text)
                return i;
        return -1;
    }
    function column(page, tableName, key) {
        var model = part(page, tableName).model;
        var values = [];
        for (var i = 0; i < model.count; ++i)
            values.push(String(model.get(i)[key]));
        return values;
    }

    // Each action: what the operator does up to the last click, that click, and the list and
    // its key column on the page.
    function prepare(action) {
        var page;
        switch (action) {
        case "add user":
            page = tab(2, "UserManagementPage");
            click(part(page, "addButton"));
            part(page, "userNameField").text = "bob";
            part(page, "passwordField").text = "pw-bob";
            part(page, "nameField").text = "Bob";
            part(page, "roleCombo").currentIndex = indexIn(part(page, "roleCombo"), "Operator");
            part(page, "groupCombo").currentIndex = indexIn(part(page, "groupCombo"), "Origin Group");
            return { page: page, button: "saveButton", table: "userTable", key: "userName" };
        case "edit user":
        case "change password":
            page = tab(2, "UserManagementPage");
            selectRow(page, "userTable", "userName", "op2");
            click(part(page, "editButton"));
            if (action === "edit user")
                part(page, "nameField").text = "Op Renamed";
            else
                part(page, "passwordField").text = "pw-new";
            return { page: page, button: "saveButton", table: "userTable", key: "name" };
        case "delete user":
            page = tab(2, "UserManagementPage");
            selectRow(page, "userTable", "userName", "op2");
            return { page: page, button: "deleteButton", table: "userTable", key: "userName" };
        case "add group":
            page = tab(3, "GroupManagementPage");
            click(part(page, "addButton"));
            part(page, "groupNameField").text = "Lab Z";
            return { page: page, button: "saveButton", table: "groupTable", key: "groupName" };
        case "edit role":
            page = tab(4, "RoleManagementPage");
            selectRow(page, "roleTable", "roleName", "Operator");
            click(part(page, "editButton"));
            click(part(page, "right9"));
            return { page: page, button: "saveButton", table: "roleTable", key: "roleName" };
        }
        fail("no action " + action);
    }
    function leaveForm(page) {
        var cancel = findChild(page, "cancelButton");
        if (cancel && cancel.visible)
            click(cancel);
        tryVerify(function() { return part(page, "homeView").visible });
    }

    function test_refusedChange_data() {
        var rows = [];
        var actions = ["add user", "edit user", "change password", "delete user", "add group", "edit role"];
        ["immutable", "held"].forEach(function(fault) {
            actions.forEach(function(action) {
                if (fault === "immutable" || action.indexOf("group") < 0 && action.indexOf("role") < 0)
                    rows.push({ tag: action + ", " + fault, action: action, fault: fault });
            });
        });
        return rows;
    }
    function test_refusedChange(row) {
        if (UMJS.dbReadByUserName("op2").length === 0)
            verify(UMJS.dbInsert("op2", "pw-op2", "Op Two", "3", false, 1) > 0);
        var before = stored();
        verify(before.indexOf("|admin|") >= 0 && before.indexOf("|op2|") >= 0, before);
        var step = prepare(row.action);
        var mark = auditMark();
        fault.make(row.fault, "UserInfoDB");
        click(part(step.page, step.button));
        var said = takeMessages(window);
        fault.undo();
        compare(said, [refusedText]);
        compare(auditSince(mark).length, 0, "no audit row of a change that was not made");
        compare(stored(), before, "no row changed");
        // Back on the list: what the file holds, the administrator included.
        leaveForm(step.page);
        step.page.refresh();
        var shown = column(step.page, step.table, step.key);
        var expected = users(step.table === "userTable" ? "SELECT " + step.key + " FROM userInfoTable ORDER BY rowid"
                             : step.table === "groupTable" ? "SELECT groupName FROM groupInfoTable ORDER BY id"
                             : "SELECT roleName FROM roleInfoTable ORDER BY id").split("\n");
        compare(shown, expected);
        if (step.table === "userTable")
            verify(shown.indexOf("admin") >= 0, "the administrator is listed");

        // The store free again takes the same change, which is audited.
        step = prepare(row.action);
        mark = auditMark();
        click(part(step.page, step.button));
        tryVerify(function() { return auditSince(mark).length === 2 }, 10000, "the change is audited");
        verify(stored() !== before, "the change is stored");
        compare(overlayDialog(window, "customMessageDialog"), null, "no refusal said");
        leaveForm(step.page);
        // The next row starts from the same users.
        if (row.action === "add user")
            verify(UMJS.dbDeleteRow(UMJS.dbReadByUserName("bob")[0]));
        if (row.action === "add group")
            users("DELETE FROM groupInfoTable where groupName = 'Lab Z'");
    }
}
