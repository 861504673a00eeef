import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import an.qt.EnumOBJ 1.0

// The Western-blot page (either camera) when the operator's image folder takes no copy: a
// read-only share, and a stick pulled between the marker and the sample. Every picture of the
// capture is on disk, listed and in the row as in a sound capture; the operator is warned once,
// with the folder and the cause, and no error is raised. A merge made on the page is kept and
// told the same way.
WBPageCase {
    id: test
    // Prefix of the screenshot of the warning.
    property string shotName: ""
    // Which camera the cabinet has (the machine the test runs on).
    property bool kestrix: false
    property string stick: ""
    property string share: ""
    CopyFaults { id: faults; test: test }

    function setUpFile() {
        // A marker frame, the sample and their merge.
        UserOpts.markerCapture = false;
        UserOpts.saveUserOptsByName(UserOpts.OPT_MarkerCapture);
        stick = testProbe.appDir() + "/stick";
        share = stick + "/images";
        testProbe.run("mkdir", ["-p", share]);
        UserOpts.imageSavePath = share;
        UserOpts.saveUserOptsByName(UserOpts.OPT_ImageSavePath);
        setUpPage();
    }
    function tearDownFile() {
        faults.writable(share);
        faults.writable(stick);
        tearDownPage();
    }

    // Captures with the page's buttons; the three pictures (marker, sample, merge) are listed
    // and kept, the row names marker and sample, and one warning names folder.
    function captureKeepsEverything(folder, shot) {
        var count = page.imageModel.count;
        capture();
        var text = faults.copyWarning(window, shot);
        faults.verifyWarning(text, folder);
        tryVerify(function() { return page.captureFinished }, 30000, "the capture ends");
        compare(page.imageModel.count, count + 3);
        var names = [];
        for (var i = count; i < page.imageModel.count; ++i) {
            var path = page.imageModel.get(i).path;
            verify(faults.fileExists(path), path);
            names.push(faults.nameOf(path));
        }
        var row = faults.rowNames("WesternBlotExperiment", faults.folderOf(page.imageModel.get(count).path));
        compare(row.length, 2, row.join(","));
        for (i = 0; i < row.length; ++i)
            verify(names.indexOf(row[i]) >= 0 || names.indexOf(row[i].replace(".tif", "_OE.tif")) >= 0, row[i]);
        compare(MainCtrl.errorCode, EnumOBJ.NoErr);
        // Told once for the capture, not once per picture.
        wait(200);
        compare(overlayDialog(window, "customMessageDialog"), null);
    }

    function test_a_readOnlyShare() {
        compare(MainCtrl.isKestrix, kestrix);
        if (!faults.readOnly(share))
            skip("no read-only folder can be made here");
        setSingle(300);
        captureKeepsEverything(share, shotName);
        faults.writable(share);
    }

    function test_b_stickPulledBetweenMarkerAndSample() {
        click(part(page, "backButton"));
        settlePreview();
        // The sample's exposure leaves the time to pull the stick after the marker.
        setSingle(60000);
        // Pulled as the board puts the light out (power off, 0xC1) after the marker: the capture
        // has the board's answer, and goes on to the sample, only once the stick is gone.
        var runs = testProbe.boardActionsRun();
        faults.pullBefore(0xF2, 0xC1, share, stick);
        captureKeepsEverything(stick, "");
        compare(testProbe.boardActionsRun(), runs + 1, "pulled between the marker and the sample");
        faults.writable(stick);
    }

    // Ticks the capture's first two frames and merges them with the page's button; the merged
    // picture's path once it is listed.
    function mergeTwoFrames() {
        var frames = [];
        for (var i = 0; i < page.imageModel.count; ++i)
            if (page.imageModel.get(i).file === "")
                frames.push(i);
        verify(frames.length >= 2, "two frames listed");
        var count = page.imageModel.count;
        clickEntryCheck(page, frames[0]);
        clickEntryCheck(page, frames[1]);
        click(part(page, "mergeButton"));
        tryVerify(function() { return page.imageModel.count === count + 1 }, 10000, "the merge is listed");
        return page.imageModel.get(count).path;
    }
    // A merge whose copy the experiment's read-only folder in the share refuses is kept and
    // listed like any, and told once with that folder; copied, it is not told.
    function test_c_mergeKeptWhenItsCopyFails() {
        testProbe.run("mkdir", ["-p", share]);
        setSingle(300);
        capture();
        tryVerify(function() { return page.captureFinished }, 30000, "the capture ends");
        compare(overlayDialog(window, "customMessageDialog"), null, "the capture was copied");
        var first = page.imageModel.get(0).path;
        var copies = faults.folderOf(first.replace(/.*\/Images\//, share + "/"));
        verify(faults.fileExists(copies + faults.nameOf(first)), copies);
        var folder = copies.substring(0, copies.length - 1);
        if (!faults.readOnly(folder))
            skip("no read-only folder can be made here");

        var merged = mergeTwoFrames();
        var texts = takeMessages(window);
        faults.writable(folder);
        compare(texts.length, 1, texts.join(" | "));
        faults.verifyWarning(texts[0], folder);
        verify(faults.fileExists(merged), merged);
        verify(!faults.fileExists(copies + faults.nameOf(merged)), merged);
        compare(MainCtrl.errorCode, EnumOBJ.NoErr);

        merged = mergeTwoFrames();
        compare(overlayDialog(window, "customMessageDialog"), null, "the merge was copied");
        verify(faults.fileExists(copies + faults.nameOf(merged)), merged);
    }
}
