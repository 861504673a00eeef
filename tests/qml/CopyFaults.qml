import QtQuick 2.15

// The operator's image folder as a share that takes no copy: read-only (no write bits, and
// immutable for root, whom the bits do not stop), or pulled (the folder gone, its mount point
// left read-only); and what a capture left on disk, in the experiment row and on the screen.
QtObject {
    property var test

    // False when no read-only folder can be made here (the test then cannot make the fault).
    function readOnly(folder) {
        testProbe.run("chmod", ["555", folder]);
        if (testProbe.run("id", ["-u"]).trim() === "0")
            testProbe.run("chattr", ["+i", folder]);
        return testProbe.run("sh", ["-c", "touch \"$0\"/probe 2>/dev/null && echo writable", folder]).trim() === "";
    }
    function writable(folder) {
        testProbe.run("chattr", ["-i", folder]);
        testProbe.run("chmod", ["755", folder]);
    }
    // The share's folder goes as a pulled stick's does; the stick's own folder stays, read-only.
    function pull(share, stick) {
        testProbe.run("rm", ["-rf", share]);
        return readOnly(stick);
    }
    // As pull, by the virtual board before it carries out the next request of command whose
    // first data byte is firstByte.
    function pullBefore(command, firstByte, share, stick) {
        testProbe.pullBeforeBoardRequest(command, firstByte, share, stick);
    }
    function fileExists(path) { return testProbe.run("ls", [path]).trim() === path }
    function folderOf(path) { return path.substring(0, path.lastIndexOf("/") + 1) }
    function nameOf(path) { return path.substring(path.lastIndexOf("/") + 1) }
    // The imageNames of the row that keeps folder (with its trailing "/"), split.
    function rowNames(table, folder) {
        var text = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                             "select imageNames from " + table + " where imageSavePath = '" + folder + "'"]).trim();
        return text.split(",").filter(function(n) { return n !== "" });
    }
    // The copy warning once it is open: its text, closed; the window shot into build/screens
    // first when shot names the picture.
    function copyWarning(window, shot) {
        var dialog = null;
        test.tryVerify(function() { dialog = test.overlayDialog(window, "customMessageDialog"); return dialog !== null && dialog.opened },
                       30000, "the copy warning");
        var text = dialog.bodyText;
        if (shot)
            shoot(window, shot);
        dialog.close();
        test.tryVerify(function() { return test.overlayDialog(window, "customMessageDialog") !== dialog }, 5000);
        return text;
    }
    // The warning names folder itself (not a folder below it) as read-only.
    function verifyWarning(text, folder) {
        test.verify(text.indexOf("The picture is saved, but it could not be copied into the image folder.") === 0, text);
        var named = "The folder is read-only: " + folder;
        var at = text.indexOf(named);
        test.verify(at > 0 && text.charAt(at + named.length) !== "/", text);
    }
    function shoot(window, name) {
        test.settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        test.verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        test.tryVerify(function() { return saved !== null }, 5000);
        test.verify(saved, path);
    }
}
