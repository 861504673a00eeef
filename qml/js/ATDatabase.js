.pragma library
.import QtQuick.LocalStorage 2.15 as Sql
.import "Popups.js" as Popups
.import "Atomic.js" as Atomic
.import an.qt.UserOpts 1.0 as Options
.import an.qt.AuditJournal 1.0 as Journal
// The audit trail: one table of rows in the local-storage database "AuditTrailDB". Every
// audited event is stored twice, Chinese (languageId 0) and English (1); readers see one
// language. Every value reaches SQL as a bound parameter.

var ModuleType = {
    System: ["系统", "System"],
    Capture_Gel: ["采集/凝胶成像", "Capture/Gel"],
    Images_Gel: ["图库/凝胶成像", "Images/Gel"],
    Capture_Western: ["采集/发光成像", "Capture/WB"],
    Images_Western: ["图库/发光成像", "Images/WB"],
    Capture_Flu: ["采集/荧光成像", "Capture/Flu"],
    Images_Flu: ["图库/荧光成像", "Images/Flu"],
    Setting: ["设置", "Setting"]
};

var initialised = false;
// Set when the file fails SQLite's quick check at open: nothing is written into it then, so that
// what a recovery can still read is kept as it was found.
var damaged = false;
// Events whose rows could not be written yet (a full disk, another program holding the file):
// written, with their own time, before the next event, so that they are delayed instead of
// lost. Each is also in the journal beside the store (its entry id set) before it counts as
// kept, so that a crash or a kill does not take it; the journal's entries are read back at the
// next start. Those the journal did not take either are bounded: a store that stays unavailable
// keeps only the latest, and the operator is told of each one dropped.
var pending = [];
// Whether the journal's entries from before are among the pending ones.
var journalLoaded = false;
var kMaxPending = 1000;
var damageTold = false;
var busyTold = false;
var fullTold = false;
var refusedTold = false;
// While events are kept they are tried again on this timer, so that a free store gets them
// at once instead of at the next event (a kill in between would lose them).
var kRetryMs = 500;
// A retry does not wait for another program's lock: the window must not freeze twice a second.
var kRetryBusyTimeoutMs = 50;
var retryTimer = null;
var retryHost = null;
// The GUI thread waits about this long for another program's lock before it gives up (the
// engine's own default, five seconds per statement, freezes the window at every audited click).
var kBusyTimeoutMs = 1000;
// How much of the file the connection maps (the whole of it for any trail a cabinet keeps).
var kMappedBytes = 268435456;
// Checks of a file locked at start, each waiting kBusyTimeoutMs.
var kStartAttempts = 3;
var connectionReady = false;

// Once the window can show it (the store may be opened before the window is complete).
function tellDamaged() {
    if (damageTold)
        return;
    damageTold = Popups.notify("qrc:/Image/error.png", qsTr("Error"), damageText()) !== null;
}
function damageText() {
    return qsTr("The audit trail store is damaged; no audit event is written into it until it is repaired or replaced.");
}

// An event's text in the language the operator reads.
function shownText(chinese, english) {
    return Options.UserOpts.language === Options.UserOpts.Chinese ? String(chinese) : String(english);
}

function errorText(err) {
    return String(err && err.message !== undefined ? err.message : err);
}
// Another connection holds the file (SQLite's "database is locked").
function isBusy(err) {
    return /database is locked|database table is locked|database is busy/i.test(errorText(err));
}
// SQLite's "corrupt" and "not a database": the only failures that mean damage.
function isDamage(err) {
    return /malformed|not a database|corrupt/i.test(errorText(err));
}

// What the operator is told when a read failed with err.
function readFailureText(err) {
    if (damaged || isDamage(err))
        return damageText();
    if (isBusy(err))
        return qsTr("The audit trail store is busy (another program is using it); try again shortly.");
    return qsTr("The audit trail store cannot be read: ") + errorText(err);
}

// Opened once per engine: every open reads the database's settings file again, which cost as
// much as the page's own rows.
var handle = null;
function dbGetHandle() {
    if (handle !== null)
        return handle;
    var db = Sql.LocalStorage.openDatabaseSync("AuditTrailDB", "1.0", "Save AuditTrail information", 100000000);
    if (!connectionReady) {
        try {
            db.transaction(function(tx) {
                tx.executeSql("PRAGMA busy_timeout = " + kBusyTimeoutMs);
                // A count reads a whole index of the table: mapped, its pages are read in place
                // instead of copied out of the file one by one.
                tx.executeSql("PRAGMA mmap_size = " + kMappedBytes);
            });
            connectionReady = true;
        } catch (err) {
            console.log("AuditTrailDB busy_timeout not set: " + err);
        }
    }
    if (connectionReady)
        handle = db;
    return db;
}

