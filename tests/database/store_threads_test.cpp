/*
 * Tests the experiment stores under several threads: one instance is made when threads race to
 * create it, concurrent capture updates lose nothing while other threads browse and rewrite inside
 * a transaction, and a write waits out another thread's transaction. They also check that store
 * operations join a transaction the caller opened, that a thread's connections and open files go
 * when it ends, and that the GUI thread's write gives up soon while a worker's write waits.
 * allStores and clearAll reset the three tables, captureImages copies a capture thread's pattern
 * of writes, and openDatabaseFiles counts descriptors through /proc/self/fd. The first test needs
 * to run before any other code in the process calls getInstance.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <type_traits>
#include <thread>
#include <vector>

#include "apppaths.h"
#include "storetestutil.h"

namespace {

ExperimentStore* const* allStores()
{
    // The function-local static is filled once, with thread-safe initialisation, and the first
    // call creates all three instances.
    static ExperimentStore* stores[3] = {WesternBlotExperimentDB::getInstance(), GelExperimentDB::getInstance(),
                                         MultExperimentDB::getInstance()};
    return stores;
}

void clearAll()
{
    for (int i = 0; i < 3; ++i) {
        ExperimentStore* store = allStores()[i];
        // A failing ASSERT here returns from clearAll alone; the calling test carries on.
        ASSERT_TRUE(QSqlQuery(store->database()).exec(QStringLiteral("DELETE FROM ") + store->tableName()));
    }
}

// What a capture thread does: fetch its row by name, then append and write after every image.
template <class Store>
bool captureImages(Store* store, const QString& name, int images)
{
    std::unique_ptr<std::remove_pointer_t<decltype(store->selectExperimentByName(QString()))>> record(store->selectExperimentByName(name));
    if (!record)
        return false;
    bool ok = true;
    // The whole record is rewritten after every image, so each thread must own its own pair of
    // table and name. With images = 25, imageNames ends in "-24.tif," and holds 25 commas.
    for (int i = 0; i < images; ++i) {
        record->exposureTime += QString::number(100 + i) + QLatin1Char(',');
        record->gain += QStringLiteral("1,");
        record->imageNames += name + QLatin1Char('-') + QString::number(i) + QStringLiteral(".tif,");
        // The update is evaluated before ok, so an earlier failure does not skip later writes.
        ok = store->updateExperimentParams(record.get()) && ok;
    }
    return ok;
}

// Descriptors of this process open on the experiment database file itself.
int openDatabaseFiles()
{
    // The canonical path resolves links, so it can be compared with each descriptor's symlink
    // target. Each match adds one through the bool-to-int conversion.
    const QString file = QFileInfo(AppPaths::appDir() + QStringLiteral("/Databases/Experiment.db")).canonicalFilePath();
    int count = 0;
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += fd.symLinkTarget() == file;
    return count;
}

} // namespace

// Runs first in this process: the instance does not exist yet.
TEST(StoreThreads, FirstCallsFromSeveralThreadsMakeOneInstance)
{
    LogCapture log;
    constexpr int kThreads = 6;
    std::vector<WesternBlotExperimentDB*> seen(kThreads, nullptr);
    std::vector<std::unique_ptr<QThread>> threads;
    // All six threads block on the semaphore and are released together, so their first getInstance
    // calls overlap as closely as possible.
    QSemaphore go;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            go.acquire();
            seen[i] = WesternBlotExperimentDB::getInstance();
            // The read makes each thread use a connection, not just fetch the pointer.
            seen[i]->selectAllImageSavePaths();
        }));
        threads.back()->start();
    }
    go.release(kThreads);
    for (auto& t : threads)
        ASSERT_TRUE(t->wait(10000));
    ASSERT_NE(seen.front(), nullptr);
    for (WesternBlotExperimentDB* instance : seen)
        EXPECT_EQ(instance, seen.front());
    // Exactly one connect log line shows the database was opened once, however many threads raced.
    EXPECT_EQ(log.lines().count(QStringLiteral("连接数据库Experiment.db.")), 1);
    // the opening thread has ended: the main thread gets a connection of its own
    EXPECT_TRUE(WesternBlotExperimentDB::getInstance()->selectAllImageSavePaths().isEmpty());
}

TEST(StoreThreads, CaptureUpdatesFromSeveralThreadsLoseNothing)
{
    clearAll();
    constexpr int kPerTable = 2;
    constexpr int kImages = 25;
    auto* wb = WesternBlotExperimentDB::getInstance();
    auto* gel = GelExperimentDB::getInstance();
    auto* mult = MultExperimentDB::getInstance();
    for (int i = 0; i < kPerTable; ++i) {
        const QString n = QStringLiteral("E") + QString::number(i);
        // The rows start with empty imageNames, so after the capture the comma count equals the
        // number of images.
        const auto w = makeRecord<WesternBlotExperimentRecord>(n, "u", "2026-03-01 09:00:00", "");
        const auto g = makeRecord<GelExperimentRecord>(n, "u", "2026-03-01 09:00:00", "");
        const auto m = makeRecord<MultExperimentRecord>(n, "u", "2026-03-01 09:00:00", "");
        ASSERT_TRUE(wb->insertExperiment(&w) && gel->insertExperiment(&g) && mult->insertExperiment(&m));
    }

    std::atomic<int> failures{0};
    std::atomic<bool> capturing{true};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kPerTable; ++i) {
        const QString n = QStringLiteral("E") + QString::number(i);
        threads.emplace_back(QThread::create([&, n] { failures += !captureImages(wb, n, kImages); }));
        threads.emplace_back(QThread::create([&, n] { failures += !captureImages(gel, n, kImages); }));
        threads.emplace_back(QThread::create([&, n] { failures += !captureImages(mult, n, kImages); }));
    }
    // Meanwhile the library browses and a deletion rewrites rows inside its own transaction.
    std::atomic<int> browses{0};
    // The do-while makes at least one pass even if capture ends first, which the browses check
    // below relies on.
    std::thread browser([&] {
        do {
            wb->selectDates("", "", "2026-01-01", "2026-12-31");
            gel->selectExperimentsByDate("2026-03-01", "", "");
            ++browses;
        } while (capturing);
    });
    const auto other = makeRecord<MultExperimentRecord>("D", "u", "2026-03-01 08:00:00", "d.tif,");
    ASSERT_TRUE(mult->insertExperiment(&other));
    std::atomic<int> rewrites{0};
    std::thread deleter([&] {
        do {
            // The transaction covers both the select and the update, and it commits or ends when
            // the object leaves scope at the end of each pass.
            StoreTransaction transaction(mult->database(), StoreTransaction::Write);
            const QVariantList row = mult->selectByImageSavePath(other.imageSavePath);
            // The row is expected to hold five fields: a uuid string, then four strings passed on
            // in order. Any other shape, or a failed update, counts as a failure.
            if (row.size() != 5
                || !mult->updateBinningExposureGainImages(QUuid(row.at(0).toString()), row.at(1).toString(),
                                                          row.at(2).toString(), row.at(3).toString(),
                                                          row.at(4).toString()))
                ++failures;
            ++rewrites;
        } while (capturing);
    });
    for (auto& t : threads)
        t->start();
    for (auto& t : threads)
        EXPECT_TRUE(t->wait(60000));
    // The flag is cleared only after every capture thread has ended, so browsing and rewriting
    // overlap the whole capture.
    capturing = false;
    browser.join();
    deleter.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(browses.load(), 0);
    EXPECT_GT(rewrites.load(), 0);
    for (ExperimentStore* store : {static_cast<ExperimentStore*>(wb), static_cast<ExperimentStore*>(gel), static_cast<ExperimentStore*>(mult)}) {
        for (int i = 0; i < kPerTable; ++i) {
            SCOPED_TRACE(store->tableName().toStdString());
            const QString names = scalar(store, QStringLiteral("SELECT imageNames FROM %1 WHERE name = 'E%2'")
                                                     .arg(store->tableName()).arg(i))
                                      .toString();
            EXPECT_EQ(names.count(QLatin1Char(',')), kImages);
            // 25 commas and a last name ending in "-24.tif," show that no update from any thread
            // was lost.
            EXPECT_TRUE(names.endsWith(QStringLiteral("-") + QString::number(kImages - 1) + QStringLiteral(".tif,")));
        }
    }
}

TEST(StoreThreads, AWriteWaitsOutAnotherThreadsTransaction)
{
    clearAll();
    auto* wb = WesternBlotExperimentDB::getInstance();
    auto record = makeRecord<WesternBlotExperimentRecord>("W", "u", "2026-03-01 09:00:00", "");
    ASSERT_TRUE(wb->insertExperiment(&record));

    QSemaphore locked, release;
    std::thread holder([&] {
        // The holder opens a write transaction on its own thread's connection and keeps it until
        // the release semaphore fires, or for ten seconds at most.
        StoreTransaction transaction(wb->database(), StoreTransaction::Write);
        locked.release();
        release.tryAcquire(1, 10000);
    });
    ASSERT_TRUE(locked.tryAcquire(1, 10000));
    record.imageNames = QStringLiteral("a.tif,");
    std::atomic<bool> done{false};
    bool updated = false;
    std::thread capture([&] {
        updated = wb->updateExperimentParams(&record);
        done = true;
    });
    // The capture's write blocks on the lock instead of failing with "database is locked".
    EXPECT_FALSE(waitFor([&] { return done.load(); }, 300));
    release.release();
    capture.join();
    holder.join();
    EXPECT_TRUE(updated);
    EXPECT_EQ(scalar(wb, "SELECT imageNames FROM WesternBlotExperiment").toString(), QStringLiteral("a.tif,"));
}

TEST(StoreThreads, OperationsJoinTheCallersTransaction)
{
    clearAll();
    auto* gel = GelExperimentDB::getInstance();
    const auto record = makeRecord<GelExperimentRecord>("J", "u", "2026-03-01 09:00:00", "a.tif,");
    ASSERT_TRUE(gel->insertExperiment(&record));
    // The lookup runs on a fresh thread with its own connection, so it sees only committed rows.
    auto seenElsewhere = [gel] {
        bool seen = false;
        std::thread other([&] { seen = std::unique_ptr<GelExperimentRecord>(gel->selectExperimentByName("J")) != nullptr; });
        other.join();
        return seen;
    };

    QSqlDatabase db = gel->database();
    ASSERT_TRUE(db.transaction());
    EXPECT_EQ(gel->deleteByName({"J"}).size(), 1);
    // Inside the caller's transaction the deletion is already visible to this connection.
    EXPECT_TRUE(gel->selectDates("", "", "2026-03-01", "2026-03-01").isEmpty());
    // deleteByName did not commit the caller's transaction: other threads still see the row
    EXPECT_TRUE(StoreTransaction::inTransaction(db));
    EXPECT_TRUE(seenElsewhere());
    ASSERT_TRUE(db.commit());
    // After the commit no other connection finds the row.
    EXPECT_FALSE(seenElsewhere());
}

TEST(StoreThreads, AThreadsConnectionsGoWhenItEnds)
{
    auto* wb = WesternBlotExperimentDB::getInstance();
    auto* gel = GelExperimentDB::getInstance();
    auto* mult = MultExperimentDB::getInstance();
    const int before = QSqlDatabase::connectionNames().size();
    const int filesBefore = openDatabaseFiles();
    // The browsing reads keep their statements between calls: those go with the connection too,
    // or SQLite keeps the file open after the thread.
    auto work = [&] {
        for (ExperimentStore* store : {static_cast<ExperimentStore*>(wb), static_cast<ExperimentStore*>(gel),
                                       static_cast<ExperimentStore*>(mult)}) {
            store->selectAllImageSavePaths();
            store->selectDates("", "", "2026-01-01", "2026-12-31");
            store->selectExperimentsByDate("2026-03-01", "alice", "");
        }
    };

    // With a QThread, the connections and files are gone by the time wait returns.
    std::unique_ptr<QThread> qthread(QThread::create(work));
    qthread->start();
    ASSERT_TRUE(qthread->wait(10000));
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
    EXPECT_EQ(openDatabaseFiles(), filesBefore);

    std::thread plain(work);
    plain.join();
    // With a plain std::thread the clean-up can come later, so both counts are polled for up to
    // five seconds.
    EXPECT_TRUE(waitFor([&] { return QSqlDatabase::connectionNames().size() == before; }, 5000));
    EXPECT_TRUE(waitFor([&] { return openDatabaseFiles() == filesBefore; }, 5000));
    // the names a thread used are never handed to another live thread
    EXPECT_TRUE(QSqlDatabase::connectionNames().contains(QStringLiteral("GelExperiment")));
}

// Another program holds the file: the GUI thread's write gives up after about a second and the
// refusal says the store is busy; a capture thread's write waits the holder out.
TEST(StoreThreads, TheGuiThreadGivesUpSoonWhileAWorkerWaits)
{
    clearAll();
    auto* gel = GelExperimentDB::getInstance();
    QSemaphore locked, release;
    std::thread holder([&] {
        StoreTransaction transaction(gel->database(), StoreTransaction::Write);
        locked.release();
        // The holder keeps the lock for up to thirty seconds, long enough to outlast the GUI
        // thread's give-up and the worker's checked wait.
        release.tryAcquire(1, 30000);
    });
    ASSERT_TRUE(locked.tryAcquire(1, 10000));

    auto onGui = makeRecord<GelExperimentRecord>("G-gui", "u", "2026-03-01 09:00:00", "");
    QElapsedTimer waited;
    waited.start();
    // This test body runs on the main thread, which the store treats as the GUI thread. The insert
    // must fail well within the limit checked below, not wait.
    EXPECT_FALSE(gel->insertExperiment(&onGui));
    EXPECT_LT(waited.elapsed(), 4000);
    EXPECT_TRUE(gel->refusalText().contains(QStringLiteral("The experiment store is busy"))) << gel->refusalText().toStdString();
    // The refusal carries a second message besides the English one, and both are checked.
    EXPECT_TRUE(gel->refusalText().contains(QStringLiteral("实验数据库正被另一程序使用"))) << gel->refusalText().toStdString();

    auto onWorker = makeRecord<GelExperimentRecord>("G-worker", "u", "2026-03-01 09:00:01", "");
    std::atomic<bool> done{false};
    bool inserted = false;
    std::thread worker([&] {
        inserted = gel->insertExperiment(&onWorker);
        done = true;
    });
    // Still waiting well past the GUI thread's second.
    EXPECT_FALSE(waitFor([&] { return done.load(); }, 2500));
    release.release();
    worker.join();
    holder.join();
    EXPECT_TRUE(inserted);
    // Only G-worker is stored: the refused insert from the GUI thread wrote nothing.
    EXPECT_EQ(scalar(gel, "SELECT group_concat(name) FROM GelExperiment").toString(), QStringLiteral("G-worker"));
}
