/*
 * Runs the store's writes, reads and deletes on the calling thread's connection. Each method
 * builds a QSqlQuery or SqliteStatement on connection(), takes its SQL from the table's Statements
 * in m_sql, and binds values through textValue, uuidValue and dateTimeValue, so a null QString
 * reaches a text column as empty text. Failed statements are logged by prepare and exec. Changes
 * of several statements (updateImageNames, deleteByName, selectUuidsBefore) first open a
 * StoreTransaction in Write mode and give up when it is not active. The two date reads use
 * SqliteStatement with the thread's statement cache, then record their outcome with noteRead for
 * readFailureText.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "experimentstore_p.h"
#include "sqlitestatement.h"
#include "storetransaction.h"

using namespace storedetail;

// ---- writes ----

bool ExperimentStore::insertRecord(const ExperimentRecord& r)
{
    // All eleven columns are bound. A null dateTime binds as SQL NULL, which RecordReader::read
    // turns back into a null QDateTime. expType is bound as a number, not through textValue.
    QSqlQuery query(connection());
    if (!prepare(query, m_sql->insert))
        return false;
    query.bindValue(QStringLiteral(":uuid"), uuidValue(r.uuid));
    query.bindValue(QStringLiteral(":userName"), textValue(r.userName));
    query.bindValue(QStringLiteral(":expType"), r.expType);
    query.bindValue(QStringLiteral(":name"), textValue(r.name));
    query.bindValue(QStringLiteral(":date"), textValue(r.date));
    query.bindValue(QStringLiteral(":dateTime"), dateTimeValue(r.dateTime));
    query.bindValue(QStringLiteral(":imageSavePath"), textValue(r.imageSavePath));
    query.bindValue(QStringLiteral(":binning"), textValue(r.binning));
    query.bindValue(QStringLiteral(":exposureTime"), textValue(r.exposureTime));
    query.bindValue(QStringLiteral(":gain"), textValue(r.gain));
    query.bindValue(QStringLiteral(":imageNames"), textValue(r.imageNames));
    return exec(query, m_sql->insert);
}

bool ExperimentStore::updateRecordParams(const ExperimentRecord& r)
{
    // Tables built with updatesBinning also write binning. The others leave the stored binning as
    // it is and write only exposureTime, gain and imageNames.
    if (m_updatesBinning)
        return updateBinningExposureGainImages(r.uuid, r.binning, r.exposureTime, r.gain, r.imageNames);
    QSqlQuery query(connection());
    if (!prepare(query, m_sql->updateParams))
        return false;
    query.bindValue(QStringLiteral(":exposureTime"), textValue(r.exposureTime));
    query.bindValue(QStringLiteral(":gain"), textValue(r.gain));
    query.bindValue(QStringLiteral(":imageNames"), textValue(r.imageNames));
    query.bindValue(QStringLiteral(":uuid"), uuidValue(r.uuid));
    return exec(query, m_sql->updateParams);
}

bool ExperimentStore::updateBinningExposureGainImages(const QUuid& uuid, const QString& binning,
                                                      const QString& exposureTime, const QString& gain,
                                                      const QString& imageNames)
{
    QSqlQuery query(connection());
    if (!prepare(query, m_sql->updateBinningParams))
        return false;
    query.bindValue(QStringLiteral(":binning"), textValue(binning));
    query.bindValue(QStringLiteral(":exposureTime"), textValue(exposureTime));
    query.bindValue(QStringLiteral(":gain"), textValue(gain));
    query.bindValue(QStringLiteral(":imageNames"), textValue(imageNames));
    query.bindValue(QStringLiteral(":uuid"), uuidValue(uuid));
    return exec(query, m_sql->updateBinningParams);
}

bool ExperimentStore::updateNameAndImageSavePath(const QString& uuid, const QString& name,
                                                 const QString& imageSavePath)
{
    // A text QUuid cannot parse gives a null id. It is logged under the update's SQL, which
    // through storefailure::note also marks the thread's last failure as not busy. Binding
    // uuidValue(id) rather than the given text makes the bound value the braced form.
    const QUuid id(uuid);
    if (id.isNull()) {
        logFailure(m_sql->updateName, QStringLiteral("invalid uuid ") + uuid);
        return false;
    }
    QSqlQuery query(connection());
    if (!prepare(query, m_sql->updateName))
        return false;
    query.bindValue(QStringLiteral(":name"), textValue(name));
    query.bindValue(QStringLiteral(":imageSavePath"), textValue(imageSavePath));
    query.bindValue(QStringLiteral(":uuid"), uuidValue(id));
    return exec(query, m_sql->updateName);
}

bool ExperimentStore::updateImageNames(const QString& oldPath, const QString& newPath)
{
    // Example: oldPath "D:/img/exp1/a.tif" gives folder "D:/img/exp1/" (the slash is kept) and
    // oldName "a.tif". A path with no slash gives an empty folder and the whole path as the name.
    const int slash = oldPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral("") : oldPath.left(slash + 1);
    const QString oldName = fileNameOf(oldPath);
    const QString newName = fileNameOf(newPath);
    if (oldName.isEmpty() || newName.isEmpty() || newName.contains(QLatin1Char(','))) {
        qDebug() << "updateImageNames refused:" << oldPath << newPath;
        return false;
    }

    QSqlDatabase& db = connection();
    // The read and the rewrite share one write transaction, so no other connection's change to
    // imageNames can fall between them.
    StoreTransaction transaction(db, StoreTransaction::Write);
    if (!transaction.isActive())
        return false;
    // The selected texts are collected and the select's query is closed at the end of its scope,
    // before any update runs.
    QStringList rows;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        bool ok = query.prepare(m_sql->selectImageNames);
        if (ok) {
            query.bindValue(QStringLiteral(":imageSavePath"), folder);
            ok = query.exec();
        }
        if (!ok) {
            logFailure(m_sql->selectImageNames, query.lastError().text());
            return false;
        }
        while (query.next())
            rows << query.value(0).toString();
    }
    bool ok = true;
    for (const QString& row : qAsConst(rows)) {
        // Empty parts are kept so every entry keeps its position in the per-image lists. Example:
        // "a.tif,,b.tif" with b.tif renamed c.tif becomes "a.tif,,c.tif".
        QStringList entries = row.split(QLatin1Char(','), Qt::KeepEmptyParts);
        const int index = entries.indexOf(oldName);
        if (index < 0)
            continue;
        entries[index] = newName;
        QSqlQuery update(db);
        ok = update.prepare(m_sql->updateImageNames);
        if (ok) {
            update.bindValue(QStringLiteral(":imageNames"), entries.join(QLatin1Char(',')));
            update.bindValue(QStringLiteral(":imageSavePath"), folder);
            ok = update.exec();
        }
        if (!ok)
            logFailure(m_sql->updateImageNames, update.lastError().text());
        // Only the first row that lists oldName is rewritten. Rows that do not list it are passed
        // over, so when none does, ok stays true.
        break;
    }
    // The commit runs even after a failed update. The result is true only when both the update and
    // the commit succeeded.
    return transaction.commit() && ok;
}

// ---- reads ----

namespace {

// Column positions of "SELECT *", looked up by name once per query.
class RecordReader {
public:
    // QSqlRecord::indexOf gives -1 for a column the result lacks.
    explicit RecordReader(const QSqlRecord& columns)
        : m_uuid(columns.indexOf(QStringLiteral("uuid")))
        , m_userName(columns.indexOf(QStringLiteral("userName")))
        , m_expType(columns.indexOf(QStringLiteral("expType")))
        , m_name(columns.indexOf(QStringLiteral("name")))
        , m_date(columns.indexOf(QStringLiteral("date")))
        , m_dateTime(columns.indexOf(QStringLiteral("dateTime")))
        , m_imageSavePath(columns.indexOf(QStringLiteral("imageSavePath")))
        , m_binning(columns.indexOf(QStringLiteral("binning")))
        , m_exposureTime(columns.indexOf(QStringLiteral("exposureTime")))
        , m_gain(columns.indexOf(QStringLiteral("gain")))
        , m_imageNames(columns.indexOf(QStringLiteral("imageNames")))
    {
    }

    void read(const QSqlQuery& query, ExperimentRecord& r) const
    {
        r.uuid = QUuid(query.value(m_uuid).toString());
        r.userName = query.value(m_userName).toString();
        r.expType = query.value(m_expType).toInt();
        r.name = query.value(m_name).toString();
        r.date = query.value(m_date).toString();
        const QVariant dateTime = query.value(m_dateTime);
        // The text must match kDateTimeFormat, the format dateTimeValue writes. Any other text
        // gives an invalid QDateTime.
        r.dateTime = dateTime.isNull() ? QDateTime() : QDateTime::fromString(dateTime.toString(), kDateTimeFormat);
        r.imageSavePath = query.value(m_imageSavePath).toString();
        r.binning = query.value(m_binning).toString();
        r.exposureTime = query.value(m_exposureTime).toString();
        r.gain = query.value(m_gain).toString();
        r.imageNames = query.value(m_imageNames).toString();
    }

private:
    int m_uuid, m_userName, m_expType, m_name, m_date, m_dateTime, m_imageSavePath, m_binning,
        m_exposureTime, m_gain, m_imageNames;
};

} // namespace

bool ExperimentStore::readRecord(QSqlQuery& query, const QString& sql, ExperimentRecord& r) const
{
    // False both on a failed statement and on no matching row. Only the first row is read.
    if (!exec(query, sql) || !query.next())
        return false;
    RecordReader(query.record()).read(query, r);
    return true;
}

bool ExperimentStore::readRecordByUuid(const QUuid& uuid, ExperimentRecord& record)
{
    QSqlQuery query(connection());
    if (!prepare(query, m_sql->selectByUuid))
        return false;
    query.bindValue(QStringLiteral(":uuid"), uuidValue(uuid));
    return readRecord(query, m_sql->selectByUuid, record);
}

bool ExperimentStore::readRecordByName(const QString& name, ExperimentRecord& record)
{
    QSqlDatabase& db = connection();
    // The transaction is declared before the query, so the query is destroyed first and is
    // finished before the transaction ends.
    StoreTransaction transaction(db);
    QSqlQuery query(db);
    if (!prepare(query, m_sql->selectByName))
        return false;
    query.bindValue(QStringLiteral(":name"), textValue(name));
    return readRecord(query, m_sql->selectByName, record);
}

// The reader's column positions come from the result before the first row is stepped. Each row
// calls append for a fresh record and fills it in place.
bool ExperimentStore::readAllRecords(const std::function<ExperimentRecord&()>& append)
{
    QSqlDatabase& db = connection();
    StoreTransaction transaction(db);
    QSqlQuery query(db);
    if (!execDirect(query, m_sql->selectAll))
        return false;
    const RecordReader reader(query.record());
    bool any = false;
    while (query.next()) {
        reader.read(query, append());
        any = true;
    }
    // False when the statement failed and also when the table has no rows; callers cannot tell
    // these apart.
    return any;
}

QStringList ExperimentStore::selectEmptyImageSavePaths()
{
    QStringList paths;
    QSqlQuery query(connection());
    // A failed statement gives an empty list, already logged.
    if (execDirect(query, m_sql->selectEmptyPaths)) {
        while (query.next())
            paths << query.value(0).toString();
    }
    return paths;
}

QVariantList ExperimentStore::selectAllImageSavePaths()
{
    QVariantList paths;
    QSqlQuery query(connection());
    if (execDirect(query, m_sql->selectAllPaths)) {
        while (query.next())
            paths << query.value(0).toString();
    }
    return paths;
}

QVariantList ExperimentStore::selectByImageSavePath(const QString& imageSavePath)
{
    QVariantList values;
    QSqlQuery query(connection());
    if (!prepare(query, m_sql->selectByPath))
        return values;
    query.bindValue(QStringLiteral(":imageSavePath"), textValue(imageSavePath));
    if (exec(query, m_sql->selectByPath)) {
        while (query.next()) {
            // The result is flat: five texts per row. Two matching rows give ten values, the
            // second row starting at index 5.
            for (int column = 0; column < 5; ++column)
                values << query.value(column).toString(); // binning may come back as a number
        }
    }
    return values;
}

QVariantList ExperimentStore::selectDates(const QString& userName, const QString& name,
                                          const QString& startDate, const QString& endDate)
{
    QVariantList dates;
    // One statement reads in a transaction of its own: an explicit one adds two statements.
    QSqlDatabase& db = connection();
    // The base SQL is completed by filters that each end in "And", closed by the date range.
    // Example: with only userName set it reads "... userName = :userName And date >= :startDate
    // And date <= :endDate GROUP BY date ...". Each combination of filters is a distinct SQL text,
    // so it is cached apart from the others.
    QString sql = m_sql->selectDates;
    if (!userName.isEmpty())
        sql += QStringLiteral(" userName = :userName And");
    if (!name.isEmpty())
        sql += QStringLiteral(" name = :name And");
    // Dates are compared and ordered as text; "yyyy-MM-dd" sorts as the days do. GROUP BY gives
    // each day once.
    sql += QStringLiteral(" date >= :startDate And date <= :endDate GROUP BY date HAVING COUNT(*) >= 1 ORDER BY date DESC");

    SqliteStatement query(db, sql, statementCache());
    // Only the placeholders present in the built SQL are bound.
    if (!userName.isEmpty())
        query.bindText(":userName", userName);
    if (!name.isEmpty())
        query.bindText(":name", name);
    query.bindText(":startDate", startDate);
    query.bindText(":endDate", endDate);
    while (query.next())
        dates << query.text(0);
    // A failed prepare or step, or an invalid statement, marks the read as failed. Otherwise the
    // mark is cleared for this thread.
    noteRead(query.failed() || !query.isValid());
    return dates;
}

QVariantList ExperimentStore::selectExperimentsByDate(const QString& date, const QString& userName,
                                                      const QString& name)
{
    QVariantList entries;
    // One statement reads in a transaction of its own: an explicit one adds two statements.
    QSqlDatabase& db = connection();
    QString sql = m_sql->selectByDate;
    if (!userName.isEmpty())
        sql += QStringLiteral(" AND userName = :userName");
    if (!name.isEmpty())
        sql += QStringLiteral(" And name = :name");
    // dateTime is stored as "yyyy-MM-dd hh:mm:ss" text, so descending text order puts the latest
    // first.
    sql += QStringLiteral(" ORDER BY dateTime DESC");

    SqliteStatement query(db, sql, statementCache());
    query.bindText(":date", date);
    if (!userName.isEmpty())
        query.bindText(":userName", userName);
    if (!name.isEmpty())
        query.bindText(":name", name);
    while (query.next())
        entries << query.joinedText({0, 1, 2}, ',');
    noteRead(query.failed() || !query.isValid());
    return entries;
}

// ---- deletes ----

bool ExperimentStore::deleteExperimentByUuid(const QUuid& uuid)
{
    QSqlQuery query(connection());
    if (!prepare(query, m_sql->deleteByUuid))
        return false;
    query.bindValue(QStringLiteral(":uuid"), uuidValue(uuid));
    // True whenever the statement runs, including when no row has this uuid.
    return exec(query, m_sql->deleteByUuid);
}

QVariantList ExperimentStore::deleteByName(const QStringList& names)
{
    QVariantList deletedPaths;
    // An empty list returns at once, without opening a transaction.
    if (names.isEmpty())
        return deletedPaths;
    QSqlDatabase& db = connection();
    StoreTransaction transaction(db, StoreTransaction::Write);
    if (!transaction.isActive())
        return deletedPaths;

    // A name whose folders could not be read keeps its row, so no folder is orphaned on disk.
    QVector<QVariantList> pathsByName(names.size());
    QVector<bool> found(names.size(), false);
    {
        QSqlQuery query(db);
        if (!prepare(query, m_sql->selectPathByName))
            return deletedPaths;
        // One prepared query is rebound for each name. A failed select leaves found false, so that
        // name's delete is skipped.
        for (int i = 0; i < names.size(); ++i) {
            query.bindValue(QStringLiteral(":name"), textValue(names.at(i)));
            if (!exec(query, m_sql->selectPathByName))
                continue;
            found[i] = true;
            while (query.next())
                pathsByName[i] << query.value(0).toString();
        }
    }
    QVector<bool> deleted(names.size(), false);
    {
        QSqlQuery query(db);
        if (!prepare(query, m_sql->deleteByName))
            return deletedPaths;
        for (int i = 0; i < names.size(); ++i) {
            if (!found[i])
                continue;
            query.bindValue(QStringLiteral(":name"), textValue(names.at(i)));
            // A name that matches no row still counts as deleted, with no folders. A name given
            // twice yields its folders twice, since both selects run before any delete.
            deleted[i] = exec(query, m_sql->deleteByName);
        }
    }
    // Only folders whose rows are gone go back: the caller deletes them from disk.
    if (!transaction.commit())
        return deletedPaths;
    // Folders are handed out only after the commit succeeded, and only for the names whose delete
    // ran.
    for (int i = 0; i < names.size(); ++i) {
        if (deleted[i])
            deletedPaths << pathsByName[i];
    }
    return deletedPaths;
}

bool ExperimentStore::deleteEmptyExperiments()
{
    QSqlQuery query(connection());
    // One statement, run directly with no binding.
    return execDirect(query, m_sql->deleteEmpty);
}

bool ExperimentStore::selectUuidsBefore(const QDateTime& cutoff)
{
    QSqlDatabase& db = connection();
    StoreTransaction transaction(db, StoreTransaction::Write);
    if (!transaction.isActive())
        return false;
    // The stored texts, not reparsed: a row whose uuid text does not parse still goes.
    QStringList uuids;
    {
        QSqlQuery query(db);
        if (!prepare(query, m_sql->selectBefore))
            return false;
        // The cutoff is written with the same format as the stored dateTime texts, so the
        // comparison can be made on the texts.
        query.bindValue(QStringLiteral(":dateTime"), dateTimeValue(cutoff));
        if (!exec(query, m_sql->selectBefore))
            return false;
        while (query.next())
            uuids << query.value(0).toString();
    }
    bool ok = true;
    if (!uuids.isEmpty()) {
        QSqlQuery query(db);
        if (!prepare(query, m_sql->deleteByUuid))
            return false;
        for (const QString& uuid : qAsConst(uuids)) {
            query.bindValue(QStringLiteral(":uuid"), uuid);
            // exec runs before the && and so is not short-circuited: every uuid is tried even
            // after one fails. Any failure makes the result false, though the commit is still
            // attempted.
            ok = exec(query, m_sql->deleteByUuid) && ok;
        }
    }
    return transaction.commit() && ok;
}