function two(v) { return v < 10 ? "0" + v : String(v) }
function localTime() {
    var d = new Date();
    return d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) + " "
            + two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds());
}

// What PRAGMA quick_check makes of the file: { state: "sound", "damaged", "busy" (another
// connection holds it) or "unreadable", problems: [...] }. Reads every page, writes none.
function checkStore(db) {
    var problems = [];
    try {
        // The engine refuses a pragma in a read transaction; this one writes nothing either way.
        db.transaction(function(tx) {
            var rs = tx.executeSql("PRAGMA quick_check(5)");
            for (var i = 0; i < rs.rows.length; ++i) {
                var finding = String(rs.rows.item(i).quick_check);
                if (finding !== "ok")
                    problems.push(finding);
            }
        });
    } catch (err) {
        return { state: isBusy(err) ? "busy" : isDamage(err) ? "damaged" : "unreadable", problems: [errorText(err)] };
    }
    return { state: problems.length > 0 ? "damaged" : "sound", problems: problems };
}

// Checks the file and creates the table and the indexes the page's reads need (one language
// newest first, one language in a time range, one language of one handler). A file another
// program holds is checked again up to attempts times (default: once); when it stays held, or
// cannot be read, nothing is decided: the next use checks again.
function dbInit(attempts) {
    var tries = attempts === undefined ? kStartAttempts : Math.max(1, attempts);
    var check = null;
    for (var attempt = 0; attempt < tries; ++attempt) {
        check = checkStore(dbGetHandle());
        if (check.state !== "busy")
            break;
    }
    if (check.state === "damaged") {
        damaged = true;
        initialised = true;
        console.error("AuditTrailDB完整性检查失败，文件未作改动。 " + check.problems.join("; "));
        tellDamaged();
        return;
    }
    if (check.state !== "sound") {
        console.log("AuditTrailDB未能检查（" + (check.state === "busy" ? "被另一程序占用" : "无法读取") + "），稍后再试。 "
                    + check.problems.join("; "));
        return;
    }
    try {
        // Committed here: a table the engine's commit dropped would count as made.
        Atomic.run("AuditTrailDB", dbGetHandle(), function(tx) {
            tx.executeSql("CREATE TABLE IF NOT EXISTS AuditTrailTable (id INTEGER PRIMARY KEY AUTOINCREMENT, module TEXT, "
                          + "content TEXT, handler TEXT, dateTime DATETIME DEFAULT CURRENT_TIMESTAMP, languageId INTEGER)");
            tx.executeSql("CREATE INDEX IF NOT EXISTS AuditTrailLanguageId ON AuditTrailTable (languageId, id)");
            tx.executeSql("CREATE INDEX IF NOT EXISTS AuditTrailLanguageTime ON AuditTrailTable (languageId, dateTime)");
            tx.executeSql("CREATE INDEX IF NOT EXISTS AuditTrailLanguageHandler ON AuditTrailTable (languageId, handler)");
            // The journal entries whose rows are in, committed with the rows: entries a kill left
            // in the journal after their rows went in are not written twice.
            tx.executeSql("CREATE TABLE IF NOT EXISTS AuditTrailJournalled (entry TEXT PRIMARY KEY)");
        });
        initialised = true;
    } catch (err) {
        console.log("Error creating table in database: " + err);
        // A read-only folder still lets the rows be read: a table that is there is used.
        initialised = tableExists();
    }
}
function tableExists() {
    var found = false;
    try {
        dbGetHandle().readTransaction(function(tx) {
            found = tx.executeSql("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'AuditTrailTable'").rows.length > 0;
        });
    } catch (err) {
        console.log("Error reading table in database: " + err);
    }
    return found;
}
function ensureInit() {
    if (!initialised)
        dbInit(1);
}

function hasHandler(handler) {
    return handler !== undefined && handler !== null && String(handler) !== "";
}

