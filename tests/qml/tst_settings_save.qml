import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0

// The settings pages when Ini/userOption.ini cannot be written: each save says it failed,
// writes no audit row (nothing changed) and shows the value the file keeps, which is also what
// the next start comes back with.
ShellTestCase {
    name: "SettingsSave"
    property var window: null
    property var settings: null
    property var device: null
    readonly property string userFile: "Ini/userOption.ini"
    readonly property string failedText: "Save failed: the settings file could not be written."

    function setUpFile() {
        window = makeWindow(true);
        settings = window.mainPage.body.settingPage;
        device = settings.deviceSettingPage;
        click(part(window, "settingButton"));
        tryCompare(settings, "visible", true);
        // Every option the cases change is in the file, so that "unchanged" means a value.
        UserOpts.mainTitle = "Kept title";
        UserOpts.imageSavePath = "/tmp/kept images";
        var options = [UserOpts.OPT_IsSignature, UserOpts.OPT_IsExportWatermark, UserOpts.OPT_ImageClean,
                       UserOpts.OPT_LightAutoShutDownTime, UserOpts.OPT_ImageSavePath, UserOpts.OPT_MainTitle,
                       UserOpts.OPT_ColorMarkerVisible, UserOpts.OPT_AutoMatchFilter, UserOpts.OPT_CameraCooling];
        for (var i = 0; i < options.length; ++i)
            verify(UserOpts.saveUserOptsByName(options[i]));
    }
    function tearDownFile() {
        window.destroy();
    }
    function initEach() {
        settings.selectTab(0);
        settle(window.contentItem);
    }
    function cleanupEach() {
        repairFile();
        // The signature case switched the signature on: the other cases go without it.
        UserOpts.isSignature = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_IsSignature);
    }
    function stored(key) { return testProbe.iniValue(userFile, "UserOption/" + key) }
    function iniPath() { return testProbe.appDir() + "/" + userFile }
    function shell(command) { compare(testProbe.run("sh", ["-c", command + " && echo done"]), "done\n", command) }
    // The file's place is taken by a folder (the tests run as root, whom modes do not stop).
    function breakFile() { shell("mv '" + iniPath() + "' '" + iniPath() + ".kept' && mkdir '" + iniPath() + "'") }
    function repairFile() {
        shell("if [ -d '" + iniPath() + "' ]; then rmdir '" + iniPath() + "' && mv '" + iniPath() + ".kept' '"
              + iniPath() + "'; fi");
    }
    // A capture page's setting dialog as the page makes it, open on the window.
    function openDialog(file) {
        var component = Qt.createComponent("qrc:/dialogs/" + file);
        verify(component.status === Component.Ready, component.errorString());
        var dialog = component.createObject(window.overlay);
        dialog.closed.connect(function() { dialog.destroy() });
        dialog.open();
        tryVerify(function() { return dialog.opened });
        return dialog;
    }
    function moreDialogFile(action) {
        return { "gel more setting": "GelMoreSettingDialog.qml", "mult more setting": "MultMoreSettingDialog.qml",
                 "wb more setting": "WBMoreSettingDialog.qml" }[action];
    }
    // What a more-setting dialog opened now shows for the case's option.
    function moreShown(action) {
        var dialog = openDialog(moreDialogFile(action));
        var value = action === "wb more setting" ? !findChild(dialog.contentItem, "coolingRow").firstChosen
                                                 : findChild(dialog.contentItem, "autoMatchBox").checked;
        dialog.close();
        return String(value);
    }
    function pairButton(page, pairName, yes) { return findChild(part(page, pairName), yes ? "yes" : "no") }
    function pairShows(page, pairName) { return pairButton(page, pairName, true).checked }

    // What the operator does on the page for a case.
    function act(action) {
        switch (action) {
        case "signature":
            click(pairButton(device, "signaturePair", !pairShows(device, "signaturePair")));
            break;
        case "watermark":
            click(pairButton(device, "watermarkPair", !pairShows(device, "watermarkPair")));
            break;
        case "image clean":
            click(pairButton(device, "imageCleanPair", !pairShows(device, "imageCleanPair")));
            break;
        case "light shutdown":
            var box = part(device, "lightBox");
            box.value = box.value === 2 ? 3 : 2;
            click(part(device, "lightOkButton"));
            break;
        case "image path":
            device.imageFolderChosen("file:///tmp/other%20images");
            break;
        case "document title":
            click(part(settings, "tab1"));
            var titles = part(settings, "DocumentTitlePage");
            part(titles, "mainTitleField").text = "New title";
            click(part(titles, "saveButton"));
            break;
        case "image path at login":
            // As after a login that asks for the folder every time.
            var pathDialog = window.mainPage.showImagePathDialog();
            tryVerify(function() { return pathDialog.opened });
            var current = findChild(pathDialog.contentItem, "pathText").text;
            pathDialog.folderChosen(current === "/tmp/login images" ? "file:///tmp/other%20images" : "file:///tmp/login%20images");
            click(function() { return findChild(overlayDialog(window, "imagePathDialog").contentItem, "okButton") });
            break;
        case "gel more setting":
        case "mult more setting":
        case "wb more setting":
            var more = openDialog(moreDialogFile(action));
            if (action === "wb more setting") {
                var cooling = findChild(more.contentItem, "coolingRow");
                click(findChild(more.contentItem, cooling.firstChosen ? "coolingRow_second" : "coolingRow_first"));
            } else {
                click(findChild(more.contentItem, "autoMatchBox"));
            }
            click(findChild(more.contentItem, "saveButton"));
            tryVerify(function() { return !more || !more.visible });
            break;
        case "colour marker":
            click(part(settings, "tab6"));
            var engineer = settings.engineerPage;
            part(engineer, "passwordField").text = "plorvek";
            click(part(engineer, "confirmButton"));
            settle(window.contentItem);
            click(pairButton(engineer, "colorMarkerPair", !pairShows(engineer, "colorMarkerPair")));
            click(part(engineer, "saveColorMarker"));
            break;
        }
    }
    // The value the page shows for a case, as the file holds it.
    function shown(action) {
        switch (action) {
        case "signature": return String(pairShows(device, "signaturePair"));
        case "watermark": return String(pairShows(device, "watermarkPair"));
        case "image clean": return String(pairShows(device, "imageCleanPair"));
        case "light shutdown": return String(part(device, "lightBox").value);
        case "image path": return part(device, "imagePathText").text;
        case "document title": return part(part(settings, "DocumentTitlePage"), "mainTitleField").text;
        case "colour marker": return String(pairShows(settings.engineerPage, "colorMarkerPair"));
        case "image path at login":
            var pathDialog = window.mainPage.showImagePathDialog();
            tryVerify(function() { return pathDialog.opened });
            var text = findChild(pathDialog.contentItem, "pathText").text;
            click(findChild(pathDialog.contentItem, "okButton"));
            tryVerify(function() { var now = overlayDialog(window, "imagePathDialog"); return now === null || !now.visible });
            return text;
        case "gel more setting":
        case "mult more setting":
        case "wb more setting":
            return moreShown(action);
        }
        return "";
    }

    function test_failedSaveIsToldAndNotAudited_data() {
        return [
            { tag: "signature switch", action: "signature", key: "isSignature" },
            { tag: "export watermark", action: "watermark", key: "isExportWatermark" },
            { tag: "image clean-up", action: "image clean", key: "imageClean" },
            { tag: "light shut-down", action: "light shutdown", key: "lightAutoShutDownTime" },
            { tag: "image path", action: "image path", key: "imageSavePath" },
            // The boxes keep the typed titles for another try.
            { tag: "document title", action: "document title", key: "mainTitle", typedKept: "New title" },
            { tag: "engineer colour marker", action: "colour marker", key: "colorMarkerVisible" },
            { tag: "image path asked at login", action: "image path at login", key: "imageSavePath" },
            { tag: "gel more setting", action: "gel more setting", key: "autoMatchFilter" },
            { tag: "multi-fluorescence more setting", action: "mult more setting", key: "autoMatchFilter" },
            { tag: "Western-blot more setting", action: "wb more setting", key: "cameraCooling" }
        ];
    }
    function test_failedSaveIsToldAndNotAudited(row) {
        var before = stored(row.key);
        verify(before !== "", row.key + " is in the file");
        var mark = auditMark();
        breakFile();
        act(row.action);
        compare(takeMessages(window), [failedText]);
        compare(auditSince(mark).length, 0, "no audit row");
        // Memory and page follow the file again.
        compare(String(UserOpts[row.key]), before);
        compare(shown(row.action), row.typedKept !== undefined ? row.typedKept : before);
        repairFile();
        compare(stored(row.key), before);

        // With the file writable again the same change is saved, audited and not reported failed.
        mark = auditMark();
        act(row.action);
        tryVerify(function() { return stored(row.key) !== before }, 5000, "saved once the file can be written");
        compare(auditSince(mark).length, 2, "the change is audited");
        // Only the pages that say so say "…success!".
        var dialog = overlayDialog(window, "customMessageDialog");
        if (dialog !== null) {
            verify(dialog.bodyText !== failedText, dialog.bodyText);
            dialog.close();
        }
    }

    // The failure as the operator sees it, in both languages.
    function test_failureScreens_data() {
        return [
            { tag: "en", language: UserOpts.English, prefix: "en", body: failedText },
            { tag: "zh", language: UserOpts.Chinese, prefix: "zh", body: "保存失败：设置文件无法写入。" }
        ];
    }
    function test_failureScreens(row) {
        click(part(device, row.language === UserOpts.English ? "englishButton" : "chineseButton"));
        compare(stored("language"), String(row.language));
        breakFile();
        act("light shutdown");
        var dialog = messageSaying(window, row.body);
        settle(window.contentItem);
        var root = window.contentItem.parent;
        var path = testProbe.screensDir() + "/" + row.prefix + "_settings_save_failed.png";
        var saved = null;
        verify(root.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
        overlayDialog(window, "customMessageDialog").close();
        repairFile();
        click(part(device, "englishButton"));
    }
}
