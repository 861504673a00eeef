import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/Library.js" as Lib

// An export never replaces a file unasked and never a picture of the experiment store: the
// chooser of the export dialog and of the detail view proposes a free name, asks before it
// replaces a file, refuses a capture; a report whose picture cannot be made is said to fail.
ShellTestCase {
    name: "ExportTargets"
    property var window: null
    property var stored: null
    property var batch: null

    function setUpFile() {
        window = makeWindow(true);
        stored = testProbe.addExperiment(EnumOBJ.Mult, Lib.defaultEnd(new Date()), "Flu-keep", 2, 420, 300);
        batch = testProbe.addExperiment(EnumOBJ.Mult, Lib.defaultEnd(new Date()), "Flu-batch", 3, 64, 48);
        // What captures and the image operations leave beside the listed pictures.
        testProbe.run("sh", ["-c", "printf raw > \"$0img_0.data\" && cp \"$0img_1.tif\" \"$0" + "14-05-09-042_Color.tif\"",
                             stored.folder]);
    }
    function tearDownFile() {
        window.destroy();
    }

    function mkdir(path) { testProbe.run("mkdir", ["-p", path]); return path }
    // Name and checksum of every file of the experiment folder.
    function experimentFiles() {
        return testProbe.run("sh", ["-c", "cd \"$0\" && md5sum * | sort", stored.folder]);
    }
    function shot(name) {
        var path = testProbe.screensDir() + "/export_" + name + ".png";
        var root = window.contentItem.parent;
        var saved = null;
        verify(root.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
    function exportDialog(properties) {
        var component = Qt.createComponent("qrc:/dialogs/ExportDialog.qml");
        verify(component.status === Component.Ready, component.errorString());
        var dialog = component.createObject(window.overlay, properties);
        dialog.open();
        tryCompare(dialog, "opened", true);
        return dialog;
    }
    // The export dialog as the page opens it on its first picture, its chooser open.
    function openFileChooser(exportFolder) {
        UserOpts.exportPath = exportFolder;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ExportPath);
        MainCtrl.expMode = EnumOBJ.Mult;
        MainCtrl._MultUpdateCurImageName(stored.files[0]);
        var dialog = exportDialog({ imageSavePath: stored.folder, curImageName: "img_0", curBinning: "Binning: 1*1",
                                    curExposure: "Exposure: 10", curGain: "Gain: 1" });
        click(part(dialog.contentItem, "fileButton"));
        chooser();
        return { dialog: dialog };
    }
    function chooser() {
        var found = null;
        tryVerify(function() { found = overlayDialog(window, "pathChooser"); return found !== null && found.opened },
                  5000, "the chooser opens");
        return found;
    }
    function chooserGone() {
        tryVerify(function() { return overlayDialog(window, "pathChooser") === null }, 5000, "the chooser closes");
    }
    // The chooser open on the overlay, and one of its parts, found each time they are asked.
    function chooserNow() { return overlayDialog(window, "pathChooser") }
    function chooserPart(name) { return function() { return part(chooserNow().contentItem, name) } }
    function chooseFilter(index) {
        var box = chooserPart("filterBox");
        click(box);
        tryVerify(function() { return box().popup.opened });
        box().popup.contentItem.positionViewAtIndex(index, 0);
        tryVerify(function() { return box().popup.contentItem.itemAtIndex(index) !== null });
        click(function() { return box().popup.contentItem.itemAtIndex(index) });
        tryCompare(box, "currentIndex", index);
    }
    // field: the field or a function that finds it (found again after the click).
    function typeInto(field, text) {
        click(field);
        var now = typeof field === "function" ? field() : field;
        now.selectAll();
        keyClick(Qt.Key_Delete);
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i));
        compare(now.text, text);
    }
    function message() {
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog !== null && dialog.opened },
                  5000, "a message");
        return dialog;
    }
    function messageGone() {
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null }, 5000, "the message closes");
    }

    function test_save_at_once_data() {
        return [
            { tag: "600 dpi as opened", index: -1, file: "img_0-600dpi.tif", dpi: 600, size: "420x300" },
            { tag: "1200 dpi chosen", index: 0, file: "img_0-1200dpi.tif", dpi: 1200, size: "840x600" },
            { tag: "600 dpi again", index: -1, file: "img_0-600dpi-2.tif", dpi: 600, size: "420x300" }
        ];
    }
    // The dialog opens on the experiment's own folder; Save at once writes a new file beside
    // the pictures and leaves every file of the experiment as it was.
    function test_save_at_once(data) {
        var before = experimentFiles();
        var opened = openFileChooser("");
        compare(chooserNow().folder + "/", stored.folder);
        if (data.index >= 0)
            chooseFilter(data.index);
        compare(chooserNow().nameText, data.file);
        click(chooserPart("confirmButton"));
        chooserGone();
        tryCompare(opened.dialog, "visible", false);
        var path = stored.folder + data.file;
        verify(testProbe.isTiffAt(path, data.dpi), path);
        compare(testProbe.pictureSize(path), data.size);
        var after = experimentFiles();
        // Every file there before is there unchanged; the export is the one file added.
        var lines = before.split("\n").filter(function(l) { return l !== "" });
        for (var i = 0; i < lines.length; ++i)
            verify(after.indexOf(lines[i]) >= 0, "unchanged: " + lines[i]);
        compare(after.split("\n").filter(function(l) { return l !== "" }).length, lines.length + 1);
        opened.dialog.destroy();
    }

    // A file outside the store that is there already: the chooser asks; No writes nothing and
    // keeps the chooser, Yes replaces it.
    function test_existing_file_asks() {
        var folder = mkdir(testProbe.appDir() + "/outside");
        var target = folder + "/old.tif";
        testProbe.run("sh", ["-c", "printf old > \"$0\"", target]);
        var opened = openFileChooser(folder);
        typeInto(chooserPart("nameField"), "old");
        click(chooserPart("confirmButton"));
        var question = message();
        compare(question.bodyText, target + " already exists. Do you want to replace it?");
        shot("replace_question");
        click(part(question.contentItem, "noButton"));
        messageGone();
        compare(testProbe.run("cat", [target]), "old");
        verify(chooserNow().opened, "the chooser stays");

        click(chooserPart("confirmButton"));
        question = message();
        click(part(question.contentItem, "yesButton"));
        chooserGone();
        tryCompare(opened.dialog, "visible", false);
        verify(testProbe.isTiffAt(target, 600), "replaced by the export");
        opened.dialog.destroy();
    }

    function test_store_picture_refused_data() {
        return [
            { tag: "listed capture", name: "img_1", file: "img_1.tif" },
            { tag: "generated colour picture", name: "14-05-09-042_Color", file: "14-05-09-042_Color.tif" },
            { tag: "capture through ..", name: "../Flu-keep/img_0", file: "img_0.tif" }
        ];
    }
    // A picture of the store is refused with its name whatever the operator does; nothing
    // changes and the chooser stays for another name.
    function test_store_picture_refused(data) {
        var before = experimentFiles();
        var opened = openFileChooser("");
        typeInto(chooserPart("nameField"), data.name);
        click(chooserPart("confirmButton"));
        var refusal = message();
        compare(refusal.bodyText, stored.folder + data.file + " is a picture of the experiment store and cannot be replaced.");
        if (data.file === "img_1.tif")
            shot("store_refusal");
        refusal.accept();
        messageGone();
        verify(chooserNow().opened, "the chooser stays");
        compare(experimentFiles(), before);
        chooserNow().reject();
        chooserGone();
        opened.dialog.reject();
        opened.dialog.destroy();
    }

    // The detail view's export proposes a free name, and refuses the stored picture itself.
    function test_detail_view() {
        MainCtrl.expMode = EnumOBJ.Mult;
        window.mainPage.body.slot_ChangePage(8);
        var page = window.mainPage.body.pages[8];
        tryVerify(function() { return page.dateModel.count >= 1 && page.dateModel.get(0).exps.get(0).images.count >= 2 });
        page.detailView.openImage(stored.files[1], 0, 0);
        UserOpts.exportPath = stored.folder.substring(0, stored.folder.length - 1);
        UserOpts.saveUserOptsByName(UserOpts.OPT_ExportPath);
        var before = experimentFiles();
        page.detailView.exportStart();
        chooser();
        compare(chooserNow().nameText, "img_1-600dpi.tif");
        typeInto(chooserPart("nameField"), "img_1");
        click(chooserPart("confirmButton"));
        var refusal = message();
        compare(refusal.bodyText, stored.files[1] + " is a picture of the experiment store and cannot be replaced.");
        refusal.accept();
        messageGone();
        compare(experimentFiles(), before);
        chooserNow().reject();
        chooserGone();
        page.detailView.close();
    }

    // The page's picture cannot be read: the report fails with that cause, no document is
    // written and no success is told.
    function test_report_without_picture() {
        var folder = mkdir(testProbe.appDir() + "/reports");
        var broken = folder + "/broken.tif";
        testProbe.run("sh", ["-c", "printf 'not a picture' > \"$0\"", broken]);
        UserOpts.exportPath = folder;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ExportPath);
        MainCtrl.expMode = EnumOBJ.Mult;
        MainCtrl._MultUpdateCurImageName(broken);
        var dialog = exportDialog({ imageSavePath: stored.folder, curImageName: "img_0", curUserName: "admin" });
        click(part(dialog.contentItem, "documentButton"));
        chooser();
        compare(chooserNow().nameText, "img_0.docx");
        var mark = auditMark();
        click(chooserPart("confirmButton"));
        var shown = message();
        compare(shown.bodyText, "The report was not written.\nThe picture of the report could not be exported.");
        shot("report_without_picture");
        shown.accept();
        messageGone();
        compare(testProbe.run("find", [folder, "-name", "*.docx"]), "");
        compare(testProbe.run("find", [testProbe.appDir(), "-maxdepth", "1", "-name", "*_ForWPS.tif"]), "");
        var rows = auditSince(mark);
        compare(rows.length, 2);
        compare(rows[1].content, "Doc export failed: " + folder + "/img_0.docx");
        dialog.destroy();
    }

    // A report over a document that is there: the chooser proposes a free name; the taken name
    // is asked for, and No leaves the document as it was and starts no report.
    function test_report_over_an_existing_document() {
        var folder = mkdir(testProbe.appDir() + "/documents");
        testProbe.run("sh", ["-c", "printf old > \"$0\"/img_0.docx", folder]);
        UserOpts.exportPath = folder;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ExportPath);
        MainCtrl.expMode = EnumOBJ.Mult;
        MainCtrl._MultUpdateCurImageName(stored.files[0]);
        var dialog = exportDialog({ imageSavePath: stored.folder, curImageName: "img_0", curUserName: "admin" });
        click(part(dialog.contentItem, "documentButton"));
        chooser();
        compare(chooserNow().nameText, "img_0-2.docx");
        typeInto(chooserPart("nameField"), "img_0");
        click(chooserPart("confirmButton"));
        var question = message();
        compare(question.bodyText, folder + "/img_0.docx already exists. Do you want to replace it?");
        click(part(question.contentItem, "noButton"));
        messageGone();
        verify(chooserNow().opened, "the chooser stays");
        compare(testProbe.run("cat", [folder + "/img_0.docx"]), "old");
        chooserNow().reject();
        chooserGone();
        compare(testProbe.run("find", [testProbe.appDir(), "-maxdepth", "1", "-name", "*_ForWPS.tif"]), "");
        dialog.reject();
        dialog.destroy();
    }

    // The question and the refusal in Chinese.
    function test_chinese_texts() {
        window.mainPage.body.settingPage.deviceSettingPage.setLanguage(UserOpts.Chinese);
        compare(UserOpts.language, UserOpts.Chinese);
        var folder = mkdir(testProbe.appDir() + "/outside zh");
        testProbe.run("sh", ["-c", "printf old > \"$0\"", folder + "/old.tif"]);
        var opened = openFileChooser(folder);
        typeInto(chooserPart("nameField"), "old");
        click(chooserPart("confirmButton"));
        var question = message();
        compare(question.bodyText, folder + "/old.tif 已存在。是否替换？");
        shot("replace_question_zh");
        click(part(question.contentItem, "noButton"));
        messageGone();
        typeInto(chooserPart("pathField"), stored.folder);
        keyClick(Qt.Key_Return);
        typeInto(chooserPart("nameField"), "img_1");
        click(chooserPart("confirmButton"));
        var refusal = message();
        compare(refusal.bodyText, stored.folder + "img_1.tif 是实验库中的图像，不能被覆盖。");
        shot("store_refusal_zh");
        refusal.accept();
        messageGone();
        chooserNow().reject();
        chooserGone();
        opened.dialog.reject();
        opened.dialog.destroy();
        window.mainPage.body.settingPage.deviceSettingPage.setLanguage(UserOpts.English);
    }

    // The library page's batch export as the operator runs it: the folder chooser, then the
    // progress until the end message.
    function runBatch(folder) {
        MainCtrl.expMode = EnumOBJ.Mult;
        window.mainPage.body.slot_ChangePage(8);
        var page = window.mainPage.body.pages[8];
        page.selectedImageNameList = batch.files.slice();
        var made = page.makeFolderChooser();
        made.chosen.connect(function(path) { page.exportFolderChosen(path) });
        made.open();
        chooser();
        typeInto(chooserPart("pathField"), folder);
        click(chooserPart("confirmButton"));
        chooserGone();
        var shown = message();
        var text = shown.bodyText;
        shown.accept();
        messageGone();
        page.selectedImageNameList = [];
        return text;
    }

    function test_batch_asks_per_file_data() {
        return [
            { tag: "yes, then no to all", answers: [1, 3], asked: ["img_0.tif", "img_1.tif"], replaced: [true, false, false] },
            { tag: "no, then yes to all", answers: [2, 0], asked: ["img_0.tif", "img_1.tif"], replaced: [false, true, true] }
        ];
    }
    // A folder that holds some of the names: each is asked once until Yes To All or No To All;
    // the answers decide which are replaced.
    function test_batch_asks_per_file(data) {
        var folder = mkdir(testProbe.appDir() + "/batch " + data.tag);
        mkdir(folder + "/Flu-batch");
        for (var i = 0; i < 3; ++i)
            testProbe.run("sh", ["-c", "printf old > \"$0\"", folder + "/Flu-batch/img_" + i + ".tif"]);
        testProbe.answerOverwrite(data.answers);
        compare(runBatch(folder), "Export success!");
        compare(testProbe.overwriteAsked(), data.asked);
        for (i = 0; i < 3; ++i) {
            var now = testProbe.run("cat", [folder + "/Flu-batch/img_" + i + ".tif"]);
            compare(now !== "old", data.replaced[i], "img_" + i);
        }
    }

    // Exporting into the store's own day folder would put every picture over itself: each is
    // refused unasked, the message names them, and the pictures stay as they were.
    function test_batch_store_targets_refused() {
        var day = batch.folder.substring(0, batch.folder.length - "Flu-batch/".length - 1);
        var before = testProbe.run("sh", ["-c", "cd \"$0\" && md5sum *", batch.folder]);
        testProbe.answerOverwrite([0]);
        var text = runBatch(day);
        compare(text, "Export refused: 3 of 3 images would replace pictures of the experiment store:\n"
                      + [0, 1, 2].map(function(i) { return batch.folder + "img_" + i + ".tif" }).join("\n"));
        compare(testProbe.overwriteAsked(), []);
        compare(testProbe.run("sh", ["-c", "cd \"$0\" && md5sum *", batch.folder]), before);
    }
}