// One row; nothing (undefined) without a handler; the new id, or 0 after logging the error.
function dbInsert(module, content, handler, languageId) {
    if (!hasHandler(handler))
        return undefined;
    ensureInit();
    if (damaged) {
        console.error("audit event not written, the store is damaged: " + module[1] + ", " + content + ", " + handler);
        return 0;
    }
    var id = 0;
    try {
        id = Atomic.run("AuditTrailDB", dbGetHandle(), function(tx) {
            return insertRow(tx, module, content, handler, languageId, localTime());
        });
    } catch (err) {
        console.log("Error insert table in database: " + err);
        return 0;
    }
    return id;
}
function insertRow(tx, module, content, handler, languageId, time) {
    var rs = tx.executeSql("INSERT INTO AuditTrailTable (module, content, handler, languageId, dateTime) VALUES(?, ?, ?, ?, ?)",
                           [module[languageId], String(content), String(handler), languageId, time]);
    return parseInt(rs.insertId, 10);
}

// The two rows of one event (Chinese, then English) in one transaction: both are stored or
// neither. Events kept from before are written first, each alone (insertEach): one refused for
// its own sake takes no other with it. An event the store cannot take now (a full disk, another
// program holding the file, a file that refuses writes, its commit refused) is kept for the next
// write and the operator told; any other failure loses it, logged as critical and told. Returns
// true when stored (committed); undefined without a handler.
function dbInsertPair(module, chinese, english, handler) {
    if (!hasHandler(handler))
        return undefined;
    ensureInit();
    if (damaged) {
        console.error("audit event not written, the store is damaged: " + module[1] + ", " + english + ", " + handler);
        tellDamaged();
        return false;
    }
    loadJournal();
    var event = { module: module, chinese: chinese, english: english, handler: handler, time: localTime() };
    if (!initialised) {
        keep(event, "the store was not ready (held by another program or unreadable)", "busy");
        return false;
    }
    try {
        var failed = Atomic.run("AuditTrailDB", dbGetHandle(), function(tx) { return insertEach(tx, pending.concat([event])) });
        var own = failed.length > 0 && failed[failed.length - 1].event === event ? failed.pop() : null;
        if (pending.length > failed.length)
            console.log("audit events kept before written: " + (pending.length - failed.length));
        written(failed);
        if (own === null)
            return true;
        lose(own.event, own.error);
        return false;
    } catch (err) {
        var kind = unavailability(err);
        if (kind !== "")
            keep(event, err, kind);
        else
            lose(event, err);
        return false;
    }
}
// Why the store cannot take any event now, to be tried again later: "busy" (another program
// holds the file), "full" (no room), "refused" (the file or its commit refuses writes); "" for a
// failure that trying again would not mend (a damaged file, a fault of the event's own).
function unavailability(err) {
    if (isBusy(err))
        return "busy";
    if (/full/i.test(errorText(err)))
        return "full";
    if (err && err.refused || isStoreFailure(err) && !isDamage(err))
        return "refused";
    return "";
}
// An event of this run the store did not take: logged as critical and told.
function lose(event, err) {
    console.error("Error insert table in database: " + err + " (lost audit event: " + moduleName(event) + ", " + event.english + ", "
                  + event.handler + ")");
    Popups.notify("qrc:/Image/error.png", qsTr("Error"), qsTr("The audit trail could not be written: ") + shownText(event.chinese, event.english));
}
// The English name of an event's module, for the log even when it has none.
function moduleName(event) {
    return event.module && event.module.length !== undefined ? String(event.module[1]) : String(event.module);
}
// Keeps event for a later write, in the journal first; when too many wait that the journal did
// not take, the oldest of those goes, and only that one is told as lost: a kept event is written
// later, with its own time. kind: why the store did not take it (unavailability).
function keep(event, err, kind) {
    console.error("Error insert table in database: " + err + " (audit event kept for the next write: " + moduleName(event) + ", "
                  + event.english + ", " + event.handler + ")");
    event.entry = Journal.AuditJournal.append({ module: event.module, chinese: String(event.chinese), english: String(event.english),
                                                handler: String(event.handler), time: event.time });
    if (event.entry === "")
        console.error("audit event not kept in the journal: " + Journal.AuditJournal.lastError() + " (" + moduleName(event) + ", "
                      + event.english + ", " + event.handler + ")");
    pending.push(event);
    if (pending.length > kMaxPending) {
        for (var i = 0; i < pending.length; ++i) {
            if (pending[i].entry)
                continue;
            var lost = pending.splice(i, 1)[0];
            console.error("lost audit event: " + moduleName(lost) + ", " + lost.english + ", " + lost.handler);
            Popups.notify("qrc:/Image/error.png", qsTr("Error"), qsTr("The audit trail could not be written: ") + shownText(lost.chinese, lost.english));
            break;
        }
    }
    startRetry();
    // Once while the store stays unavailable: a message at every click would bury the window.
    if (kind === "busy") {
        if (!busyTold)
            busyTold = Popups.notify("qrc:/Image/warning.png", qsTr("Warning"),
                                     qsTr("The audit trail store is busy (another program is using it); the event is kept and written as soon as the store answers again."))
                    !== null;
    } else if (kind === "full") {
        if (!fullTold)
            fullTold = Popups.notify("qrc:/Image/warning.png", qsTr("Warning"),
                                     qsTr("The audit trail cannot be written now (the disk is full); the event is kept and written as soon as there is room again."))
                    !== null;
    } else if (!refusedTold) {
        refusedTold = Popups.notify("qrc:/Image/warning.png", qsTr("Warning"),
                                    qsTr("The audit trail cannot be written now (its store refuses writes); the event is kept and written as soon as the store can be written again."))
                   !== null;
    }
}

