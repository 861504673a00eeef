// What start-up finds wrong with the application folder or the experiment store reaches the
// operator once the window is up, in the window's language. One fault per process, named by
// TAVRILL_STARTUP_FAULT: "damaged" (an Experiment.db whose header is overwritten), "readonly"
// (the application folder on a read-only mount, made in a mount namespace of this process, so
// that root cannot write it either) or "fresh" (a new folder holding only machine.ini, made
// immutable: nothing can be created in it, not even the experiment store).
#include "ic_maincontrol.h"
#include "mainwindow.h"
#include "startup.h"
#include "testappdir.h"
#include "translatorcontrol.h"
#include "useropts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray g_fault;
bool g_readOnly = false;
bool g_immutable = false;

QString appDir()
{
    return qEnvironmentVariable("TAVRILL_APP_DIR");
}

// A file that is not a database: the header overwritten, as a failing disk leaves it.
void writeDamagedStore()
{
    QDir().mkpath(appDir() + QStringLiteral("/Databases"));
    QFile file(appDir() + QStringLiteral("/Databases/Experiment.db"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(8192, char(0xA5)));
}

std::unique_ptr<QQmlApplicationEngine> loadWindow(TranslatorControl* translator)
{
    return loadMainWindow(translator, appDir());
}

// The first start of the folder, while it can still be written: the users are seeded.
int seed(int argc, char** argv)
{
    QApplication app(argc, argv);
    IC_MainControl::getInstance()->initMachine();
    registerQmlTypes();
    TranslatorControl translator;
    auto engine = loadWindow(&translator);
    return engine->rootObjects().size() == 1 ? 0 : 1;
}

// Beside the folder: a writable copy of its option files, laid over Ini/ so that each window
// of the test can be shown in the language it asks for (the option store is not under test).
QString spareIni(const QString& folder)
{
    return folder + QStringLiteral("-ini");
}

bool makeReadOnly(const QString& folder)
{
    const QString ini = folder + QStringLiteral("/Ini");
    QDir().mkpath(spareIni(folder));
    for (const QString& name : QDir(ini).entryList(QDir::Files))
        QFile::copy(ini + QLatin1Char('/') + name, spareIni(folder) + QLatin1Char('/') + name);
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray spare = QFile::encodeName(spareIni(folder));
    const QByteArray iniPath = QFile::encodeName(ini);
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
        && mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0
        && mount(spare.constData(), iniPath.constData(), nullptr, MS_BIND, nullptr) == 0;
}

// The start-up problems as the window tells them: each line's half in the interface's language
// (the folders of these tests hold no " / ").
QString inLanguage(const QString& problems, bool chinese)
{
    QStringList lines = problems.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const int middle = line.indexOf(QStringLiteral(" / "));
        if (middle >= 0)
            line = chinese ? line.left(middle) : line.mid(middle + 3);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class StartupStoreTest : public QObject {
    Q_OBJECT

    IC_MainControl* ctrl = nullptr;
    TranslatorControl* translator = nullptr;

    QObject* messageOn(QObject* window)
    {
        QObject* overlay = window->property("overlay").value<QObject*>();
        return overlay ? overlay->findChild<QObject*>(QStringLiteral("customMessageDialog")) : nullptr;
    }

    // The window as the program shows it after the devices came up; the message it opens.
    QString startWindowAndTakeMessage(std::unique_ptr<QQmlApplicationEngine>& engine, const QString& screenshot)
    {
        engine = loadWindow(translator);
        if (engine->rootObjects().size() != 1)
            return QStringLiteral("<no window>");
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        window->setProperty("visibility", QWindow::Windowed);
        window->resize(1280, 800);
        if (!QTest::qWaitForWindowExposed(window))
            return QStringLiteral("<window not shown>");
        emit ctrl->camInitFinish();
        QObject* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = messageOn(window)) && dialog->property("opened").toBool(); }, 10000))
            return QStringLiteral("<no message>");
        const QString text = dialog->property("bodyText").toString();
        QTest::qWait(0);
        QDir().mkpath(QStringLiteral(TAVRILL_SCREENS_DIR));
        // The window's root item holds the pages and the popups above them.
        const QString path = QStringLiteral(TAVRILL_SCREENS_DIR "/") + screenshot;
        QFile::remove(path);
        QQmlExpression grab(engine->rootContext(), window,
                            QStringLiteral("(function() { var root = contentItem.parent; root.width = width; root.height = height;"
                                           " return root.grabToImage(function(result) { result.saveToFile('%1') }) })()")
                                .arg(path));
        if (!grab.evaluate().toBool() || !QTest::qWaitFor([&] { return QFile::exists(path); }, 5000))
            return QStringLiteral("<no screenshot>");
        QMetaObject::invokeMethod(dialog, "accept");
        if (!QTest::qWaitFor([&] { return messageOn(window) == nullptr; }, 5000))
            return QStringLiteral("<message stays>");
        return text;
    }

