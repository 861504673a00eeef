import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import "qrc:/js/FormulaDB.js" as FLJS

// Exposure programmes of the Western-blot page in "FormulaDB": the list, the editor and the
// save from the manual plan, read back from the database file.
ShellTestCase {
    id: test
    name: "WBPrograms"
    property var window: null
    property var page: null

    function setUpFile() {
        window = makeWindow(true);
        page = window.mainPage.body.pages[4];
        window.mainPage.body.slot_ChangePage(4);
    }
    function tearDownFile() {
        window.mainPage.body.slot_ChangePage(0);
        window.destroy();
    }
    function initEach() {
        FLJS.dbInit();
        db("delete from formulaTable");
    }
    function cleanupEach() { fault.undo() }
    StoreFault { id: fault; test: test }
    function db(sql) { return testProbe.sqlite("FormulaDB", sql).trim() }
    function stored() { return db("select name, captureCount, integralAccumulate, detail from formulaTable order by id") }
    function warningText() {
        var message = null;
        tryVerify(function() { message = overlayDialog(window, "customMessageDialog"); return message && message.opened });
        var text = findChild(message.contentItem, "messageText").text;
        message.close();
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
        return text;
    }
    // The dialogs, found on the overlay each time they are asked (they go when closed).
    function list() { return overlayDialog(window, "programListDialog") }
    function editor() { return overlayDialog(window, "programEditorDialog") }
    function saveDialog() { return overlayDialog(window, "programSaveDialog") }
    function moreDialog() { return overlayDialog(window, "wbMoreSettingDialog") }
    function shown(dialog) { var now = dialog(); return now !== null && now.visible }
    function openedNow(dialog) { var now = dialog(); return now !== null && now.opened }
    function openList() {
        page.mode.openProgrammeList();
        tryVerify(function() { return openedNow(list) }, 5000, "the program list opens");
    }
    function closeDialog(dialog) {
        click(function() { return findChild(dialog().contentItem, "closeButton") });
        tryVerify(function() { return !shown(dialog) });
    }
    function editorOf(edit) {
        click(function() { return findChild(list().contentItem, edit ? "editButton" : "addButton") });
        tryVerify(function() { return openedNow(editor) }, 5000, "the editor opens");
    }
    function setRows(times) {
        editor().rows.clear();
        for (var i = 0; i < times.length; ++i)
            editor().rows.append({ minute: times[i][0], second: times[i][1], millisecond: times[i][2] });
    }
    function selectRow(index) {
        var row = function() { return findChild(list().table, "row" + index) };
        verify(row(), "row " + index);
        click(row);
        compare(list().table.currentIndex, index);
    }

    // Names and times are data: quotes and SQL in a name are stored as typed.
    function test_addEditDeleteRoundTrip() {
        openList();
        editorOf(false);
        compare(editor().rows.count, 2);
        var name = "Blot'); DROP TABLE formulaTable;--";
        editor().nameField.text = "  " + name + "  ";
        setRows([[0, 1, 0], [0, 3, 0], [1, 0, 500]]);
        click(function() { return editor().integralBox });
        var mark = auditMark();
        click(function() { return findChild(editor().contentItem, "saveButton") });
        tryVerify(function() { return !shown(editor) });
        compare(stored(), name + "|3|1|1000,3000,60500");
        compare(auditSince(mark)[1].content, "Create program： " + name);
        // The list reads it back with its shown times.
        tryVerify(function() { return list().rows.count === 1 });
        compare(list().rows.get(0).detailShown, "1s,3s,60.500s");
        compare(list().rows.get(0).accumulateMark, "√");

        selectRow(0);
        editorOf(true);
        compare(editor().nameField.text, name);
        compare(editor().rows.count, 3);
        compare([editor().rows.get(2).minute, editor().rows.get(2).second, editor().rows.get(2).millisecond], [1, 0, 500]);
        verify(editor().integralBox.checked);
        editor().nameField.text = "Long";
        setRows([[0, 2, 0], [0, 4, 0]]);
        mark = auditMark();
        click(function() { return findChild(editor().contentItem, "saveButton") });
        tryVerify(function() { return !shown(editor) });
        compare(stored(), "Long|2|1|2000,4000");
        compare(auditSince(mark)[1].content, "Update program： Long");

        selectRow(0);
        mark = auditMark();
        click(function() { return findChild(list().contentItem, "deleteButton") });
        compare(warningText(), "Delete success!");
        compare(stored(), "");
        compare(list().table.currentIndex, -1, "no selection after the only one");
        compare(auditSince(mark)[1].content, "Delete program： Long");
        click(function() { return findChild(list().contentItem, "deleteButton") });
        compare(warningText(), "Please select one program!");
        click(function() { return findChild(list().contentItem, "editButton") });
        compare(warningText(), "Please select one program!");
        closeDialog(list);
    }

    // A store that takes no change (here refused by triggers, as a read-only or full store
    // refuses): adding, editing, saving the manual plan and deleting say so, the store, the list
    // and the audit trail keep what they had, and the dialog stays open.
    function test_storeThatTakesNothingSaysSo() {
        FLJS.dbInsert("kept", 2, false, "1000,2000");
        var refused = "The program could not be saved: the program store cannot be written.";
        for (var t = 0; t < 3; ++t) {
            var what = ["INSERT", "UPDATE", "DELETE"][t];
            db("CREATE TRIGGER refuse" + what + " BEFORE " + what + " ON formulaTable BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        var mark = auditMark();
        openList();
        editorOf(false);
        editor().nameField.text = "new";
        setRows([[0, 1, 0], [0, 2, 0]]);
        click(function() { return findChild(editor().contentItem, "saveButton") });
        compare(warningText(), refused);
        verify(editor().opened, "the editor stays open");
        closeDialog(editor);

        selectRow(0);
        editorOf(true);
        editor().nameField.text = "renamed";
        click(function() { return findChild(editor().contentItem, "saveButton") });
        compare(warningText(), refused);
        verify(editor().opened);
        closeDialog(editor);

        selectRow(0);
        click(function() { return findChild(list().contentItem, "deleteButton") });
        compare(warningText(), "The program could not be deleted: the program store cannot be written.");
        compare(list().rows.count, 1);
        compare(list().rows.get(0).name, "kept");
        closeDialog(list);

        page.mode.setSingle(false);
        var dialog = saveDialog;
        page.mode.openSaveDialog();
        tryVerify(function() { return openedNow(dialog) });
        dialog().nameField.text = "plan";
        click(function() { return findChild(dialog().contentItem, "saveButton") });
        compare(dialog().errorText, refused);
        verify(dialog().opened);
        closeDialog(dialog);
        page.mode.setSingle(true);

        compare(stored(), "kept|2|0|1000,2000");
        compare(auditSince(mark).length, 0);
        db("DROP TRIGGER refuseINSERT; DROP TRIGGER refuseUPDATE; DROP TRIGGER refuseDELETE");
    }

    // A store whose commit is refused (its file immutable, or another program's reader that the
    // commit waits for in vain): the refusal is said as above, and the store, the list and the
    // audit trail keep what they had.
    function test_refusedCommitSaysSo_data() {
        var rows = [];
        ["add", "edit", "delete", "plan"].forEach(function(action) {
            rows.push({ tag: action + ", immutable", action: action, fault: "immutable" });
        });
        ["add", "edit"].forEach(function(action) {
            rows.push({ tag: action + ", held", action: action, fault: "held" });
        });
        return rows;
    }
    function test_refusedCommitSaysSo(row) {
        FLJS.dbInsert("kept", 2, false, "1000,2000");
        var mark = auditMark();
        var refused = "The program could not be saved: the program store cannot be written.";
        if (row.action === "plan") {
            page.mode.setSingle(false);
            page.mode.openSaveDialog();
            tryVerify(function() { return openedNow(saveDialog) });
            saveDialog().nameField.text = "plan";
            fault.make(row.fault, "FormulaDB");
            click(function() { return findChild(saveDialog().contentItem, "saveButton") });
            compare(saveDialog().errorText, refused);
            verify(saveDialog().opened, "the dialog stays open");
            fault.undo();
            closeDialog(saveDialog);
            page.mode.setSingle(true);
        } else {
            openList();
            if (row.action !== "add")
                selectRow(0);
            if (row.action === "delete") {
                fault.make(row.fault, "FormulaDB");
                click(function() { return findChild(list().contentItem, "deleteButton") });
                compare(warningText(), "The program could not be deleted: the program store cannot be written.");
            } else {
                editorOf(row.action === "edit");
                editor().nameField.text = "changed";
                setRows([[0, 1, 0], [0, 5, 0]]);
                fault.make(row.fault, "FormulaDB");
                click(function() { return findChild(editor().contentItem, "saveButton") });
                compare(warningText(), refused);
                verify(editor().opened, "the editor stays open");
                closeDialog(editor);
            }
            fault.undo();
            compare(list().rows.count, 1);
            compare(list().rows.get(0).name, "kept");
            closeDialog(list);
        }
        compare(stored(), "kept|2|0|1000,2000");
        compare(auditSince(mark).length, 0, "nothing audited");
        // The same list once more, read back from the file.
        openList();
        compare(list().rows.count, 1);
        closeDialog(list);
    }

    function test_deleteMovesTheSelectionUp() {
        FLJS.dbInsert("a", 2, false, "1000,2000");
        FLJS.dbInsert("b", 2, false, "1000,3000");
        FLJS.dbInsert("c", 2, true, "1000,4000");
        openList();
        selectRow(2);
        click(function() { return findChild(list().contentItem, "deleteButton") });
        compare(warningText(), "Delete success!");
        compare(list().table.currentIndex, 1);
        compare(db("select group_concat(name) from formulaTable"), "a,b");
        closeDialog(list);
    }

    function test_editorRefusals_data() {
        return [
            { tag: "empty name", name: "  ", rows: [[0, 1, 0]], warning: "Program name cannot be empty!" },
            { tag: "no row", name: "x", rows: [], warning: "Program cannot be empty!" },
            { tag: "first zero", name: "x", rows: [[0, 0, 0], [0, 1, 0]], warning: "Program cannot be zero!" },
            { tag: "equal neighbours", name: "x", rows: [[0, 1, 0], [0, 1, 0]], warning: "Program needs to be incremented!" },
            { tag: "later zero", name: "x", rows: [[0, 1, 0], [0, 0, 0]], warning: "Program needs to be incremented!" },
            { tag: "duplicate, blanks around", name: " taken ", rows: [[0, 1, 0]], warning: "Program name cannot be duplicated!" }
        ];
    }
    function test_editorRefusals(row) {
        FLJS.dbInsert("taken", 1, false, "1000");
        openList();
        editorOf(false);
        editor().nameField.text = row.name;
        setRows(row.rows);
        click(function() { return findChild(editor().contentItem, "saveButton") });
        compare(warningText(), row.warning);
        verify(editor().opened, "the editor stays open");
        compare(stored(), "taken|1|0|1000");
        closeDialog(editor);
        closeDialog(list);
    }

    function test_renameChecksOtherNamesOnly() {
        FLJS.dbInsert("one", 1, false, "1000");
        FLJS.dbInsert("two", 1, false, "2000");
        openList();
        selectRow(0);
        editorOf(true);
        click(function() { return findChild(editor().contentItem, "saveButton") });
        tryVerify(function() { return !shown(editor) }, 5000, "its own name needs no check");
        selectRow(0);
        editorOf(true);
        editor().nameField.text = "two";
        click(function() { return findChild(editor().contentItem, "saveButton") });
        compare(warningText(), "Program name cannot be duplicated!");
        closeDialog(editor);
        closeDialog(list);
        compare(db("select group_concat(name) from formulaTable"), "one,two");
    }

    function test_saveTheManualPlan() {
        page.mode.setSingle(false);
        part(page, "countBox").value = 3;
        part(page, "firstUnit").currentIndex = UserOpts.Second;
        part(page, "firstBox").value = 2;
        part(page, "deltaUnit").currentIndex = UserOpts.Millisecond;
        part(page, "deltaBox").value = 500;
        var dialog = saveDialog;
        page.mode.openSaveDialog();
        tryVerify(function() { return openedNow(dialog) });
        compare([dialog().captureCount, dialog().firstTime, dialog().increment], [3, 2000, 500]);
        click(function() { return findChild(dialog().contentItem, "saveButton") });
        compare(dialog().errorText, "Name cannot be empty.");
        dialog().nameField.text = "plan";
        click(function() { return findChild(dialog().contentItem, "saveButton") });
        tryVerify(function() { return !shown(dialog) });
        compare(stored(), "plan|3|" + (part(page, "accumulateBox").checked ? 1 : 0) + "|2000,2500,3000");
        // The page's drop-down has it.
        compare(page.mode.programmes.count, 1);
        page.mode.openSaveDialog();
        tryVerify(function() { return openedNow(dialog) });
        dialog().nameField.text = "plan";
        click(function() { return findChild(dialog().contentItem, "saveButton") });
        compare(dialog().errorText, "Name cannot be duplicate.");
        closeDialog(dialog);
        page.mode.setSingle(true);
    }

    // "Camera Cooling" and "Marker Capture" are stored inverted; the close cross keeps all.
    function test_moreSettingSavesTheInvertedKeys() {
        UserOpts.cameraCooling = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_CameraCooling);
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        var dialog = moreDialog;
        page.cameraBar.openMoreSetting();
        tryVerify(function() { return openedNow(dialog) });
        click(function() { return findChild(dialog().contentItem, "coolingRow_second") });
        click(function() { return findChild(dialog().contentItem, "backgroundRow_second") });
        click(function() { return findChild(dialog().contentItem, "closeButton") });
        tryVerify(function() { return !shown(dialog) });
        compare(testProbe.iniValue("Ini/userOption.ini", "UserOption/cameraCooling"), "false");

        page.cameraBar.openMoreSetting();
        tryVerify(function() { return openedNow(dialog) });
        click(function() { return findChild(dialog().contentItem, "coolingRow_second") });
        click(function() { return findChild(dialog().contentItem, "markerRow_second") });
        click(function() { return findChild(dialog().contentItem, "stretchRow_first") });
        var mark = auditMark();
        click(function() { return findChild(dialog().contentItem, "saveButton") });
        tryVerify(function() { return !shown(dialog) });
        compare(UserOpts.cameraCooling, true, "No: no cooling wait");
        compare(UserOpts.markerCapture, true, "No: no marker frame");
        compare(UserOpts.isAutoStretch, false);
        compare(testProbe.iniValue("Ini/userOption.ini", "UserOption/markerCapture"), "true");
        var rows = auditSince(mark);
        compare(rows.length, 2);
        compare(rows[1].content, "Save more setting");
    }
}