// The retry timer lives on the main window's overlay (a script library owns no objects); without
// a window the kept events wait for the next event.
function startRetry() {
    var host = Popups.host();
    if (!host)
        return;
    // A new window (tests make several) brings a new overlay; the old timer went with the old one.
    if (retryTimer === null || retryHost !== host) {
        retryTimer = Qt.createQmlObject("import QtQuick 2.15; Timer { repeat: true }", host, "auditRetry");
        retryHost = host;
        retryTimer.interval = kRetryMs;
        retryTimer.triggered.connect(retryPending);
    }
    retryTimer.start();
}
function stopRetry() {
    if (retryTimer !== null && retryHost === Popups.host())
        retryTimer.stop();
}
function retryPending() {
    if (pending.length === 0 || damaged) {
        stopRetry();
        return;
    }
    setBusyTimeout(kRetryBusyTimeoutMs);
    try {
        dbFlushPending();
    } finally {
        setBusyTimeout(kBusyTimeoutMs);
    }
    if (pending.length === 0)
        stopRetry();
}
function setBusyTimeout(ms) {
    if (!connectionReady)
        return;
    try {
        dbGetHandle().transaction(function(tx) { tx.executeSql("PRAGMA busy_timeout = " + ms) });
    } catch (err) {
        console.log("AuditTrailDB busy_timeout not set: " + err);
    }
}

