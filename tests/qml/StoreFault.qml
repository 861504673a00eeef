import QtQuick 2.15

// A local-storage database that refuses the program's writes: its file immutable (refused before
// a write is tried), or held by another program's open read transaction (the program's commit
// waits for it and is refused). Made on one store at a time and undone whatever the test did.
// The test gives itself as test.
QtObject {
    property var test
    property string kind: ""
    property string store: ""

    function file(name) { return testProbe.appDir() + "/Databases/" + Qt.md5(name) + ".sqlite" }
    function scratch(what) { return testProbe.appDir() + "/" + Qt.md5(store) + "." + what }
    function exists(path) { return testProbe.run("sh", ["-c", "[ -e \"$0\" ] && echo yes", path]).trim() === "yes" }

    // The store's file refusing writes the way kind says ("immutable" or "held"); the test is
    // skipped where no immutable file can be made.
    function make(what, name) {
        kind = what;
        store = name;
        if (kind === "immutable") {
            testProbe.run("chattr", ["+i", file(store)]);
            // Root passes the permission bits, but not an immutable file.
            if (testProbe.run("sh", ["-c", "[ -w \"$0\" ] || echo refused", file(store)]).trim() !== "refused") {
                undo();
                test.skip("no immutable file here (chattr +i needs root on a file system that has it)");
            }
            return;
        }
        var script = "rm -f \"$1\" \"$2\" && touch \"$0\" || exit 1; "
                     + "{ ( printf 'BEGIN;\\nSELECT count(*) FROM sqlite_master;\\n.system touch \"%s\"\\n' \"$1\"; "
                     + "while [ -e \"$0\" ]; do sleep 0.05; done ) | sqlite3 -batch \"$3\" >/dev/null 2>&1; touch \"$2\"; } "
                     + "</dev/null >/dev/null 2>&1 & echo started";
        test.compare(testProbe.run("sh", ["-c", script, scratch("hold"), scratch("held"), scratch("released"), file(store)]),
                     "started\n");
        test.tryVerify(function() { return exists(scratch("held")) }, 10000, "the reader holds the store");
    }
    function undo() {
        if (kind === "immutable") {
            testProbe.run("chattr", ["-i", file(store)]);
        } else if (kind === "held") {
            testProbe.run("rm", ["-f", scratch("hold")]);
            test.tryVerify(function() { return exists(scratch("released")) }, 10000, "the reader lets go");
        }
        kind = "";
    }
}
