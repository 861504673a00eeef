import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.EnumOBJ 1.0

// The flat-field calibration on a small volume of its own (a tmpfs over CorrectionData, mounted in
// this process's own mount namespace, which ctest gives it): a volume that cannot hold a copy of
// the calibration in force, or that cannot be written, refuses the run with a message saying why,
// before anything changes: references byte for byte, camera settings, switch. With room made, a
// run cut short puts the calibration of before back whole. A volume that holds the set-aside but
// not the run's reference (or turns read-only once the run began) ends the run with a message
// saying what failed, and the calibration of before is back in place byte for byte.
ShellTestCase {
    id: test
    name: "GelFlatFieldRoom"
    property var window: null
    property var page: null
    property string volume: ""
    property bool mounted: false

    readonly property string noRoom: "There is not enough room on the disk to set the current calibration aside, so the calibration does not start. The previous calibration is kept; free some space and calibrate again."
    readonly property string unwritable: "The current calibration cannot be set aside (its folder cannot be written), so the calibration does not start. The previous calibration is kept."
    readonly property string noRoomForReference: "There is not enough room on the disk to store the flat-field reference, so the calibration has stopped. The previous calibration is kept; free some space and calibrate again."
    readonly property string referenceUnwritable: "The flat-field reference cannot be stored (its folder cannot be written), so the calibration has stopped. The previous calibration is kept."

    function sh(script) { return testProbe.run("sh", ["-c", script, "sh", volume]) }
    function setUpFile() {
        UserOpts.autoMatchFilter = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_AutoMatchFilter);
        UserOpts.colorMarkerVisible = false;
        testProbe.setCabinetSample(false);
        volume = testProbe.appDir() + "/CorrectionData";
        // Only in a mount namespace of this process's own: a mount here must not reach the machine.
        if (testProbe.run("sh", ["-c", "echo \"$TAVRILL_OWN_MOUNTS\""]).trim() === "1")
            mounted = sh("mkdir -p \"$1\" && mount -t tmpfs -o size=64m tmpfs \"$1\" && echo mounted").trim() === "mounted";
        window = makeWindow(true);
        page = window.mainPage.body.pages[3];
        wizard().stepInterval = 150;
        MainCtrl.lightAutoShutDown(255);
        click(part(window.mainPage.body.homePage, "gelButton"));
        tryVerify(function() { return page.previewing }, 10000, "the preview runs");
        idle();
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
    }
    function tearDownFile() {
        translatorControl.loadLanguage(UserOpts.English);
        if (page.entered)
            leaveCapturePage(window, page);
        testProbe.setCabinetSample(true);
        window.destroy();
        if (mounted)
            sh("umount -l \"$1\"");
    }
    function cleanupEach() {
        translatorControl.loadLanguage(UserOpts.English);
        var dialog;
        while ((dialog = overlayDialog(window, "customMessageDialog")) !== null) {
            dialog.close();
            tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
        }
        if (wizard().active)
            wizard().cancel();
    }

    function wizard() { return findChild(page, "flatFieldWizard") }
    function idle() {
        tryVerify(function() { return !page.cameraDialog.visible && !page.filterDialog.visible && !page.aeDialog.visible
                                      && !page.cameraBar.aeOn }, 20000, "the page is idle");
    }
    function message() {
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog && dialog.opened }, 15000,
                  "a message opens");
        return dialog;
    }
    function answer(button) {
        var dialog = overlayDialog(window, "customMessageDialog");
        click(function() { return findChild(overlayDialog(window, "customMessageDialog").contentItem, button) });
        tryVerify(function() { return overlayDialog(window, "customMessageDialog") !== dialog });
    }
    function shoot(name) {
        settle(window.contentItem);
        var path = testProbe.screensDir() + "/" + name + ".png";
        var saved = null;
        verify(window.contentItem.parent.grabToImage(function(result) { saved = result.saveToFile(path) }));
        tryVerify(function() { return saved !== null }, 5000);
        verify(saved, path);
    }
    // A run that succeeded closes the panel.
    function clickStart() {
        if (!page.ffcVisible)
            click(part(page, "ffcButton"));
        click(part(page, "ffcStartButton"));
    }
    function startRun() {
        clickStart();
        verify(message().bodyText.indexOf("Flat field correction is about to begin") === 0);
        answer("yesButton");
    }
    // Every reference file's checksum, and what else the volume holds beside them.
    function references() { return sh("cd \"$1\" && sha256sum *.data && ls -A") }
    function checksums() { return sh("cd \"$1\" && sha256sum *.data") }
    function settings() {
        CamOpts.loadCurGelTSCamOpts();
        return [CamOpts.gelTSCurBinning, CamOpts.gelTSCurExposurePre, CamOpts.gelTSCurGain, CamOpts.gelTSCurGainIndex];
    }
    function noteExists() {
        return testProbe.run("sh", ["-c", "test -e \"$1\" && echo yes", "sh", testProbe.appDir() + "/Ini/beforeCalibration.ini"]).trim() === "yes";
    }

    // The calibration in force that the refused runs must leave: a whole run on the volume.
    function test_a_calibrationOnTheVolume() {
        if (!mounted)
            skip("no mount namespace of its own here, or mounting is not permitted: the small volume cannot be made");
        startRun();
        tryVerify(function() { return wizard().step === -1 || !wizard().active }, 60000, "the run ends");
        compare(wizard().status, "Calibration success");
        messageSaying(window, "Calibration Success!");
        answer("okButton");
        verify(MainCtrl.isAlreadyFFC());
        compare(sh("ls \"$1\"/*.data | wc -l").trim(), "8");
    }

    function test_b_aVolumeThatCannotHoldTheSetAsideRefusesTheRun_data() {
        return [
            // 64 MiB: room for the calibration (four references of 12 MB) and for the run's writes
            // one at a time, not for a copy of all four.
            { tag: "no room", text: noRoom, shot: "gel_ffc_no_room", fault: "true",
              mend: "mount -o remount,size=160m \"$1\"" },
            { tag: "read-only", text: unwritable, shot: "gel_ffc_cannot_write",
              fault: "mount -o remount,ro \"$1\"", mend: "mount -o remount,rw \"$1\"" },
        ];
    }
    function test_b_aVolumeThatCannotHoldTheSetAsideRefusesTheRun(row) {
        if (!mounted)
            skip("no mount namespace of its own here, or mounting is not permitted: the small volume cannot be made");
        verify(MainCtrl.isAlreadyFFC(), "the calibration in force");
        var before = references();
        var camera = settings();
        var correction = UserOpts.isFFCOpen;
        var status = wizard().status;
        sh(row.fault);
        var languages = [{ language: UserOpts.Chinese, prefix: "zh_1.0_" }, { language: UserOpts.English, prefix: "en_1.0_" }];
        for (var i = 0; i < languages.length; ++i) {
            translatorControl.loadLanguage(languages[i].language);
            clickStart();
            message();
            answer("yesButton");
            var dialog = message();
            compare(dialog.bodyText, qsTranslate("FlatFieldWizard", row.text));
            // Told in the operator's language.
            compare(dialog.bodyText === row.text, languages[i].language === UserOpts.English);
            verify(!wizard().active, "the run does not begin");
            shoot(languages[i].prefix + row.shot);
            answer("okButton");
        }
        compare(wizard().status, status);
        verify(!MainCtrl.isInFFC());
        compare(references(), before);
        compare(settings(), camera);
        verify(!noteExists(), "no camera settings noted for a run that did not begin");
        compare(UserOpts.isFFCOpen, correction);
        verify(MainCtrl.isAlreadyFFC());

        // Room made: the run begins, and cut short after its bright reference it leaves the
        // calibration of before whole, beside nothing.
        sh(row.mend);
        startRun();
        verify(wizard().active);
        tryVerify(function() { return wizard().halfPair }, 60000, "the bright reference is taken");
        click(part(page, "ffcCancelButton"));
        verify(!wizard().active);
        compare(references(), before);
        compare(settings(), camera);
        verify(!noteExists());
    }

    function test_c_aReferenceTheVolumeDoesNotTakeIsTold_data() {
        return [
            // Room for a copy of the calibration in force and 6 MiB more: the set-aside fits, the
            // run's first reference (12 MB) does not.
            { tag: "no room for the reference", text: noRoomForReference, shot: "gel_ffc_reference_no_room",
              before: "used=$(df -k --output=used \"$1\" | tail -1) && mount -o remount,size=$((used * 2 + 6144))k \"$1\"",
              during: "true", mend: "mount -o remount,size=160m \"$1\"" },
            { tag: "read-only once the run began", text: referenceUnwritable, shot: "gel_ffc_reference_cannot_write",
              before: "true", during: "mount -o remount,ro \"$1\"", mend: "mount -o remount,rw \"$1\"" },
        ];
    }
    function test_c_aReferenceTheVolumeDoesNotTakeIsTold(row) {
        if (!mounted)
            skip("no mount namespace of its own here, or mounting is not permitted: the small volume cannot be made");
        verify(MainCtrl.isAlreadyFFC(), "the calibration in force");
        var before = references();
        var sums = checksums();
        var camera = settings();
        var correction = UserOpts.isFFCOpen;
        compare(sh(row.before + " && echo done").trim(), "done");
        translatorControl.loadLanguage(UserOpts.Chinese);
        clickStart();
        message();
        answer("yesButton");
        verify(wizard().active, "the set-aside fits: the run begins");
        compare(sh(row.during + " && echo done").trim(), "done");
        var dialog = null;
        tryVerify(function() { dialog = overlayDialog(window, "customMessageDialog"); return dialog && dialog.opened }, 120000,
                  "the run meets the volume");
        // Told what failed, in the operator's language; not that the plate is uneven.
        compare(dialog.bodyText, qsTranslate("FlatFieldWizard", row.text));
        verify(dialog.bodyText !== row.text, "told in Chinese");
        shoot("zh_1.0_" + row.shot);
        answer("okButton");
        translatorControl.loadLanguage(UserOpts.English);
        verify(!wizard().active);
        compare(wizard().status, "Calibration failed");
        compare(checksums(), sums);
        compare(settings(), camera);
        verify(!noteExists());
        compare(UserOpts.isFFCOpen, correction);
        verify(MainCtrl.isAlreadyFFC());
        // The full volume holds nothing beside the references; a read-only one keeps the whole
        // set-aside until it can go.
        if (row.during === "true")
            compare(references(), before);

        // Writable again: a run cut short leaves the calibration of before and nothing beside it.
        sh(row.mend);
        startRun();
        verify(wizard().active);
        tryVerify(function() { return wizard().halfPair }, 60000, "the bright reference is taken");
        click(part(page, "ffcCancelButton"));
        verify(!wizard().active);
        compare(references(), before);
    }
}
