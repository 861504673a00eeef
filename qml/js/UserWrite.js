.pragma library
.import QtQuick.LocalStorage 2.15 as Sql
.import an.qt.MainCtrl 1.0 as Ctrl
.import "Popups.js" as Popups
// Writes of the user store "UserInfoDB" (users, roles, groups). The engine's transaction() drops
// a failed commit without a word (a read-only or immutable file, a full disk), so a change that
// never reached the file would be told and audited as done: the commit is made here, where its
// failure throws. A file that refuses writes is not tried at all: a refused commit leaves a
// journal behind that makes every later read fail until the file can be written again.

function dbGetHandle() {
    return Sql.LocalStorage.openDatabaseSync("UserInfoDB", "1.0", "Save user information", 1000000);
}

// Runs work(tx) in one transaction and commits it; all of it or nothing. Returns what work
// returns; throws the first error (the store's refusal included).
function commit(work) {
    var db = dbGetHandle();
    if (!Ctrl.MainCtrl.localStoreWritable("UserInfoDB"))
        throw new Error("the user store's file cannot be written");
    var error = null;
    var result;
    db.transaction(function(tx) {
        try {
            result = work(tx);
            tx.executeSql("COMMIT");
        } catch (err) {
            error = err;
            // A failed commit may have ended the transaction already.
            try {
                tx.executeSql("ROLLBACK");
            } catch (gone) {
            }
        }
    });
    if (error !== null)
        throw error;
    return result;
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
