.pragma library
.import QtQuick.LocalStorage 2.15 as Sql
.import "Guard.js" as Guard
.import "UserWrite.js" as UserWrite
// Groups of "UserInfoDB". Group 1 ("Origin Group") is never deleted.

function dbGetHandle() {
    return Sql.LocalStorage.openDatabaseSync("UserInfoDB", "1.0", "Save group information", 1000000);
}

function tableExists() {
    var found = false;
    dbGetHandle().readTransaction(function(tx) {
        found = tx.executeSql("SELECT name FROM sqlite_master where type = 'table' and name = 'groupInfoTable'").rows.length > 0;
    });
    return found;
}

// Written only when the table is missing.
function dbInit() {
    try {
        if (tableExists())
            return;
        UserWrite.commit(function(tx) {
            tx.executeSql("CREATE TABLE IF NOT EXISTS groupInfoTable (id INTEGER PRIMARY KEY AUTOINCREMENT, groupName TEXT UNIQUE, "
                          + "create_time DATETIME DEFAULT CURRENT_TIMESTAMP)");
        });
    } catch (err) {
        console.log("Error creating table in database: " + err);
    }
}

// "Origin Group" as id 1, written only into an empty table. True when seeded.
function dbInitData() {
    dbInit();
    var rows = 0;
    dbGetHandle().readTransaction(function(tx) {
        rows = tx.executeSql("SELECT count(*) as n FROM groupInfoTable").rows.item(0).n;
    });
    if (rows > 0)
        return false;
    var seeded = false;
    UserWrite.commit(function(tx) {
        if (tx.executeSql("SELECT count(*) as n FROM groupInfoTable").rows.item(0).n > 0)
            return;
        console.log("Group Managerment table initialization start");
        tx.executeSql("INSERT INTO groupInfoTable (id, groupName) VALUES (?, ?)", [1, "Origin Group"]);
        console.log("Group Managerment table initialization end");
        seeded = true;
    });
    return seeded;
}

// The new id, or 0 (a duplicate name, a refusal; a store that refused it is told).
function dbInsert(groupName) {
    if (!Guard.has(Guard.currentUser(), "authGroupNew")) {
        Guard.refuse("新增组 " + groupName, "add group " + groupName);
        return 0;
    }
    var id = UserWrite.change("add group " + groupName, function(tx) {
        tx.executeSql("INSERT INTO groupInfoTable (groupName) VALUES (?)", [String(groupName)]);
        return parseInt(tx.executeSql("SELECT last_insert_rowid() as id").rows.item(0).id, 10);
    });
    return id === null ? 0 : id;
}

function dbReadAll(model) {
    var rows = [];
    dbGetHandle().readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT id, groupName, create_time FROM groupInfoTable order by id");
        for (var i = 0; i < rs.rows.length; ++i) {
            var r = rs.rows.item(i);
            rows.push({ id: r.id, groupName: r.groupName, createTime: r.create_time });
        }
    });
    if (model)
        for (var j = 0; j < rows.length; ++j)
            model.append(rows[j]);
    return rows;
}

function dbReadAllGroupName() {
    var names = [];
    dbGetHandle().readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT groupName FROM groupInfoTable order by id");
        for (var i = 0; i < rs.rows.length; ++i)
            names.push(rs.rows.item(i).groupName);
    });
    return names;
}

// Members of a group: {id, userName, name}.
function dbReadAllByGroupId(groupId, model) {
    var rows = [];
    dbGetHandle().readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT rowid, userName, name FROM userInfoTable where groupId = ? order by rowid",
                               [parseInt(groupId, 10)]);
        for (var i = 0; i < rs.rows.length; ++i) {
            var r = rs.rows.item(i);
            rows.push({ id: r.rowid, userName: r.userName, name: r.name });
        }
    });
    if (model)
        for (var j = 0; j < rows.length; ++j)
            model.append(rows[j]);
    return rows;
}

function nameOfGroup(groupId) {
    var name = String(groupId);
    dbGetHandle().readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT groupName FROM groupInfoTable where id = ?", [groupId]);
        if (rs.rows.length > 0)
            name = rs.rows.item(0).groupName;
    });
    return name;
}

// True when written (a store that refused it is told). Needs authGroupEdit.
function dbUpdate(id, groupName) {
    var groupId = parseInt(id, 10);
    if (!Guard.has(Guard.currentUser(), "authGroupEdit")) {
        var old = nameOfGroup(groupId);
        return Guard.refuse("修改组 " + old, "edit group " + old);
    }
    return UserWrite.change("edit group " + groupId, function(tx) {
        tx.executeSql("update groupInfoTable set groupName = ? where id = ?", [String(groupName), groupId]);
        return true;
    }) === true;
}

// True when deleted (a store that refused it is told). Needs authGroupDelete; group 1 and a group with members are never deleted.
function dbDeleteRow(id) {
    var groupId = parseInt(id, 10);
    if (groupId === 1 || !Guard.has(Guard.currentUser(), "authGroupDelete")) {
        var old = nameOfGroup(groupId);
        return Guard.refuse("删除组 " + old, "delete group " + old);
    }
    if (dbGetUserNameByGroupId(groupId).length > 0)
        return false;
    return UserWrite.change("delete group " + groupId, function(tx) {
        tx.executeSql("delete from groupInfoTable where id = ?", [groupId]);
        return true;
    }) === true;
}

function dbGetUserNameByGroupId(id) {
    var names = [];
    dbGetHandle().readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT userName FROM userInfoTable where groupId = ?", [parseInt(id, 10)]);
        for (var i = 0; i < rs.rows.length; ++i)
            names.push(rs.rows.item(i).userName);
    });
    return names;
}
