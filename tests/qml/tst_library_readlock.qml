import QtQuick 2.15
import QtTest 1.15
import an.qt.MainCtrl 1.0
import an.qt.EnumOBJ 1.0
import an.qt.UserOpts 1.0
import "qrc:/js/Library.js" as Lib

// Another program keeps every reader out of the experiment store (it holds the WAL index's read
// locks): the library's search ends within about the store's second, not SQLite's own ten, and
// says the store is busy; once the program lets go the same search lists the day again.
ShellTestCase {
    name: "LibraryReadLock"
    property var window: null
    property string today: Lib.defaultEnd(new Date())
    property string fifo: ""
    property string out: ""
    readonly property string file: testProbe.appDir() + "/Databases/Experiment.db"

    function setUpFile() {
        window = makeWindow(true);
        testProbe.addExperiment(EnumOBJ.Gel, today, "Held", 2, 420, 300);
        MainCtrl.expMode = EnumOBJ.Gel;
        window.mainPage.body.slot_ChangePage(6);
        tryCompare(libraryPage().dateModel, "count", 1);
        tryVerify(function() { return overlayDialog(window, "loadingDialog") === null }, 5000, "loading closes");
    }
    function tearDownFile() {
        if (fifo !== "" && outText().indexOf("done") < 0)
            release();
        window.destroy();
    }
    function libraryPage() { return window.mainPage.body.pages[6] }
    function outText() { return testProbe.run("cat", [out]) }

    // The holder keeps the readers out until release() writes into its pipe.
    function hold() {
        fifo = testProbe.appDir() + "/release-" + Date.now();
        out = fifo + ".out";
        testProbe.run("mkfifo", [fifo]);
        testProbe.run("sh", ["-c", "{ { cat '" + fifo + "'; } | \"$TAVRILL_READERS_HOLDER\" '" + file + "' > '" + out
                                   + "'; echo done >> '" + out + "'; } </dev/null >/dev/null 2>&1 & echo started"]);
        tryVerify(function() { return outText().indexOf("held") === 0 }, 15000, "the other program keeps the readers out");
    }
    function release() {
        testProbe.run("sh", ["-c", "echo go > '" + fifo + "'"]);
        tryVerify(function() { return outText().indexOf("done") >= 0 }, 15000, "the other program let go");
    }

    // Told in the interface's language only, which follows a change of language too.
    function test_searchUnderHeldReadLocksSaysBusySoon() {
        hold();
        var pressed = Date.now();
        click(part(libraryPage(), "searchButton"));
        var took = Date.now() - pressed;
        // About the store's second, far from SQLite's own ten.
        verify(took < 5000, took);
        compare(libraryPage().dateModel.count, 0);
        verify(part(libraryPage(), "emptyListText").visible);
        compare(part(libraryPage(), "emptyListText").text, "The experiment store cannot be read; the library cannot list the images.\n"
                + "The experiment store is busy (another program is using it) and cannot be read now: " + file);
        translatorControl.loadLanguage(UserOpts.Chinese);
        compare(part(libraryPage(), "emptyListText").text, "无法读取实验数据库，图库无法列出图像。\n"
                + "实验数据库正被另一程序使用，暂时无法读取：" + file);
        translatorControl.loadLanguage(UserOpts.English);
        release();

        click(part(libraryPage(), "searchButton"));
        tryCompare(libraryPage().dateModel, "count", 1);
        compare(libraryPage().storeError, "");
        verify(!part(libraryPage(), "emptyListText").visible);
    }
}