// Writes the events kept from before, if any and if the store takes them now.
function dbFlushPending() {
    loadJournal();
    if (pending.length === 0 || damaged)
        return;
    ensureInit();
    if (!initialised)
        return;
    try {
        var failed = Atomic.run("AuditTrailDB", dbGetHandle(), function(tx) { return insertEach(tx, pending) });
        console.log("audit events kept before written: " + (pending.length - failed.length));
        written(failed);
    } catch (err) {
        console.log("audit events still kept: " + pending.length + " " + err);
    }
}
// The kept events are in the store, but for the failed ones (insertEach), which were refused for
// their own sake: the journal is emptied. The entry ids stay in the store (a short row for each
// event that ever waited): a kill before the journal is emptied, or an older copy of it put back,
// finds them there. A failed event from the journal is set aside beside it, where a person can
// read it; one of this run that was kept only here is lost, and told.
function written(failed) {
    var journalled = false;
    var leftInJournal = false;
    for (var i = 0; i < pending.length; ++i)
        journalled = journalled || !!pending[i].entry;
    for (var f = 0; failed && f < failed.length; ++f) {
        var event = failed[f].event;
        if (!event.entry) {
            console.error("lost audit event: " + moduleName(event) + ", " + event.english + ", " + event.handler + " (" + failed[f].error + ")");
            Popups.notify("qrc:/Image/error.png", qsTr("Error"), qsTr("The audit trail could not be written: ") + shownText(event.chinese, event.english));
        } else if (Journal.AuditJournal.setAside(event)) {
            console.error("audit event set aside in " + Journal.AuditJournal.rejectedPath() + ": " + moduleName(event) + ", " + event.english
                          + ", " + event.handler + " (" + failed[f].error + ")");
        } else {
            // Still in the journal: the next start meets it again.
            leftInJournal = true;
            console.error("audit event left in the journal: " + moduleName(event) + ", " + event.english + ", " + event.handler + " ("
                          + failed[f].error + "; " + Journal.AuditJournal.lastError() + ")");
        }
    }
    pending = [];
    busyTold = false;
    fullTold = false;
    refusedTold = false;
    stopRetry();
    if (!journalled || leftInJournal)
        return;
    // Its entries are in the store with their ids when it cannot be emptied: they are skipped.
    if (!Journal.AuditJournal.clear())
        console.error("audit journal not emptied: " + Journal.AuditJournal.lastError());
}
// The journal's entries from before (a start after a crash, or after an exit that could not
// write them), ahead of any event of this run.
function loadJournal() {
    if (journalLoaded)
        return;
    journalLoaded = true;
    var kept = Journal.AuditJournal.entries();
    if (kept.length === 0)
        return;
    console.log("audit events kept in the journal: " + kept.length);
    pending = kept.concat(pending);
}
// At the start: the journal's events go into the store now, or as soon as it answers.
function dbResume() {
    loadJournal();
    if (pending.length === 0)
        return;
    retryPending();
    if (pending.length > 0)
        startRetry();
}
// At the program's end: a last try for the kept events; those the store still refuses stay in
// the journal for the next start. Only those the journal did not take either are lost with the
// process, and logged as lost.
function dbFlushAtExit() {
    dbFlushPending();
    for (var i = 0; i < pending.length; ++i) {
        var event = pending[i];
        if (event.entry)
            console.log("audit event kept for the next start: " + moduleName(event) + ", " + event.english + ", " + event.handler);
        else
            console.error("lost audit event: " + moduleName(event) + ", " + event.english + ", " + event.handler);
    }
    pending = [];
    // A run that goes on after all reads them back from the journal.
    journalLoaded = false;
    stopRetry();
}
// A failure of the store itself (held, full, damaged, not writable), which every event meets.
function isStoreFailure(err) {
    return isBusy(err) || isDamage(err) || /full|readonly|read-only|disk I\/O|unable to open|no such table|not authorized/i.test(errorText(err));
}
// Writes each event under a savepoint of its own, so that one refused for its own sake (a field
// missing, a value the store does not take) is rolled back alone and the others go in. Returns
// the refused ones, [{ event, error }], in order; a failure of the store is thrown for the caller
// to roll back the whole write.
function insertEach(tx, events) {
    var failed = [];
    for (var i = 0; i < events.length; ++i) {
        tx.executeSql("SAVEPOINT auditEvent");
        try {
            insertEvent(tx, events[i]);
            tx.executeSql("RELEASE auditEvent");
        } catch (err) {
            if (isStoreFailure(err))
                throw err;
            try {
                tx.executeSql("ROLLBACK TO auditEvent");
                tx.executeSql("RELEASE auditEvent");
            } catch (gone) {
                // The transaction ended with the statement: the store's failure, not the event's.
                throw err;
            }
            failed.push({ event: events[i], error: errorText(err) });
        }
    }
    return failed;
}
// Why an event cannot give its two rows ("" when it can).
function eventFault(event) {
    var module = event.module;
    if (!module || module.length !== 2 || typeof module[0] !== "string" || typeof module[1] !== "string")
        return "no module";
    if (!hasHandler(event.handler))
        return "no handler";
    return "";
}
// An event from the journal whose rows went in before (a kill before the journal was emptied)
// is not written again.
function insertEvent(tx, event) {
    var fault = eventFault(event);
    if (fault !== "")
        throw new Error("audit event not whole: " + fault);
    if (event.entry && tx.executeSql("SELECT 1 FROM AuditTrailJournalled WHERE entry = ?", [event.entry]).rows.length > 0)
        return;
    insertRow(tx, event.module, event.chinese, event.handler, 0, event.time);
    insertRow(tx, event.module, event.english, event.handler, 1, event.time);
    if (event.entry)
        tx.executeSql("INSERT INTO AuditTrailJournalled (entry) VALUES (?)", [event.entry]);
}

