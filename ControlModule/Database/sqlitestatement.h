#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <initializer_list>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The prepared statements of one connection, kept between uses so that a browsing read does
// not parse and plan its SQL again each time (SQLite prepares a kept statement anew by itself
// after the schema changed). Owned by the connection's thread; finalize() runs before the
// connection closes, or SQLite keeps the file open.
class SqliteStatementCache {
public:
    SqliteStatementCache() = default;
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    void finalize();

private:
    friend class SqliteStatement;
    // A kept statement of db for sql, taken out while in use; null when none is kept.
    sqlite3_stmt* take(sqlite3* db, const QString& sql);
    // Back after use, reset and without its values.
    void give(sqlite3* db, const QString& sql, sqlite3_stmt* statement);

    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
};

// A statement run straight on the SQLite handle of a Qt connection, for the browsing queries
// whose rows would otherwise each pass through Qt's variant conversion. Same connection, same
// busy time-out and transaction as the Qt queries of that thread. Failures are logged as the
// SQL text, " failed." and the SQLite error.
class SqliteStatement {
public:
    SqliteStatement(const QSqlDatabase& db, const QString& sql);
    // The same, the statement kept in cache between uses.
    SqliteStatement(const QSqlDatabase& db, const QString& sql, SqliteStatementCache& cache);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return m_statement != nullptr; }
    // Binds text to the named parameter (":name"); a null QString binds the empty text.
    void bindText(const char* name, const QString& value);
    // Steps to the next row; false at the end or on failure (then logged, failed() true).
    bool next();
    bool failed() const { return m_failed; }
    QString text(int column) const;
    // The texts of columns joined by separator, as one string.
    QString joinedText(std::initializer_list<int> columns, char separator) const;

    // The SQLite handle behind a Qt connection, null when it is not open.
    static sqlite3* handle(const QSqlDatabase& db);

private:
    void logFailure() const;

    void prepare();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
    SqliteStatementCache* m_cache = nullptr;
    bool m_failed = false;
    // The bytes of a joined row, kept from row to row.
    mutable std::string m_joined;
};

// What the last failed statement of the calling thread met: another connection holding the
// file ("database is locked") or anything else. Set wherever a store statement's failure is
// logged; a success leaves it as it was.
namespace storefailure {
void note(const QString& errorText);
bool lastWasBusy();
bool isBusyText(const QString& errorText);
} // namespace storefailure
