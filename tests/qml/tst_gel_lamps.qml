import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// The gel page of the cabinets whose board switches each lamp by a byte of its own (the
// single-gel cabinet and those that detect the light table): one lamp at a time, and none once
// the page is left.
ShellTestCase {
    id: test
    name: "GelLamps"
    property var window: null
    property var page: null
    property int savedAuthority: 0

    // Lamp bits of the virtual cabinet's light tables.
    readonly property int lampMiniWhite: 1 << 11
    readonly property int lampMiniUV: 1 << 12
    readonly property int lampMiniBlue: 1 << 13
    readonly property int lampUV365: 1 << 5

    SignalSpy { id: stopped; target: MainCtrl; signalName: "previewStoped" }
    SignalSpy { id: wheelMoves; signalName: "opened" }

    function setUpFile() {
        savedAuthority = MainCtrl.authorityType;
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        // The cabinet's own lamp shut-off (minutes, seconds at this time scale) stays out of the way.
        MainCtrl.lightAutoShutDown(255);
    }
    function tearDownFile() {
        testProbe.setScaleRatio(1.0);
        MainCtrl.authorityType = savedAuthority;
    }
    // A test that failed half-way leaves no window behind to answer the board's reports.
    function cleanupEach() {
        if (window)
            close();
    }
    function describe(item, depth) {
        var out = item.text !== undefined ? "[" + item.text + "]" : "";
        if (depth > 6)
            return out;
        for (var i = 0; i < item.children.length; ++i)
            out += describe(item.children[i], depth + 1);
        return out;
    }
    function openPopups() {
        var names = [];
        for (var i = 0; i < window.overlay.children.length; ++i) {
            var c = window.overlay.children[i];
            if (c.visible)
                names.push(c.objectName + ":" + c.toString() + ":" + describe(c, 0));
        }
        return names.join(", ");
    }

    function open(authority) {
        MainCtrl.authorityType = authority;
        testProbe.setCabinetDoor(false, false);
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        wheelMoves.target = page.filterDialog;
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.visible && page.entered });
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        idle();
    }
    function close() {
        if (page.entered)
            leave();
        window.destroy();
        window = null;
        page = null;
    }
    function leave() {
        stopped.clear();
        leaveCapturePage(window, page);
        tryVerify(function() { return stopped.count > 0 }, 10000, "the preview stops");
    }
    // A light's wheel move ends in automatic exposure, whose dialog holds the page meanwhile.
    function idle() {
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 30000, "the page is idle");
        var dialog;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null) {
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
        }
    }
    // Chooses a light; where the wheel follows the light, waits for that move and what it brings.
    function choose(light) {
        wheelMoves.clear();
        var button = part(page, "light_" + light);
        click(button);
        verify(part(page, "light_" + light).checked);
        if (!page.singleGel)
            tryVerify(function() { return wheelMoves.count > 0 }, 5000, "the wheel follows the light");
    }
    function lampName(bits) {
        var names = [];
        if (bits & lampMiniWhite) names.push("white");
        if (bits & lampMiniUV) names.push("UV302");
        if (bits & lampMiniBlue) names.push("blue");
        if (bits & ~(lampMiniWhite | lampMiniUV | lampMiniBlue)) names.push("other 0x" + bits.toString(16));
        return names.length > 0 ? names.join(" + ") : "none";
    }
    function lampsAre(bits, what) {
        tryVerify(function() { return testProbe.cabinetLamps() === bits }, 5000,
                  what + ": lit " + lampName(testProbe.cabinetLamps()) + ", expected " + lampName(bits));
    }

    function test_oneLampAtATime_data() {
        return [
            { tag: "single-gel cabinet", authority: EnumOBJ.GelTS20BW },
            { tag: "light-table cabinet with lens", authority: EnumOBJ.AllAuthorityTS695_Auto }
        ];
    }
    function test_oneLampAtATime(row) {
        open(row.authority);
        verify(page.boardSensing);
        // The white table: the board's report lights it.
        lampsAre(lampMiniWhite, "on entering");
        var steps = [
            { light: EnumOBJ.UV302, lamp: lampMiniUV, onByte: 0x22, offByte: 0x21 },
            { light: EnumOBJ.Blue, lamp: lampMiniBlue, onByte: 0x24, offByte: 0x23 },
            { light: EnumOBJ.White, lamp: lampMiniWhite, onByte: 0x20, offByte: 0x25 }
        ];
        for (var i = 0; i < steps.length; ++i) {
            var step = steps[i];
            var offs = testProbe.boardFrames(0xF1, step.offByte);
            var ons = testProbe.boardFrames(0xF1, step.onByte);
            choose(step.light);
            // The light that was on goes out by its own byte before the chosen one comes on.
            lampsAre(step.lamp, "after choosing " + step.light);
            compare(testProbe.boardFrames(0xF1, step.offByte), offs + 1);
            compare(testProbe.boardFrames(0xF1, step.onByte), ons + 1);
            for (var j = 0; j < page.lights.length; ++j)
                compare(part(page, "light_" + page.lights[j]).checked, page.lights[j] === step.light);
            idle();
            lampsAre(step.lamp, "once the page settled under " + step.light);
        }
        // Back to UV302, then away: no lamp is left on for the next page.
        choose(EnumOBJ.UV302);
        lampsAre(lampMiniUV, "UV302 again");
        idle();
        leave();
        lampsAre(0, "after leaving");
        tryVerify(function() { return MainCtrl.litLight() === EnumOBJ.Unknow_LightType }, 5000,
                  "the board confirmed the lamp off");
        close();
    }

    // Every button of the capture panel the operator can see, with its place in the window.
    function panelButtons() {
        var found = [];
        var walk = function(item) {
            if (!item.visible)
                return;
            if (item.checkable !== undefined && item.pressed !== undefined && item.width > 0 && item.height > 0)
                found.push({ name: item.objectName || item.text, item: item, rect: item.mapToItem(null, 0, 0, item.width, item.height) });
            for (var i = 0; i < item.children.length; ++i)
                walk(item.children[i]);
        };
        walk(part(page, "light_" + EnumOBJ.White).parent.parent);
        return found;
    }
    // While blue is on, its strength pop-up covers none of the panel's buttons, also where the
    // lights wrap into a second row (the larger scale): UV365 takes its click, and blue goes out.
    function test_blueStrengthCoversNoButton_data() {
        return [
            { tag: "1.0", scale: 1.0, prefix: "1.0" },
            { tag: "1.2", scale: 1.2, prefix: "1.2" }
        ];
    }
    function test_blueStrengthCoversNoButton(row) {
        UserOpts.uv254nmSelected = true;
        UserOpts.saveUserOptsByName(UserOpts.OPT_UV254nmSelected);
        UserOpts.uv365nmSelected = true;
        UserOpts.saveUserOptsByName(UserOpts.OPT_UV365nmSelected);
        testProbe.setScaleRatio(row.scale);
        open(EnumOBJ.AllAuthorityTS695_Auto);
        verify(page.uv365Enabled);
        choose(EnumOBJ.Blue);
        lampsAre(lampMiniBlue, "blue chosen");
        tryVerify(function() { var shown = overlayDialog(window, "adaptBlueDialog"); return shown && shown.opened }, 5000);
        idle();
        settle(page);
        var dialog = overlayDialog(window, "adaptBlueDialog");
        verify(dialog && dialog.opened, "the strength pop-up stays open");
        var box = { x: dialog.x, y: dialog.y, width: dialog.width, height: dialog.height };
        var buttons = panelButtons();
        verify(buttons.length > 8, buttons.length + " buttons");
        for (var i = 0; i < buttons.length; ++i) {
            var r = buttons[i].rect;
            var apart = r.y >= box.y + box.height || r.y + r.height <= box.y || r.x >= box.x + box.width || r.x + r.width <= box.x;
            verify(apart, buttons[i].name + " lies under the pop-up: " + JSON.stringify(r) + " / " + JSON.stringify(box));
        }
        shootWindow("en_" + row.prefix + "_gel_lamps_blue");
        translatorControl.loadLanguage(UserOpts.Chinese);
        shootWindow("zh_" + row.prefix + "_gel_lamps_blue");
        translatorControl.loadLanguage(UserOpts.English);

        // UV365 from blue: one lamp at a time, and the pop-up goes with blue.
        click(function() { return part(page, "light_" + EnumOBJ.UV365) });
        verify(part(page, "light_" + EnumOBJ.UV365).checked);
        lampsAre(lampUV365, "UV365 chosen");
        tryVerify(function() { return overlayDialog(window, "adaptBlueDialog") === null }, 5000, "the pop-up goes");
        idle();
        close();
        testProbe.setScaleRatio(1.0);
    }
    function shootWindow(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }

    // The image tab and back: the light goes out while the operator looks at the images and
    // comes back alone.
    function test_imageTabAndBackKeepsOneLamp() {
        open(EnumOBJ.AllAuthorityTS695_Auto);
        choose(EnumOBJ.UV302);
        lampsAre(lampMiniUV, "UV302 chosen");
        idle();
        click(function() { return part(window.mainPage.head, "imagesButton") });
        tryVerify(function() { return !page.visible });
        lampsAre(0, "on the image tab");
        click(function() { return part(window.mainPage.head, "captureButton") });
        tryVerify(function() { return page.visible }, 5000, "the capture tab again; open: " + openPopups());
        lampsAre(lampMiniUV, "back on the capture tab");
        verify(part(page, "light_" + EnumOBJ.UV302).checked);
        verify(!part(page, "light_" + EnumOBJ.White).checked);
        idle();
    }
}
