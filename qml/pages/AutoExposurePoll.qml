import QtQuick 2.15
import an.qt.MainCtrl 1.0
import "../js/GelCapture.js" as Gel

// The poll that follows the camera's own automatic exposure until exposure and gain settle, one
// for every capture page: the first reading 1000 ms after the camera's automatic exposure is on,
// then every nextIntervalMs. Readings count and settle by the rules of GelCapture.js; a run that
// does not settle within its reading limit gives up. The page reads the camera (readExposure,
// readGain), sends each unsettled reading back to it and stores a settled one. A camera told not
// answering ends the run it follows: no reading of a camera that hands no frame over settles.
QtObject {
    id: poll
    // The camera's exposure and gain now.
    required property var readExposure
    required property var readGain
    // The FL9BW cameras settle on the exposure alone.
    property bool exposureOnly: false
    // The single-gel cabinet waits until exposure and gain repeat, on a frame of that exposure,
    // and never gives up.
    property bool untilRepeated: false
    property int nextIntervalMs: 500
    // The page's run is under way, from the moment it asks the camera for automatic exposure (the
    // poll itself starts only when the camera has switched it on).
    property bool runUnderWay: false

    // The readings that counted, newest last: {exposure, gain, frame, taken}.
    property var history: []
    property int polls: 0
    // Time polled since the last reading that counted.
    property int waitedMs: 0
    // Frames seen when the camera's automatic exposure was on and the poll began.
    property int startFrame: 0
    // Camera frames seen: two exposure readings agree only with a new frame between them.
    property int framesSeen: 0
    readonly property bool running: timer.running

    // Each reading, before it is judged further (the boxes show it).
    signal read(real exposure, int gain)
    // Not settled yet: the camera is to take the reading again.
    signal unsettled(real exposure, int gain)
    signal settled(real exposure, int gain)
    // The reading limit was reached without settling; the poll has stopped.
    signal gaveUp()
    // The camera was told not answering during the run (atStart: before it, with no frame
    // since); the poll has stopped.
    signal cameraStopped(bool atStart)
    // The camera was told not answering and has handed no frame over since: a run asked for now
    // would wait for frames that do not come. The page clears it when its preview starts anew.
    property bool cameraSilent: false

    property Connections camera: Connections {
        target: MainCtrl
        function onImageChanged() {
            ++poll.framesSeen;
            poll.cameraSilent = false;
        }
        function onCameraNotAnswering() {
            poll.cameraSilent = true;
            if (!poll.runUnderWay && !poll.running)
                return;
            poll.stop();
            poll.cameraStopped(false);
        }
    }
    // (Once the page's start of the run is done, so that the end is not undone by the start.)
    onRunUnderWayChanged: if (runUnderWay && cameraSilent) Qt.callLater(refuseOnSilentCamera)
    function refuseOnSilentCamera() {
        if (!runUnderWay || !cameraSilent)
            return;
        stop();
        cameraStopped(true);
    }
    property Timer timer: Timer { interval: 1000; onTriggered: poll.pollOnce() }

    function reset() {
        history = [];
        polls = 0;
        waitedMs = 0;
        timer.interval = 1000;
    }
    // The camera's automatic exposure is on: the first reading comes in a second.
    function start() {
        reset();
        startFrame = framesSeen;
        timer.restart();
    }
    function stop() {
        timer.stop();
        timer.interval = 1000;
    }
    function pollOnce() {
        // The latest frame's exposure first: a frame handed over after the exposure was read
        // has been judged by then (see Gel.aeSettled).
        var taken = MainCtrl.tucsenFrameExposure();
        var exposure = readExposure();
        var gain = Math.round(readGain());
        var isSettled = false;
        var givesUp = false;
        waitedMs += timer.interval;
        if (Gel.aeReadingCounts(history, framesSeen, waitedMs, exposure, startFrame, taken)) {
            waitedMs = 0;
            ++polls;
            var last = history.length > 0 ? history[history.length - 1] : null;
            isSettled = untilRepeated ? last !== null && last.frame < framesSeen && last.exposure === exposure
                                        && last.gain === gain && (taken < 0 || Math.abs(taken - exposure) <= 0.05)
                                      : Gel.aeSettled(history, exposure, gain, polls, exposureOnly, framesSeen, taken);
            // Given up on the reading after the limit, as one that counts without settling.
            givesUp = !isSettled && !untilRepeated && Gel.aeGivesUp(polls - 1);
            history = history.concat([{ exposure: exposure, gain: gain, frame: framesSeen, taken: taken }]);
        }
        read(exposure, gain);
        if (givesUp) {
            stop();
            gaveUp();
            return;
        }
        if (!isSettled) {
            unsettled(exposure, gain);
            timer.interval = nextIntervalMs;
            timer.restart();
            return;
        }
        stop();
        settled(exposure, gain);
    }
}
