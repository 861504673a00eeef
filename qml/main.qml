import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import an.qt.EnumOBJ 1.0
import an.qt.UserOpts 1.0
import an.qt.CamOpts 1.0
import an.qt.MainCtrl 1.0
import "components"
import "pages"
import "js/Popups.js" as Popups
import "js/Audit.js" as Audit
import "js/ATDatabase.js" as ATJS
import "js/FaultText.js" as FaultText

// The one window of the program: the login page until somebody logs in, then the main page.
ApplicationWindow {
    id: mainWindow

    // Name of the logged-in user, set by the login page.
    property string curUserName: ""
    // Filter-wheel position kept across the capture pages.
    property int curGlobalFilterPos: -1
    property alias loginPage: loginPage
    property alias mainPage: mainPage

    visible: true
    visibility: Window.Maximized
    width: 1280
    height: 800
    color: Style.windowColor
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint | Qt.WindowMaximizeButtonHint
    title: "Tavrill"
    font.family: Style.fontFamily

    function loggedIn(userName) {
        curUserName = userName;
        loginPage.visible = false;
        mainPage.visible = true;
        UserOpts.loadUserOptsByName(UserOpts.OPT_IsChangPathEveryTime);
        if (UserOpts.isChangPathEveryTime)
            mainPage.showImagePathDialog();
        // A device error at start-up keeps the experiments closed; nothing else does.
        if (loginPage.errorOccured || isDeviceError(MainCtrl.errorCode))
            mainPage.setHomePageEnable(true);
    }
    function isDeviceError(code) {
        return code !== EnumOBJ.NoErr && code !== EnumOBJ.WPSErr && code !== EnumOBJ.ReceiveErr
               && code !== EnumOBJ.SaveErr && code !== EnumOBJ.StoreErr && code !== EnumOBJ.Unknow_ErrorCode;
    }
    // The report runs in the background: its rows and, when it failed, the reason come when it
    // is done, whichever page is shown then.
    function reportFinished(ok, document, reason) {
        if (ok) {
            var folder = document.substring(0, document.lastIndexOf("/"));
            Audit.write(ATJS.ModuleType.System, "文件导出: " + folder, "Doc export: " + folder);
            return;
        }
        Audit.write(ATJS.ModuleType.System, "文件导出失败: " + document, "Doc export failed: " + document);
        Popups.message(overlay, "qrc:/Image/error.png", qsTr("Error"), qsTr("The report was not written.") + "\n" + FaultText.inLanguage(reason), false, 240);
    }
    // A captured or derived picture is kept in the program's own folder; only its copy is missing.
    function imageCopyFailed(detail) {
        Popups.message(overlay, "qrc:/Image/warning.png", qsTr("Warning"),
                       qsTr("The picture is saved, but it could not be copied into the image folder.") + "\n"
                       + FaultText.inLanguage(detail),
                       false, 260);
    }
    function imageWriteFailed(detail) {
        Popups.message(overlay, "qrc:/Image/error.png", qsTr("Error"),
                       qsTr("The picture could not be written.") + "\n" + FaultText.inLanguage(detail), false, 260);
    }
    function loggedOut() {
        loginPage.visible = true;
        mainPage.visible = false;
        loginPage.resetLoginPage();
    }

    // Dialogs that scripts open (signature, refusals, audit failures) live on this overlay.
    // Audit events a crash or an unwritable store left in the journal go into the store now.
    Component.onCompleted: {
        Popups.setHost(overlay);
        ATJS.dbResume();
    }
    // Every way out (the exit button, the login page's Cancel, closing the window) tries the
    // kept audit events once more; what the store still refuses stays in the journal.
    Connections {
        target: Qt.application
        function onAboutToQuit() { ATJS.dbFlushAtExit() }
    }

    // A close by the window manager (or a termination signal) takes the exit button's way out
    // once somebody has logged in: the experiment is left and its preview stopped, with the
    // sequence's bounded wait, before the program ends. On the login page it is its Cancel.
    Connections {
        target: mainWindow
        function onClosing(close) {
            if (!mainPage.visible) {
                Popups.setExitBegun(true);
                MainCtrl.beginExit();
                MainCtrl._TSCloseCamAndUnInit();
                return;
            }
            close.accepted = false;
            if (!mainPage.head.quitClicked)
                mainPage.head.runExitSequence();
        }
    }

    Connections {
        target: MainCtrl
        function onExportFinished(ok, document, reason) { mainWindow.reportFinished(ok, document, reason) }
        function onImageCopyFailed(detail) { mainWindow.imageCopyFailed(detail) }
        // A command told unanswered was carried out after all: its message no longer holds.
        function onBoardAnsweredLate(unit) { Popups.boardAnswered(unit) }
        // The capture was not taken; the operator chooses the light (or filter) again.
        function onCaptureHeldBack(filter) {
            Popups.boardFault(overlay, "capture", qsTr("Warning"), filter
                              ? qsTr("The cabinet did not confirm the filter wheel's position: nothing was captured. Choose the filter or the light again, then capture.")
                              : qsTr("The cabinet did not confirm its lamps: every lamp was put out and nothing was captured. Choose the light again, then capture."));
        }
        function onImageWriteFailed(detail) { mainWindow.imageWriteFailed(detail) }
        // The lens answered: told as what happened, not as a lens fault.
        function onAutofocusTooSlow(detail) {
            Popups.message(overlay, "qrc:/Image/warning.png", qsTr("Warning"), FaultText.inLanguage(detail), false, 240);
        }
        function onAutofocusRefused() {
            Popups.message(overlay, "qrc:/Image/warning.png", qsTr("Warning"),
                           qsTr("Autofocus did not run: the preview has stopped. Leave the page and enter it again, then try again."),
                           false, 240);
        }
        // Nothing of the search was kept and the lens is back where it stood.
        function onAutofocusFoundNothing(lightLost) {
            Popups.message(overlay, "qrc:/Image/warning.png", qsTr("Warning"),
                           lightLost ? qsTr("Autofocus stopped: the light went out. The lens went back where it was.")
                                     : qsTr("Autofocus found no focus: the frames show no contrast to rate. The lens went back where it was."),
                           false, 240);
        }
    }

    LoginPage {
        id: loginPage
        anchors.fill: parent
        visible: true
        onLoginAccepted: mainWindow.loggedIn(userName)
    }
    MainPage {
        id: mainPage
        anchors.fill: parent
        visible: false
        userName: mainWindow.curUserName
        onSig_Logout: mainWindow.loggedOut()
    }
}
