#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QThreadStorage>
#include <QUuid>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

#include "experimentrecord.h"
#include "storetransaction.h"

class QSqlQuery;
class SqliteStatementCache;

// One experiment table of <appDir>/Databases/Experiment.db. Every thread that calls a store
// gets its own connection to the file (a Qt connection belongs to the thread that opened it);
// it is closed and removed when that thread ends. The file runs in WAL mode with a busy
// time-out, so a capture thread's write waits for another thread's transaction instead of
// failing. The GUI thread's connection waits about a second only: a window frozen for longer
// is worse than a refusal that says the store is busy.
//
// Failures: writes return false, record reads null, list reads what they collected; each
// failed statement is logged as its SQL text, " failed." and the SQL error.
class ExperimentStore : public QObject {
    Q_OBJECT

public:
    ~ExperimentStore() override;

    const QString& tableName() const { return m_table; }

    // The calling thread's connection (opened on first use). Callers may wrap several
    // operations of this thread in one transaction on it (StoreTransaction or
    // transaction()/commit()); the operations then join that transaction.
    QSqlDatabase database();

    // Opens the first connection (on the calling thread) and creates the table when missing; a
    // file that cannot be opened ends the program (qFatal). A file that fails SQLite's quick
    // check is logged as critical and left untouched (no journal mode, table or index written).
    // A file another program holds locked is waited for a few seconds; when it stays locked (or
    // cannot be read) it is not taken for damaged: the check and the table are done at the
    // first use that finds it free. Run once, by the constructor.
    void openDatabase();
    // False when the file failed the quick check (nothing is written into it then).
    bool isSound() const { return !m_damaged; }
    // What the operator is told when the store refuses an experiment: the file, and whether it
    // is damaged or was busy for the calling thread's last statement.
    QString refusalText() const;
    // What the operator is told at start about the file (damaged, locked by another program,
    // unreadable); empty when it opened sound.
    QString startupText() const;
    // After a library read: the text telling that the store could not be read, empty when the
    // calling thread's last read of this table succeeded.
    QString readFailureText() const;
    bool createTable();
    void createTableIfMissing();

    bool updateBinningExposureGainImages(const QUuid& uuid, const QString& binning,
                                         const QString& exposureTime, const QString& gain,
                                         const QString& imageNames);
    // uuid: the braced text that selectExperimentsByDate/selectByImageSavePath hand out;
    // an unreadable uuid is refused.
    bool updateNameAndImageSavePath(const QString& uuid, const QString& name,
                                    const QString& imageSavePath);
    // Replaces the file name of oldPath by that of newPath in the imageNames of the row whose
    // folder is oldPath's folder (first whole entry only). Refuses an empty name and a new
    // name holding ",", which would shift the per-image lists. True also when no row lists it.
    bool updateImageNames(const QString& oldPath, const QString& newPath);

    QStringList selectEmptyImageSavePaths();
    QVariantList selectAllImageSavePaths();
    // Five texts per row: uuid, binning, exposureTime, gain, imageNames.
    QVariantList selectByImageSavePath(const QString& imageSavePath);
    // Days ("yyyy-MM-dd") with experiments in [startDate, endDate], newest first, each once;
    // an empty userName or name does not filter.
    QVariantList selectDates(const QString& userName, const QString& name,
                             const QString& startDate, const QString& endDate);
    // "{uuid},name,imageSavePath" of the day's experiments, latest first.
    QVariantList selectExperimentsByDate(const QString& date, const QString& userName,
                                         const QString& name);

    bool deleteExperimentByUuid(const QUuid& uuid);
    // Deletes the named rows; returns the folders of the rows actually deleted (the caller
    // removes those folders).
    QVariantList deleteByName(const QStringList& names);
    // Rows with a NULL or empty imageNames.
    bool deleteEmptyExperiments();
    // Experiments that never got a picture: rows naming no picture whose folder holds none
    // ("*.tif"; a missing folder holds none), as a capture begun and cancelled, or cut off by
    // the window's closing, leaves them. A row whose folder still holds pictures it does not
    // name (a merge, a pseudo-colour picture) is kept. Each row goes in a statement of its own
    // that deletes it only while it still names no picture; its folder goes when empty. Only
    // when no capture is under way: an experiment just begun has no picture yet. Returns the
    // folders of the rows deleted.
    QStringList deleteExperimentsWithoutPictures();
    // The same for the one row of uuid, an experiment that has ended; true when it went.
    bool deleteExperimentIfWithoutPictures(const QUuid& uuid);
    // Deletes every row created before cutoff, in one transaction.
    bool selectUuidsBefore(const QDateTime& cutoff);

protected:
    // updatesBinning: whether updateExperimentParams writes the binning column.
    ExperimentStore(const QString& tableName, bool updatesBinning);

    bool insertRecord(const ExperimentRecord& record);
    bool updateRecordParams(const ExperimentRecord& record);
    bool readRecordByUuid(const QUuid& uuid, ExperimentRecord& record);
    bool readRecordByName(const QString& name, ExperimentRecord& record);
    // Calls append once per row, in query order, and fills the record it returns.
    bool readAllRecords(const std::function<ExperimentRecord&()>& append);

private:
    struct ThreadConnection;
    struct Statements;

    // The state of the file as the check finds it.
    enum class FileState { Sound, Damaged, Busy, Unreadable };

    QSqlDatabase& connection();
    // The calling thread's kept statements (on its connection).
    SqliteStatementCache& statementCache();
    QSqlDatabase openConnection(const QString& connectionName, QString* error) const;
    // The file's first check and preparation (journal mode, table, indexes) on db, when it
    // could not be done at open.
    void finishOpen(const QSqlDatabase& db, FileState state);
    void noteRead(bool failed) const;
    bool prepare(QSqlQuery& query, const QString& sql) const;
    bool exec(QSqlQuery& query, const QString& sql) const;
    bool execDirect(QSqlQuery& query, const QString& sql) const;
    bool readRecord(QSqlQuery& query, const QString& sql, ExperimentRecord& record) const;

    const QString m_table;
    const bool m_updatesBinning;
    const std::unique_ptr<const Statements> m_sql;
    const QString m_path; // every thread's connection opens this one file
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_damaged{false};
    // Not yet checked and prepared: locked by another program or unreadable at open.
    std::atomic<bool> m_unchecked{false};
    std::atomic<int> m_openState{0}; // FileState at open
    qint64 m_nextCheckMs = 0;        // under m_prepareMutex
    QMutex m_prepareMutex;
    QThreadStorage<ThreadConnection*> m_connections;
};
