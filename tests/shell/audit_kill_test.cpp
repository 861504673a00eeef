// Audit events kept while another program holds the audit store, and the process killed before
// the store is free: the next start writes each of them, once. A start whose journal path is taken
// by something that is no regular file.
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include "filebytes.h"

namespace {

constexpr int kDeadlineMs = 120000;

QString storeBase(const QString& appDir)
{
    return appDir + QStringLiteral("/Databases/")
           + QString::fromLatin1(QCryptographicHash::hash("AuditTrailDB", QCryptographicHash::Md5).toHex());
}

// Another program's connection to the audit store.
class Store {
public:
    explicit Store(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_busy_timeout(m_db, 10000);
    }
    ~Store() { sqlite3_close(m_db); }
    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Rows of the audit table in one language whose text starts with lead; -1 when unreadable.
    int count(int languageId, const QString& lead)
    {
        sqlite3_stmt* statement = nullptr;
        int result = -1;
        if (sqlite3_prepare_v2(m_db, "SELECT count(*) FROM AuditTrailTable WHERE languageId = ? AND substr(content, 1, ?) = ?", -1,
                               &statement, nullptr)
            == SQLITE_OK) {
            const QByteArray text = lead.toUtf8();
            sqlite3_bind_int(statement, 1, languageId);
            sqlite3_bind_int(statement, 2, lead.size());
            sqlite3_bind_text(statement, 3, text.constData(), text.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                result = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

QProcessEnvironment baseEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));
    return env;
}

} // namespace

class AuditKillTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_runtime;
    QString m_appDir;

    // The program itself on the killed process's folder, until the journal is empty.
    void startProgramUntilTheJournalIsEmpty()
    {
        QProcess program;
        QProcessEnvironment env = baseEnvironment();
        env.insert(QStringLiteral("TAVRILL_APP_DIR"), m_appDir);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TAVRILL_EXECUTABLE), QStringList());
        QVERIFY(program.waitForStarted(kDeadlineMs));
        const QString journal = storeBase(m_appDir) + QStringLiteral(".journal");
        QVERIFY2(QTest::qWaitFor([&] { return readAll(journal).isEmpty() || program.state() != QProcess::Running; }, kDeadlineMs),
                 "the start writes the kept events");
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(kDeadlineMs);
    }

private slots:
    void cleanupTestCase()
    {
        if (!m_appDir.isEmpty())
            QDir(m_appDir).removeRecursively();
    }

    // A named pipe where the journal belongs (a read of it waits for a writer): the window comes
    // up all the same, the log says why the journal is not used, and the pipe is left as it was.
    void pipeAtTheJournalStopsNoStart()
    {
        QTemporaryDir appDir;
        QTemporaryDir runtime;
        QVERIFY(QDir().mkpath(appDir.filePath(QStringLiteral("Databases"))));
        QFile machine(appDir.filePath(QStringLiteral("machine.ini")));
        QVERIFY(machine.open(QIODevice::WriteOnly));
        machine.write("[Machine]\nMachineName=S60\n");
        machine.close();
        const QByteArray journal = QFile::encodeName(storeBase(appDir.path()) + QStringLiteral(".journal"));
        QCOMPARE(::mkfifo(journal.constData(), 0600), 0);

        QProcess program;
        QProcessEnvironment env = baseEnvironment();
        env.insert(QStringLiteral("TAVRILL_APP_DIR"), appDir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The render loop logs each frame: a rendered frame means the window loaded.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TAVRILL_EXECUTABLE), QStringList());
        QVERIFY(program.waitForStarted(kDeadlineMs));
        const QString log = appDir.filePath(QStringLiteral("logs/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                            + QStringLiteral(".txt"));
        const bool shown = QTest::qWaitFor([&] { return readAll(log).contains("Frame rendered") || program.state() != QProcess::Running; },
                                           kDeadlineMs);
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished(kDeadlineMs);
        QVERIFY2(shown && running, "the window comes up");
        QVERIFY2(readAll(log).contains("is not a regular file"), readAll(log).right(2000).constData());
        struct stat st {};
        QCOMPARE(::lstat(journal.constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    void keptEventsOutliveAKillAndAreWrittenOnce()
    {
        // The page-test runner on the gel page, as a process that can be killed.
        const QString childLog = m_work.filePath(QStringLiteral("child.log"));
        QProcess child;
        QProcessEnvironment env = baseEnvironment();
        env.insert(QStringLiteral("TAVRILL_TIME_SCALE"), QStringLiteral("0.02"));
        env.insert(QStringLiteral("TAVRILL_AUDIT_CHILD_LOG"), childLog);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(TAVRILL_PAGES_TEST), {QStringLiteral("-input"), QStringLiteral(TAVRILL_CHILD_QML)});
        QVERIFY(QTest::qWaitFor([&] { return readAll(childLog).startsWith("dir ") || child.state() == QProcess::NotRunning; },
                                kDeadlineMs));
        m_appDir = QString::fromUtf8(readAll(childLog).mid(4).split('\n').first());
        QVERIFY2(QFileInfo(m_appDir).isDir(), qPrintable(m_appDir));

        // Held as the sqlite3 shell holds it, from before the login to after the kill.
        const QString file = storeBase(m_appDir) + QStringLiteral(".sqlite");
        {
            Store holder(file);
            QVERIFY(holder.exec("BEGIN EXCLUSIVE"));
            QFile held(m_appDir + QStringLiteral("/held"));
            QVERIFY(held.open(QIODevice::WriteOnly));
            held.close();
            QVERIFY2(QTest::qWaitFor([&] { return readAll(childLog).contains("\nkept ") || child.state() == QProcess::NotRunning; },
                                     kDeadlineMs),
                     readAll(childLog).constData());
            QCOMPARE(child.state(), QProcess::Running);
            child.kill();
            QVERIFY(child.waitForFinished(kDeadlineMs));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QCOMPARE(holder.count(1, QStringLiteral("Capture Clicked: ")), 0);
            QVERIFY(holder.exec("COMMIT"));
        }
        const QString journal = storeBase(m_appDir) + QStringLiteral(".journal");
        const QByteArray keptAtKill = readAll(journal);
        QVERIFY2(keptAtKill.contains("Capture Clicked: "), keptAtKill.constData());

        startProgramUntilTheJournalIsEmpty();
        {
            Store store(file);
            QCOMPARE(store.count(1, QStringLiteral("User Login")), 1);
            QCOMPARE(store.count(0, QStringLiteral("用户登录")), 1);
            QCOMPARE(store.count(1, QStringLiteral("Capture Clicked: ")), 1);
            QCOMPARE(store.count(0, QStringLiteral("点击采集: ")), 1);
        }

        // A kill after the rows went in but before the journal was emptied leaves it as it was.
        {
            QFile restored(journal);
            QVERIFY(restored.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(restored.write(keptAtKill), keptAtKill.size());
        }
        startProgramUntilTheJournalIsEmpty();
        Store store(file);
        QCOMPARE(store.count(1, QStringLiteral("User Login")), 1);
        QCOMPARE(store.count(1, QStringLiteral("Capture Clicked: ")), 1);
        QCOMPARE(store.count(0, QStringLiteral("点击采集: ")), 1);
    }
};

QTEST_GUILESS_MAIN(AuditKillTest)
#include "audit_kill_test.moc"
