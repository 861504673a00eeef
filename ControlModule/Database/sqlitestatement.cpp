#include "sqlitestatement.h"

#include <QDebug>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3* SqliteStatement::handle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

namespace {

// ASCII bytes (most stored texts: ids, dates, folders) widen to UTF-16 one for one.
bool isAscii(const char* bytes, int size)
{
    unsigned char high = 0;
    for (int i = 0; i < size; ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return high < 0x80;
}

QString widened(const char* bytes, int size)
{
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < size; ++i)
        out[i] = QLatin1Char(bytes[i]);
    return text;
}

QString fromUtf8(const char* bytes, int size)
{
    return isAscii(bytes, size) ? widened(bytes, size) : QString::fromUtf8(bytes, size);
}

} // namespace

SqliteStatementCache::~SqliteStatementCache()
{
    finalize();
}

void SqliteStatementCache::finalize()
{
    for (sqlite3_stmt* statement : qAsConst(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    m_db = nullptr;
}

sqlite3_stmt* SqliteStatementCache::take(sqlite3* db, const QString& sql)
{
    if (db != m_db)
        return nullptr;
    return m_statements.take(sql);
}

void SqliteStatementCache::give(sqlite3* db, const QString& sql, sqlite3_stmt* statement)
{
    // Reset, the statement holds no read of the file while it waits.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (db != m_db) {
        // A connection opened anew: what was kept belongs to the one before.
        finalize();
        m_db = db;
    }
    sqlite3_stmt*& kept = m_statements[sql];
    sqlite3_finalize(kept); // one of the same SQL given back by a nested use
    kept = statement;
}

SqliteStatement::SqliteStatement(const QSqlDatabase& db, const QString& sql)
    : m_db(handle(db))
    , m_sql(sql)
{
    prepare();
}

SqliteStatement::SqliteStatement(const QSqlDatabase& db, const QString& sql, SqliteStatementCache& cache)
    : m_db(handle(db))
    , m_sql(sql)
    , m_cache(&cache)
{
    if (m_db)
        m_statement = cache.take(m_db, sql);
    if (!m_statement)
        prepare();
}

void SqliteStatement::prepare()
{
    if (!m_db) {
        m_failed = true;
        QDebug line = qDebug();
        line.noquote() << m_sql + QStringLiteral(" failed.");
        line.quote() << QStringLiteral("Driver not loaded");
        return;
    }
    const unsigned flags = m_cache ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare16_v3(m_db, m_sql.utf16(), m_sql.size() * 2, flags, &m_statement, nullptr) != SQLITE_OK) {
        m_failed = true;
        logFailure();
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    if (m_cache && m_statement)
        m_cache->give(m_db, m_sql, m_statement);
    else
        sqlite3_finalize(m_statement);
}

void SqliteStatement::bindText(const char* name, const QString& value)
{
    if (!m_statement)
        return;
    const int index = sqlite3_bind_parameter_index(m_statement, name);
    // utf16() of a null QString is the empty text, never a null pointer
    sqlite3_bind_text16(m_statement, index, value.utf16(), value.size() * 2, SQLITE_TRANSIENT);
}

bool SqliteStatement::next()
{
    if (!m_statement || m_failed)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE) {
        m_failed = true;
        logFailure();
    }
    return false;
}

QString SqliteStatement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return data ? fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}

QString SqliteStatement::joinedText(std::initializer_list<int> columns, char separator) const
{
    m_joined.clear();
    bool first = true;
    bool ascii = true;
    for (int column : columns) {
        if (!first)
            m_joined += separator;
        first = false;
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        const int size = data ? sqlite3_column_bytes(m_statement, column) : 0;
        ascii = ascii && isAscii(data, size);
        m_joined.append(data ? data : "", std::size_t(size));
    }
    if (ascii)
        return widened(m_joined.data(), int(m_joined.size()));
    // Decoded column by column, as a broken sequence in one must not reach into the next.
    QString text;
    first = true;
    for (int column : columns) {
        if (!first)
            text += QLatin1Char(separator);
        first = false;
        text += this->text(column);
    }
    return text;
}

void SqliteStatement::logFailure() const
{
    const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
    storefailure::note(error);
    QDebug line = qDebug();
    line.noquote() << m_sql + QStringLiteral(" failed.");
    line.quote() << error;
}

namespace storefailure {

namespace {
thread_local bool t_lastBusy = false;
}

bool isBusyText(const QString& errorText)
{
    // SQLite's texts for SQLITE_BUSY and SQLITE_LOCKED, as the driver passes them on, and for
    // SQLITE_PROTOCOL: a reader that could not take the WAL's read locks another program holds.
    return errorText.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("locking protocol"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("database is busy"), Qt::CaseInsensitive);
}

void note(const QString& errorText)
{
    t_lastBusy = isBusyText(errorText);
}

bool lastWasBusy()
{
    return t_lastBusy;
}

} // namespace storefailure
