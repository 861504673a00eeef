// The ways out of the program other than the exit button (the login page's Cancel, the window
// closed): each makes the last try for the audit events kept for a held store, and what the store
// still refuses stays in the journal for the next start instead of being logged as lost.
#include "auditjournal.h"
#include "ic_maincontrol.h"
#include "mainwindow.h"
#include "startup.h"
#include "testappdir.h"
#include "translatorcontrol.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sqlite3.h>

namespace {

// Every message of the process since the last clear, so a row can count what the program logged
// during its run.
QStringList g_messages;
// The handler that was installed before recordMessage; each message is passed on to it, so the
// test library still sees and prints everything.
QtMessageHandler g_previous = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_messages << text;
    if (g_previous)
        g_previous(type, context, text);
}

// How many recorded messages contain text; 0 when none do, and a message containing it twice still
// counts once.
int logged(const QString& text)
{
    int count = 0;
    for (const QString& message : g_messages)
        count += message.contains(text) ? 1 : 0;
    return count;
}

} // namespace

class AuditExitTest : public QObject {
    Q_OBJECT

    TestAppDir m_dir;
    TranslatorControl* m_translator = nullptr;

    std::unique_ptr<QQmlApplicationEngine> loadWindow() { return loadMainWindow(m_translator, m_dir.path()); }
    // The file QML local storage keeps the "AuditTrailDB" database in: the MD5 hex of its name
    // under Databases/, with ".sqlite".
    QString store() const
    {
        return m_dir.filePath(QStringLiteral("Databases/")
                              + QString::fromLatin1(QCryptographicHash::hash("AuditTrailDB", QCryptographicHash::Md5).toHex())
                              + QStringLiteral(".sqlite"));
    }

private slots:
    void initTestCase()
    {
        m_dir.writeMachine(QStringLiteral("S60"));
        IC_MainControl::getInstance()->initMachine();
        registerQmlTypes();
        m_translator = new TranslatorControl(this);
        // Installed after the setup above, so messages from earlier steps are not recorded.
        g_previous = qInstallMessageHandler(recordMessage);
        // The window of an earlier start makes the store.
        QCOMPARE(loadWindow()->rootObjects().size(), 1);
        QVERIFY(QFileInfo::exists(store()));
    }

    void wayOutKeepsWhatTheStoreRefuses_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("the login page's Cancel") << true;
        QTest::newRow("the window closed") << false;
    }
    // Each row starts with exactly one journal entry and the store locked, ends the program one
    // way, and expects that entry to stay in the journal.
    void wayOutKeepsWhatTheStoreRefuses()
    {
        QFETCH(bool, cancel);
        AuditJournal journal(m_dir.filePath(QStringLiteral("Databases")), QStringLiteral("AuditTrailDB"));
        QVERIFY(journal.clear());
        // append is taken to have succeeded when its result is not empty.
        QVERIFY(!journal.append({{QStringLiteral("module"), QVariantList{QStringLiteral("系统"), QStringLiteral("System")}},
                                 {QStringLiteral("chinese"), QStringLiteral("用户登录")},
                                 {QStringLiteral("english"), QStringLiteral("User Login")},
                                 {QStringLiteral("handler"), QStringLiteral("admin")},
                                 {QStringLiteral("time"), QStringLiteral("2030-01-01 00:00:00")}})
                     .isEmpty());
        // Another program holds the store from before the start to after the end.
        sqlite3* opened = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(store()).constData(), &opened), SQLITE_OK);
        // Closing lets go, whatever this row ends with.
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> holder(opened, sqlite3_close);
        // The exclusive transaction keeps the program from writing to the store. The journal entry
        // therefore cannot be stored at the start, nor on the last try at the way out.
        QCOMPARE(sqlite3_exec(holder.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Cleared after the lock is taken so the counts below see only this row's start and end.
        g_messages.clear();
        {
            std::unique_ptr<QQmlApplicationEngine> engine = loadWindow();
            QCOMPARE(engine->rootObjects().size(), 1);
            auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
            window->setProperty("visibility", QWindow::Windowed);
            window->resize(1280, 800);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // The start found the one held entry and kept it rather than losing it.
            QCOMPARE(logged(QStringLiteral("audit events kept in the journal: 1")), 1);
            QObject* login = window->property("loginPage").value<QObject*>();
            auto* button = login->findChild<QQuickItem*>(QStringLiteral("cancelButton"));
            QVERIFY(button);
            const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            // The program's own loop, which the way out ends.
            QTimer::singleShot(0, window, [&] {
                if (cancel)
                    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
                else
                    window->close();
            });
            QTimer deadline;
            deadline.setSingleShot(true);
            // Stays true unless the deadline fires; exit(1) then makes exec() return even though
            // the program never left.
            bool ended = true;
            connect(&deadline, &QTimer::timeout, [&] {
                ended = false;
                QCoreApplication::exit(1);
            });
            deadline.start(30000);
            QCoreApplication::exec();
            QVERIFY2(ended, "the way out ends the program");
        }
        // The way out tried the refused entry once more and reported it kept, never lost.
        QCOMPARE(logged(QStringLiteral("audit event kept for the next start: System, User Login, admin")), 1);
        QCOMPARE(logged(QStringLiteral("lost audit event")), 0);
        // Still one entry, not zero and not a duplicate, for the next start.
        QCOMPARE(journal.entries().size(), 1);
    }
};

// A QApplication instance must exist before the test object, because the rows call
// QCoreApplication::exec().
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AuditExitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "audit_exit_test.moc"
