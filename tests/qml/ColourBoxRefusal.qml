import QtQuick 2.15
import an.qt.UserOpts 1.0

// A capture page's colour box clicked on a settings folder that takes no file (immutable: root
// passes the permission bits): the refusal is told, the box shows and the program keeps the
// stored choice, and no audit row says otherwise. The test gives the window and the box.
QtObject {
    property var test
    property var window
    // Finds the box (looked up after every wait).
    property var box
    readonly property string failedText: "Save failed: the settings file could not be written."

    function iniFolder() { return testProbe.appDir() + "/Ini" }
    // False when no immutable folder can be made here.
    function makeImmutable() {
        testProbe.run("chattr", ["+i", iniFolder()]);
        return testProbe.run("sh", ["-c", "touch \"$0\"/probe 2>/dev/null && rm \"$0\"/probe && echo writable",
                                    iniFolder()]).trim() === "";
    }
    function writable() { testProbe.run("chattr", ["-i", iniFolder()]) }
    function digest() {
        var stats = null;
        test.verify(box().grabToImage(function(result) { stats = testProbe.pictureStats(result.image) }));
        test.tryVerify(function() { return stats !== null }, 5000, "the box is grabbed");
        return stats.digest;
    }
    // The box as painted once it has come to rest.
    function painted() {
        var last = null, now = digest();
        var deadline = Date.now() + test.patience * 5000;
        while (now !== last && Date.now() < deadline) {
            test.wait(100);
            last = now;
            now = digest();
        }
        test.compare(now, last, "the box comes to rest");
        return now;
    }

    function refusedClickKeepsTheStoredChoice(stored) {
        // The stored choice set by the box, and both choices as painted.
        if (box().checked === stored)
            test.click(box);
        var other = painted();
        test.click(box);
        var shown = painted();
        test.verify(shown !== other);
        test.compare(testProbe.iniValue("Ini/userOption.ini", "UserOption/colorMarker"), String(stored));

        if (!makeImmutable()) {
            writable();
            test.skip("no immutable folder here (chattr +i needs root on a file system that has it)");
        }
        var mark = test.auditMark();
        test.click(box);
        test.compare(box().checked, stored, "the box shows the stored choice");
        test.compare(painted(), shown, "the box is painted with the stored choice");
        test.compare(UserOpts.colorMarker, stored, "the choice the capture uses");
        test.compare(test.takeMessages(window), [failedText]);
        test.compare(test.auditSince(mark).length, 0, "nothing changed, nothing audited");
        writable();
        test.compare(testProbe.iniValue("Ini/userOption.ini", "UserOption/colorMarker"), String(stored));
    }
}
