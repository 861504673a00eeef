#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>

#include "apppaths.h"
#include "storetestutil.h"

namespace {

// Another program keeping every reader out (store_readers_holder) until it is let go.
class ReadersHeld {
public:
    explicit ReadersHeld(const QString& database)
    {
        m_holder.start(QStringLiteral(STORE_READERS_HOLDER), {database});
        QElapsedTimer waited;
        waited.start();
        while (!m_holder.canReadLine() && m_holder.state() != QProcess::NotRunning && waited.elapsed() < 15000)
            m_holder.waitForReadyRead(200);
        m_held = m_holder.canReadLine() && m_holder.readLine().trimmed() == "held";
    }
    ~ReadersHeld() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        if (m_holder.state() == QProcess::NotRunning)
            return;
        m_holder.closeWriteChannel();
        if (!m_holder.waitForFinished(15000))
            m_holder.kill();
        m_holder.waitForFinished(5000);
    }

private:
    QProcess m_holder;
    bool m_held = false;
};

} // namespace

// Another program holds the read locks of the WAL index: SQLite's readers retry for some ten
// seconds whatever the busy time-out. The GUI thread's reads give up with the other store waits'
// second and say the store is busy; a worker thread's read still waits for the file; once the
// holder lets go the same reads find the rows.
TEST(StoreReadLocks, GuiThreadReadsUnderHeldReadLocksEndSoonAndSayBusy)
{
    GelExperimentDB* store = GelExperimentDB::getInstance();
    ASSERT_NE(store, nullptr);
    GelExperimentRecord record = makeRecord<GelExperimentRecord>("R1", "alice", "2026-03-01 09:00:00", "a.tif,");
    ASSERT_TRUE(store->insertExperiment(&record));
    const QString file = AppPaths::appDir() + QStringLiteral("/Databases/Experiment.db");

    ReadersHeld holder(file);
    ASSERT_TRUE(holder.held());

    struct Read {
        const char* what;
        std::function<bool()> found;
    };
    const Read reads[] = {
        {"dates", [&] { return !store->selectDates("", "", "2026-01-01", "2026-12-31").isEmpty(); }},
        {"experiments of a day", [&] { return !store->selectExperimentsByDate("2026-03-01", "", "").isEmpty(); }},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.what);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(read.found());
        // About the GUI thread's second, far from SQLite's own ten.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(store->readFailureText().contains(QStringLiteral("The experiment store is busy")))
            << store->readFailureText().toStdString();
    }

    // A capture thread's connection keeps its long wait: it reads once the holder lets go.
    bool workerFound = false;
    std::unique_ptr<QThread> worker(QThread::create([&] { workerFound = !store->selectExperimentsByDate("2026-03-01", "", "").isEmpty(); }));
    worker->start();
    EXPECT_FALSE(worker->wait(1500));
    holder.release();
    ASSERT_TRUE(worker->wait(30000));
    EXPECT_TRUE(workerFound);

    const QVariantList dates = store->selectDates("", "", "2026-01-01", "2026-12-31");
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates.first().toString(), QStringLiteral("2026-03-01"));
    EXPECT_TRUE(store->readFailureText().isEmpty()) << store->readFailureText().toStdString();
}
