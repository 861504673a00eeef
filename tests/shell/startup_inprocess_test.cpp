// Start-up of the controller and the main window in one process, on a model this program does
// not know: the window still loads, and the controller reports the machine error.
#include "camopts.h"
#include "ic_maincontrol.h"
#include "startup.h"
#include "testappdir.h"
#include "translatorcontrol.h"
#include "useropts.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Messages above info level seen while collectWarnings is installed;
// mainWindowLoadsWithoutWarnings clears it just before installing the handler.
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug and info output is allowed; warnings and worse are kept, so a single QML warning
    // during load fails the check.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}
} // namespace

// QtTest runs these slots in declaration order in one process, and they share the controller
// singleton: each slot starts from the state earlier ones left, such as the MachineErr that
// pagesWriteControllerProperties finds set.
class StartupInProcessTest : public QObject {
    Q_OBJECT

private slots:
    // Must run before initMachine or initDevice: the unknown values and NoErr are the singleton's
    // state as first built, and a second getInstance returns the same object.
    void controllerBeforeAnyModelIsRead()
    {
        IC_MainControl* ctrl = IC_MainControl::getInstance();
        QCOMPARE(IC_MainControl::getInstance(), ctrl);
        QCOMPARE(ctrl->machineName(), EnumOBJ::Unknow_MachineName);
        QCOMPARE(ctrl->authorityType(), EnumOBJ::Unknow_AuthorityType);
        QCOMPARE(ctrl->expMode(), EnumOBJ::Unknow_ExpMode);
        QCOMPARE(ctrl->errorCode(), EnumOBJ::NoErr);
    }

    void unknownModelWritesNoDefaults()
    {
        IC_MainControl* ctrl = IC_MainControl::getInstance();
        // machine.ini names S70 (written in main), so the model stays unknown and the authority
        // type with it.
        ctrl->initMachine();
        QCOMPARE(ctrl->machineName(), EnumOBJ::Unknow_MachineName);
        QCOMPARE(ctrl->authorityType(), EnumOBJ::Unknow_AuthorityType);
        const QString appDir = qEnvironmentVariable("TAVRILL_APP_DIR");
        // The Tucsen camera controller, taken by the main controller, stores the one display
        // setting it reads; no model default is written.
        QSettings user(appDir + QStringLiteral("/Ini/userOption.ini"), QSettings::IniFormat);
        user.beginGroup(QStringLiteral("UserOption"));
        // Exactly one key in the group; any model default written by initMachine would add keys
        // here or create camOption.ini.
        QCOMPARE(user.childKeys(), QStringList {QStringLiteral("histLevelPercent")});
        QVERIFY(!QFile::exists(appDir + QStringLiteral("/Ini/camOption.ini")));
    }

    void mainWindowLoadsWithoutWarnings()
    {
        registerQmlTypes();
        g_warnings.clear();
        // The handler is installed only around load and restored before any check, so QtTest's own
        // failure output does not end up in g_warnings.
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        // Allocated on the heap and deleted by hand below, so the singletons can be checked after
        // the engine that used them is gone.
        auto* engine = new QQmlApplicationEngine;
        addResourceImportPath(engine);
        TranslatorControl translatorControl;
        translatorControl.setEngine(QCoreApplication::instance(), engine);
        engine->rootContext()->setContextProperty(QStringLiteral("translatorControl"), &translatorControl);
        engine->rootContext()->setContextProperty(QStringLiteral("scaleRatio"), 1.0);
        engine->rootContext()->setContextProperty(QStringLiteral("demoVersion"), 0);
        engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
        qInstallMessageHandler(previous);
        QCOMPARE(engine->rootObjects().size(), 1);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
        QObject* window = engine->rootObjects().first();
        QCOMPARE(window->property("curUserName").toString(), QString());
        QCOMPARE(window->property("curGlobalFilterPos").toInt(), -1);
        QCOMPARE(window->property("visible").toBool(), true);

        // The engine must not take the process-wide singletons with it.
        QQmlComponent user(engine);
        // Reading both singletons from QML makes this engine hand them out; the QPointers below go
        // null if deleting the engine deletes them.
        user.setData("import QtQml 2.15\nimport an.qt.UserOpts 1.0\nimport an.qt.CamOpts 1.0\n"
                     "QtObject { property var u: UserOpts; property var c: CamOpts }",
                     QUrl());
        QScopedPointer<QObject> holder(user.create());
        QVERIFY2(holder, qPrintable(user.errorString()));
        QPointer<UserOpts> userOpts = UserOpts::getInstance();
        QPointer<CamOpts> camOpts = CamOpts::getInstance();
        QPointer<IC_MainControl> ctrl = IC_MainControl::getInstance();
        // The created object is destroyed first, while its engine still exists.
        holder.reset();
        delete engine;
        QVERIFY(userOpts);
        QVERIFY(camOpts);
        QVERIFY(ctrl);
    }

    void unknownModelIsTheMachineErrorInQml()
    {
        IC_MainControl* ctrl = IC_MainControl::getInstance();
        QSignalSpy changed(ctrl, &IC_MainControl::errorCodeChanged);
        // With S70 unknown, initDevice sets MachineErr; the spy must see exactly one change from
        // the NoErr left by earlier slots.
        ctrl->initDevice();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ctrl->errorCode(), EnumOBJ::MachineErr);
        // The message names the file and the value it read.
        const QString file = QDir::toNativeSeparators(qEnvironmentVariable("TAVRILL_APP_DIR") + QStringLiteral("/machine.ini"));
        // Chinese text, then " / ", then English; both halves quote the value read and the
        // native-separator path.
        QCOMPARE(ctrl->errorDetail(), QStringLiteral("仪器型号未知：\"S70\"（") + file + QStringLiteral("） / Unknown instrument model \"S70\" in ")
                                          + file);

