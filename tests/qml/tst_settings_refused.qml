import QtQuick 2.15
import QtTest 1.15
import an.qt.UserOpts 1.0

// A first start whose settings folder takes no file (immutable: root passes the permission
// bits): a switch the operator turns is refused, and afterwards the page shows, and the program
// uses, what the file keeps, here the options' first values as the file holds none yet.
ShellTestCase {
    name: "SettingsRefused"
    property var window: null
    readonly property string userFile: "Ini/userOption.ini"
    readonly property string failedText: "Save failed: the settings file could not be written."

    function setUpFile() {
        window = makeWindow(true);
    }
    function tearDownFile() {
        writable();
        window.destroy();
    }
    function cleanupEach() {
        writable();
    }
    function iniFolder() { return testProbe.appDir() + "/Ini" }
    // False when no immutable folder can be made here.
    function makeImmutable() {
        testProbe.run("chattr", ["+i", iniFolder()]);
        return testProbe.run("sh", ["-c", "touch \"$0\"/probe 2>/dev/null && rm \"$0\"/probe && echo writable",
                                    iniFolder()]).trim() === "";
    }
    function writable() { testProbe.run("chattr", ["-i", iniFolder()]) }
    function stored(key) { return testProbe.iniValue(userFile, "UserOption/" + key) }
    // Looked up each time: the page's rows may be rebuilt while a test waits.
    function device() { return window.mainPage.body.settingPage.deviceSettingPage }
    function pairShows(pairName) { return findChild(part(device(), pairName), "yes").checked }
    function enterDeviceSettings() {
        click(part(window, "settingButton"));
        tryCompare(window.mainPage.body.settingPage, "visible", true);
        window.mainPage.body.settingPage.selectTab(0);
        settle(window.contentItem);
    }
    function leaveForHome() {
        click(part(window, "homeButton"));
        tryCompare(window.mainPage.body.settingPage, "visible", false);
    }
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
    // Turns the pair to the value it does not show, on a folder that refuses the save.
    function refuseTurning(pairName) {
        var shown = pairShows(pairName);
        if (!makeImmutable()) {
            writable();
            skip("no immutable folder here (chattr +i needs root on a file system that has it)");
        }
        var mark = auditMark();
        click(findChild(part(device(), pairName), shown ? "no" : "yes"));
        compare(takeMessages(window), [failedText]);
        compare(auditSince(mark).length, 0, "nothing changed, nothing audited");
    }

    function test_a_refusedSwitchIsNotShownLater_data() {
        return [
            { tag: "export watermark", pair: "watermarkPair", key: "isExportWatermark", first: true },
            { tag: "image path asked at every login", pair: "changePathPair", key: "isChangPathEveryTime", first: false }
        ];
    }
    function test_a_refusedSwitchIsNotShownLater(row) {
        compare(stored(row.key), "", "a first start's file holds no value yet");
        enterDeviceSettings();
        compare(pairShows(row.pair), row.first);
        refuseTurning(row.pair);
        compare(pairShows(row.pair), row.first);
        leaveForHome();
        enterDeviceSettings();
        compare(pairShows(row.pair), row.first, "shown again after leaving and coming back");
        compare(UserOpts[row.key], row.first, "in force");
        shoot("en_settings_refused_" + row.key);
        // The refused value is not written behind the operator's back once the file can be.
        writable();
        UserOpts.saveUserOptsByName(UserOpts.OPT_LastLoginUser);
        compare(stored(row.key), "");
        leaveForHome();
    }

    // The next login follows the file, not the refused "ask every time".
    function test_b_nextLoginFollowsTheStoredValue() {
        compare(stored("isChangPathEveryTime"), "");
        enterDeviceSettings();
        verify(!pairShows("changePathPair"));
        refuseTurning("changePathPair");
        writable();
        leaveForHome();
        click(part(window, "userButton"));
        click(part(window, "logoutItem"));
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog !== null && dialog.opened });
        click(findChild(dialog.contentItem, "yesButton"));
        tryCompare(window.loginPage, "visible", true);
        logIn(window);
        // The question is put as the main page comes up, within the login.
        compare(overlayDialog(window, "imagePathDialog"), null, "no image path asked");

        // Saved, it is asked at the next login.
        enterDeviceSettings();
        click(findChild(part(device(), "changePathPair"), "yes"));
        compare(stored("isChangPathEveryTime"), "true");
        leaveForHome();
        click(part(window, "userButton"));
        click(part(window, "logoutItem"));
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog !== null && dialog.opened });
        click(findChild(dialog.contentItem, "yesButton"));
        tryCompare(window.loginPage, "visible", true);
        logIn(window);
        var asked = null;
        tryVerify(function() { asked = overlayDialog(window, "imagePathDialog"); return asked !== null && asked.opened },
                  5000, "the image path is asked");
        asked.close();
        tryVerify(function() { return overlayDialog(window, "imagePathDialog") === null }, 5000);
    }
}
