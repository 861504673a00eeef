import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/Library.js" as Lib

// The image library when the operator's image folder takes no copy (a read-only share): a
// picture generated in the detail view and a merge of two pictures are kept beside their sources
// and listed, and the operator is warned once each, in the captures' words, with the folder and
// the cause, and no error is raised. With the folder writable they are copied and only their
// success is told.
ShellTestCase {
    id: test
    name: "LibraryCopy"
    property var window: null
    property string today: Lib.defaultEnd(new Date())
    property string share: ""
    property var lanes: null
    property var blots: null
    CopyFaults { id: faults; test: test }

    function setUpFile() {
        window = makeWindow(true);
        lanes = testProbe.addExperiment(EnumOBJ.Gel, today, "Lanes", 2, 420, 300);
        blots = testProbe.addExperiment(EnumOBJ.WB, today, "Blots", 2, 420, 300);
    }
    function tearDownFile() {
        window.destroy();
    }
    // A share of each test's own: one test's copies leave no writable folder in the next one's.
    property int shares: 0
    function initEach() {
        share = testProbe.appDir() + "/share" + (++shares);
        testProbe.run("mkdir", ["-p", share]);
        UserOpts.imageSavePath = share;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ImageSavePath);
    }
    function cleanupEach() {
        faults.writable(share);
    }

    function pageOf(mode) { return window.mainPage.body.pages[6 + mode] }
    // As the head bar does: the mode, then the page; the day's experiment listed.
    function enter(mode, name, count) {
        MainCtrl.expMode = mode;
        window.mainPage.body.slot_ChangePage(6 + mode);
        var page = pageOf(mode);
        page.updateListView(true);
        page.lastClickSource = "";
        tryCompare(page.dateModel, "count", 1);
        tryVerify(function() { return overlayDialog(window, "loadingDialog") === null }, 5000, "loading closes");
        tryVerify(function() { return listed(page, name) === count }, 5000, "thumbnails listed");
        return page;
    }
    // How many pictures the page lists for the experiment of that name.
    function listed(page, name) {
        if (page.dateModel.count !== 1)
            return -1;
        var exps = page.dateModel.get(0).exps;
        for (var j = 0; j < exps.count; ++j)
            if (exps.get(j).name === name)
                return exps.get(j).images.count;
        return -1;
    }
    function clickThumb(page, source) {
        tryVerify(function() { return thumbnailOf(page, source) !== null }, 5000, "thumbnail of " + source);
        click(function() { return thumbnailOf(page, source) });
    }
    // Two clicks on the same picture within the page's 300 ms open it. A loaded machine may part
    // them: the pair then ticks and unticks the picture, and is clicked again.
    function openByDoubleClick(page, source) {
        tryVerify(function() { return overlayDialog(window, "loadingDialog") === null }, 5000, "loading closes");
        for (var attempt = 0; attempt < 5 && !page.detailView.visible; ++attempt) {
            clickThumb(page, source);
            if (!page.detailView.visible)
                mouseClick(thumbnailOf(page, source));
        }
        tryCompare(page.detailView, "visible", true);
        compare(page.detailView.fileName, Lib.nameOf(source));
        return page.detailView;
    }
    // The pictures of folder whose names end with suffix.
    function madeIn(folder, suffix) {
        return testProbe.run("ls", [folder]).split("\n").filter(function(n) { return n.indexOf(suffix) > 0 });
    }
    // The experiment's folder in the share.
    function copyFolder(name) { return share + "/" + today + "/" + name + "/" }

    function test_a_generateInTheDetailView() {
        var page = enter(EnumOBJ.Gel, "Lanes", 2);
        if (!faults.readOnly(share))
            skip("no read-only folder can be made here");
        var detail = openByDoubleClick(page, lanes.files[0]);
        // The captures' words in their translation.
        translatorControl.loadLanguage(UserOpts.Chinese);
        click(part(detail, "genButton"));
        faults.shoot(window, "zh_1.0_library_copy_warning");
        var texts = takeMessages(window);
        translatorControl.loadLanguage(UserOpts.English);
        faults.writable(share);
        compare(texts.length, 1, texts.join(" | "));
        verify(texts[0].indexOf("图像已保存，但无法复制到图像文件夹。\n") === 0, texts[0]);
        // The cause in the interface's language only.
        verify(texts[0].indexOf("\n文件夹只读，无法写入：" + share) > 0, texts[0]);
        verify(texts[0].indexOf("The folder is read-only") < 0, texts[0]);
        var made = madeIn(lanes.folder, "_Gen.tif");
        compare(made.length, 1, made.join(","));
        verify(!faults.fileExists(copyFolder("Lanes") + made[0]), made[0]);
        compare(MainCtrl.errorCode, EnumOBJ.NoErr);
        click(part(detail, "closeButton"));
        tryVerify(function() { return listed(page, "Lanes") === 3 }, 5000, "the generated picture is listed");

        // Copied: only the success is told.
        detail = openByDoubleClick(page, lanes.files[1]);
        click(part(detail, "genButton"));
        compare(takeMessages(window), ["Generate success!"]);
        made = madeIn(lanes.folder, "_Gen.tif");
        compare(made.length, 2, made.join(","));
        compare(madeIn(copyFolder("Lanes"), "_Gen.tif").length, 1);
        click(part(detail, "closeButton"));
        tryVerify(function() { return listed(page, "Lanes") === 4 }, 5000, "the generated picture is listed");
    }

    function test_b_mergeInTheLibrary() {
        var page = enter(EnumOBJ.WB, "Blots", 2);
        if (!faults.readOnly(share))
            skip("no read-only folder can be made here");
        clickThumb(page, blots.files[0]);
        clickThumb(page, blots.files[1]);
        compare(page.selectedImageNameList.length, 2);
        click(part(page, "mergeButton"));
        faults.shoot(window, "en_1.0_library_copy_warning");
        var texts = takeMessages(window);
        faults.writable(share);
        compare(texts.length, 1, texts.join(" | "));
        faults.verifyWarning(texts[0], share);
        var made = madeIn(blots.folder, "_Merge.tif");
        compare(made.length, 1, made.join(","));
        verify(!faults.fileExists(copyFolder("Blots") + made[0]), made[0]);
        compare(MainCtrl.errorCode, EnumOBJ.NoErr);
        tryVerify(function() { return listed(page, "Blots") === 3 }, 5000, "the merged picture is listed");

        // Copied: only the success is told.
        page.lastClickSource = "";
        clickThumb(page, blots.files[0]);
        clickThumb(page, blots.files[1]);
        compare(page.selectedImageNameList.length, 2);
        click(part(page, "mergeButton"));
        compare(takeMessages(window), ["Merge success!"]);
        compare(madeIn(blots.folder, "_Merge.tif").length, 2);
        compare(madeIn(copyFolder("Blots"), "_Merge.tif").length, 1);
        tryVerify(function() { return listed(page, "Blots") === 4 }, 5000, "the merged picture is listed");
    }
}
