#include "experimentstore.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringBuilder>
#include <QThread>
#include <QCoreApplication>

#include <atomic>

#include <sqlite3.h>

#include "apppaths.h"
#include "boundedwaits.h"
#include "folderfault.h"
#include "experimentstore_p.h"
#include "sqlitestatement.h"
#include "storetransaction.h"

namespace {

// Long enough to outlast another thread's write transaction (an image deletion holds one
// while it removes files); a capture thread that gave up here would lose its row update.
constexpr int kBusyTimeoutMs = 15000;
// The GUI thread's wait: about a second, then the operator is told the store is busy.
constexpr int kGuiBusyTimeoutMs = 1000;
// Checks of a file locked at start, each waiting the GUI thread's time-out: a few seconds in all.
constexpr int kStartAttempts = 4;
// How often a file held or unreadable at start is checked again as it is used.
constexpr qint64 kRecheckMs = 10000;

std::atomic<int> connectionSerial{0};

// How many findings of the check are logged: the first ones are enough to act on.
constexpr int kShownProblems = 5;

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// SQLite's result codes behind a failed statement: another connection's lock, or a file that
// is not (or no longer) a database.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

struct Check {
    int state = 0; // ExperimentStore::FileState
    QStringList problems;
};

// What PRAGMA quick_check finds wrong with the file (nothing when it is sound). The check reads
// every page and changes none, so a damaged file can be left exactly as it was found. Only
// findings and SQLite's "corrupt" and "not a database" count as damage; a lock held by another
// connection is busy, any other failure (a folder that cannot be read) unreadable.
template <typename State>
Check checkFile(const QSqlDatabase& db)
{
    auto failed = [](const QSqlError& error) {
        const int code = error.nativeErrorCode().toInt() & 0xff;
        Check check;
        check.problems << error.text();
        if (code == kSqliteBusy || code == kSqliteLocked || storefailure::isBusyText(error.text()))
            check.state = int(State::Busy);
        else if (code == kSqliteCorrupt || code == kSqliteNotADb)
            check.state = int(State::Damaged);
        else
            check.state = int(State::Unreadable);
        return check;
    };
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA quick_check(") + QString::number(kShownProblems) + QLatin1Char(')')))
        return failed(query.lastError());
    Check check;
    while (query.next()) {
        const QString finding = query.value(0).toString();
        if (finding != QLatin1String("ok"))
            check.problems << finding;
    }
    if (query.lastError().isValid() && check.problems.isEmpty())
        return failed(query.lastError());
    if (query.lastError().isValid())
        check.problems << query.lastError().text();
    check.problems = check.problems.mid(0, kShownProblems);
    check.state = int(check.problems.isEmpty() ? State::Sound : State::Damaged);
    return check;
}

// The three stores open one file at start-up: it is checked, and a damaged one reported, once.
// A file locked by another program is checked again a few times first.
template <typename State>
State startState(const QString& path, const QSqlDatabase& db)
{
    static QMutex mutex;
    static QHash<QString, int> checked;
    QMutexLocker locker(&mutex);
    const auto known = checked.constFind(path);
    if (known != checked.constEnd())
        return State(known.value());
    Check check;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        check = checkFile<State>(db);
        if (State(check.state) != State::Busy)
            break;
    }
    switch (State(check.state)) {
    case State::Damaged:
        qCritical() << "Experiment.db完整性检查失败，文件未作改动。" << check.problems;
        break;
    case State::Busy:
        qWarning() << "Experiment.db被另一程序占用，启动时未能检查，稍后再试。" << check.problems;
        break;
    case State::Unreadable:
        qWarning() << "Experiment.db无法读取，启动时未能检查，稍后再试。" << check.problems;
        break;
    case State::Sound:
        break;
    }
    checked.insert(path, check.state);
    return State(check.state);
}

// The table whose last read failed on this thread (the library asks right after its read).
thread_local const ExperimentStore* t_failedRead = nullptr;

} // namespace

using namespace storedetail;

