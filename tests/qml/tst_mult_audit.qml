import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The multi-fluorescence page's audit rows say only what happened: a typed exposure the camera
// refuses writes none, and a merge names the number of pictures it merged, the marks the page
// shows being the ones it merges.
ShellTestCase {
    id: test
    name: "MultAudit"
    property var window: null
    property var page: null

    SignalSpy { id: started; target: MainCtrl; signalName: "captureStart" }

    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        window = makeWindow(true);
        page = window.mainPage.body.pages[5];
        click(part(window.mainPage.body.homePage, "fluButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible }, 6000);
        page.aeBox.checked = false;
    }
    function tearDownFile() {
        if (page.entered) {
            leaveCapturePage(window, page);
        }
        window.destroy();
    }
    function boxes() { return [part(page, "minuteBox").value, part(page, "secondBox").value, part(page, "milliBox").value] }
    function contents(mark) { return auditSince(mark).map(function(r) { return r.content }) }
    function checkEntry(index) {
        clickEntryCheck(page, index);
        tryVerify(function() { return page.imageModel.get(index).marked && part(page, "entryCheck_" + index).checked }, 5000,
                  "entry " + index + " marked and shown checked");
    }
    function checkedShown() {
        var shown = [];
        for (var i = 0; i < page.imageModel.count; ++i)
            if (part(page, "entryCheck_" + i).checked)
                shown.push(i);
        return shown;
    }
    function expectMessage(text) {
        var message = messageSaying(window, text);
        click(findChild(message.contentItem, "okButton"));
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") === null });
    }

    // Typed into the box, a 0 is refused with a message (the focus going to the message ends the
    // typing); the stored exposure comes back, nothing is sent, and no row says it was set.
    function test_a_typedZeroIsRefusedAndNotAudited() {
        page.showPreviewExposure(40);
        page.storePreviewExposure();
        var mark = auditMark();
        testProbe.clearLog();
        click(part(page, "milliBox").contentItem);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_0);
        expectMessage("The camera cannot expose for 0 ms.");
        // Typing ends when the focus leaves the box, whichever way it goes.
        click(part(page, "secondBox").contentItem);
        tryVerify(function() { return !part(page, "milliBox").contentItem.activeFocus });
        compare(boxes(), [0, 0, 40]);
        compare(CamOpts.multTSCurExposurePre, 40);
        compare(contents(mark), []);
        compare(testProbe.logCount("设置曝光时间失败。"), 0);

        // A value the camera takes, typed the same way, is set and audited once.
        click(part(page, "milliBox").contentItem);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_5);
        keyClick(Qt.Key_0);
        keyClick(Qt.Key_Return);
        tryVerify(function() { return CamOpts.multTSCurExposurePre === 50 });
        compare(contents(mark), ["曝光时间设置: 0分0秒50毫秒", "Exposure Setting: 0m0s50ms"]);
    }

    // One frame stained red and then green by clicks on its mark; the two stained pictures
    // marked and merged: two pictures merged, audited as two. A stain uses its mark up, and the
    // marks shown are the ones the page holds.
    function test_b_twoStainedPicturesMergedAreAuditedAsTwo() {
        page.lightClicked(EnumOBJ.B470nm, true);
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible }, 6000);
        started.clear();
        click(part(page, "captureButton"));
        tryVerify(function() { return started.count > 0 }, 10000, "the capture starts");
        tryVerify(function() { return page.captureFinished }, 30000, "the capture ends");
        compare(page.imageModel.count, 1);
        var mark = auditMark();

        checkEntry(0);
        click(part(page, "stainRedButton"));
        tryVerify(function() { return page.imageModel.count === 2 }, 10000, "the red picture is listed");
        compare(checkedShown(), []);
        checkEntry(0);
        click(part(page, "stainGreenButton"));
        tryVerify(function() { return page.imageModel.count === 3 }, 10000, "the green picture is listed");
        compare(checkedShown(), []);

        checkEntry(1);
        checkEntry(2);
        click(part(page, "mergeButton"));
        tryVerify(function() { return page.imageModel.count === 4 }, 10000, "the merged picture is listed");
        compare(checkedShown(), [], "the marks shown are cleared with the page's");
        var rows = contents(mark);
        compare(rows.slice(-2), ["合并两张图片", "Merge two images"]);
        compare(rows.filter(function(r) { return r.indexOf("Merge") === 0 || r.indexOf("合并") === 0 }).length, 2);
    }
}
