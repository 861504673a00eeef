/*
 * Wraps store work in one SQLite transaction, begun only when the connection is not already inside
 * one, so a nested use joins the outer transaction and issues no BEGIN. The destructor commits;
 * commit() acts once, and a failed COMMIT still inside a transaction is rolled back.
 */
#include "storetransaction.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include "sqlitestatement.h"

namespace {

bool execLogged(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    storefailure::note(query.lastError().text());
    QDebug line = qDebug();
    line.noquote() << sql + QStringLiteral(" failed.");
    line.quote() << query.lastError().text();
    return false;
}

} // namespace

bool StoreTransaction::inTransaction(const QSqlDatabase& db)
{
    sqlite3* handle = SqliteStatement::handle(db);
    // Autocommit off on the handle means a BEGIN is already open.
    return handle && sqlite3_get_autocommit(handle) == 0;
}

StoreTransaction::StoreTransaction(const QSqlDatabase& db, Mode mode)
    : m_db(db)
{
    if (inTransaction(m_db))
        return;
    // BEGIN IMMEDIATE takes the write lock at once, so a busy file fails here instead of at a
    // later write.
    m_owned = execLogged(m_db, mode == Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    m_ok = m_owned;
}

StoreTransaction::~StoreTransaction()
{
    commit();
}

bool StoreTransaction::commit()
{
    if (m_done)
        return m_ok;
    m_done = true;
    if (!m_owned)
        return m_ok;
    if (!execLogged(m_db, QStringLiteral("COMMIT"))) {
        m_ok = false;
        if (inTransaction(m_db))
            execLogged(m_db, QStringLiteral("ROLLBACK"));
    }
    return m_ok;
}
