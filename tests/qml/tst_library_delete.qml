import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/Library.js" as Lib

// The operator deletes, on the Western-blot library page, the marker and the signal of an
// experiment that also holds a merge (which its row never names): the merge stays in the
// library under its experiment, the copies in the image folder stay, and the audit trail names
// each file. Deleting the merge then takes the row, and the audit trail names the experiment.
ShellTestCase {
    id: test
    name: "LibraryDelete"
    property var window: null
    property var page: null
    property var exp: null
    property string merge: ""
    property string mirror: ""
    readonly property string today: Lib.defaultEnd(new Date())

    SignalSpy { id: deleteSpy; target: MainCtrl; signalName: "deleteFinished" }

    function setUpFile() {
        var share = testProbe.appDir() + "/share";
        UserOpts.imageSavePath = share;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ImageSavePath);
        exp = testProbe.addExperiment(EnumOBJ.WB, today, "WBS-merged", 2, 420, 300);
        merge = exp.folder + "10-00-00-000_Merge.tif";
        testProbe.run("cp", [exp.files[0], merge]);
        // The copies the captures wrote into the operator's image folder.
        mirror = share + "/" + today + "/WBS-merged/";
        testProbe.run("mkdir", ["-p", mirror]);
        testProbe.run("sh", ["-c", "cp \"$0\"*.tif \"$1\"", exp.folder, mirror]);
        window = makeWindow(true);
        page = window.mainPage.body.pages[7];
        MainCtrl.expMode = EnumOBJ.WB;
        window.mainPage.body.slot_ChangePage(7);
    }
    function tearDownFile() {
        window.destroy();
    }

    function fileExists(path) { return testProbe.run("ls", [path]).trim() === path }
    // "row:" and the imageNames of the experiment's row; "" when it has no row.
    function row() {
        return testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                         "select 'row:' || imageNames from WesternBlotExperiment where name = 'WBS-merged'"]).trim();
    }
    // The experiment's thumbnails as the page shows them (sources), once listed and painted.
    function shownPictures() {
        var found = [];
        var walk = function(item) {
            if (item.objectName === "thumb" && item.source.indexOf(exp.folder) === 0)
                found.push(item);
            for (var i = 0; i < item.children.length; ++i)
                walk(item.children[i]);
        };
        walk(page);
        return found;
    }
    function listed(sources) {
        tryVerify(function() {
            if (overlayDialog(window, "loadingDialog") !== null)
                return false;
            var shown = shownPictures().map(function(t) { return t.source }).sort();
            return JSON.stringify(shown) === JSON.stringify(sources.slice().sort());
        }, 10000, "listed: " + sources.join(", "));
        var thumbs = shownPictures();
        for (var i = 0; i < thumbs.length; ++i)
            tryCompare(thumbs[i].picture, "status", Image.Ready, 5000);
        return thumbs;
    }
    // Ticks the thumbnails of sources, then Delete, Yes (and the signature when asked).
    function deleteThrough(sources) {
        var thumbs = shownPictures();
        for (var i = 0; i < thumbs.length; ++i) {
            if (sources.indexOf(thumbs[i].source) >= 0) {
                click(thumbs[i]);
                wait(350); // a second click within 300 ms would open the picture
            }
        }
        compare(page.selectedImageNameList.slice().sort(), sources.slice().sort());
        deleteSpy.clear();
        click(part(page, "deleteButton"));
        var question = null;
        tryVerify(function() { question = overlayDialog(window, "customMessageDialog"); return question && question.opened });
        compare(question.bodyText, "The image files are deleted and cannot be restored; their copies in the image folder are kept. Confirm delete?");
        click(part(question.contentItem, "yesButton"));
        tryVerify(function() {
            var signature = overlayDialog(window, "checkLoginDialog");
            if (signature !== null && signature.opened)
                answerSignature(window, true);
            return deleteSpy.count > 0;
        }, 10000, "the deletion ends");
    }

    function test_a_theMergeKeepsItsExperiment() {
        listed([exp.files[0], exp.files[1], merge]);
        verify(row().indexOf("row:img_0.tif,img_1.tif") === 0, row());
        var mark = auditMark();
        deleteThrough([exp.files[0], exp.files[1]]);
        // Listed again: the merge under its experiment, painted.
        listed([merge]);
        settle(window.contentItem);
        var shot = testProbe.screensDir() + "/en_1.0_library_delete_merge_left.png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(shot) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(!fileExists(exp.files[0]) && !fileExists(exp.files[1]));
        verify(fileExists(merge));
        compare(row(), "row:");
        for (var i = 0; i < 2; ++i)
            verify(fileExists(mirror + Lib.nameOf(exp.files[i])), "the copy stays");
        var rows = auditSince(mark).map(function(r) { return r.content });
        compare(rows, ["图片删除: " + exp.files.join(","), "Images delete: " + exp.files.join(",")]);
    }

    function test_b_theLastPictureTakesTheRow() {
        var mark = auditMark();
        deleteThrough([merge]);
        tryVerify(function() { return overlayDialog(window, "loadingDialog") === null && shownPictures().length === 0 },
                  10000, "nothing of the experiment listed");
        compare(row(), "");
        verify(!fileExists(exp.folder));
        verify(fileExists(mirror + "10-00-00-000_Merge.tif"), "the copy stays");
        var rows = auditSince(mark).map(function(r) { return r.content });
        compare(rows, ["图片删除: " + merge, "Images delete: " + merge,
                       "删除实验: " + exp.folder, "Experiments delete: " + exp.folder]);
    }
}