        // A separate engine, made after the first was deleted, still reaches the same controller
        // through the MainCtrl singleton.
        QQmlEngine engine;
        QQmlComponent page(&engine);
        page.setData("import QtQml 2.15\nimport an.qt.MainCtrl 1.0\nimport an.qt.EnumOBJ 1.0\n"
                     "QtObject { property bool machineError: MainCtrl.errorCode === EnumOBJ.MachineErr\n"
                     "           property int authority: MainCtrl.authorityType }",
                     QUrl());
        QScopedPointer<QObject> object(page.create());
        QVERIFY2(object, qPrintable(page.errorString()));
        QCOMPARE(object->property("machineError").toBool(), true);
        QCOMPARE(object->property("authority").toInt(), int(EnumOBJ::Unknow_AuthorityType));
    }

    void pagesWriteControllerProperties()
    {
        IC_MainControl* ctrl = IC_MainControl::getInstance();
        // errorCode still holds MachineErr from the previous slot here, so writing NoErr below is
        // a real change of value.
        QSignalSpy errorChanged(ctrl, &IC_MainControl::errorCodeChanged);
        QSignalSpy modeChanged(ctrl, &IC_MainControl::expModeChanged);
        // A page clearing the error raises nothing.
        QVERIFY(ctrl->setProperty("errorCode", int(EnumOBJ::NoErr)));
        QCOMPARE(ctrl->errorCode(), EnumOBJ::NoErr);
        QCOMPARE(errorChanged.count(), 0);
        QVERIFY(ctrl->setProperty("expMode", int(EnumOBJ::WB)));
        // The second identical write must not signal again: two writes give a count of 1.
        QVERIFY(ctrl->setProperty("expMode", int(EnumOBJ::WB)));
        QCOMPARE(ctrl->expMode(), EnumOBJ::WB);
        QCOMPARE(modeChanged.count(), 1);
        // setProperty returns false for a property that cannot be written, and machineName must be
        // one of those.
        QVERIFY(!ctrl->setProperty("machineName", int(EnumOBJ::M_S60)));
    }

    // Pages write a property, then save it by its index; the enumerations travel as numbers.
    void pagesSaveOptionsByIndex()
    {
        // onCompleted runs inside create, so every write and save has been made once create
        // returns, before the QSettings below read the files back.
        QQmlEngine engine;
        QQmlComponent page(&engine);
        page.setData("import QtQml 2.15\nimport an.qt.UserOpts 1.0\nimport an.qt.CamOpts 1.0\n"
                     "QtObject { Component.onCompleted: {\n"
                     "  UserOpts.lastLoginUser = \"管理员\"; UserOpts.saveUserOptsByName(UserOpts.OPT_LastLoginUser)\n"
                     "  UserOpts.language = UserOpts.English; UserOpts.saveUserOptsByName(UserOpts.OPT_Language)\n"
                     "  CamOpts.autoFocusPosition = 2222; CamOpts.saveCamOptsByName(CamOpts.AutoFocusPosition)\n"
                     "  CamOpts.gelTSCurExposurePre = 12.5; CamOpts.saveCurGelTSCamOpts()\n"
                     "} }",
                     QUrl());
        QScopedPointer<QObject> object(page.create());
        QVERIFY2(object, qPrintable(page.errorString()));
        const QString appDir = qEnvironmentVariable("TAVRILL_APP_DIR");
        QSettings user(appDir + QStringLiteral("/Ini/userOption.ini"), QSettings::IniFormat);
        QCOMPARE(user.value(QStringLiteral("UserOption/lastLoginUser")).toString(), QStringLiteral("管理员"));
        // UserOpts.English is stored as its number, here 1, not as its name.
        QCOMPARE(user.value(QStringLiteral("UserOption/language")).toString(), QStringLiteral("1"));
        QSettings cam(appDir + QStringLiteral("/Ini/camOption.ini"), QSettings::IniFormat);
        QCOMPARE(cam.value(QStringLiteral("CamOption/AutoFocusPosition")).toString(), QStringLiteral("2222"));
        QCOMPARE(cam.value(QStringLiteral("CamOption/GelTSCurExposurePre")).toString(), QStringLiteral("12.5"));
    }

    void scaleRatioPerConfiguration()
    {
        // Expected scale per authority type: among these, 1.2 only for WBTS695_Manual,
        // GelAndWBTS695_Auto and AllAuthorityTSFL9BW_Auto; the Mini variants and the unknown type
        // stay at 1.0.
        const struct {
            int authorityType;
            double expected;
        } cases[] = {{EnumOBJ::WBTS, 1.0},
                     {EnumOBJ::WBQI, 1.0},
                     {EnumOBJ::AllAuthorityTS, 1.0},
                     {EnumOBJ::GelTS20BW, 1.0},
                     {EnumOBJ::WBTS695_Manual, 1.2},
                     {EnumOBJ::GelAndWBTS695_Auto, 1.2},
                     {EnumOBJ::AllAuthorityTSFL9BW_Auto, 1.2},
                     {EnumOBJ::WBTSFL9BWMini, 1.0},
                     {EnumOBJ::WBTS695Mini, 1.0},
                     {EnumOBJ::Unknow_AuthorityType, 1.0}};
        for (const auto& c : cases)
            QCOMPARE(scaleRatioFor(c.authorityType), c.expected);
    }
};

int main(int argc, char** argv)
{
    // Lives for the whole qExec; machine.ini names S70, a model the slots expect to be read as
    // unknown.
    TestAppDir appDir;
    appDir.writeMachine(QStringLiteral("S70"));
    QApplication app(argc, argv);
    StartupInProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_inprocess_test.moc"
