import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The gel page when files cannot be written: a capture whose copy the read-only image folder
// refuses is listed, shown and recorded, and the operator is warned once with the folder and the
// cause; a dyed picture that cannot be written is told and not listed; after leaving the page the
// library deletes that experiment's pictures; a generated picture the image folder takes no copy
// of is kept and told like a capture.
ShellTestCase {
    id: test
    name: "GelCopy"
    property var window: null
    property var page: null
    property string chosen: ""
    property string stick: ""
    CopyFaults { id: faults; test: test }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        stick = testProbe.appDir() + "/stick";
        chosen = stick + "/share";
        testProbe.run("mkdir", ["-p", chosen]);
        UserOpts.imageSavePath = chosen;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ImageSavePath);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        page.loadFittedLights();
        testProbe.answerColourChoice("#0076ff");
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        previewReady();
    }
    function tearDownFile() {
        writable(chosen);
        writable(stick);
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        window.destroy();
    }
    function previewReady() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000);
    }
    // As a read-only share: no write bits, and immutable for root, whom the bits do not stop.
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
    function fileExists(path) { return testProbe.run("ls", [path]).trim() === path }
    function fileName(path) { return path.substring(path.lastIndexOf("/") + 1) }
    function rowImages() {
        return testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                         "select imageNames from GelExperiment where name = '" + MainCtrl.curExpName + "'"]).trim();
    }
    function shoot(name, zh) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + (zh ? "zh_1.0" : "en_1.0") + "_gel_" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }

    function test_a_captureKeepsItsPictureWhenTheCopyFails() {
        if (!readOnly(chosen))
            skip("no read-only folder can be made here");
        var count = page.imageModel.count;
        translatorControl.loadLanguage(UserOpts.Chinese);
        click(part(page, "captureButton"));
        var dialog = null;
        tryVerify(function() {
            dialog = overlayDialog(window, "customMessageDialog");
            return dialog !== null && dialog.opened;
        }, 30000, "the copy warning");
        var text = dialog.bodyText;
        verify(text.indexOf("图像已保存，但无法复制到图像文件夹。") === 0, text);
        // The cause in the interface's language only.
        verify(text.indexOf("\n文件夹只读，无法写入：" + chosen) > 0, text);
        verify(text.indexOf("The folder is read-only") < 0, text);
        shoot("copy_warning", true);
        overlayDialog(window, "customMessageDialog").close();
        translatorControl.loadLanguage(UserOpts.English);
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 30000, "listed");
        var path = page.imageModel.get(count).path;
        verify(fileExists(path), path);
        verify(rowImages().indexOf(fileName(path)) >= 0, rowImages());
        compare(MainCtrl.errorCode, EnumOBJ.NoErr);
        // Told once: no second message follows.
        wait(200);
        compare(overlayDialog(window, "customMessageDialog"), null);
        writable(chosen);
    }

    // A picture copied, then the stick pulled (its mount point left read-only): the next capture
    // keeps its picture as well and the warning names the stick.
    function test_b_stickPulledBetweenCaptures() {
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 30000, "listed");
        var copied = page.imageModel.get(count).path.replace(/.*\/Images\//, chosen + "/");
        verify(fileExists(copied), copied);
        compare(overlayDialog(window, "customMessageDialog"), null, "the copy was written");
        testProbe.run("rm", ["-rf", chosen]);
        if (!readOnly(stick))
            skip("no read-only folder can be made here");
        click(part(page, "captureButton"));
        var dialog = null;
        tryVerify(function() {
            dialog = overlayDialog(window, "customMessageDialog");
            return dialog !== null && dialog.opened;
        }, 30000, "the copy warning");
        var text = dialog.bodyText;
        var named = "The folder is read-only: " + stick;
        verify(text.indexOf(named) > 0 && text.charAt(text.indexOf(named) + named.length) !== "/", text);
        dialog.close();
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 2 }, 30000, "listed");
        var path = page.imageModel.get(count + 1).path;
        verify(fileExists(path), path);
        verify(rowImages().indexOf(fileName(path)) >= 0, rowImages());
        compare(MainCtrl.errorCode, EnumOBJ.NoErr);
        writable(stick);
        testProbe.run("mkdir", ["-p", chosen]);
    }

    function test_c_aDyedPictureThatCannotBeWrittenIsToldAndNotListed() {
        var count = page.imageModel.count;
        verify(count > 0);
        var folder = page.imageModel.get(0).path;
        folder = folder.substring(0, folder.lastIndexOf("/"));
        if (!readOnly(folder))
            skip("no read-only folder can be made here");
        clickEntryCheck(page, 0);
        click(part(page, "stainButton"));
        tryVerify(function() { var d = overlayDialog(window, "customMessageDialog"); return d !== null && d.opened },
                  10000, "the write failure is told");
        shoot("write_failure", false);
        var texts = takeMessages(window);
        writable(folder);
        compare(texts.length, 1, texts.join(" | "));
        verify(texts[0].indexOf("The picture could not be written.") === 0, texts[0]);
        verify(texts[0].indexOf(folder + "/") > 0, texts[0]);
        compare(page.imageModel.count, count);
        clickEntryCheck(page, 0);
    }

    // The gel library's thumbnail of picture, on screen.
    function libraryThumb(library, picture) {
        var found = null;
        var walk = function(item) {
            if (item.objectName === "thumb" && String(item.source).indexOf(fileName(picture)) >= 0)
                found = item;
            for (var i = 0; i < item.children.length && found === null; ++i)
                walk(item.children[i]);
        };
        tryVerify(function() { found = null; walk(library); return found !== null && found.onScreen }, 10000,
                  "the picture is listed in the library");
        return found;
    }
    // Ticks the picture in the library and asks to delete it; the answer's text.
    // listings: the library's listings before it was shown.
    function askLibraryDelete(library, picture, listings) {
        tryVerify(function() { return testProbe.logCount("GelImagesPage.updateListView") > listings
                               && overlayDialog(window, "loadingDialog") === null }, 5000, "the library lists anew");
        var source = libraryThumb(library, picture).source;
        // A click within 300 ms of the last one on the same picture would open it instead.
        tryVerify(function() { return Date.now() - library.lastClickTime > 300 }, 1000);
        click(function() { return libraryThumb(library, picture) });
        tryVerify(function() { return library.selectedImageNameList.length === 1
                               && library.selectedImageNameList[0] === source }, 5000, "the picture is ticked");
        click(part(library, "deleteButton"));
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog !== null && dialog.opened });
        return dialog;
    }

    // While the operator is on the capture page its experiment's pictures are refused by the
    // library; once the page is left they are deleted when asked.
    function test_d_leavingThePageEndsTheExperimentForTheLibrary() {
        verify(MainCtrl.curExpName !== "");
        var picture = page.imageModel.get(page.imageModel.count - 1).path;
        verify(fileExists(picture), picture);
        var library = window.mainPage.body.pages[6];
        var head = window.mainPage.head;

        var listings = testProbe.logCount("GelImagesPage.updateListView");
        click(part(head, "imagesButton"));
        tryVerify(function() { return library.visible }, 5000, "the image tab");
        var refusal = askLibraryDelete(library, picture, listings);
        compare(refusal.bodyText, "The image of current experiment can't be deleted!");
        refusal.close();
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
        click(part(head, "captureButton"));
        tryVerify(function() { return page.visible });

        click(part(head, "backButton"));
        tryVerify(function() { return !page.entered });
        listings = testProbe.logCount("GelImagesPage.updateListView");
        click(part(window, "imageButton"));
        var menu = part(window, "imageMenu");
        if (menu.visible)
            click(part(window, "gelImagesItem"));
        tryVerify(function() { return library.visible }, 5000, "the gel library");
        var question = askLibraryDelete(library, picture, listings);
        compare(question.bodyText, "The image files are deleted and cannot be restored; their copies in the image folder are kept. Confirm delete?");
        question.accept();
        tryVerify(function() { return !fileExists(picture) }, 10000, "the picture is deleted");
        compare(MainCtrl.curExpName, "");
        click(part(head, "backButton"));
        tryVerify(function() { return !library.visible });
        // The page is entered again for the file's tear-down.
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        previewReady();
    }

    function generate() {
        var count = page.imageModel.count;
        click(part(page, "genButton"));
        tryVerify(function() { return page.imageModel.count === count + 1 }, 10000, "the generated picture is listed");
        return page.imageModel.get(count).path;
    }
    // A picture generated after the capture, whose copy the experiment's read-only folder in the
    // image folder refuses, is kept and listed, and told once with that folder; copied, it is not
    // told.
    function test_e_generatedPictureKeptWhenItsCopyFails() {
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 30000, "listed");
        compare(overlayDialog(window, "customMessageDialog"), null, "the capture was copied");
        var captured = page.imageModel.get(count).path;
        var copies = faults.folderOf(captured.replace(/.*\/Images\//, chosen + "/"));
        verify(fileExists(copies + fileName(captured)), copies);
        var folder = copies.substring(0, copies.length - 1);
        if (!readOnly(folder))
            skip("no read-only folder can be made here");

        var generated = generate();
        var texts = takeMessages(window);
        writable(folder);
        compare(texts.length, 1, texts.join(" | "));
        faults.verifyWarning(texts[0], folder);
        verify(fileExists(generated), generated);
        verify(!fileExists(copies + fileName(generated)), generated);
        compare(MainCtrl.errorCode, EnumOBJ.NoErr);

        generated = generate();
        compare(overlayDialog(window, "customMessageDialog"), null, "the generated picture was copied");
        verify(fileExists(copies + fileName(generated)), generated);
    }
}
