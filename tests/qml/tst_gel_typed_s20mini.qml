import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0
import "qrc:/js/NumberRules.js" as Rules

// Exposures typed into the single-gel cabinet's exposure pop-up: one typed while a result shows
// is the one the retake and the next capture are taken at (log, list, experiment row, picture),
// and the whole-millisecond box rounds a typed fraction instead of losing its point; a typed comma
// is the point and a key the box refuses never changes the exposure.
ShellTestCase {
    id: test
    name: "GelTypedS20Mini"
    property var window: null
    property var page: null
    NumberBoxTyping { id: typing; test: test }

    function setUpFile() {
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        UserOpts.isAutoStretch = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_IsAutoStretch);
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        verify(page.singleGel, "the single-gel cabinet");
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        idle();
        // Both pop-ups by hand: a capture is taken at the exposure set.
        setManual("exposureButton", "exposureSettingDialog");
        setManual("focusButton", "focusSettingDialog");
        tryVerify(function() { return !page.exposureAuto && !page.focusAuto });
    }
    function tearDownFile() {
        var popup = overlayDialog(window, "exposureSettingDialog");
        if (popup)
            popup.close();
        if (page.entered)
            leaveCapturePage(window, page);
        window.destroy();
    }
    function idle() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.aeDialog.visible && !page.afDialog.visible
                                      && !page.lensDialog.visible }, 60000, "the page is idle");
    }
    function openPopup(button, name) {
        click(part(page, button));
        var popup = null;
        tryVerify(function() { popup = overlayDialog(window, name); return popup && popup.opened }, 5000, name);
        return popup;
    }
    function closePopup(name) {
        overlayDialog(window, name).close();
        tryVerify(function() { return overlayDialog(window, name) === null }, 5000);
    }
    function setManual(button, name) {
        var popup = openPopup(button, name);
        if (popup.isAuto)
            click(findChild(popup.contentItem, "manualButton"));
        closePopup(name);
    }
    // Types text key by key into the pop-up's exposure box and presses Enter; returns the values
    // the box held on the way.
    function typeExposure(text) {
        openPopup("exposureButton", "exposureSettingDialog");
        var box = function() { return findChild(overlayDialog(window, "exposureSettingDialog").contentItem, "exposureBox") };
        var watched = box();
        var seen = [];
        var record = function() { seen.push(box().value) };
        watched.valueChanged.connect(record);
        click(box);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_Delete);
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i] === "." ? Qt.Key_Period : Qt.Key_0 + Number(text[i]));
        keyClick(Qt.Key_Return);
        // The values seen are those of the box typed into (compared, not read).
        verify(box() === watched, "the box was made anew while typed into");
        box().valueChanged.disconnect(record);
        return { seen: seen, value: box().value, shown: box().contentItem.text };
    }
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
    function lit() {
        var white = part(page, "light_" + EnumOBJ.White);
        if (!white.checked)
            click(white);
        tryVerify(function() { return testProbe.cabinetLamps() !== 0 }, 10000, "the white light is lit");
        idle();
    }
    function lastRowExposure() {
        var text = testProbe.run("sqlite3", ["-batch", testProbe.appDir() + "/Databases/Experiment.db",
                                             "SELECT exposureTime FROM GelExperiment ORDER BY rowid DESC LIMIT 1"]).trim();
        return text.split(",").slice(-2)[0];
    }
    // Mean grey of the middle of a picture file.
    function middleMean(path) {
        var size = String(testProbe.pictureSize(path)).split("x");
        var w = Number(size[0]), h = Number(size[1]);
        verify(w > 0 && h > 0, path);
        return testProbe.filePictureStats(path, Math.round(w / 4), Math.round(h * 3 / 4), Math.round(w / 2), Math.round(h / 2)).mean;
    }
    // Waits for the capture started just now; its picture, list row, log line and experiment row.
    function captured(count, exposure) {
        tryVerify(function() { return page.captureFinished && page.imageModel.count === count + 1 }, 90000, "the capture ends");
        var entry = page.imageModel.get(count);
        compare(entry.exposure, exposure, "the list row");
        compare(lastRowExposure(), String(exposure), "the experiment row");
        return middleMean(entry.path);
    }

    function test_typedRules_data() {
        return [
            { tag: "whole", text: "155.9", decimals: 0, steps: 156 },
            { tag: "whole down", text: "155.4", decimals: 0, steps: 155 },
            { tag: "point last", text: "155.", decimals: 0, steps: 155 },
            { tag: "leading point", text: ".6", decimals: 0, steps: 1 },
            { tag: "negative", text: "-12", decimals: 0, steps: -12 },
            { tag: "empty", text: "", decimals: 0, steps: NaN },
            { tag: "minus only", text: "-", decimals: 0, steps: NaN },
            { tag: "point only", text: ".", decimals: 0, steps: NaN },
            { tag: "letters", text: "15a", decimals: 0, steps: NaN },
            { tag: "fraction", text: "23.375", decimals: 3, steps: 23375 },
            { tag: "small fraction", text: "0.145", decimals: 3, steps: 145 },
            { tag: "comma whole", text: "1,5", decimals: 0, steps: 2 },
            { tag: "comma fraction", text: "23,375", decimals: 3, steps: 23375 },
            { tag: "comma last", text: "15,", decimals: 0, steps: 15 },
        ];
    }
    function test_typedRules(row) {
        var steps = Rules.typedSteps(row.text, row.decimals);
        if (isNaN(row.steps))
            verify(isNaN(steps), String(steps));
        else
            compare(steps, row.steps);
    }
    function test_typedPattern_data() {
        return [
            { tag: "whole takes a point", low: 1, high: 7000, decimals: 0, text: "155.9", takes: true },
            { tag: "whole widest", low: 1, high: 7000, decimals: 0, text: "7000", takes: true },
            { tag: "whole too wide", low: 1, high: 7000, decimals: 0, text: "12345", takes: false },
            { tag: "whole no minus", low: 1, high: 7000, decimals: 0, text: "-1", takes: false },
            { tag: "whole letters", low: 1, high: 7000, decimals: 0, text: "1e3", takes: false },
            { tag: "shown with zeros", low: 0, high: 999, decimals: 0, text: "0050", takes: true },
            { tag: "negative range", low: -201, high: 200, decimals: 0, text: "-201", takes: true },
            { tag: "fractions", low: 0, high: 7000, decimals: 3, text: "0.001", takes: true },
            { tag: "too fine", low: 0, high: 7000, decimals: 3, text: "0.0001", takes: false },
        ];
    }
    function test_typedPattern(row) {
        var pattern = new RegExp(Rules.typedPattern(row.low, row.high, row.decimals));
        compare(pattern.test(row.text), row.takes);
        if (row.takes)
            verify(row.text.length <= Rules.typedLength(row.low, row.high, row.decimals));
    }

    // "155.9" in the whole-millisecond box: 156 ms, never 1559.
    function test_typedPointIsRounded() {
        if (page.captureFinished)
            click(part(page, "backButton"));
        idle();
        var typed = typeExposure("155.9");
        shoot("en_1.0_gel_s20mini_exposure_typed_point");
        closePopup("exposureSettingDialog");
        verify(typed.seen.indexOf(1559) < 0, JSON.stringify(typed));
        compare(typed.value, 156, JSON.stringify(typed));
        compare(typed.shown, "156");
        CamOpts.loadCamOptsByName(CamOpts.GelTS_CurExposurePre);
        compare(CamOpts.gelTSCurExposurePre, 156);
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - 156) < 0.01 }, 10000,
                  "the camera exposes 156 ms, not " + MainCtrl._GelTSGetExposure());
    }

    // The typed-keys table on the pop-up's whole-millisecond box: "1,5" is 2 ms, never 15; "1e3"
    // and "-5" are refused where the operator sees it and 13 or 5 never reaches the camera.
    function test_typedKeys_data() { return typing.rows(0).concat(typing.outsideRows()) }
    function test_typedKeys(row) {
        if (page.captureFinished)
            click(part(page, "backButton"));
        idle();
        openPopup("exposureButton", "exposureSettingDialog");
        var box = function() {
            var popup = overlayDialog(window, "exposureSettingDialog");
            return popup ? findChild(popup.contentItem, "exposureBox") : null;
        };
        var camera = function() { return MainCtrl._GelTSGetExposure() };
        var stored = function() { return testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurExposurePre") };
        typing.type(box, "80");
        tryVerify(function() { return Math.abs(camera() - 80) < 0.01 }, 10000, "the camera takes 80 ms");
        typing.cameraSettled();
        var typed = typing.type(box, row.keys, row.tag === "minus" ? function() { shoot("en_1.0_gel_s20mini_exposure_refused_key") } : null);
        typing.check(row, typed, 80, box, camera, stored);
        closePopup("exposureSettingDialog");
    }

    // Outside the camera's range in the pop-up's boxes (exposure "0", "0,05", gain "0"): refused
    // in the box, nothing stored, sent or audited, and the next capture is listed, recorded and
    // audited at the value before.
    function test_outsideTheRangeKeepsTheValueBefore_data() {
        return [
            { tag: "exposure 0", box: "exposureBox", keys: "0" },
            { tag: "exposure 0,05", box: "exposureBox", keys: "0,05" },
            { tag: "gain 0", box: "gainBox", keys: "0" },
        ];
    }
    function test_outsideTheRangeKeepsTheValueBefore(row) {
        if (page.captureFinished)
            click(part(page, "backButton"));
        idle();
        openPopup("exposureButton", "exposureSettingDialog");
        var popupBox = function(name) {
            return function() {
                var popup = overlayDialog(window, "exposureSettingDialog");
                return popup ? findChild(popup.contentItem, name) : null;
            };
        };
        typing.type(popupBox("exposureBox"), "80");
        typing.type(popupBox("gainBox"), "60");
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - 80) < 0.01 && MainCtrl._GelTSGetGain() === 60 },
                  10000, "the camera takes 80 ms and gain 60");
        typing.cameraSettled();
        var mark = auditMark();
        var typed = typing.type(popupBox(row.box), row.keys);
        verify(typed.redAfter > 20, "the box shows the refusal (" + typed.redAfter + " red pixels)");
        compare([popupBox("exposureBox")().value, popupBox("gainBox")().value], [80, 60], "the boxes");
        closePopup("exposureSettingDialog");
        compare([testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurExposurePre"),
                 testProbe.iniValue("Ini/camOption.ini", "CamOption/GelTSCurGain")], ["80", "60"], "the file");
        compare([CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain], [80, 60], "the settings in force");
        compare(typed.sent(), [], "nothing sent to the camera");
        compare([MainCtrl._GelTSGetExposure(), MainCtrl._GelTSGetGain()], [80, 60], "the camera");
        compare(auditSince(mark).length, 0, "nothing changed, nothing audited");

        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        captured(count, 80);
        compare(page.imageModel.get(count).gain, 60, "the list row's gain");
        var rows = auditSince(mark).filter(function(r) { return r.content.indexOf("点击采集") === 0 });
        compare(rows.length, 1);
        verify(rows[0].content.indexOf("曝光时间: 80ms") > 0 && /增益: 60$/.test(rows[0].content), rows[0].content);
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 15000);
    }

    // Typed while a result shows: the retake and the next capture are taken at it.
    function test_exposureTypedOverAResultIsUsed() {
        lit();
        compare(typeExposure("80").value, 80);
        closePopup("exposureSettingDialog");
        tryVerify(function() { return Math.abs(MainCtrl._GelTSGetExposure() - 80) < 0.01 }, 10000, "the camera takes 80 ms");
        var count = page.imageModel.count;
        click(part(page, "captureButton"));
        var first = captured(count, 80);
        verify(first > 20, "a lit picture " + first);

        compare(typeExposure("20").value, 20);
        closePopup("exposureSettingDialog");
        var logged = testProbe.logCount("当前采集时间： 20");
        click(part(page, "reCaptureButton"));
        // (The retake relights the lamp as it restarts: its picture's level is not compared.)
        captured(count + 1, 20);
        compare(testProbe.logCount("当前采集时间： 20"), logged + 1, "the log");

        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 15000);
        lit();
        var mark = auditMark();
        click(part(page, "captureButton"));
        var next = captured(count + 2, 20);
        // A quarter of the exposure, about a quarter of the light.
        verify(next > 0.1 * first && next < 0.5 * first, JSON.stringify({ at80: first, at20: next }));
        var rows = auditSince(mark).filter(function(r) { return r.content.indexOf("点击采集") === 0 });
        compare(rows.length, 1);
        verify(rows[0].content.indexOf("曝光时间: 20ms") > 0, rows[0].content);
        compare(testProbe.logCount("当前采集时间： 20"), logged + 2, "the log");
        click(part(page, "backButton"));
        tryVerify(function() { return !page.captureFinished }, 15000);
    }
}
