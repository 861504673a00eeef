/*
 * Tests how the three experiment stores open their shared SQLite file, Experiment.db. The first
 * test opens the singletons inside this process and so must come before any other use of them.
 * Every later start runs the probe program as a child process with its own temporary application
 * folder, so each start meets a fresh file. Each check reads the store's log lines from the
 * child's stderr, then inspects the file through RawFile, a separate connection. The checks cover
 * the table statements, the WAL journal mode, the indexes, and files that are unreachable, damaged
 * or locked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>

#include "apppaths.h"
#include "storetestutil.h"

namespace {

// The order matches the order in which the store opens its tables, and openLines follows it, so
// the log lines compare one to one.
const QStringList kTables = {QStringLiteral("WesternBlotExperiment"), QStringLiteral("GelExperiment"),
                             QStringLiteral("MultExperiment")};

// The text must match the store's own CREATE statement character for character, down to the
// missing space in "UNIQUE,date", because test 1 compares it with sqlite_master.sql; it also
// builds the tables of files made before a start.
QString createStatement(const QString& table)
{
    return QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral("(uuid TEXT UNIQUE, userName TEXT, expType INTEGER, name TEXT UNIQUE,date TEXT, "
                         "dateTime TIMESTAMP, imageSavePath TEXT, binning INTEGER, exposureTime TEXT, gain "
                         "TEXT, imageNames TEXT)");
}

// For each table in kTables order there are two fixed lines, then a third naming the table only if
// it is in createdTables. For example, {WesternBlotExperiment, MultExperiment} gives 3 + 2 + 3 = 8
// lines.
QStringList openLines(const QStringList& createdTables)
{
    QStringList lines;
    for (const QString& table : kTables) {
        lines << QStringLiteral("连接数据库Experiment.db.") << QStringLiteral("Experiment.db打开成功。");
        if (createdTables.contains(table))
            lines << QStringLiteral("表") + table + QStringLiteral("创建成功。");
    }
    return lines;
}

// The defaults read as a failed run, so a field the probe never fills cannot pass for success.
struct ProbeRun {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QStringList lines;
};

// messagePattern: the toolkit's QT_MESSAGE_PATTERN for the probe's lines (its default when empty).
ProbeRun runProbe(const QString& appDir, const QString& messagePattern = QString())
{
    // The child gets the current environment plus TAVRILL_APP_DIR, so its Databases folder lands
    // under appDir and not in the real application folder.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRILL_APP_DIR"), appDir);
    if (!messagePattern.isEmpty())
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), messagePattern);
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(STORE_OPEN_PROBE), QStringList());
    ProbeRun run;
    // Waits at most 30 s. The tests assert finished before they trust exitCode or status.
    run.finished = probe.waitForFinished(30000);
    run.exitCode = probe.exitCode();
    run.status = probe.exitStatus();
    // Only stderr is kept, where the store's log and the probe's "told:" line go; empty lines are
    // dropped so counts and comparisons ignore the trailing newline.
    run.lines = QString::fromUtf8(probe.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Reads a file with a connection of its own.
class RawFile {
public:
    // A failed open is not reported here; it shows up later as a false exec and an invalid scalar.
    explicit RawFile(const QString& path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.open();
    }
    // The handle is cleared before removeDatabase so that nothing still holds the named connection
    // when it is removed. Only one RawFile may exist at a time, because every instance uses the
    // same connection name.
    ~RawFile()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Returns the first column of the first row, or an invalid QVariant when the statement fails
    // or yields no rows, which then reads as an empty string or 0.
    QVariant scalar(const QString& sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery query(m_db);
        return query.exec(sql);
    }

    // Releases the file before the test reads and rewrites its bytes.
    void close() { m_db.close(); }

private:
    const QString m_name = QStringLiteral("raw-file");
    QSqlDatabase m_db;
};

// Gives an empty array when the file cannot be opened.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Must be the first use of the store in this process: the singletons open here.
TEST(StoreOpen, FirstStartCreatesFolderFileAndTablesWithTheirLogLines)
{
    const QString dbPath = AppPaths::appDir() + QStringLiteral("/Databases/Experiment.db");
    // The folder must not exist yet, which holds only if no store singleton has opened in this
    // process before this test.
    ASSERT_FALSE(QDir(AppPaths::appDir() + QStringLiteral("/Databases")).exists());
    QStringList lines;
    {
        // Captures only what the three first getInstance calls log.
        LogCapture log;
        ASSERT_NE(WesternBlotExperimentDB::getInstance(), nullptr);
        ASSERT_NE(GelExperimentDB::getInstance(), nullptr);
        ASSERT_NE(MultExperimentDB::getInstance(), nullptr);
        lines = log.lines();
    }
    EXPECT_EQ(lines, openLines(kTables));
    ASSERT_TRUE(QFile::exists(dbPath));

    RawFile file(dbPath);
    for (const QString& table : kTables) {
        SCOPED_TRACE(table.toStdString());
        // The stored statement proves each table was created with exactly the expected columns.
        EXPECT_EQ(file.scalar(QStringLiteral("select sql from sqlite_master where type = 'table' and name = '")
                              + table + QStringLiteral("'"))
                      .toString(),
                  createStatement(table));
    }
    // A newly created file is switched to WAL mode.
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // Each later getInstance call hands back the same instance.
    EXPECT_EQ(WesternBlotExperimentDB::getInstance(), WesternBlotExperimentDB::getInstance());
}

// Runs in child processes, because the singletons of this process already hold a file in another
// folder.
TEST(StoreOpen, LaterStartsCreateOnlyMissingTablesAndKeepRows)
{
    struct Case {
        const char* what;
        QStringList presentTables; // made beforehand with the original statement, one row each
        QStringList expectCreated;
    };
    const Case cases[] = {
        {"empty folder", {}, kTables},
        {"every table present", kTables, {}},
        {"file of an older start with the gel table only", {QStringLiteral("GelExperiment")},
         {QStringLiteral("WesternBlotExperiment"), QStringLiteral("MultExperiment")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir appDir;
        const QString dbPath = appDir.filePath(QStringLiteral("Databases/Experiment.db"));
        // Tables made beforehand get one row each. Their binning value '2*2' cannot become an
        // integer, so SQLite keeps it as text.
        if (!c.presentTables.isEmpty()) {
            QDir().mkpath(appDir.filePath(QStringLiteral("Databases")));
            RawFile file(dbPath);
            for (const QString& table : c.presentTables) {
                ASSERT_TRUE(file.exec(createStatement(table)));
                ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO ") + table
                                      + QStringLiteral(" VALUES('{1b4e28ba-2fa1-11d2-883f-0016d3cca427}', 'u', 0, "
                                                       "'old', '2020-01-02', '2020-01-02 03:04:05', '/p/', '2*2', "
                                                       "'1,', '1,', 'a.tif,')")));
            }
        }
        const ProbeRun run = runProbe(appDir.path());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 0);
        // Only the tables that were missing get a creation line.
        EXPECT_EQ(run.lines, openLines(c.expectCreated));

        RawFile file(dbPath);
        for (const QString& table : c.presentTables) {
            // Rows that were already there survive the start unchanged.
            EXPECT_EQ(file.scalar(QStringLiteral("SELECT binning FROM ") + table).toString(), QStringLiteral("2*2"));
        }
        for (const QString& table : kTables) {
            // "sql is not null" leaves out SQLite's automatic indexes for UNIQUE columns, so the
            // count of 3 covers only indexes the store creates itself.
            EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), c.presentTables.contains(table) ? 1 : 0);
            // the browsing indexes are added to files of every age
            EXPECT_EQ(file.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and tbl_name = '")
                                  + table + QStringLiteral("' and sql is not null"))
                          .toInt(),
                      3);
        }
    }
}

// The program goes on (it ended on a fatal message before): the store is told unreadable at
// start, and every later use tries the file again.
TEST(StoreOpen, FileThatCannotBeOpenedIsLoggedAndToldUnreadable)
{
    QTemporaryDir appDir;
    // A plain file where the folder should be: neither the folder nor the database can be made.
    QFile blocker(appDir.filePath(QStringLiteral("Databases")));
    // An empty plain file named Databases blocks both making the folder and making the database
    // inside it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const ProbeRun run = runProbe(appDir.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    // The first line says the store is connecting; the second is the failure line, which carries
    // the reason and the folder's path.
    ASSERT_GE(run.lines.size(), 2);
    EXPECT_EQ(run.lines.first(), QStringLiteral("连接数据库Experiment.db."));
    EXPECT_TRUE(run.lines.at(1).startsWith(QStringLiteral("Experiment.db打开失败。"))) << run.lines.at(1).toStdString();
    EXPECT_TRUE(run.lines.at(1).contains(QStringLiteral("The folder is missing and cannot be created: ")
                                         + appDir.filePath(QStringLiteral("Databases"))))
        << run.lines.at(1).toStdString();
    const QString all = run.lines.join(QLatin1Char('\n'));
    // No table reports a successful open anywhere in the output.
    EXPECT_FALSE(all.contains(QStringLiteral("打开成功")));
    // The probe prints the store's startup text after "told:", which names the unreadable file.
    EXPECT_TRUE(all.contains(QStringLiteral("told: ") + QStringLiteral("实验数据库无法读取：")
                             + appDir.filePath(QStringLiteral("Databases/Experiment.db"))))
        << all.toStdString();
}

TEST(StoreOpen, DamagedFileIsReportedOnceAndLeftAsItWas)
{
    // Every page of the file is 4096 bytes, so page n starts at byte (n - 1) * 4096; case one
    // overwrites bytes 49152 to 53247, which is page 13.
    constexpr int kPageSize = 4096;
    struct Case {
        const char* what;
        int firstByte; // the damage: 0xA5 over [firstByte, firstByte + length)
        int length;
        const char* finding; // in the critical line
    };
    // A file of the three tables and enough rows to fill about 25 pages; page 13 holds rows.
    const Case cases[] = {
        {"a page of rows overwritten, header intact", 12 * kPageSize, kPageSize, "Page 13"},
        {"header overwritten", 0, 16, "file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir appDir;
        ASSERT_TRUE(QDir().mkpath(appDir.filePath(QStringLiteral("Databases"))));
        const QString dbPath = appDir.filePath(QStringLiteral("Databases/Experiment.db"));
        {
            RawFile file(dbPath);
            ASSERT_TRUE(file.exec(QStringLiteral("PRAGMA page_size = ") + QString::number(kPageSize)));
            for (const QString& table : kTables)
                ASSERT_TRUE(file.exec(createStatement(table)));
            // Inserts 300 rows, each with a 150-character image text, so the rows spread over many
            // pages.
            ASSERT_TRUE(file.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO WesternBlotExperiment SELECT '{' || i || '}', 'u', 1, 'WBS' || i, '2026-01-01', "
                "'2026-01-01 00:00:00', '/p/', '2*2', '1,', '1,', printf('%.150c', 'x') FROM n")));
            // At least 20 pages, so page 13 lies inside the file and holds row data.
            ASSERT_GE(file.scalar(QStringLiteral("PRAGMA page_count")).toInt(), 20);
            // In delete journal mode all content sits in the main file, so copying its bytes
            // captures the whole database.
            ASSERT_EQ(file.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
            file.close();
        }
        QByteArray damaged = fileBytes(dbPath);
        ASSERT_GE(damaged.size(), c.firstByte + c.length);
        // Case two destroys the 16-byte header string that SQLite checks first, which gives "file
        // is not a database".
        damaged.replace(c.firstByte, c.length, QByteArray(c.length, char(0xA5)));
        {
            QFile file(dbPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(damaged), damaged.size());
        }

        // The pattern prefixes each line with its message type, so the test can filter critical
        // and warning lines.
        const ProbeRun run = runProbe(appDir.path(), QStringLiteral("%{type} %{message}"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 0);
        const QStringList reports =
            run.lines.filter(QStringLiteral("critical Experiment.db完整性检查失败，文件未作改动。"));
        // The damage is reported exactly once, not once per table.
        ASSERT_EQ(reports.size(), 1) << run.lines.join('\n').toStdString();
        EXPECT_TRUE(reports.first().contains(QString::fromUtf8(c.finding))) << reports.first().toStdString();
        // No table is created in a damaged file.
        EXPECT_TRUE(run.lines.filter(QStringLiteral("创建")).isEmpty()) << run.lines.join('\n').toStdString();

        // The store knows it is damaged: the operator is told which file, in both languages.
        const QStringList told = run.lines.filter(QStringLiteral("warning told: "));
        ASSERT_EQ(told.size(), 1) << run.lines.join('\n').toStdString();
        // The path in the operator's text uses native separators.
        EXPECT_TRUE(told.first().contains(QStringLiteral("实验数据库已损坏，未作改动：") + QDir::toNativeSeparators(dbPath)))
            << told.first().toStdString();
        EXPECT_TRUE(told.first().contains(QStringLiteral("The experiment store is damaged and left as it was: ")))
            << told.first().toStdString();

        // Not one byte changed: no journal mode switched, no table or index added.
        EXPECT_TRUE(fileBytes(dbPath) == damaged);
        EXPECT_FALSE(QFile::exists(dbPath + QStringLiteral("-wal")));
    }
}

// Another program holds the file (BEGIN EXCLUSIVE) through the whole start: after a few seconds
// the start goes on, the file is not called damaged and not touched, and the operator learns it
// could not be checked. The next start that finds it free checks it and adds what is missing.
TEST(StoreOpen, FileLockedAtStartIsNotTakenForDamaged)
{
    QTemporaryDir appDir;
    ASSERT_TRUE(QDir().mkpath(appDir.filePath(QStringLiteral("Databases"))));
    const QString dbPath = appDir.filePath(QStringLiteral("Databases/Experiment.db"));
    {
        RawFile file(dbPath);
        for (const QString& table : kTables)
            ASSERT_TRUE(file.exec(createStatement(table)));
        ASSERT_EQ(file.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        // The exclusive transaction stays open while the probe runs, because the RawFile lives
        // until the end of this block.
        ASSERT_TRUE(file.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        QElapsedTimer started;
        started.start();
        const ProbeRun run = runProbe(appDir.path(), QStringLiteral("%{type} %{message}"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 0);
        // The start stops waiting for the lock well within 12 s.
        EXPECT_LT(started.elapsed(), 12000);
        const QString all = run.lines.join(QLatin1Char('\n'));
        EXPECT_FALSE(all.contains(QStringLiteral("完整性检查失败"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("warning Experiment.db被另一程序占用，启动时未能检查，稍后再试。")))
            << all.toStdString();
        const QStringList told = run.lines.filter(QStringLiteral("warning told: "));
        ASSERT_EQ(told.size(), 1) << all.toStdString();
        EXPECT_TRUE(told.first().contains(
            QStringLiteral("The experiment store was in use by another program and could not be checked at start: ")
            + QDir::toNativeSeparators(dbPath)))
            << told.first().toStdString();
        EXPECT_FALSE(told.first().contains(QStringLiteral("damaged"))) << told.first().toStdString();
        ASSERT_TRUE(file.exec(QStringLiteral("COMMIT")));
        // Still in delete mode after COMMIT, so the locked start left the journal mode alone.
        EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }

    // With the lock gone, the start reports nothing to the operator, switches the file to WAL and
    // adds the browsing indexes.
    const ProbeRun again = runProbe(appDir.path(), QStringLiteral("%{type} %{message}"));
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.lines.filter(QStringLiteral("told: ")).isEmpty()) << again.lines.join('\n').toStdString();
    RawFile file(dbPath);
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // Three browsing indexes for each of the three tables give 9.
    EXPECT_EQ(file.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and sql is not null")).toInt(),
              9);
}
