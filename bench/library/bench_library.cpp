// The batch export of 300 stored pictures, both sides with the same durability (every file and
// folder synced once the batch is written): without the overlay against the same files checked by
// libtiff and copied by the standard library (cp once stood here, most of its time spent
// starting processes), with
// it against the same job done the plain way (each experiment's row read once, each picture's
// size checked from its header by the toolkit's reader, then read by OpenCV, its lines drawn by
// the toolkit's painter, written as an uncompressed 600 dpi TIFF), both on a thread of their own;
// the listing of a day's folders with 1,400 pictures against a bare directory read on a thread
// of its own that keeps the same files in the same order. The thumbnails are timed in
// bench_library_thumbnails, against the plain reader and with the same pictures checked.
#include "pairsummary.h"
#include "peerwrite.h"

#include "apppaths.h"
#include "experimentrecord.h"
#include "exportfilelistthread.h"
#include "gelexperimentdb.h"
#include "imagesaver.h"
#include "libraryfiles.h"
#include "picturelimits.h"
#include "updateimagebyispthread.h"
#include "useropts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <tiffio.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBatch = 300;
constexpr int kDay = 1400;
// A binned frame of the cabinet's camera (about 1 MB as 16-bit TIFF).
constexpr int kWidth = 1040;
constexpr int kHeight = 520;

QTemporaryDir* g_root = nullptr;
QStringList g_batch;         // the stored pictures
QString g_day;               // folder of the day's listing
QStringList g_dayFolders;    // experiment folders of that day

cv::Mat picture(int seed)
{
    cv::Mat m(kHeight, kWidth, CV_16UC1);
    cv::randu(m, cv::Scalar(1000 + seed), cv::Scalar(60000));
    return m;
}

void prepare()
{
    g_root = new QTemporaryDir;
    qputenv("TAVRILL_APP_DIR", g_root->path().toUtf8());
    // 300 pictures of 10 experiments, each with its row (the overlay reads them).
    GelExperimentDB* gel = GelExperimentDB::getInstance();
    for (int e = 0; e < 10; ++e) {
        const QString folder = g_root->path() + QStringLiteral("/Images/2026-12-01/Exp%1/").arg(e);
        QDir().mkpath(folder);
        GelExperimentRecord record;
        record.userName = "admin";
        record.expType = 0;
        record.name = QStringLiteral("Exp%1").arg(e);
        record.date = "2026-12-01";
        record.dateTime = QDateTime::currentDateTime();
        record.imageSavePath = folder;
        for (int i = 0; i < kBatch / 10; ++i) {
            const QString name = QStringLiteral("img_%1.tif").arg(i, 3, 10, QLatin1Char('0'));
            if (!writeTiff(folder + name, picture(e * 100 + i)))
                benchpairs::abortRun("fixture picture not written");
            g_batch.append(folder + name);
            record.binning += "2*2,";
            record.exposureTime += QString::number(100 + i) + ",";
            record.gain += "1,";
            record.imageNames += name + ",";
        }
        gel->insertExperiment(&record);
    }
    // A day of 1,400 pictures in 20 experiments; the listing only reads names.
    g_day = g_root->path() + "/day";
    for (int e = 0; e < 20; ++e) {
        const QString folder = g_day + QStringLiteral("/Exp%1/").arg(e);
        QDir().mkpath(folder);
        g_dayFolders.append(folder);
        for (int i = 0; i < kDay / 20; ++i) {
            QFile f(folder + QStringLiteral("%1-%2_Gen.tif").arg(i, 3, 10, QLatin1Char('0')).arg(e));
            f.open(QIODevice::WriteOnly);
        }
    }
}

QString freshTarget(const char* side)
{
    static int n = 0;
    const QString out = g_root->path() + QStringLiteral("/out_%1_%2").arg(side).arg(++n);
    QDir().mkpath(out);
    return out;
}

void removeTree(const QString& path)
{
    QDir(path).removeRecursively();
}

void runExport(const QString& out, bool overlay)
{
    UserOpts::getInstance()->setIsExportWatermark(overlay);
    ExportShared shared;
    QVariantList list;
    for (const QString& s : g_batch)
        list.append(s);
    ExportFileListThread thread(list, out, shared, GelExperimentDB::getInstance(), false, UserOpts::getInstance());
    thread.start();
    thread.wait();
}

// The export without the overlay, the plain way: each picture's first directory read by libtiff
// to see that it already is what the export writes (uncompressed, inch, 600 dpi in both
// directions), then its bytes copied by the library into a temporary file beside the target and
// renamed over it.
bool isPlainTiffAt600(const std::string& path)
{
    // "m": only the header is read, so the file is not mapped.
    TIFF* tiff = TIFFOpen(path.c_str(), "rm");
    if (!tiff)
        return false;
    uint16_t compression = 1, unit = 2;
    float x = 0, y = 0;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool ok = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y);
    TIFFClose(tiff);
    return ok && compression == COMPRESSION_NONE && unit == RESUNIT_INCH && x == 600 && y == 600;
}