ExperimentStore::Statements::Statements(const QString& t)
    : selectTable(QStringLiteral("select name from sqlite_master where type = 'table' and name = '") % t % QStringLiteral("'"))
    , create(QStringLiteral("CREATE TABLE ") % t % QStringLiteral("(uuid TEXT UNIQUE, userName TEXT, expType INTEGER, name TEXT UNIQUE,date TEXT, dateTime TIMESTAMP, imageSavePath TEXT, binning INTEGER, exposureTime TEXT, gain TEXT, imageNames TEXT)"))
    , indexes{
          // selectDates reads its days from these alone; selectExperimentsByDate finds one
          // day's rows already in time order
          QStringLiteral("CREATE INDEX IF NOT EXISTS ") % t % QStringLiteral("_date ON ") % t % QStringLiteral("(date, dateTime)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ") % t % QStringLiteral("_userName ON ") % t % QStringLiteral("(userName, date)"),
          // image deletion and renaming look rows up by folder
          QStringLiteral("CREATE INDEX IF NOT EXISTS ") % t % QStringLiteral("_imageSavePath ON ") % t % QStringLiteral("(imageSavePath)")}
    , insert(QStringLiteral("INSERT INTO ") % t % QStringLiteral("(uuid, userName, expType, name, date, dateTime, imageSavePath, binning, exposureTime, gain, imageNames)VALUES(:uuid, :userName, :expType, :name, :date, :dateTime, :imageSavePath, :binning, :exposureTime, :gain, :imageNames)"))
    , updateParams(QStringLiteral("UPDATE ") % t % QStringLiteral(" SET exposureTime = :exposureTime, gain = :gain, imageNames = :imageNames where uuid = :uuid"))
    , updateBinningParams(QStringLiteral("UPDATE ") % t % QStringLiteral(" SET binning = :binning, exposureTime = :exposureTime, gain = :gain, imageNames = :imageNames where uuid = :uuid"))
    , updateName(QStringLiteral("UPDATE ") % t % QStringLiteral(" SET name = :name, imageSavePath = :imageSavePath where uuid = :uuid"))
    , selectImageNames(QStringLiteral("SELECT imageNames FROM ") % t % QStringLiteral(" where imageSavePath = :imageSavePath"))
    , updateImageNames(QStringLiteral("UPDATE ") % t % QStringLiteral(" SET imageNames = :imageNames where imageSavePath = :imageSavePath"))
    , selectByUuid(QStringLiteral("SELECT * FROM ") % t % QStringLiteral(" where uuid = :uuid"))
    , selectByName(QStringLiteral("SELECT * FROM ") % t % QStringLiteral(" where name = :name"))
    , selectAll(QStringLiteral("SELECT * FROM ") % t)
    , selectEmptyPaths(QStringLiteral("SELECT imageSavePath FROM ") % t % QStringLiteral(" where imageNames IS NULL OR imageNames = ''"))
    , selectAllPaths(QStringLiteral("SELECT imageSavePath FROM ") % t)
    , selectByPath(QStringLiteral("SELECT uuid, binning, exposureTime, gain, imageNames FROM ") % t % QStringLiteral(" WHERE imageSavePath = :imageSavePath"))
    , selectDates(QStringLiteral("SELECT date FROM ") % t % QStringLiteral(" WHERE"))
    , selectByDate(QStringLiteral("SELECT uuid, name, imageSavePath FROM ") % t % QStringLiteral(" WHERE date = :date"))
    , deleteByUuid(QStringLiteral("DELETE FROM ") % t % QStringLiteral(" where uuid = :uuid"))
    , selectPathByName(QStringLiteral("SELECT imageSavePath FROM ") % t % QStringLiteral(" where name = :name"))
    , deleteByName(QStringLiteral("DELETE FROM ") % t % QStringLiteral(" where name = :name"))
    , deleteEmpty(QStringLiteral("DELETE FROM ") % t % QStringLiteral(" where imageNames IS NULL OR imageNames = ''"))
    , selectBefore(QStringLiteral("SELECT uuid FROM ") % t % QStringLiteral(" where dateTime < :dateTime"))
    , selectEmptyRows(QStringLiteral("SELECT uuid, imageSavePath FROM ") % t % QStringLiteral(" where imageNames IS NULL OR imageNames = ''"))
    , selectEmptyRow(QStringLiteral("SELECT uuid, imageSavePath FROM ") % t
                     % QStringLiteral(" where uuid = :uuid AND (imageNames IS NULL OR imageNames = '')"))
    , deleteEmptyByUuid(QStringLiteral("DELETE FROM ") % t
                        % QStringLiteral(" where uuid = :uuid AND (imageNames IS NULL OR imageNames = '')"))
{
}

