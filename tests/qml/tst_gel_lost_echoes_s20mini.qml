import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// The single-gel cabinet's page when the board loses the echo of the UV lamp it lit: the next
// light puts the UV lamp out, the capture and its row carry that light alone, and the
// program's end leaves no lamp lit.
LostEchoesCase {
    id: test
    name: "GelLostEchoesS20Mini"

    function setUpFile() {
        UserOpts.colorMarker = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ColorMarker);
        MainCtrl.lightAutoShutDown(255);
        lampOf = { 0: 1 << 11, 9: 1 << 12, 10: 1 << 13 };
    }
    function idle() {
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        tryVerify(function() { return !page.cameraDialog.visible && !page.aeDialog.visible && !page.afDialog.visible
                                      && !page.lensDialog.visible }, 60000, "the page is idle");
        closeMessages();
    }
    function setManual(button, name) {
        click(part(page, button));
        var popup = null;
        tryVerify(function() { popup = overlayDialog(window, name); return popup && popup.opened }, 5000, name);
        if (popup.isAuto)
            click(findChild(popup.contentItem, "manualButton"));
        overlayDialog(window, name).close();
        tryVerify(function() { return overlayDialog(window, name) === null }, 5000);
    }

    function test_lostLightEcho_data() {
        // The program's end closes the camera: it comes last.
        return [
            { tag: "UV302 lost, white chosen, left by Back", way: "back" },
            { tag: "UV302 lost, white chosen, the program's end", way: "exit" }
        ];
    }
    function test_lostLightEcho(row) {
        openPage();
        verify(page.singleGel, "the single-gel cabinet");
        idle();
        // Both pop-ups by hand: the capture is taken at the first preview frame it can.
        setManual("exposureButton", "exposureSettingDialog");
        setManual("focusButton", "focusSettingDialog");
        tryVerify(function() { return !page.exposureAuto && !page.focusAuto });
        agreeOn(EnumOBJ.White, "on entering");

        loseNextEcho(0xF1, 0x22, row.tag);
        chooseLight(EnumOBJ.UV302);
        lampsAre(lampOf[EnumOBJ.UV302], "the light whose echo was lost");
        missTold("the lost echo");
        noFalseLight("the miss told");

        chooseLight(EnumOBJ.White);
        agreeOn(EnumOBJ.White, "white chosen after the miss");
        idle();
        agreeOn(EnumOBJ.White, "the page settled under white");

        var count = page.imageModel.count;
        clickOnPage("captureButton");
        capturedAs(count, "_White", "the capture");
        wayOut(row.way);
    }
}
