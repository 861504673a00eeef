import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/Library.js" as Lib
import "qrc:/js/FaultText.js" as FaultText

// Words on the screen in the operator's language: the library's picture counts (one picture is
// "1 image"), the filter lists of the more-setting dialogs (the empty wheel place is no
// "NoFilter" in Chinese), and why a folder took no file.
ShellTestCase {
    name: "Language"
    property var window: null

    function setUpFile() {
        window = makeWindow(true);
        var today = Lib.defaultEnd(new Date());
        testProbe.addExperiment(EnumOBJ.Gel, today, "Single", 1, 320, 240);
        testProbe.addExperiment(EnumOBJ.Gel, today, "Triple", 3, 320, 240);
        testProbe.addExperiment(EnumOBJ.Gel, today, "Empty", 0);
    }
    function tearDownFile() {
        applyLanguage(UserOpts.English);
        window.destroy();
    }
    function applyLanguage(language) {
        window.mainPage.body.settingPage.deviceSettingPage.setLanguage(language);
        compare(UserOpts.language, language);
    }
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var root = window.contentItem.parent;
        var saved = null;
        verify(root.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
    // Every item below root with that object name.
    function all(root, name) {
        var found = [];
        var walk = function(item) {
            if (item.objectName === name)
                found.push(item);
            for (var i = 0; i < item.children.length; ++i)
                walk(item.children[i]);
        };
        walk(root);
        return found;
    }
    function library() { return window.mainPage.body.pages[6] }
    // The different counts the gel library shows.
    function counts() {
        var shown = {};
        var texts = all(library(), "imageCountText");
        for (var i = 0; i < texts.length; ++i)
            shown[texts[i].text] = true;
        return Object.keys(shown).sort();
    }

    function test_libraryCounts_data() {
        return [
            { tag: "en", language: UserOpts.English, counts: ["0 images", "1 image", "3 images"] },
            { tag: "zh", language: UserOpts.Chinese, counts: ["0 张图片", "1 张图片", "3 张图片"] }
        ];
    }
    function test_libraryCounts(row) {
        applyLanguage(row.language);
        if (!library().visible) {
            click(part(window, "imageButton"));
            if (part(window, "imageMenu").visible)
                click(part(window, "gelImagesItem"));
        }
        tryVerify(function() { return library().visible }, 5000, "the gel library");
        tryVerify(function() { return overlayDialog(window, "loadingDialog") === null }, 5000, "loading closes");
        tryVerify(function() { return library().dateModel.count > 0 && library().dateModel.get(0).exps.count === 3 },
                  5000, "today's experiments");
        settle(window.contentItem);
        tryVerify(function() { return counts().join(" | ") === row.counts.join(" | ") }, 5000,
                  "shown: " + counts().join(" | "));
        shoot(row.tag + "_library_counts");
    }


    // A more-setting dialog as the capture page opens it.
    function openDialog(file) {
        var component = Qt.createComponent("qrc:/dialogs/" + file);
        verify(component.status === Component.Ready, component.errorString());
        var dialog = component.createObject(window.overlay);
        dialog.closed.connect(function() { dialog.destroy() });
        dialog.open();
    }
    // Looked up each time: nothing of the dialog is held across a wait.
    function filterCombo(row) { return findChild(part(window.overlay, row.name).contentItem, row.combo) }
    function test_filterNames_data() {
        return [
            { tag: "gel, zh", file: "GelMoreSettingDialog.qml", name: "gelMoreSettingDialog", combo: "whiteRowCombo",
              language: UserOpts.Chinese,
              none: "无滤光片", other: "NoFilter" },
            { tag: "fluorescence, zh", file: "MultMoreSettingDialog.qml", name: "multMoreSettingDialog",
              combo: "r625RowCombo", language: UserOpts.Chinese, none: "无滤光片", other: "NoFilter" },
            { tag: "fluorescence, en", file: "MultMoreSettingDialog.qml", name: "multMoreSettingDialog",
              combo: "r625RowCombo", language: UserOpts.English, none: "No Filter", other: "无滤光片" }
        ];
    }
    function test_filterNames(row) {
        applyLanguage(row.language);
        openDialog(row.file);
        tryVerify(function() { var d = overlayDialog(window, row.name); return d !== null && d.opened });
        filterCombo(row).currentIndex = 0;
        compare(filterCombo(row).displayText, row.none);
        click(filterCombo(row));
        tryVerify(function() { return filterCombo(row).popup.opened });
        settle(window.contentItem);
        // What the open list shows: every entry in the interface's language.
        var list = filterCombo(row).popup.contentItem;
        var entries = [];
        for (var i = 0; i < list.count; ++i) {
            var entry = list.itemAtIndex(i);
            if (entry && entry.visible)
                entries.push(entry.text);
        }
        verify(entries.indexOf(row.none) >= 0, entries.join(","));
        verify(entries.indexOf(row.other) < 0, entries.join(","));
        shoot(row.tag.replace(", ", "_") + "_filter_list");
        filterCombo(row).popup.close();
        tryVerify(function() { return !filterCombo(row).popup.visible });
        overlayDialog(window, row.name).close();
        tryVerify(function() { return overlayDialog(window, row.name) === null });
    }

    // Why a copy failed, as the controller words it for its log, told in one language.
    function test_faultCause_data() {
        var folder = "/media/operator/a / b";
        return [
            { tag: "read-only, en", language: UserOpts.English, cause: "文件夹只读，无法写入：" + folder + " / The folder is read-only: " + folder,
              told: "The folder is read-only: " + folder },
            { tag: "read-only, zh", language: UserOpts.Chinese, cause: "文件夹只读，无法写入：" + folder + " / The folder is read-only: " + folder,
              told: "文件夹只读，无法写入：" + folder },
            { tag: "full, zh", language: UserOpts.Chinese, cause: "磁盘已满，无法写入：" + folder + " / The disk is full: " + folder,
              told: "磁盘已满，无法写入：" + folder },
            { tag: "missing, en", language: UserOpts.English,
              cause: "文件夹不存在且无法创建：" + folder + " / The folder is missing and cannot be created: " + folder,
              told: "The folder is missing and cannot be created: " + folder },
            { tag: "unknown, zh", language: UserOpts.Chinese,
              cause: "无法写入文件夹：" + folder + " / Files cannot be written into the folder: " + folder,
              told: "无法写入文件夹：" + folder },
            { tag: "other text stays", language: UserOpts.Chinese, cause: "/x/y.tif\nsomething else / else", told: "/x/y.tif\nsomething else / else" }
        ];
    }
    function test_faultCause(row) {
        applyLanguage(row.language);
        compare(FaultText.inLanguage(row.cause), row.told);
        window.imageCopyFailed(row.cause);
        var texts = takeMessages(window);
        compare(texts.length, 1);
        compare(texts[0].split("\n").slice(1).join("\n"), row.told);
    }
}
