// Users and audit trail. Pairs, each run in one process on the same data:
//   audit_page: one page of 100 rows and the count of the filtered rows, as the page reads them
//     through the QML store (ATDatabase.js in a QML engine), against the same SQL through the
//     sqlite3 C interface handing the same script records to the engine, on an audit trail of
//     1,000,000 rows (500,000 events in two languages);
//   login: a password checked through the QML store (record read, native PBKDF2 check) against
//     the bare key derivation of the same count;
//   audit_pdf: the report of 4,000 rows against a plain PDF table of the same texts on the same
//     pages: header on each page, content wrapped by the painter, other cells elided, bands.
#include "audittrailreport.h"
#include "passwordhash.h"
#include "pairsummary.h"
#include "startup.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QJSValue>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QVariant>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each event is written twice, once for languageId 0 and once for 1, giving 1,000,000 rows; pages
// read only languageId 1, so the unfiltered total is 500,000.
constexpr int kEvents = 500000;
// Handlers cycle user0 to user19 by event number, so the user7 filter matches 25,000 of the
// languageId 1 rows.
constexpr int kHandlers = 20;

// The store is the QtObject built from kStoreQml; its script functions are called by name through
// invokeMethod, and it and the engine live until the end of main.
QQmlEngine* engine = nullptr;
QObject* store = nullptr;
sqlite3* peer = nullptr;
// The temporary application directory, also the engine's offline storage path, so the script's
// databases and the sqlite3 peer use the same files.
QString dir;

// Page packs both results into one number, rows × 1,000,000 + total, so a single call returns
// both; a full unfiltered page gives 100,500,000. This decodes only because every total here stays
// below 1,000,000.
const char* kStoreQml = R"(
import QtQml 2.15
import "qrc:/js/ATDatabase.js" as ATJS
import "qrc:/js/UserStore.js" as UserStore
import "qrc:/js/UMDatabase.js" as UMJS
QtObject {
    function init() { ATJS.dbInit(); UserStore.ensureSeeded() }
    function page(current, start, end, handler) {
        var page = ATJS.dbReadPage(current, 100, start, end, handler, 1);
        return page.rows.length * 1000000 + page.total;
    }
    function rows(current, start, end, handler) { return ATJS.dbReadPage(current, 100, start, end, handler, 1).rows }
    function login(name, password) { return UMJS.dbVerifyPassword(name, password) }
}
)";

// An empty string means the bound is not set; where and bindFilter both test the first character.
struct Filter {
    const char* start;
    const char* end;
    const char* handler;
};
// 0 none, 1 one handler, 2 one month.
const Filter kFilters[] = {{"", "", ""}, {"", "", "user7"}, {"2030-03-01 00:00:00", "2030-03-31 23:59:59", ""}};

std::string where(const Filter& f)
{
    // languageId is always the first placeholder; the optional clauses follow in the order start,
    // end, handler, the order in which bindFilter binds them.
    std::string sql = " where languageId = ?";
    if (*f.start)
        sql += " and dateTime >= ?";
    if (*f.end)
        sql += " and dateTime <= ?";
    if (*f.handler)
        sql += " and handler = ?";
    return sql;
}

int bindFilter(sqlite3_stmt* s, const Filter& f)
{
    int i = 1;
    sqlite3_bind_int(s, i++, 1);
    for (const char* v : {f.start, f.end, f.handler})
        if (*v)
            sqlite3_bind_text(s, i++, v, -1, SQLITE_STATIC);
    // Returns the next free index, which peerPage uses for limit and offset.
    return i;
}

QString databaseFile(const char* name)
{
    // A QML engine's local storage keeps each database under Databases/ of its offline storage
    // path, named by the MD5 hex of its name with .sqlite; this rebuilds that path for
    // AuditTrailDB.
    const QByteArray hash = QCryptographicHash::hash(QByteArray(name), QCryptographicHash::Md5).toHex();
    return QDir(dir).filePath(QStringLiteral("Databases/") + QString::fromLatin1(hash) + QStringLiteral(".sqlite"));
}

