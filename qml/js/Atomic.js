.pragma library
.import an.qt.MainCtrl 1.0 as Ctrl
// Writes of a local-storage database that are whole and whose failure is known. The engine's
// transaction() commits whatever ran before an exception in its callback, and drops a failed
// commit without a word (a read-only or immutable file, a full disk, another program's reader
// that outlasts the wait): a write told as done that never reached the file. So the commit is
// made here, inside the callback, where its failure throws, and any failure rolls all of it
// back. A file that refuses writes is not tried at all: a refused commit leaves a journal behind
// that makes every later read fail until the file can be written again.

// Runs work(tx) in one transaction of db, the local-storage database opened as name, and commits
// it: all of it or nothing. Returns what work returns; throws the first error, the store's
// refusal included (then with `refused` set when the file refuses writes).
function run(name, db, work) {
    if (typeof name !== "string" || typeof work !== "function")
        throw new Error("Atomic.run needs the store's name, its database and the work");
    if (!Ctrl.MainCtrl.localStoreWritable(name)) {
        var refusal = new Error("the file of " + name + " cannot be written (read-only)");
        refusal.refused = true;
        throw refusal;
    }
    var error = null;
    var committed = false;
    var result;
    db.transaction(function(tx) {
        try {
            result = work(tx);
            tx.executeSql("COMMIT");
            committed = true;
        } catch (err) {
            error = err;
            // A failed commit, a full disk or an I/O error may have ended the transaction
            // already: the first error is the one to report.
            try {
                tx.executeSql("ROLLBACK");
            } catch (gone) {
            }
        }
    });
    if (error !== null)
        throw error;
    // The engine calls back only once its BEGIN went through.
    if (!committed)
        throw new Error("no transaction of " + name + " could be begun");
    return result;
}
