import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import an.qt.UserOpts 1.0
import an.qt.MainCtrl 1.0
import QtQuick.LocalStorage 2.15
import "qrc:/js/ATDatabase.js" as ATJS

// Base of the page tests: a QML warning raised before or during a test fails it; helpers to
// make the program's window and to find its parts.
// A file's own set-up and tear-down go in setUpFile() and tearDownFile(), per test in initEach()
// and cleanupEach().
TestCase {
    id: base

    function initTestCase() {
        // The test library installs its message handler when the first test case starts.
        testProbe.arm();
        if (typeof base.setUpFile === "function")
            base.setUpFile();
    }
    function cleanupTestCase() {
        if (typeof base.tearDownFile === "function")
            base.tearDownFile();
        wait(0);
        var raised = testProbe.takeWarnings();
        if (raised.length > 0)
            fail("QML warnings:\n" + raised.join("\n"));
    }

    function init() {
        testProbe.arm();
        var early = testProbe.takeWarnings();
        if (early.length > 0)
            fail("QML warnings before the test:\n" + early.join("\n"));
        if (typeof base.initEach === "function")
            base.initEach();
    }
    function cleanup() {
        if (typeof base.cleanupEach === "function")
            base.cleanupEach();
        // The engine reports some errors (those of a binding at creation) from the event loop.
        wait(0);
        var raised = testProbe.takeWarnings();
        if (raised.length > 0)
            fail("QML warnings:\n" + raised.join("\n"));
    }

    // The waits' deadlines stretched: what takes a moment on an idle machine takes several on a
    // 2-core one or beside busy loops, and a deadline is there for what never comes, not to time
    // the program. The wait ends as soon as the condition holds. Twice that for a sanitized
    // build, which runs several times slower.
    readonly property real patience: testProbe.sanitized() ? 6 : 3
    function tryVerify(expressionFunction, timeout, message) {
        var deadline = Date.now() + patience * (timeout === undefined ? 5000 : timeout);
        while (!expressionFunction()) {
            if (Date.now() >= deadline)
                fail((message === undefined ? "function returned false" : message) + "\n" + new Error().stack);
            wait(20);
        }
    }
    // As tryVerify, for work of many steps whose number is the program's and whose pace is the
    // machine's (an autofocus search that walks the lens's travel a frame a step): the deadline
    // counts from the last step seen, steps() giving a new value at each.
    function tryVerifyStepwise(expressionFunction, steps, timeout, message) {
        var seen = steps();
        var deadline = Date.now() + patience * timeout;
        while (!expressionFunction()) {
            var now = steps();
            if (now !== seen) {
                seen = now;
                deadline = Date.now() + patience * timeout;
            }
            if (Date.now() >= deadline)
                fail(message + ": no step for " + timeout * patience + " ms\n" + new Error().stack);
            wait(20);
        }
    }
    // obj may be a function that finds the object, called again at each look.
    function tryCompare(obj, prop, value, timeout, message) {
        var now = function() { var found = typeof obj === "function" ? obj() : obj; return found ? found[prop] : undefined };
        var deadline = Date.now() + patience * (timeout === undefined ? 5000 : timeout);
        while (!qtest_compareInternal(now(), value) && Date.now() < deadline)
            wait(20);
        compare(now(), value, (message === undefined ? "property " + prop : message) + "\n" + new Error().stack);
    }

    // True while an item below root still waits for its layout (a row whose children were shown
    // or hidden is laid out with the next frame).
    function polishPending(root) {
        return testProbe.polishPending(root);
    }
    function rootOf(item) {
        var top = item;
        while (top && top.parent)
            top = top.parent;
        return top;
    }
    // Waits until the layouts of item's window have followed the last change.
    function settle(item) {
        var top = rootOf(item);
        if (top)
            tryVerify(function() { return !testProbe.polishPending(top) }, 5000, "layouts settle");
    }
    // The objectNames from below top down to item, of those that have one; null when item has none.
    function namePath(item, top) {
        if (!item.objectName)
            return null;
        var names = [];
        for (var at = item; at && at !== top; at = at.parent)
            if (at.objectName)
                names.unshift(at.objectName);
        return names;
    }
    function byNamePath(top, names) {
        var at = top;
        for (var i = 0; at && i < names.length; ++i)
            at = findChild(at, names[i]);
        return at;
    }
    function attachedTo(item, top) {
        if (!testProbe.alive(item))
            return false;
        var at = item;
        while (at && at !== top)
            at = at.parent;
        return at === top;
    }
    // A click that lands where its target is shown now, not where it was before a layout change.
    // target is an item or a function that finds it (x and y may be functions of the item found);
    // either way it is looked up again once the
    // layouts have settled, as a view may have rebuilt its delegates meanwhile (an item by the
    // objectNames on its way from the window's root).
    function click(target, x, y, button) {
        var finder = typeof target === "function" ? target : null;
        var item = finder ? finder() : target;
        verify(item, "nothing to click");
        var top = rootOf(item);
        var names = finder ? null : namePath(item, top);
        tryVerify(function() { return !testProbe.polishPending(top) }, 5000, "layouts settle");
        var now = finder ? finder() : attachedTo(item, top) ? item : names ? byNamePath(top, names) : null;
        // (The item found first may be destroyed by now: it is not named.)
        if (!now)
            fail("the click's target has gone" + (names ? ": " + names.join("/") : ""));
        // A place given as a function is measured on the item clicked.
        mouseClick(now, typeof x === "function" ? x(now) : x, typeof y === "function" ? y(now) : y, button);
    }

    // Ticks or unticks the capture page's list entry at index, brought into sight first as the
    // operator scrolls to it (a click on a row below the list's edge hits what lies there).
    function clickEntryCheck(page, index) {
        page.imageList.positionViewAtIndex(index, ListView.Contain);
        tryVerify(function() { return findChild(page.imageList, "entryCheck_" + index) !== null }, 5000, "list entry " + index);
        click(function() { return findChild(page.imageList, "entryCheck_" + index) });
    }

    // Whether a popup shows on the window's overlay (open, or still closing): a modal one takes
    // the clicks meant for what lies below it.
    function popupShown(window) {
        var items = window.overlay.children;
        for (var i = 0; i < items.length; ++i)
            if (items[i].visible)
                return true;
        return false;
    }
    // Leaves a capture page by the head bar's back button and waits until it is left and its
    // threads have stopped (a window destroyed under a stopping preview ends the process under
    // it). A dialog of
    // the page ("Camera Setting...") takes the clicks meant for the head bar while it shows: the
    // one click is made in the same turn of the event loop that sees none shown and the layouts
    // settled, and a page that stays after it has dropped the click.
    function leaveCapturePage(window, page) {
        var back = null;
        tryVerify(function() {
            back = findChild(window.mainPage.head, "backButton");
            return back !== null && back.visible && !popupShown(window) && !testProbe.polishPending(rootOf(back));
        }, 20000, "the back button shows with no popup over the page");
        mouseClick(back);
        tryVerify(function() { return !page.entered }, 10000, "the capture page is left after one click on Back");
        tryVerify(function() { return !testProbe.workersRunning() }, 20000, "the page's threads have stopped");
    }

    // What a gel or multi-fluorescence capture page still has under way: its preview not running,
    // a dialog up (camera set-up, wheel, automatic exposure), automatic exposure on, a light
    // command on its way to the board, or a step the page has still to take (a pause before the
    // wheel's next move, the lens's pause after entry, a poll's next reading). Empty when idle.
    function capturePageBusy(page) {
        var busy = [];
        if (!page.entered || !page.previewing)
            busy.push("no preview");
        if (page.cameraDialog.visible || page.filterDialog.visible || page.aeDialog.visible)
            busy.push("a dialog");
        if (page.cameraBar.aeOn)
            busy.push("automatic exposure");
        if (MainCtrl.lightCommandPending())
            busy.push("a light command");
        return busy.concat(testProbe.pendingTimers(page));
    }
    // Waits until the capture page has nothing under way (capturePageBusy).
    function waitCapturePageIdle(page) {
        var busy = [];
        tryVerify(function() { busy = capturePageBusy(page); return busy.length === 0 }, 60000,
                  "the page is idle; busy: " + JSON.stringify(busy));
    }

    // The first item below root (root included) that accept takes, or null.
    function findItem(root, accept) {
        if (accept(root))
            return root;
        for (var i = 0; i < root.children.length; ++i) {
            var found = findItem(root.children[i], accept);
            if (found)
                return found;
        }
        return null;
    }
    // The view item scrolls in (the nearest Flickable above it), or null.
    function scrollerOf(item) {
        for (var at = item.parent; at; at = at.parent)
            if (at.contentY !== undefined)
                return at;
        return null;
    }
    // An image library's thumbnail of the picture at source, or null while none is made.
    function thumbnailOf(page, source) {
        return findItem(page, function(item) { return item.objectName === "thumb" && item.source === source });
    }

    // The lens slider's step button of that text ("+5"), beside the slider; null when none.
    function stepButton(slider, text) {
        var row = slider.parent;
        for (var i = 0; i < row.children.length; ++i)
            if (row.children[i].text === text)
                return row.children[i];
        return null;
    }

    // Clicks the capture page's list entry at index (brought into view first), as the operator
    // does, and sees it selected.
    function clickListEntry(page, index) {
        var entry = function() { return findChild(page.imageList, "imageEntry_" + index) };
        page.imageList.positionViewAtIndex(index, ListView.Contain);
        tryVerify(function() { return entry() !== null }, 5000, "list entry " + index);
        click(entry, function(row) { return row.width * 0.6 }, function(row) { return row.height / 2 });
        compare(page.imageList.currentIndex, index);
    }

    // The program's window at 1280 x 800, logged in when login is true. It starts in English, the
    // language of the texts the tests compare.
    function makeWindow(login) {
        UserOpts.language = UserOpts.English;
        UserOpts.saveUserOptsByName(UserOpts.OPT_Language);
        var component = Qt.createComponent("qrc:/main.qml");
        verify(component.status === Component.Ready, component.errorString());
        var window = component.createObject(null, { visibility: Window.Windowed, width: 1280, height: 800 });
        verify(window !== null);
        tryVerify(function() { return window.visible && window.width === 1280 });
        if (login)
            logIn(window);
        return window;
    }
    // Logs in through the login page (admin with the first-start password unless told
    // otherwise) and waits for the main page.
    function logIn(window, userName, password) {
        typeLogin(window, userName, password);
        tryVerify(function() { return window.mainPage.visible }, 5000, "logged in");
    }
    // Chooses the user, types the password and presses "Login".
    function typeLogin(window, userName, password) {
        var page = window.loginPage;
        // The test's cabinet came up before the window existed: tell the page so.
        if (!page.initFinished)
            MainCtrl.camInitFinish();
        tryVerify(function() { return page.initFinished });
        page.chooseUser(userName === undefined ? "admin" : userName);
        part(page, "passwordField").text = password === undefined ? "tarnu" : password;
        click(part(window, "loginButton"));
    }
    function part(root, name) {
        var found = findChild(root, name);
        verify(found !== null, "no part named " + name);
        return found;
    }
    // The dialog of that name on the window's overlay, or null.
    function overlayDialog(window, name) {
        return findChild(window.overlay, name);
    }
    // The message dialog that says text, once it is open; other messages shown before it (an
    // automatic exposure's result) are closed.
    function messageSaying(window, text) {
        var found = null;
        tryVerify(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            if (dialog && dialog.opened && dialog.bodyText !== text)
                dialog.close();
            else if (dialog && dialog.opened)
                found = dialog;
            return found !== null;
        }, 10000, "a message says: " + text);
        return found;
    }

    // Clicks the named button of the message open on the window, the message found again at the
    // click.
    function clickMessage(window, name) {
        click(function() {
            var dialog = overlayDialog(window, "customMessageDialog");
            return dialog ? findChild(dialog.contentItem, name) : null;
        });
    }

    // The texts of all messages open on the window once one has opened, each closed in turn: a
    // test that expects one message sees a second one told in the same breath.
    function takeMessages(window) {
        tryVerify(function() { var d = overlayDialog(window, "customMessageDialog"); return d !== null && d.opened },
                  10000, "a message opens");
        var texts = [];
        var dialog;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null) {
            texts.push(dialog.bodyText);
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog }, 5000);
        }
        return texts;
    }

    // Audit rows as stored in the database file, read apart from the store's own reads: the last
    // id now, and the rows after such a mark, oldest first.
    function auditDb() {
        ATJS.dbInit();
        return LocalStorage.openDatabaseSync("AuditTrailDB", "1.0", "Save AuditTrail information", 100000000);
    }
    function auditMark() {
        var mark = 0;
        auditDb().readTransaction(function(tx) {
            mark = tx.executeSql("SELECT coalesce(max(id), 0) as m FROM AuditTrailTable").rows.item(0).m;
        });
        return mark;
    }
    function auditSince(mark) {
        var rows = [];
        auditDb().readTransaction(function(tx) {
            var rs = tx.executeSql("SELECT id, module, content, handler, languageId, dateTime FROM AuditTrailTable "
                                   + "where id > ? order by id", [mark]);
            for (var i = 0; i < rs.rows.length; ++i)
                rows.push(rs.rows.item(i));
        });
        return rows;
    }

    // The open signature dialog of the window (waits for it).
    function signatureDialog(window) {
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "checkLoginDialog"); return dialog !== null && dialog.opened },
                  5000, "the signature dialog opens");
        return dialog;
    }
    // Answers the signature dialog: the password (the first-start one unless told) and "OK", or
    // "Cancel"; waits until it has gone.
    function answerSignature(window, confirm, password) {
        var dialog = signatureDialog(window);
        if (confirm) {
            findChild(dialog.contentItem, "passwordField").text = password === undefined ? "tarnu" : password;
            click(findChild(dialog.contentItem, "okButton"));
        } else {
            click(findChild(dialog.contentItem, "cancelButton"));
        }
        tryVerify(function() { return overlayDialog(window, "checkLoginDialog") === null }, 5000, "the signature dialog closes");
    }
}