bool fill()
{
    // The table must already exist, so main runs the store's init before fill.
    if (sqlite3_open(databaseFile("AuditTrailDB").toUtf8().constData(), &peer) != SQLITE_OK)
        return false;
    sqlite3_exec(peer, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(peer,
                       "INSERT INTO AuditTrailTable (module, content, handler, languageId, dateTime) VALUES(?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    char content[96], handler[32], time[32];
    for (int e = 0; e < kEvents; ++e) {
        // One event a minute from the start of 2030.
        const int minute = e;
        // Months advance every 43,200 minutes while days wrap after 28, so these times only sort
        // and filter as text; minute 43,200 becomes 2030-02-03 00:00:00.
        std::snprintf(time, sizeof time, "2030-%02d-%02d %02d:%02d:00", 1 + (minute / 43200) % 12, 1 + (minute / 1440) % 28,
                      (minute / 60) % 24, minute % 60);
        std::snprintf(handler, sizeof handler, "user%d", e % kHandlers);
        for (int language = 0; language < 2; ++language) {
            std::snprintf(content, sizeof content, language ? "Modify the image path: /data/images/%d" : "修改图片路径: /data/images/%d", e);
            sqlite3_bind_text(insert, 1, language ? "Setting" : "设置", -1, SQLITE_STATIC);
            // SQLITE_TRANSIENT because these buffers are rewritten for the next row.
            sqlite3_bind_text(insert, 2, content, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, handler, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, language);
            sqlite3_bind_text(insert, 5, time, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                return false;
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    // ANALYZE after the commit stores planner statistics in the file for the filtered counts and
    // pages.
    return sqlite3_exec(peer, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(peer, "ANALYZE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

qint64 storePage(int current, const Filter& f)
{
    QVariant result;
    // A direct call into the script function; every argument travels as a QVariant because the
    // function's parameters are untyped.
    QMetaObject::invokeMethod(store, "page", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, current),
                              Q_ARG(QVariant, QString::fromUtf8(f.start)), Q_ARG(QVariant, QString::fromUtf8(f.end)),
                              Q_ARG(QVariant, QString::fromUtf8(f.handler)));
    return result.toLongLong();
}

QVariantList storeRows(int current, const Filter& f)
{
    QVariant result;
    QMetaObject::invokeMethod(store, "rows", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, current),
                              Q_ARG(QVariant, QString::fromUtf8(f.start)), Q_ARG(QVariant, QString::fromUtf8(f.end)),
                              Q_ARG(QVariant, QString::fromUtf8(f.handler)));
    // The script array may arrive wrapped in a QJSValue; either way it becomes a QVariantList of
    // maps, so it compares with the peer's records.
    return result.canConvert<QJSValue>() ? result.value<QJSValue>().toVariant().toList() : result.toList();
}

// The page's rows and their count, read in one transaction as the store reads them, so that the
// count is that of the rows shown. The rows are handed over as the store hands them to the page:
// script records of the four texts and the row's place on the page, which the page's list takes.
qint64 peerPage(int current, const Filter& f, QJSValue* shown = nullptr)
{
    const std::string w = where(f);
    sqlite3_exec(peer, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(peer, ("SELECT module, content, handler, dateTime AS operatingTime FROM AuditTrailTable" + w
                              + " order by id DESC limit ? offset ?").c_str(), -1, &rows, nullptr);
    int i = bindFilter(rows, f);
    sqlite3_bind_int(rows, i++, 100);
    // Page 100 skips (100 − 1) × 100 = 9,900 rows of the newest-first order.
    sqlite3_bind_int(rows, i, (current - 1) * 100);
    static const QString names[4] = {QStringLiteral("module"), QStringLiteral("content"), QStringLiteral("handler"),
                                     QStringLiteral("operatingTime")};
    static const QString id = QStringLiteral("m_id");
    QJSValue page = engine->newArray();
    quint32 n = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        QJSValue row = engine->newObject();
        for (int c = 0; c < 4; ++c)
            row.setProperty(names[c], QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, c)),
                                                        sqlite3_column_bytes(rows, c)));
        // m_id is the row's 1-based place on the page, not the table's id.
        row.setProperty(id, int(n + 1));
        page.setProperty(n++, row);
    }
    sqlite3_finalize(rows);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(peer, ("select count(*) as total from AuditTrailTable" + w).c_str(), -1, &count, nullptr);
    bindFilter(count, f);
    sqlite3_step(count);
    const qint64 total = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_exec(peer, "COMMIT", nullptr, nullptr, nullptr);
    if (shown)
        *shown = page;
    // Packed like the script's page so the two compare directly; a full page of the user7 filter
    // gives 100 × 1,000,000 + 25,000.
    return qint64(n) * 1000000 + total;
}

void audit_page_ours(benchmark::State& state)
{
    const Filter& f = kFilters[state.range(0)];
    const int current = int(state.range(1));
    QJSValue peerRows;
    // Checked once before timing: both the packed numbers and the full record lists must agree, or
    // the whole run stops.
    if (storePage(current, f) != peerPage(current, f, &peerRows) || storeRows(current, f) != peerRows.toVariant().toList())
        benchpairs::abortRun("the store and sqlite3 read different pages");
    for (auto _ : state)
        benchmark::DoNotOptimize(storePage(current, f));
}
void audit_page_peer(benchmark::State& state)
{
    const Filter& f = kFilters[state.range(0)];
    const int current = int(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(peerPage(current, f));
}
// Three filters times pages 1 and 100 make six runs for each side.
BENCHMARK(audit_page_ours)->ArgNames({"filter", "page"})->ArgsProduct({{0, 1, 2}, {1, 100}})->Unit(benchmark::kMillisecond);
BENCHMARK(audit_page_peer)->ArgNames({"filter", "page"})->ArgsProduct({{0, 1, 2}, {1, 100}})->Unit(benchmark::kMillisecond);

void login_ours(benchmark::State& state)
{
    for (auto _ : state) {
        QVariant ok;
        QMetaObject::invokeMethod(store, "login", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, QStringLiteral("admin")),
                                  Q_ARG(QVariant, QStringLiteral("tarnu")));
        // The result is checked in every iteration, so a refused password stops the run instead of
        // timing a quick failure.
        if (!ok.toBool())
            benchpairs::abortRun("the seeded password was refused");
    }
}
void login_peer(benchmark::State& state)
{
    const unsigned char salt[PasswordHash::kSaltBytes] = {1, 2, 3};
    unsigned char digest[PasswordHash::kHashBytes];
    for (auto _ : state) {
        // Same iteration count, hash and output length as PasswordHash, so its cost matches the
        // store's check; 5 is the password's length.
        PKCS5_PBKDF2_HMAC("tarnu", 5, salt, sizeof salt, PasswordHash::kIterations, EVP_sha256(), sizeof digest, digest);
        // The comparison only feeds DoNotOptimize so that the derivation is not dropped; its value
        // means nothing.
        benchmark::DoNotOptimize(CRYPTO_memcmp(digest, salt, 3));
    }
}
BENCHMARK(login_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(login_peer)->Unit(benchmark::kMillisecond)->UseRealTime();

QVariantList reportRows()
{
    QVariantList rows;
    // 4,000 records shaped like the page's: m_id, module, a content long enough to wrap, one of 20
    // handlers and one fixed time.
    for (int i = 0; i < 4000; ++i)
        rows << QVariantMap{{QStringLiteral("m_id"), i + 1}, {QStringLiteral("module"), QStringLiteral("设置")},
                            {QStringLiteral("content"), QStringLiteral("修改图片路径: /data/images/%1/a long folder name that needs cutting").arg(i)},
                            {QStringLiteral("handler"), QStringLiteral("user%1").arg(i % 20)},
                            {QStringLiteral("operatingTime"), QStringLiteral("2030-01-01 10:00:00")}};
    return rows;
}

void audit_pdf_ours(benchmark::State& state)
{
    const QVariantList rows = reportRows();
    int pages = 0;
    for (auto _ : state) {
        // The same file is rewritten each iteration; the page count of the last write becomes the
        // counter.
        if (!AuditTrailReport::write(QDir(dir).filePath(QStringLiteral("ours.pdf")), rows, QStringLiteral("  Find total 4000 pieces of data."),
                                     QStringLiteral("admin"), &pages))
            benchpairs::abortRun("report not written");
    }
    state.counters["pages"] = pages;
}
// The same report the plain way: the same A4 pages with a header (logo, title, applicant and
// time, page number) on each, the content cells wrapped by the painter (Qt::TextWordWrap) and the
// other cells elided, every other row banded and each page's table framed.
int peerReport(const QString& path, const QVariantList& rows)
{
    QPdfWriter writer(path);
    // At 1200 dots per inch with 10 mm margins, the A4 paint area is about 8,976 × 13,087 pixels;
    // every coordinate below is in these pixels.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter(&writer);
    const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
    const int width = area.width() - 400, height = area.height() - 200;
    // The columns share width − 200: with width about 8,576, cell is 1,675, and the widths 558,
    // 1,116, 4,187, 837 and 1,675 add up to about five cells.
    const int cell = (width - 200) / 5;
    const int columns[5] = {cell / 3, 2 * (cell / 3), int(2.5 * cell), cell / 2, cell};
    auto font = [](const QString& family, int size, bool bold) {
        QFont f(family, size, bold ? QFont::Bold : QFont::Normal);
        // The second family is a fallback for characters the first lacks.
        f.setFamilies({family, QStringLiteral("WenQuanYi Micro Hei")});
        return f;
    };
    const QFont title = font(QStringLiteral("Helvetica-Bold"), 14, true), heading = font(QStringLiteral("Helvetica-Bold"), 12, true),
                body = font(QStringLiteral("Helvetica"), 10, false);
    // Measured on the writer, so sizes are in its pixels.
    const QFontMetrics metrics(body, &writer);
    const QImage logo = QImage(QStringLiteral(":/Image/logo2.png")).scaled(1200, 800, Qt::KeepAspectRatio);
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    int pages = 1;
    // Draws the header with the current page number and returns 1000, the y where the page's body
    // starts.
    auto header = [&] {
        painter.drawImage(200, 200, logo);
        painter.setFont(title);
        painter.drawText(QRect(200, 200, width, 300), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Audit Trail Records"));
        painter.setFont(heading);
        painter.drawText(QRect(200, 400, width, 300), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("Applicant: admin  Export Time: ") + time);
        painter.setFont(body);
        painter.drawText(QRect(200, 0, width - 10, 300), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Page") + QString::number(pages));
        return 1000;
    };
    painter.setPen(QPen(Qt::black, 30));
    int y = header();
    painter.setFont(heading);
    painter.drawText(200, y + 200, QStringLiteral("  Find total 4000 pieces of data."));
    int x = 250;
    for (int c = 0; c < 5; ++c) {
        painter.drawText(x, y + 600, QString::fromLatin1(c == 0 ? "id" : c == 1 ? "module" : c == 2 ? "content" : c == 3 ? "handler" : "operateTime"));
        x += columns[c];
    }
    painter.drawLine(200, y + 700, width, y + 700);
    // On the first page the frame starts 420 below the header, around the column headings; later
    // pages frame from the header's end.
    int top = y + 420;
    y += 700;
    painter.setFont(body);
    int index = 0;
    for (const QVariant& v : rows) {
        const QVariantMap row = v.toMap();
        const QString content = row.value(QStringLiteral("content")).toString();
        // The content's wrapped height at the column width less 60 of padding sets the row's
        // height.
        const QRect box = metrics.boundingRect(QRect(0, 0, columns[2] - 60, height), Qt::TextWordWrap, content);
        // One line gives 300; each extra wrapped line adds one line height.
        const int rowHeight = 300 + box.height() - metrics.height();
        // A row that would reach the bottom closes the page: its table is framed, a new page gets
        // the header, and the row starts below it.
        if (y + rowHeight - 1 >= height) {
            painter.drawRect(QRect(QPoint(200, top), QPoint(width - 1, height - 1)));
            writer.newPage();
            ++pages;
            y = top = header();
        }
        if (index++ % 2 == 1)
            painter.fillRect(QRect(QPoint(200, y + 75), QPoint(width - 1, y + 74 + rowHeight)), QColor(200, 200, 200));
        x = 250;
        for (int c = 0; c < 5; ++c) {
            static const char* const keys[] = {"m_id", "module", "content", "handler", "operatingTime"};
            if (c == 2)
                painter.drawText(QRect(x, y + 300 - metrics.ascent(), columns[2] - 60, box.height()), Qt::TextWordWrap, content);
            else
                painter.drawText(x, y + 300, metrics.elidedText(row.value(QString::fromLatin1(keys[c])).toString(), Qt::ElideRight, columns[c] - 60));
            x += columns[c];
        }
        y += rowHeight;
    }
    // The last page's frame ends 99 below its last row.
    painter.drawRect(QRect(QPoint(200, top), QPoint(width - 1, y + 99)));
    return pages;
}

void audit_pdf_peer(benchmark::State& state)
{
    const QVariantList rows = reportRows();
    int pages = 0;
    for (auto _ : state)
        pages = peerReport(QDir(dir).filePath(QStringLiteral("peer.pdf")), rows);
    state.counters["pages"] = pages;
}
BENCHMARK(audit_pdf_ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(audit_pdf_peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir appDir;
    dir = appDir.path();
    qputenv("TAVRILL_APP_DIR", dir.toLocal8Bit());
    // Set before QGuiApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Only warnings and worse reach stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    registerQmlTypes();
    engine = new QQmlEngine;
    // The script's databases land in dir, where databaseFile looks for them.
    engine->setOfflineStoragePath(dir);
    QQmlComponent component(engine);
    component.setData(kStoreQml, QUrl(QStringLiteral("qrc:/bench_users.qml")));
    store = component.create();
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // init creates the tables and seeds the users before fill writes into the audit table.
    QMetaObject::invokeMethod(store, "init");
    std::fprintf(stderr, "filling the audit trail...\n");
    if (!fill()) {
        std::fprintf(stderr, "could not fill the audit trail\n");
        return 1;
    }
    {
        // Both reports lay the rows out on the same pages before anything is timed.
        int ours = 0;
        if (!AuditTrailReport::write(QDir(dir).filePath(QStringLiteral("ours.pdf")), reportRows(),
                                     QStringLiteral("  Find total 4000 pieces of data."), QStringLiteral("admin"), &ours))
            benchpairs::abortRun("report not written");
        const int peer = peerReport(QDir(dir).filePath(QStringLiteral("peer.pdf")), reportRows());
        // Any difference in page counts stops the run before timing.
        if (ours != peer)
            benchpairs::abortRun("the report and the plain table have " + std::to_string(ours) + " and " + std::to_string(peer) + " pages");
    }
    benchmark::Initialize(&argc, argv);
    benchpairs::PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The store is deleted before the engine that created it.
    delete store;
    delete engine;
    sqlite3_close(peer);
    return 0;
}