// The WHERE clause of the reads and its bound values. Times compare as text (the fixed format
// orders correctly); both bounds are inclusive.
function filterClause(startTime, endTime, handler, languageId) {
    var sql = " where languageId = ?";
    var args = [parseInt(languageId, 10) || 0];
    if (startTime !== undefined && startTime !== null && String(startTime) !== "") {
        sql += " and dateTime >= ?";
        args.push(String(startTime));
    }
    if (endTime !== undefined && endTime !== null && String(endTime) !== "") {
        sql += " and dateTime <= ?";
        args.push(String(endTime));
    }
    if (hasHandler(handler)) {
        sql += " and handler = ?";
        args.push(String(handler));
    }
    return { sql: sql, args: args };
}

// A whole number from 1 to max from a page count or a typed text; fallback when it is no number.
function clampPage(value, max, fallback) {
    var n = parseInt(String(value).trim(), 10);
    if (isNaN(n))
        return fallback;
    return Math.max(1, Math.min(n, Math.max(1, max)));
}
// Pages of size rows for total rows (0 when there are none).
function pageCount(total, size) {
    return total <= 0 ? 0 : Math.ceil(total / size);
}

// The columns as the page's rows name them; m_id is added per result.
var kRowColumns = "SELECT module, content, handler, dateTime AS operatingTime FROM AuditTrailTable";

// The rows of one read, each numbered from 1 in m_id.
function rowsOf(tx, sql, args) {
    var rows = [];
    var rs = tx.executeSql(sql, args);
    // The length is counted again at every read of it.
    var count = rs.rows.length;
    for (var i = 0; i < count; ++i) {
        var row = rs.rows.item(i);
        row.m_id = i + 1;
        rows.push(row);
    }
    return rows;
}
function readRows(sql, args) {
    ensureInit();
    var rows = [];
    dbGetHandle().readTransaction(function(tx) { rows = rowsOf(tx, sql, args) });
    return rows;
}

function pageRead(current, size, startTime, endTime, handler, languageId) {
    var pageSize = Math.max(1, Math.min(parseInt(size, 10) || 100, 1000));
    var page = clampPage(current, Number.MAX_SAFE_INTEGER, 1);
    var filter = filterClause(startTime, endTime, handler, languageId);
    return { sql: kRowColumns + filter.sql + " order by id DESC limit ? offset ?",
             args: filter.args.concat([pageSize, (page - 1) * pageSize]) };
}
function countRead(startTime, endTime, handler, languageId) {
    var filter = filterClause(startTime, endTime, handler, languageId);
    return { sql: "select count(*) as total from AuditTrailTable" + filter.sql, args: filter.args };
}

// One page of rows, newest first; m_id counts from 1 on every page. Appended to model when one
// is given; returned too.
function dbReadInfoByPage(current, size, startTime, endTime, handler, languageId, model) {
    var read = pageRead(current, size, startTime, endTime, handler, languageId);
    var rows = readRows(read.sql, read.args);
    if (model)
        for (var i = 0; i < rows.length; ++i)
            model.append(rows[i]);
    return rows;
}

// Rows under the filters; callback(count) is called before returning, and the count returned.
function dbCountByPage(startTime, endTime, handler, languageId, callback) {
    ensureInit();
    var read = countRead(startTime, endTime, handler, languageId);
    var count = 0;
    dbGetHandle().readTransaction(function(tx) { count = tx.executeSql(read.sql, read.args).rows.item(0).total });
    if (callback)
        callback(count);
    return count;
}

// dbReadInfoByPage and dbCountByPage in one read of the file: the page and its count agree
// even while events are written, and the file is taken once. { rows, total }.
function dbReadPage(current, size, startTime, endTime, handler, languageId, model) {
    ensureInit();
    var page = pageRead(current, size, startTime, endTime, handler, languageId);
    var count = countRead(startTime, endTime, handler, languageId);
    var result = { rows: [], total: 0 };
    dbGetHandle().readTransaction(function(tx) {
        result.rows = rowsOf(tx, page.sql, page.args);
        result.total = tx.executeSql(count.sql, count.args).rows.item(0).total;
    });
    if (model)
        for (var i = 0; i < result.rows.length; ++i)
            model.append(result.rows[i]);
    return result;
}

// Every row under the filters, newest first.
function dbReadInfo(startTime, endTime, handler, languageId) {
    var filter = filterClause(startTime, endTime, handler, languageId);
    var rows = readRows(kRowColumns + filter.sql + " order by id DESC", filter.args);
    console.log("查询结束");
    return rows;
}
