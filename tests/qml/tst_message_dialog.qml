import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.UserOpts 1.0
import "qrc:/js/Popups.js" as Popups

// A message shows its whole text: an error with its cause on a second line grows the dialog,
// a text longer than the window scrolls to its last line. On the window at 1280 x 800, scale 1.0
// and 1.2, Chinese and English; the pictures go to build/screens.
ShellTestCase {
    name: "MessageDialog"
    property var window: null

    // Where a full disk stopped the capture, as the controller reports it.
    readonly property string folder: "/media/operator/Archive 2026/Gel documentation of the shared laboratory/Images/"
                                     + "2026-12-11/Gel-20261211-153012-long-experiment-name-as-typed/"
    readonly property string cause: "磁盘已满，无法写入：" + folder + " / The disk is full: " + folder

    function setUpFile() {
        window = makeWindow(false);
    }
    function tearDownFile() {
        translatorControl.loadLanguage(UserOpts.English);
        testProbe.setScaleRatio(1.0);
        window.destroy();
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
    function cleanupEach() {
        translatorControl.loadLanguage(UserOpts.English);
        testProbe.setScaleRatio(1.0);
        var dialog;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null) {
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
        }
    }
    function show(text) {
        var dialog = Popups.message(window.overlay, "qrc:/Image/error.png", qsTranslate("LoginPage", "Error"), text, false);
        verify(dialog !== null);
        tryCompare(dialog, "opened", true);
        settle(dialog.contentItem);
        return dialog;
    }
    function close(dialog) {
        click(findChild(dialog.contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
    }
    // The dialog lies inside the window, its Ok button below the text it shows.
    function verifyLaidOut(dialog) {
        var text = findChild(dialog.contentItem, "messageText");
        verify(!text.truncated, "cut off");
        var body = findChild(dialog.contentItem, "messageBody");
        var ok = findChild(dialog.contentItem, "okButton");
        verify(dialog.y >= 0 && dialog.y + dialog.height <= window.height, "inside the window");
        verify(ok.visible);
        verify(ok.mapToItem(window.contentItem, 0, 0).y >= body.mapToItem(window.contentItem, 0, body.height).y,
               "the button below the text");
        return { text: text, body: body };
    }

    function test_wholeMessage_data() {
        return [
            { tag: "zh 1.0", language: UserOpts.Chinese, scale: 1.0, prefix: "zh_1.0" },
            { tag: "en 1.0", language: UserOpts.English, scale: 1.0, prefix: "en_1.0" },
            { tag: "zh 1.2", language: UserOpts.Chinese, scale: 1.2, prefix: "zh_1.2" },
            { tag: "en 1.2", language: UserOpts.English, scale: 1.2, prefix: "en_1.2" }
        ];
    }
    // The capture's error with its cause: the dialog grows to show both, no scrolling.
    function test_wholeMessage(row) {
        testProbe.setScaleRatio(row.scale);
        translatorControl.loadLanguage(row.language);
        var first = qsTranslate("LoginPage", "The picture could not be saved; the capture has ended.");
        if (row.language === UserOpts.English)
            compare(first, "The picture could not be saved; the capture has ended.");
        var dialog = show(first + "\n" + cause);
        var parts = verifyLaidOut(dialog);
        verify(parts.text.lineCount >= 4, "wrapped: " + parts.text.lineCount);
        verify(parts.text.implicitHeight <= parts.body.height + 0.5, parts.text.implicitHeight + " in " + parts.body.height);
        verify(!parts.body.interactive);
        // Grown past its usual height, the width unchanged.
        verify(dialog.height > 160 * row.scale);
        compare(dialog.width, 405 * row.scale);
        shoot(row.prefix + "_dialog_message_long");
        close(dialog);
    }

    // Longer than the window: the dialog stops at the window's height and the text scrolls to
    // its last line.
    function test_textLongerThanTheWindowScrolls() {
        testProbe.setScaleRatio(1.2);
        var lines = [];
        for (var i = 1; i <= 60; ++i)
            lines.push("Line " + i + ": " + folder);
        var dialog = show(lines.join("\n"));
        var parts = verifyLaidOut(dialog);
        verify(dialog.height <= window.height);
        verify(parts.body.interactive, "scrolls");
        verify(findChild(dialog.contentItem, "messageScrollBar").visible);
        compare(parts.body.contentHeight, parts.text.implicitHeight);
        parts.body.contentY = parts.body.contentHeight - parts.body.height;
        verify(parts.body.contentY > 0);
        // The last line lies inside the shown part.
        var last = parts.text.mapToItem(parts.body, 0, parts.text.implicitHeight).y;
        verify(last <= parts.body.height + 0.5 && last > 0, "last line at " + last + " of " + parts.body.height);
        shoot("en_1.2_dialog_message_scrolled");
        close(dialog);
        testProbe.setScaleRatio(1.0);
    }

    // A short message keeps the usual size; a caller's height stays the least one.
    // While a message is open it has the keys: what is typed reaches no field behind it; Enter or
    // Escape closes it (a question answers "No": only a click says "Yes"), and the keys are the
    // field's again.
    function test_messageTakesTheKeys_data() {
        return [
            { tag: "message Return", question: false, key: Qt.Key_Return, answer: "accepted" },
            { tag: "message Enter", question: false, key: Qt.Key_Enter, answer: "accepted" },
            { tag: "message Escape", question: false, key: Qt.Key_Escape, answer: "accepted" },
            { tag: "question Return", question: true, key: Qt.Key_Return, answer: "rejected" },
            { tag: "question Escape", question: true, key: Qt.Key_Escape, answer: "rejected" },
        ];
    }
    function test_messageTakesTheKeys(row) {
        var field = function() { return part(window.loginPage, "passwordField") };
        var message = function() { var d = overlayDialog(window, "customMessageDialog"); return d && d.opened ? d : null };
        field().text = "";
        click(field);
        keyClick("a");
        compare(field().text, "a");
        verify(Popups.message(window.overlay, "qrc:/Image/warning.png", "Warning", "The camera cannot expose for 0 ms.",
                              row.question) !== null);
        tryVerify(function() { return message() !== null }, 5000, "the message opens");
        var answers = [];
        message().accepted.connect(function() { answers.push("accepted") });
        message().rejected.connect(function() { answers.push("rejected") });
        ["x", "5", " "].forEach(function(k) { keyClick(k) });
        keyClick(Qt.Key_Backspace);
        keyClick(Qt.Key_Tab);
        compare(field().text, "a", "nothing typed reached the field");
        verify(message() !== null, "the message stays open");
        compare(answers, []);
        keyClick(row.key);
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null }, 5000, "the key closes the message");
        compare(answers, [row.answer]);
        verify(field().activeFocus, "the focus is back in the field");
        keyClick("b");
        compare(field().text, "ab");
    }

    function test_shortMessageKeepsItsSize() {
        var dialog = show("Export success!");
        verifyLaidOut(dialog);
        compare(dialog.height, 160);
        close(dialog);
        dialog = Popups.message(window.overlay, "qrc:/Image/error.png", "Error", "Export failed.", false, 260);
        tryCompare(dialog, "opened", true);
        compare(dialog.height, 260);
        close(dialog);
    }
}