private slots:
    void initTestCase()
    {
        if (g_fault == "fresh" && !g_immutable)
            QSKIP("no immutable folder here (chattr +i needs root on a file system that has it)");
        ctrl = IC_MainControl::getInstance();
        ctrl->initMachine();
        registerQmlTypes();
    }

    void startupErrorNamesTheFault()
    {
        const QString problems = ctrl->startupError();
        if (g_fault == "damaged") {
            QVERIFY2(problems.contains(QStringLiteral("The experiment store is damaged and left as it was: ")
                                       + QDir::toNativeSeparators(appDir() + QStringLiteral("/Databases/Experiment.db"))),
                     qPrintable(problems));
        } else if (g_fault == "fresh") {
            QVERIFY2(problems.contains(QStringLiteral("文件夹只读，无法写入：") + appDir() + QStringLiteral(" / The folder is read-only: ")
                                       + appDir()),
                     qPrintable(problems));
            // The store could not be made: it is told, not taken for an empty one.
            QVERIFY2(problems.contains(QStringLiteral("The experiment store cannot be read: ")), qPrintable(problems));
            QVERIFY(!QFileInfo::exists(appDir() + QStringLiteral("/Databases")));
        } else {
            QVERIFY2(problems.contains(QStringLiteral("The folder is read-only: ") + appDir()), qPrintable(problems));
            QVERIFY2(problems.contains(QStringLiteral("文件夹只读，无法写入：") + appDir()), qPrintable(problems));
            // A folder that cannot be written is no damaged store.
            QVERIFY2(!problems.contains(QStringLiteral("damaged")), qPrintable(problems));
        }
        // Told at start, the fault does not stand as the controller's error: the previews run.
        QCOMPARE(ctrl->errorCode(), EnumOBJ::NoErr);
    }

    void messageOnceTheWindowIsUp_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("lead");
        QTest::newRow("English") << int(UserOpts::English) << QStringLiteral("The program found a problem at start:");
        QTest::newRow("Chinese") << int(UserOpts::Chinese) << QStringLiteral("程序启动时发现问题：");
    }
    void messageOnceTheWindowIsUp()
    {
        QFETCH(int, language);
        QFETCH(QString, lead);
        if (g_fault == "fresh" && language != UserOpts::Chinese)
            QSKIP("a fresh folder keeps no language: its window comes up in the first one");
        // The window takes its language from the options, as at a start.
        UserOpts::getInstance()->setLanguage(UserOpts::LanguageType(language));
        UserOpts::getInstance()->saveUserOptsByName(UserOpts::OPT_Language);
        TranslatorControl windowTranslator;
        translator = &windowTranslator;
        std::unique_ptr<QQmlApplicationEngine> engine;
        const QString text = startWindowAndTakeMessage(
            engine, QStringLiteral("startup_%1_%2.png")
                        .arg(QString::fromLatin1(g_fault), language == UserOpts::Chinese ? QStringLiteral("zh") : QStringLiteral("en")));
        engine.reset();
        translator = nullptr;
        // Each fault once, in the window's language only.
        QCOMPARE(text, lead + QLatin1Char('\n') + inLanguage(ctrl->startupError(), language == UserOpts::Chinese));
    }

    // The library says the store cannot be read instead of "No images in this period.".
    void libraryTellsTheStoreCannotBeRead()
    {
        if (g_fault != "damaged")
            QSKIP("the damaged store only");
        UserOpts::getInstance()->setLanguage(UserOpts::English);
        UserOpts::getInstance()->saveUserOptsByName(UserOpts::OPT_Language);
        TranslatorControl windowTranslator;
        std::unique_ptr<QQmlApplicationEngine> engine = loadWindow(&windowTranslator);
        QCOMPARE(engine->rootObjects().size(), 1);
        QObject* page = engine->rootObjects().first()->findChild<QObject*>(QStringLiteral("GelImagesPage"));
        QVERIFY(page);
        QMetaObject::invokeMethod(page, "updateListView", Q_ARG(QVariant, true));
        QVERIFY2(page->property("storeError").toString().contains(QStringLiteral("The experiment store is damaged")),
                 qPrintable(page->property("storeError").toString()));
        QObject* empty = page->findChild<QObject*>(QStringLiteral("emptyListText"));
        QVERIFY(empty);
        const QString text = empty->property("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("The experiment store cannot be read; the library cannot list the images.\n")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("The experiment store is damaged")), qPrintable(text));
    }

    // Logging in does not depend on keeping "Remember": the folder's store refuses the write.
    void loginWorksOnAReadOnlyFolder()
    {
        if (!g_readOnly)
            QSKIP("the read-only folder only");
        UserOpts::getInstance()->setLanguage(UserOpts::English);
        UserOpts::getInstance()->saveUserOptsByName(UserOpts::OPT_Language);
        TranslatorControl windowTranslator;
        std::unique_ptr<QQmlApplicationEngine> engine = loadWindow(&windowTranslator);
        QCOMPARE(engine->rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        window->setProperty("visibility", QWindow::Windowed);
        window->resize(1280, 800);
        emit ctrl->camInitFinish();
        QObject* login = window->property("loginPage").value<QObject*>();
        QVERIFY(login);
        QTRY_VERIFY(login->property("initFinished").toBool());
        // The start-up message first.
        QTRY_VERIFY(messageOn(window));
        QMetaObject::invokeMethod(messageOn(window), "accept");
        QTRY_VERIFY(!messageOn(window));
        QMetaObject::invokeMethod(login, "chooseUser", Q_ARG(QVariant, QStringLiteral("admin")));
        if (QObject* remember = login->findChild<QObject*>(QStringLiteral("rememberBox")))
            remember->setProperty("checked", true);
        login->findChild<QObject*>(QStringLiteral("passwordField"))->setProperty("text", QStringLiteral("tarnu"));
        auto* button = login->findChild<QQuickItem*>(QStringLiteral("loginButton"));
        QVERIFY(button);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QObject* main = window->property("mainPage").value<QObject*>();
        QTRY_VERIFY(main->property("visible").toBool());
        QCOMPARE(window->property("curUserName").toString(), QStringLiteral("admin"));
    }
};

int main(int argc, char** argv)
{
    g_fault = qgetenv("TAVRILL_STARTUP_FAULT");
    if (argc > 1 && qstrcmp(argv[1], "--seed") == 0)
        return seed(1, argv);
    TestAppDir dir;
    dir.writeMachine(QStringLiteral("S60"));
    if (g_fault == "damaged") {
        writeDamagedStore();
    } else if (g_fault == "fresh") {
        g_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), dir.path()}) == 0;
    } else {
        // Seeded by a start of its own, then made read-only for this one.
        const pid_t child = fork();
        if (child == 0) {
            execl(argv[0], argv[0], "--seed", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "seeding start failed\n");
            return 1;
        }
        g_readOnly = makeReadOnly(dir.path());
        if (!g_readOnly) {
            std::fprintf(stderr, "no read-only mount here (needs a mount namespace)\n");
            return 1;
        }
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        StartupStoreTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    if (g_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), dir.path()});
    if (g_readOnly) {
        umount2(QFile::encodeName(dir.path() + QStringLiteral("/Ini")).constData(), MNT_DETACH);
        umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
        QDir(spareIni(dir.path())).removeRecursively();
    }
    return result;
}

#include "startup_store_test.moc"
