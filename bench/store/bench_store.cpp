// The image library's two browsing queries on a table of 100,000 experiments: ours through the
// store (Qt SQL, one connection per thread) against the same SQL through the sqlite3 C
// interface on its own connection to the same file. Both hand over what the library page
// receives: a variant list of the toolkit's strings.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pairsummary.h"
#include "westernblotexperimentdb.h"

namespace {

// Fill puts row i on day i % kDays, so each of the 1000 days gets kRows / kDays = 100 rows.
constexpr int kRows = 100000;
constexpr int kDays = 1000;
constexpr int kUsers = 10;
// The last filled day is 999 days after 2023-01-01, still inside this range, so the dates query
// returns all 1000 dates, and kUser has rows on every day, so the filtered query returns 1000 too.
const char* const kStart = "2023-01-01";
const char* const kEnd = "2025-12-31";
// kDay is day 531 after the first, so the by-date query returns its 100 rows unfiltered and 10 for
// kUser.
const char* const kDay = "2024-06-15";
const char* const kUser = "user3";

// The sqlite3 connection opened by fill and used by every peer query; it is closed only at the end
// of main.
sqlite3* peer = nullptr;

using Rows = QVariantList;

// Maps the benchmark argument to the store's user argument: kUser when filtering, otherwise a null
// QString.
QString userFilter(int filtered) { return filtered ? QString::fromLatin1(kUser) : QString(); }

// The statements exactly as the store builds them for WesternBlotExperiment.
std::string datesSql(bool filtered)
{
    // The :userName clause comes before the date range, and the peer binds every placeholder by
    // name, so their order does not matter; HAVING COUNT(*) >= 1 keeps every grouped date.
    return std::string("SELECT date FROM WesternBlotExperiment WHERE") + (filtered ? " userName = :userName And" : "")
        + " date >= :startDate And date <= :endDate GROUP BY date HAVING COUNT(*) >= 1 ORDER BY date DESC";
}

std::string byDateSql(bool filtered)
{
    // Within kDay every row has its own time, so ordering by dateTime DESC gives one fixed order
    // and both sides can be compared list to list.
    return std::string("SELECT uuid, name, imageSavePath FROM WesternBlotExperiment WHERE date = :date")
        + (filtered ? " AND userName = :userName" : "") + " ORDER BY dateTime DESC";
}

void bind(sqlite3_stmt* statement, const char* name, const char* value)
{
    // Looks the placeholder up by name, so callers need not know positions; SQLITE_STATIC is
    // enough because every value passed is a string constant that outlives the statement.
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, name), value, -1, SQLITE_STATIC);
}

Rows peerDates(bool filtered)
{
    Rows rows;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(peer, datesSql(filtered).c_str(), -1, &statement, nullptr);
    if (filtered)
        bind(statement, ":userName", kUser);
    bind(statement, ":startDate", kStart);
    bind(statement, ":endDate", kEnd);
    // Each date is copied with its byte length into a QString, the same element type the store's
    // list holds.
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                      sqlite3_column_bytes(statement, 0)));
    sqlite3_finalize(statement);
    return rows;
}

Rows peerByDate(bool filtered)
{
    Rows rows;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(peer, byDateSql(filtered).c_str(), -1, &statement, nullptr);
    bind(statement, ":date", kDay);
    if (filtered)
        bind(statement, ":userName", kUser);
    // One buffer is reused across rows; each row becomes the single string uuid,name,imageSavePath
    // that checkSame compares with the store's entry.
    std::string entry;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        entry.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        entry += ',';
        entry += reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        entry += ',';
        entry += reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        rows.append(QString::fromUtf8(entry.data(), int(entry.size())));
    }
    sqlite3_finalize(statement);
    return rows;
}

QVariantList oursDates(bool filtered)
{
    return WesternBlotExperimentDB::getInstance()->selectDates(userFilter(filtered), QString(), kStart, kEnd);
}

QVariantList oursByDate(bool filtered)
{
    return WesternBlotExperimentDB::getInstance()->selectExperimentsByDate(kDay, userFilter(filtered), QString());
}

void checkSame(benchmark::State& state, const Rows& ours, const Rows& theirs)
{
    // An empty result also counts as a failure, so a query that returns nothing on both sides is
    // not timed; after SkipWithError the timing loop does not run.
    if (ours != theirs || ours.empty())
        state.SkipWithError("ours and the peer differ");
}