// A connection owned by one thread; QThreadStorage deletes it in that thread as it ends.
struct ExperimentStore::ThreadConnection {
    ThreadConnection(const QString& connectionName, const QSqlDatabase& database)
        : name(connectionName)
        , db(database)
    {
    }
    ~ThreadConnection()
    {
        statements.finalize(); // a statement left open keeps the file open past close()
        db.close();
        db = QSqlDatabase(); // the last handle must be gone before the name is removed
        QSqlDatabase::removeDatabase(name);
    }
    const QString name;
    QSqlDatabase db;
    SqliteStatementCache statements;
};

ExperimentStore::ExperimentStore(const QString& tableName, bool updatesBinning)
    : m_table(tableName)
    , m_updatesBinning(updatesBinning)
    , m_sql(new Statements(tableName))
    , m_path(AppPaths::appDir() + QStringLiteral("/Databases/Experiment.db"))
{
    openDatabase();
}

ExperimentStore::~ExperimentStore() = default;

QSqlDatabase ExperimentStore::openConnection(const QString& connectionName, QString* error) const
{
    // The GUI thread's waits end at its time-out, those SQLite makes outside it too.
    boundedwaits::install();
    if (onGuiThread())
        boundedwaits::boundThisThread(kGuiBusyTimeoutMs);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=")
                         + QString::number(onGuiThread() ? kGuiBusyTimeoutMs : kBusyTimeoutMs));
    if (!db.open()) {
        *error = db.lastError().text();
        return db;
    }
    // The library's date list reads a whole index of the table at every list: mapped, its pages
    // are read in place instead of copied out of the file one by one.
    if (sqlite3* handle = SqliteStatement::handle(db))
        sqlite3_exec(handle, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    return db;
}

void ExperimentStore::openDatabase()
{
    // The connection named after the table exists once; a second one would replace it.
    if (m_opened.exchange(true))
        return;
    qDebug() << "连接数据库Experiment.db.";
    const QString dir = AppPaths::appDir() + QStringLiteral("/Databases/");
    if (!QDir(dir).exists())
        QDir().mkpath(dir);

    QString error;
    const QSqlDatabase db = openConnection(m_table, &error);
    if (!db.isOpen()) {
        // A folder the file cannot be made in (a fresh read-only or immutable application
        // folder): the program still comes up and tells it at start; each use tries again.
        const QString folder = QDir::cleanPath(dir);
        qCritical("Experiment.db打开失败。 \"%s\" %s", qUtf8Printable(error),
                  qUtf8Printable(folderFaultText(folder, folderFault(folder))));
        m_connections.setLocalData(new ThreadConnection(m_table, db));
        m_openState = int(FileState::Unreadable);
        m_unchecked = true;
        return;
    }
    qDebug() << "Experiment.db打开成功。";
    m_connections.setLocalData(new ThreadConnection(m_table, db));

    const FileState state = startState<FileState>(m_path, db);
    m_openState = int(state);
    finishOpen(db, state);
}

void ExperimentStore::finishOpen(const QSqlDatabase& db, FileState state)
{
    if (state == FileState::Busy || state == FileState::Unreadable) {
        m_unchecked = true;
        return;
    }
    m_unchecked = false;
    // A damaged file is not written to at all: switching its journal mode or adding tables and
    // indexes could spread the damage and would destroy what a recovery tool could still read.
    if (state == FileState::Damaged) {
        m_damaged = true;
        return;
    }

    // WAL lets the GUI thread read while a capture thread writes; the mode is kept in the file.
    QSqlQuery query(db);
    execDirect(query, QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!(execDirect(query, m_sql->selectTable) && query.next())) {
        if (execDirect(query, m_sql->create))
            qDebug().noquote() << QStringLiteral("表") % m_table % QStringLiteral("创建成功。");
        else
            qDebug().noquote() << QStringLiteral("表") % m_table % QStringLiteral("创建失败。");
    }
    for (const QString& sql : m_sql->indexes)
        execDirect(query, sql);
}

QString ExperimentStore::refusalText() const
{
    const QString path = QDir::toNativeSeparators(m_path);
    if (m_damaged)
        return QStringLiteral("实验数据库已损坏，未作改动：%1 / The experiment store is damaged and left as it was: %1").arg(path);
    if (storefailure::lastWasBusy())
        return QStringLiteral("实验数据库正被另一程序使用，请稍后再试：%1 / The experiment store is busy (another program is using it); try again shortly: %1")
            .arg(path);
    return QStringLiteral("实验数据库无法写入：%1 / The experiment store cannot be written: %1").arg(path);
}