// The export's durability: once every picture is written, each file and each folder holding
// one (and the folder above, where they were made) synced, plainly one after the other.
void syncWritten(const std::vector<std::string>& files, const std::string& out)
{
    std::vector<std::string> folders;
    for (const std::string& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            benchpairs::abortRun("the peer could not sync " + file);
        ::close(fd);
        const std::string folder = file.substr(0, file.rfind('/'));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    folders.push_back(out);
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            benchpairs::abortRun("the peer could not sync " + folder);
        ::close(fd);
    }
}

void runCopy(const QString& out)
{
    std::vector<std::string> written;
    for (int e = 0; e < 10; ++e) {
        const std::string sub = QFile::encodeName(out + QStringLiteral("/Exp%1/").arg(e)).toStdString();
        std::filesystem::create_directories(sub);
        for (int i = e * (kBatch / 10); i < (e + 1) * (kBatch / 10); ++i) {
            const std::string source = QFile::encodeName(g_batch.at(i)).toStdString();
            const std::string target = sub + source.substr(source.rfind('/') + 1);
            if (!isPlainTiffAt600(source))
                benchpairs::abortRun("the peer found a picture the export must encode: " + source);
            std::error_code error;
            std::filesystem::copy_file(source, target + ".part", std::filesystem::copy_options::overwrite_existing, error);
            if (error || std::rename((target + ".part").c_str(), target.c_str()) != 0)
                benchpairs::abortRun("the peer could not copy " + source);
            written.push_back(target);
        }
    }
    syncWritten(written, QFile::encodeName(out).toStdString());
}