void store_select_dates_ours(benchmark::State& state)
{
    // The peer benchmarks have no check of their own; this one runs both sides once with the same
    // argument before timing.
    checkSame(state, oursDates(state.range(0)), peerDates(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(oursDates(state.range(0)));
}

void store_select_dates_peer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(peerDates(state.range(0)));
}

void store_select_by_date_ours(benchmark::State& state)
{
    checkSame(state, oursByDate(state.range(0)), peerByDate(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(oursByDate(state.range(0)));
}

void store_select_by_date_peer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(peerByDate(state.range(0)));
}

// Argument: 0 without filter, 1 filtered by one user.
BENCHMARK(store_select_dates_ours)->ArgName("user")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(store_select_dates_peer)->ArgName("user")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(store_select_by_date_ours)->ArgName("user")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(store_select_by_date_peer)->ArgName("user")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 100 experiments a day over 1000 days, each day shared by the ten users; one transaction.
bool fill(const QString& file)
{
    // Opened read-write without SQLITE_OPEN_CREATE, so this succeeds only once the store has
    // created the file and its table; main calls getInstance first for that reason.
    if (sqlite3_open_v2(file.toUtf8().constData(), &peer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    // Waits up to 15 seconds on locks held by the store's connection to the same file instead of
    // failing at once.
    sqlite3_busy_timeout(peer, 15000);
    sqlite3_exec(peer, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(peer,
                       "INSERT INTO WesternBlotExperiment(uuid, userName, expType, name, date, dateTime, imageSavePath, "
                       "binning, exposureTime, gain, imageNames) VALUES(?, ?, 1, ?, ?, ?, ?, '2*2', '100,', '1,', 'a.tif,')",
                       -1, &insert, nullptr);
    const QDate first(2023, 1, 1);
    bool ok = true;
    for (int i = 0; i < kRows && ok; ++i) {
        // Row i = 1234 lands on day 234 after 2023-01-01; i / kDays = 1 gives second 37, so its
        // time is 00:00:37.
        const QDate day = first.addDays(i % kDays);
        const int second = (i / kDays) * 37; // 100 distinct times a day
        const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
        const QString time = QStringLiteral("%1:%2:%3").arg(second / 3600, 2, 10, QLatin1Char('0')).arg(second / 60 % 60, 2, 10, QLatin1Char('0')).arg(second % 60, 2, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("WBS") + day.toString(QStringLiteral("yyyyMMdd-")) + QString(time).remove(QLatin1Char(':'));
        // On a fixed day the row numbers differ by multiples of 1000, so the user index is the day
        // plus i / kDays, modulo 10; each user gets 10 of the day's 100 rows, and row 1234 goes to
        // user5.
        const QByteArray values[] = {QUuid::createUuid().toString().toUtf8(),
                                     QStringLiteral("user%1").arg((i + i / kDays) % kUsers).toUtf8(), name.toUtf8(), date.toUtf8(),
                                     (date + QLatin1Char(' ') + time).toUtf8(),
                                     (QStringLiteral("/opt/tavrill/Images/") + date + QLatin1Char('/') + name + QLatin1Char('/')).toUtf8()};
        for (int v = 0; v < 6; ++v)
            sqlite3_bind_text(insert, v + 1, values[v].constData(), values[v].size(), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Commits only if every insert succeeded; the result is false if an insert or the
    // COMMIT/ROLLBACK failed.
    ok = sqlite3_exec(peer, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    // As a later start finds the file: every page back in the database file.
    return sqlite3_exec(peer, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir appDir;
    // Set before getInstance, so the store's database is created under appDir, where fill looks
    // for Databases/Experiment.db.
    qputenv("TAVRILL_APP_DIR", appDir.path().toLocal8Bit());
    // Silences every Qt message for the whole run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The || short-circuit makes the store create its database before fill opens it, and fill is
    // skipped if the store is missing.
    if (!WesternBlotExperimentDB::getInstance() || !fill(appDir.filePath(QStringLiteral("Databases/Experiment.db")))) {
        std::fprintf(stderr, "could not build the table\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchpairs::PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The peer connection stays open through all benchmarks and is closed only here.
    sqlite3_close(peer);
    return 0;
}