QString ExperimentStore::startupText() const
{
    const QString path = QDir::toNativeSeparators(m_path);
    switch (FileState(m_openState.load())) {
    case FileState::Damaged:
        return refusalText();
    case FileState::Busy:
        return QStringLiteral("实验数据库被另一程序占用，启动时未能检查：%1 / The experiment store was in use by another program and could not be checked at start: %1")
            .arg(path);
    case FileState::Unreadable:
        return QStringLiteral("实验数据库无法读取：%1 / The experiment store cannot be read: %1").arg(path);
    case FileState::Sound:
        break;
    }
    return QString();
}

QString ExperimentStore::readFailureText() const
{
    if (t_failedRead != this)
        return QString();
    const QString path = QDir::toNativeSeparators(m_path);
    if (m_damaged)
        return refusalText();
    if (storefailure::lastWasBusy())
        return QStringLiteral("实验数据库正被另一程序使用，暂时无法读取：%1 / The experiment store is busy (another program is using it) and cannot be read now: %1")
            .arg(path);
    return QStringLiteral("实验数据库无法读取：%1 / The experiment store cannot be read: %1").arg(path);
}

void ExperimentStore::noteRead(bool failed) const
{
    if (failed)
        t_failedRead = this;
    else if (t_failedRead == this)
        t_failedRead = nullptr;
}

QSqlDatabase& ExperimentStore::connection()
{
    if (!m_connections.hasLocalData()) {
        const QString name = m_table + QLatin1Char('@') + QString::number(++connectionSerial);
        QString error;
        const QSqlDatabase db = openConnection(name, &error);
        if (!db.isOpen()) {
            QDebug line = qDebug();
            line.noquote() << QStringLiteral("Experiment.db打开失败。");
            line.quote() << name << error;
        }
        m_connections.setLocalData(new ThreadConnection(name, db));
    }
    QSqlDatabase& db = m_connections.localData()->db;
    if (!db.isOpen())
        db.open(); // statements on a closed connection fail and are logged
    // A file that was locked or unreadable at open is checked and prepared by the first use that
    // finds it free; tryLock: a thread already doing so is not waited for.
    if (m_unchecked && db.isOpen() && m_prepareMutex.tryLock()) {
        // The check reads the whole file: not again at every statement of a file that stays
        // held or unreadable.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (m_unchecked && now >= m_nextCheckMs) {
            m_nextCheckMs = now + kRecheckMs;
            const Check check = checkFile<FileState>(db);
            const FileState state = FileState(check.state);
            if (state == FileState::Damaged)
                qCritical() << "Experiment.db完整性检查失败，文件未作改动。" << check.problems;
            if (state != FileState::Busy && state != FileState::Unreadable)
                m_openState = int(state);
            finishOpen(db, state);
        }
        m_prepareMutex.unlock();
    }
    return db;
}

SqliteStatementCache& ExperimentStore::statementCache()
{
    if (!m_connections.hasLocalData())
        connection();
    return m_connections.localData()->statements;
}

QSqlDatabase ExperimentStore::database()
{
    return connection();
}

bool ExperimentStore::createTable()
{
    QSqlQuery query(connection());
    return execDirect(query, m_sql->create);
}

void ExperimentStore::createTableIfMissing()
{
    {
        QSqlQuery query(connection());
        if (execDirect(query, m_sql->selectTable) && query.next())
            return;
    }
    if (createTable())
        qDebug().noquote() << QStringLiteral("表") % m_table % QStringLiteral("创建成功。");
    else
        qDebug().noquote() << QStringLiteral("表") % m_table % QStringLiteral("创建失败。");
}

bool ExperimentStore::prepare(QSqlQuery& query, const QString& sql) const
{
    query.setForwardOnly(true);
    if (query.prepare(sql))
        return true;
    logFailure(sql, query.lastError().text());
    return false;
}

bool ExperimentStore::exec(QSqlQuery& query, const QString& sql) const
{
    if (query.exec())
        return true;
    logFailure(sql, query.lastError().text());
    return false;
}

bool ExperimentStore::execDirect(QSqlQuery& query, const QString& sql) const
{
    query.setForwardOnly(true);
    if (query.exec(sql))
        return true;
    logFailure(sql, query.lastError().text());
    return false;
}

