import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import "qrc:/js/WesternBlot.js" as WB

// The export of a captured Western-blot picture from its page: Save right away writes a new
// file beside the capture and leaves every file of the experiment (and its mirror) as it was;
// the capture's own name is refused.
WBPageCase {
    name: "ExportWB"

    function setUpFile() { setUpPage() }
    function tearDownFile() { tearDownPage() }

    // Name and checksum of every file of the experiment folder and of its mirror.
    function experimentFiles(folder, mirror) {
        return testProbe.run("sh", ["-c", "find \"$0\" \"$1\" -type f -exec md5sum {} + | sort", folder, mirror]);
    }
    function chooser() {
        var found = null;
        tryVerify(function() { found = overlayDialog(window, "pathChooser"); return found !== null && found.opened },
                  5000, "the chooser opens");
        return found;
    }
    function message() {
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog !== null && dialog.opened },
                  5000, "a message");
        return dialog;
    }
    function openExport() {
        page.actions.selectEntry(0);
        click(part(page, "exportButton"));
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "exportDialog"); return dialog && dialog.opened });
        click(part(dialog.contentItem, "fileButton"));
        chooser();
    }
    // The chooser open on the overlay, and one of its parts, found each time they are asked.
    function chooserNow() { return overlayDialog(window, "pathChooser") }
    function chooserPart(name) { return function() { return part(chooserNow().contentItem, name) } }
    function exportShown() { var dialog = overlayDialog(window, "exportDialog"); return dialog !== null && dialog.visible }

    function test_saveAtOnceKeepsTheCapture() {
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        UserOpts.exportPath = "";
        UserOpts.saveUserOptsByName(UserOpts.OPT_ExportPath);
        setSingle(300);
        capture();
        tryVerify(function() { return page.captureFinished }, 30000, "the capture ends");
        var marker = page.imageModel.get(0).path;
        verify(marker.indexOf("_Marker.tif") > 0, marker);
        var folder = WB.folderOf(marker);
        var parts = folder.split("/");
        var mirror = UserOpts.imageSavePath + "/" + parts[parts.length - 3] + "/" + parts[parts.length - 2] + "/";
        verify(fileExists(mirror + WB.baseName(marker) + ".tif"), "the mirror is there");
        var before = experimentFiles(folder, mirror);

        // "1200dpi (*.tif)" and Save: a new file, the capture untouched.
        openExport();
        compare(chooserNow().folder + "/", folder);
        var box = chooserPart("filterBox");
        click(box);
        tryVerify(function() { return box().popup.opened });
        tryVerify(function() { return box().popup.contentItem.itemAtIndex(0) !== null });
        click(function() { return box().popup.contentItem.itemAtIndex(0) });
        tryCompare(box, "currentIndex", 0);
        var name = WB.baseName(marker) + "-1200dpi.tif";
        compare(chooserNow().nameText, name);
        click(chooserPart("confirmButton"));
        tryVerify(function() { return !exportShown() }, 5000, "the export dialog closes");
        verify(testProbe.isTiffAt(folder + name, 1200), folder + name);
        var after = experimentFiles(folder, mirror);
        var lines = before.split("\n").filter(function(l) { return l !== "" });
        for (var i = 0; i < lines.length; ++i)
            verify(after.indexOf(lines[i]) >= 0, "unchanged: " + lines[i]);
        compare(takeMessages(window), ["Export success!"]);

        // The capture's own name is refused, whatever is answered.
        before = experimentFiles(folder, mirror);
        openExport();
        var field = chooserPart("nameField");
        // The capture by its own name, the sample (the marker's neighbour) and the capture's
        // copy in the image folder, typed as a full path.
        var sample = page.imageModel.get(1).path;
        var refused = [[WB.baseName(marker), marker], [WB.baseName(sample), sample],
                       [mirror + WB.baseName(marker), mirror + WB.baseName(marker) + ".tif"]];
        for (var r = 0; r < refused.length; ++r) {
            field().text = refused[r][0];
            click(chooserPart("confirmButton"));
            var refusal = message();
            compare(refusal.bodyText, refused[r][1] + " is a picture of the experiment store and cannot be replaced.");
            refusal.accept();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
            verify(chooserNow().opened, "the chooser stays for another name");
        }
        compare(experimentFiles(folder, mirror), before);

        // A file outside the store that is there already: asked; No writes nothing, Yes replaces it.
        var outside = testProbe.appDir() + "/outside";
        testProbe.run("mkdir", ["-p", outside]);
        testProbe.run("sh", ["-c", "printf old > \"$0\"/old.tif", outside]);
        field().text = outside + "/old";
        click(chooserPart("confirmButton"));
        var question = message();
        compare(question.bodyText, outside + "/old.tif already exists. Do you want to replace it?");
        click(part(question.contentItem, "noButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
        compare(testProbe.run("cat", [outside + "/old.tif"]), "old");
        verify(chooserNow().opened, "No keeps the chooser");
        click(chooserPart("confirmButton"));
        question = message();
        click(part(question.contentItem, "yesButton"));
        tryVerify(function() { return !exportShown() }, 5000, "the export dialog closes");
        verify(testProbe.isTiffAt(outside + "/old.tif", 600), "replaced by the export");
        compare(experimentFiles(folder, mirror), before);
        compare(takeMessages(window), ["Export success!"]);
        click(part(page, "backButton"));
    }
}