// The three lines as the program draws them: blue letters in a white outline, 20 pt, baselines
// 120, 80 and 40 above the bottom edge.
void peerDrawLines(QImage& canvas, const QString (&lines)[3])
{
    QPainter painter(&canvas);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(20);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPen outline(Qt::white, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const int offsets[] = {120, 80, 40};
    for (int i = 0; i < 3; ++i) {
        QPainterPath letters;
        letters.addText(10, canvas.height() - offsets[i], font, lines[i]);
        painter.strokePath(letters, outline);
        painter.fillPath(letters, QColor(Qt::blue));
    }
}

void runPeerOverlay(const QString& out)
{
    const std::vector<int> params = {cv::IMWRITE_TIFF_RESUNIT, 2, cv::IMWRITE_TIFF_XDPI, 600, cv::IMWRITE_TIFF_YDPI, 600,
                                     cv::IMWRITE_TIFF_COMPRESSION, 1};
    std::vector<uchar> bytes;
    std::vector<std::string> written;
    for (int e = 0; e < 10; ++e) {
        const QStringList pictures = g_batch.mid(e * (kBatch / 10), kBatch / 10);
        const QFileInfo first(pictures.first());
        const QVariantList row = GelExperimentDB::getInstance()->selectByImageSavePath(first.path() + "/");
        if (row.size() < 5)
            benchpairs::abortRun("the peer found no row for " + first.path().toStdString());
        const QStringList names = row.at(4).toString().split(QLatin1Char(','));
        const QStringList binning = row.at(1).toString().split(QLatin1Char(','));
        const QStringList exposure = row.at(2).toString().split(QLatin1Char(','));
        const QStringList gain = row.at(3).toString().split(QLatin1Char(','));
        const QString sub = out + "/" + first.dir().dirName();
        QDir().mkpath(sub);
        for (const QString& picture : pictures) {
            const QString name = QFileInfo(picture).fileName();
            const int k = names.indexOf(name);
            const QString lines[3] = {"Resolution/Sensitivity: " + binning.value(k), "Exposure: " + exposure.value(k),
                                      "Gain: " + gain.value(k)};
            // The header first, as the program reads a stored picture: a damaged file or one
            // that claims a giant picture is never decoded.
            const QSize size = QImageReader(picture).size();
            if (!size.isValid() || !picturelimits::fitsSensor(size.width(), size.height()))
                benchpairs::abortRun("the peer refused " + name.toStdString());
            cv::Mat m = cv::imread(QFile::encodeName(picture).toStdString(), cv::IMREAD_UNCHANGED);
            QImage canvas(m.data, m.cols, m.rows, int(m.step), QImage::Format_Grayscale16);
            peerDrawLines(canvas, lines);
            if (!cv::imencode(".tif", m, bytes, params)
                || !benchpairs::writeBytesAtomically(QFile::encodeName(sub + "/" + name).toStdString(), bytes))
                benchpairs::abortRun("the peer could not write " + name.toStdString());
            written.push_back(QFile::encodeName(sub + "/" + name).toStdString());
        }
    }
    syncWritten(written, QFile::encodeName(out).toStdString());
}

// Every picture of export a against the same picture of b.
void checkSame(const QString& a, const QString& b)
{
    for (const QString& picture : g_batch) {
        const QFileInfo info(picture);
        const QString rel = "/" + info.dir().dirName() + "/" + info.fileName();
        if (!QFileInfo::exists(a + rel) || !QFileInfo::exists(b + rel))
            benchpairs::abortRun("exported file missing: " + rel.toStdString());
        const cv::Mat p = cv::imread(QFile::encodeName(a + rel).toStdString(), cv::IMREAD_UNCHANGED);
        const cv::Mat q = cv::imread(QFile::encodeName(b + rel).toStdString(), cv::IMREAD_UNCHANGED);
        if (p.empty() || p.type() != q.type() || p.size() != q.size() || cv::norm(p, q, cv::NORM_INF) != 0)
            benchpairs::abortRun("the export and its peer give different pictures: " + rel.toStdString());
    }
}

void batch_export_ours(benchmark::State& state)
{
    const bool overlay = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = freshTarget("ours");
        state.ResumeTiming();
        runExport(out, overlay);
        state.PauseTiming();
        removeTree(out);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void batch_export_peer(benchmark::State& state)
{
    const bool overlay = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = freshTarget("peer");
        state.ResumeTiming();
        // Off the calling thread (the page's), on a thread of its own joined when done, as the
        // export's is: the toolkit's font cache is the thread's own, so each export meets the
        // overlay's font afresh.
        std::thread exporter([&out, overlay] { overlay ? runPeerOverlay(out) : runCopy(out); });
        exporter.join();
        state.PauseTiming();
        removeTree(out);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The thread's reports as the page receives them, to the last one.
std::vector<std::string> oursListing()
{
    QVariantList folders;
    for (const QString& f : g_dayFolders)
        folders.append(f);
    UpdateImageByISPThread thread;
    thread.imageSavePathList = folders;
    std::vector<std::string> paths;
    QObject::connect(&thread, &UpdateImageByISPThread::updateListView, &thread,
                     [&paths](int, int, const QString& path) { paths.push_back(QFile::encodeName(path).toStdString()); },
                     Qt::DirectConnection);
    thread.start();
    thread.wait();
    return paths;
}

void day_listing_ours(benchmark::State& state)
{
    QVariantList folders;
    for (const QString& f : g_dayFolders)
        folders.append(f);
    for (auto _ : state) {
        UpdateImageByISPThread thread;
        thread.imageSavePathList = folders;
        int reports = 0;
        QObject::connect(&thread, &UpdateImageByISPThread::updateListView, &thread,
                         [&reports](int, int, const QString& name) { reports += !name.isEmpty(); },
                         Qt::DirectConnection);
        thread.start();
        thread.wait();
        if (reports != kDay)
            benchpairs::abortRun("listing lost files");
    }
}

// The same job with readdir: "*.tif" files and links to files, matched and ordered ignoring
// case (names equal but for case by their bytes), hidden names left out; each folder's path
// converted once.
std::vector<std::string> peerListing()
{
    std::vector<std::string> all;
    for (const QString& folder : g_dayFolders) {
        const std::string base = QFile::encodeName(folder).toStdString();
        std::vector<std::string> names;
        DIR* dir = opendir(base.c_str());
        while (dirent* e = readdir(dir)) {
            const std::size_t n = std::strlen(e->d_name);
            if (e->d_name[0] == '.' || n < 5 || strcasecmp(e->d_name + n - 4, ".tif") != 0)
                continue;
            std::string path = base + e->d_name;
            struct stat info;
            const bool maybeFile = e->d_type == DT_LNK || e->d_type == DT_UNKNOWN;
            if (e->d_type != DT_REG && (!maybeFile || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
                continue;
            names.push_back(std::move(path));
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const int c = strcasecmp(a.c_str(), b.c_str());
            return c != 0 ? c < 0 : a < b;
        });
        if (names.empty())
            names.push_back(base);
        for (std::string& name : names)
            all.push_back(std::move(name));
    }
    return all;
}

// The listing leaves the calling thread (the page's), as the program's must: on a thread of its
// own, joined when done.
void day_listing_peer(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::string> paths;
        std::thread lister([&paths] { paths = peerListing(); });
        lister.join();
        if (paths.size() != std::size_t(kDay))
            benchpairs::abortRun("readdir lost files");
    }
}

} // namespace

BENCHMARK(batch_export_ours)->ArgName("overlay")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(batch_export_peer)->ArgName("overlay")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(batch_export_ours)->ArgName("overlay")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(batch_export_peer)->ArgName("overlay")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(day_listing_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(day_listing_peer)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepare();
    {
        // Both sides give the same pictures before anything is timed.
        const QString a = freshTarget("check"), b = freshTarget("check");
        runExport(a, false);
        runCopy(b);
        checkSame(a, b);
        removeTree(a);
        removeTree(b);
        const QString c = freshTarget("check"), d = freshTarget("check");
        runExport(c, true);
        runPeerOverlay(d);
        checkSame(c, d);
        removeTree(c);
        removeTree(d);
        if (oursListing() != peerListing() || peerListing().size() != std::size_t(kDay))
            benchpairs::abortRun("the listing thread and readdir report different files");
    }
    benchmark::Initialize(&argc, argv);
    benchpairs::PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    delete g_root;
    return 0;
}
