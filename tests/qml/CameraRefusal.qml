import QtQuick 2.15

// A capture page's camera settings edited on a settings folder that takes no file (immutable:
// root passes the permission bits): the refusal is told once, and what the capture then uses,
// lists, logs, records and audits is the stored value the page shows again. The test gives the
// window.
QtObject {
    property var test
    property var window
    readonly property string failedText: "Save failed: the settings file could not be written."

    function iniFolder() { return testProbe.appDir() + "/Ini" }
    // False when no immutable folder can be made here.
    function makeImmutable() {
        testProbe.run("chattr", ["+i", iniFolder()]);
        return testProbe.run("sh", ["-c", "touch \"$0\"/probe 2>/dev/null && rm \"$0\"/probe && echo writable",
                                    iniFolder()]).trim() === "";
    }
    function writable() { testProbe.run("chattr", ["-i", iniFolder()]) }
    // The folder made immutable, or the test skipped.
    function refuseSaves() {
        if (!makeImmutable()) {
            writable();
            test.skip("no immutable folder here (chattr +i needs root on a file system that has it)");
        }
    }

    // Typed into the box (a function that finds it) key by key, as an operator does, and ended
    // with Enter.
    function type(box, text) {
        test.click(box);
        test.keyClick(Qt.Key_A, Qt.ControlModifier);
        for (var i = 0; i < text.length; ++i)
            test.keyClick(text[i]);
        test.keyClick(Qt.Key_Return);
    }
    // The one message of the refusal, the window shot with it into build/screens/<name>.png.
    function toldOnce(name) {
        test.tryVerify(function() {
            var dialog = test.overlayDialog(window, "customMessageDialog");
            return dialog !== null && dialog.opened;
        }, 10000, "the refusal is told");
        test.settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        test.verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        test.tryVerify(function() { return saved !== null }, 5000);
        test.verify(saved, path);
        test.compare(test.takeMessages(window), [failedText]);
    }
    function closeMessages() {
        test.tryVerify(function() {
            var dialog = test.overlayDialog(window, "customMessageDialog");
            if (dialog && dialog.visible)
                dialog.close();
            return test.overlayDialog(window, "customMessageDialog") === null;
        }, 10000, "the messages close");
    }

    // The entries of a column of the newest experiment row ("500,45," as ["500", "45"]).
    function experimentEntries(table, column) {
        var text = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                             "SELECT " + column + " FROM " + table + " ORDER BY rowid DESC LIMIT 1"]).trim();
        return text.split(",").filter(function(entry) { return entry !== "" });
    }
    // The Chinese "Capture Clicked" rows written since the mark.
    function captureRows(mark) {
        return test.auditSince(mark).map(function(row) { return row.content })
                   .filter(function(content) { return content.indexOf("点击采集") === 0 });
    }
    // Log lines of a capture's exposure ("当前采集时间： 500").
    function exposureLogged(exposure) { return testProbe.logCount("当前采集时间： " + exposure) }
}
