.pragma library
.import QtQuick.LocalStorage 2.15 as Sql
.import "Atomic.js" as Atomic
.import "Popups.js" as Popups
// Writes of the user store "UserInfoDB" (users, roles, groups), each whole and its refusal known
// (Atomic): a change that never reached the file is neither told nor audited as done.

function dbGetHandle() {
    return Sql.LocalStorage.openDatabaseSync("UserInfoDB", "1.0", "Save user information", 1000000);
}

// Runs work(tx) in one transaction and commits it; all of it or nothing. Returns what work
// returns; throws the first error (the store's refusal included).
function commit(work) {
    return Atomic.run("UserInfoDB", dbGetHandle(), work);
}

// A change the operator asked for (what: its log text). Returns what work returns, or null when
// the store refused it: logged and told as a refused settings save is; nothing of it is kept.
function change(what, work) {
    try {
        return commit(work);
    } catch (err) {
        console.log("User store refused " + what + ": " + err);
        Popups.notify("qrc:/Image/error.png", qsTr("Error"), qsTr("Save failed: the user store could not be written."));
        return null;
    }
}
