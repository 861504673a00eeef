.pragma library
// Message dialogs are made when needed on the window's overlay and destroyed when they close.

// The main window's overlay, set by the window when it is complete: the host of the dialogs
// that scripts open (the signature dialog, store refusals, audit-trail failures).
var hostOverlay = null;

function setHost(overlay) { hostOverlay = overlay }
function host() { return hostOverlay }

// Returns the dialog, or null when its component cannot be made (the guarded action then does
// not run).
function message(overlay, icon, title, text, cancelVisible, height) {
    return openDialog(overlay, icon, title, text, { cancelVisible: cancelVisible === true }, height);
}

function openDialog(overlay, icon, title, text, properties, height) {
    var component = Qt.createComponent("../dialogs/CustomMessageDialog.qml");
    if (component.status !== 1 /* Component.Ready */) {
        console.log("message dialog not available:", component.errorString());
        return null;
    }
    var dialog = component.createObject(overlay, properties);
    if (!dialog)
        return null;
    dialog.setSource(icon, title, text);
    if (height !== undefined)
        dialog.setHeight(height);
    dialog.closed.connect(function() { dialog.destroy(); });
    dialog.open();
    return dialog;
}

// A message on the main window from code that has no page of its own; null without a window.
function notify(icon, title, text) {
    if (!hostOverlay)
        return null;
    return message(hostOverlay, icon, title, text, false);
}

// The cabinet's board did not answer a command of a unit ("light", "filter", "lens", "door"): one
// message a unit at a time, which holds nothing up (a click meant for the page behind it reaches
// the page), closed by boardAnswered once every command it told of has been answered late after
// all: the cabinet then is as the operator asked, and the message would say otherwise.
var boardNotices = ({});
// Once the program's exit has begun, what the cabinet leaves unanswered on the way out is not
// told: the pages and their overlay are being torn down, and nobody is there to read it.
var exitBegun = false;

function setExitBegun(begun) { exitBegun = begun }

function boardFault(overlay, unit, title, text) {
    if (exitBegun) {
        console.log("exit begun, not told:", unit, text);
        return null;
    }
    var open = boardNotices[unit];
    if (open && open.text === text) {
        open.missed += 1;
        return open.dialog;
    }
    if (open)
        open.dialog.close();
    var dialog = openDialog(overlay, "qrc:/Image/warning.png", title, text, { cancelVisible: false, modal: false });
    if (!dialog)
        return null;
    var notice = { dialog: dialog, text: text, missed: 1 };
    boardNotices[unit] = notice;
    dialog.closed.connect(function() {
        if (boardNotices[unit] === notice)
            delete boardNotices[unit];
    });
    return dialog;
}

// A command of unit told missed was carried out after all (its echo came late).
function boardAnswered(unit) {
    var open = boardNotices[unit];
    if (!open)
        return;
    open.missed -= 1;
    if (open.missed <= 0) {
        delete boardNotices[unit];
        open.dialog.close();
    }
}
