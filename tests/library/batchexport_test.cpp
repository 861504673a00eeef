// The batch export: per-experiment folders, progress, the overlay from the rows, the overwrite
// question, the cancel (also one given before the thread runs) and folder URLs.
#include <gtest/gtest.h>

#include "atomicfile.h"
#include "atomicfilefaults.h"
#include "enumobj.h"
#include "exportfilelistthread.h"
#include "exporttestutil.h"
#include "flowcontext.h"
#include "gelexperimentdb.h"
#include "libraryfixture.h"
#include "libraryflow.h"
#include "multexperimentdb.h"
#include "testappdir.h"
#include "useropts.h"
#include "westernblotexperimentdb.h"

#include <QDir>
#include <QMutex>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>
#include <vector>

namespace {

// Fills every table and the options slot with the process-wide instances, so each LibraryFlow
// built in these tests reads the same store and options that the tests change.
FlowContext::Devices devices()
{
    FlowContext::Devices d;
    d.gelExpDB = GelExperimentDB::getInstance();
    d.wbExpDB = WesternBlotExperimentDB::getInstance();
    d.multExpDB = MultExperimentDB::getInstance();
    d.userOpts = UserOpts::getInstance();
    return d;
}

// The watermark option is process-wide and outlives a test, so tests that switch it on switch it
// off again at their end.
void setWatermark(bool on)
{
    UserOpts::getInstance()->setIsExportWatermark(on);
}

// Turns each path into a string QVariant, the list form that both exportImage and
// ExportFileListThread take. An empty input gives an empty list.
QVariantList listOf(const QStringList& files)
{
    QVariantList list;
    for (const QString& f : files)
        list.append(f);
    return list;
}

// counts keeps each (index, total) progress pair in the order it was emitted. breaks counts cancel
// signals, and asked collects the file names shown to the overwrite question.
struct BatchRun {
    std::vector<std::pair<int, int>> counts;
    int breaks = 0;
    QStringList asked;
};

// Starts the batch on flow and waits until it has ended.
void runBatch(LibraryFlow& flow, const QVariantList& list, const QString& folder, int mode, BatchRun& run,
              const std::function<void()>& afterStart = {})
{
    // The connections below are bound to guard, which dies when runBatch returns. A second
    // runBatch on the same flow therefore feeds only its own BatchRun, as the cancel test's third
    // batch relies on.
    QObject guard;
    QObject::connect(&flow, &LibraryFlow::sig_exportCount, &guard,
                     [&](int i, int n) { run.counts.emplace_back(i, n); });
    QObject::connect(&flow, &LibraryFlow::sig_exportBreak, &guard, [&] { ++run.breaks; });
    // afterStart runs as soon as exportImage returns, while the batch may already be working. A
    // cancel given there lands before or during the first picture.
    flow.exportImage(list, folder, mode);
    if (afterStart)
        afterStart();
    // Polls for up to 10000 ms until the flow reports that no export is running.
    ASSERT_TRUE(waitFor([&] { return !flow.exportRunning(); }, 10000));
}

// A file that cannot be opened gives an empty array, so a missing target never equals a non-empty
// source.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Three pictures across two experiments are exported to a folder given as a file URL. One progress
// pair comes per picture, with the index starting at 0 and a total of 3 each time, so the pairs
// are {0,3},{1,3},{2,3}. With the watermark off, each target must match its source pixel for
// pixel.
TEST(BatchExport, OneSubFolderPerExperimentWithProgressAndPlainCopies)
{
    setWatermark(false);
    const auto a = addExperiment(EnumOBJ::Gel, "2026-10-01", "GelA", 2);
    const auto b = addExperiment(EnumOBJ::Gel, "2026-10-01", "GelB", 1);
    QTemporaryDir out;
    FlowContext ctx(devices());
    LibraryFlow flow(ctx);
    BatchRun run;
    runBatch(flow, listOf(a.files + b.files), QUrl::fromLocalFile(out.path()).toString(), EnumOBJ::Gel, run);

    EXPECT_EQ(run.counts, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(run.breaks, 0);
    // entryList sorts by name, and the test expects exactly GelA and GelB, so no other folder may
    // appear in the target.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"GelA", "GelB"}));
    for (const QString& source : a.files + b.files) {
        const QFileInfo info(source);
        // The target is built from the source's own folder name. For example, .../GelA/img_1.tif
        // goes to out/GelA/img_1.tif.
        const QString target = out.path() + "/" + info.dir().dirName() + "/" + info.fileName();
        const TiffTags tags = readTiffTags(target);
        EXPECT_EQ(tags.xdpi, 600);
        EXPECT_EQ(tags.ydpi, 600);
        // A TIFF compression tag of 1 means uncompressed.
        EXPECT_EQ(tags.compression, 1);
        EXPECT_EQ(cv::countNonZero(readBack(target) != readBack(source)), 0);
    }
}

// The overlay comes from the experiment's row: the Western blot's one binning, the gel's own
// entry, each picture's exposure and gain; each thread keeps its own texts.
TEST(BatchExport, OverlayFromTheRowsOfTheModesTable)
{
    setWatermark(true);
    const auto wb = addExperiment(EnumOBJ::WB, "2026-10-02", "WBM-ov", 3, 420, 300);
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-10-02", "Gel-ov", 2, 420, 300);
    QTemporaryDir out;
    // Each thread gets its own shared state, so a cancel flag or overlay text of one never reaches
    // the other while both run at once.
    ExportShared sharedWb, sharedGel;
    ExportFileListThread wbThread(listOf(wb.files), out.path() + "/wb", sharedWb, WesternBlotExperimentDB::getInstance(),
                                  true, UserOpts::getInstance());
    // Only the gel's second picture is sent, so its overlay takes the second entry of each of the
    // row's lists: 2*2, exposure 20 and gain 2. The Western blot's last overlay shows its third
    // picture's 30 and 3.
    ExportFileListThread gelThread(listOf({gel.files.at(1)}), out.path() + "/gel", sharedGel,
                                   GelExperimentDB::getInstance(), false, UserOpts::getInstance());
    wbThread.start();
    gelThread.start();
    ASSERT_TRUE(wbThread.wait(10000));
    ASSERT_TRUE(gelThread.wait(10000));
    const WatermarkLines w = wbThread.lastOverlay();
    EXPECT_EQ(w.first, "Resolution/Sensitivity: 4*4");
    EXPECT_EQ(w.second, "Exposure: 30");
    EXPECT_EQ(w.third, "Gain: 3");
    const WatermarkLines g = gelThread.lastOverlay();
    EXPECT_EQ(g.first, "Resolution/Sensitivity: 2*2");
    EXPECT_EQ(g.second, "Exposure: 20");
    EXPECT_EQ(g.third, "Gain: 2");

    const cv::Mat source = readBack(gel.files.at(1));
    const cv::Mat marked = readBack(out.path() + "/gel/Gel-ov/img_1.tif");
    // More than 50 pixels change inside the overlay band, yet none change in the top 100 rows. The
    // marking stays within the band and is not a full redraw.
    EXPECT_GT(changedPixels(source, marked, overlayBand(420, 300)), 50);
    EXPECT_EQ(changedPixels(source, marked, cv::Rect(0, 0, 420, 100)), 0);
    // The marked copy keeps the 600 dpi resolution of a plain copy.
    EXPECT_EQ(readTiffTags(out.path() + "/gel/Gel-ov/img_1.tif").xdpi, 600);
    setWatermark(false);
}

TEST(BatchExport, PictureMissingFromTheRowIsExportedWithoutOverlay)
{
    setWatermark(true);
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-10-03", "Gel-extra", 1, 420, 300);
    // The copy has the same pixels as a listed picture but a name that the row's file list lacks.
    QFile::copy(gel.files.at(0), gel.folder + "unlisted.tif");
    QTemporaryDir out;
    FlowContext ctx(devices());
    LibraryFlow flow(ctx);
    BatchRun run;
    // The folder is passed here as a plain path rather than a URL.
    runBatch(flow, listOf({gel.folder + "unlisted.tif"}), out.path(), EnumOBJ::Gel, run);
    // Byte-equal output shows no overlay was drawn, even with the watermark on.
    EXPECT_EQ(bytesOf(out.path() + "/Gel-extra/unlisted.tif"), bytesOf(gel.folder + "unlisted.tif"));
    setWatermark(false);
}

TEST(BatchExport, OverwriteQuestionNoThenYesAndYesToAll)
{
    setWatermark(false);
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-10-04", "Gel-ow", 3);
    struct Case {
        const char* name;
        std::vector<int> answers;
        int asked;
        std::vector<bool> overwritten;
    };
    // Answers are given in question order, and the last one repeats once the list runs out. With
    // "yes then no to all", img_0 is asked and overwritten, img_1 is asked and answered NoToAll,
    // and img_2 is then kept unasked.
    const std::vector<Case> cases = {
        {"no then yes", {LibraryFlow::No, LibraryFlow::Yes, LibraryFlow::No}, 3, {false, true, false}},
        {"yes to all", {LibraryFlow::YesToAll}, 1, {true, true, true}},
        {"yes then no to all", {LibraryFlow::Yes, LibraryFlow::NoToAll}, 2, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        // Every target already exists with the content "old", so each picture can raise the
        // overwrite question.
        QDir().mkpath(out.path() + "/Gel-ow");
        for (int i = 0; i < 3; ++i) {
            QFile old(out.path() + QStringLiteral("/Gel-ow/img_%1.tif").arg(i));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        FlowContext ctx(devices());
        LibraryFlow flow(ctx);
        BatchRun run;
        flow.setOverwriteQuestion([&](const QString& name) {
            run.asked.append(name);
            // asked already holds the current name, so its size minus one is this question's
            // index. std::min clamps it to the last answer, so {YesToAll} serves any number of
            // calls.
            return c.answers.at(std::min<size_t>(run.asked.size() - 1, c.answers.size() - 1));
        });
        runBatch(flow, listOf(gel.files), out.path(), EnumOBJ::Gel, run);
        EXPECT_EQ(run.asked.size(), c.asked);
        EXPECT_EQ(run.asked.value(0), "img_0.tif");
        for (int i = 0; i < 3; ++i) {
            const QByteArray now = bytesOf(out.path() + QStringLiteral("/Gel-ow/img_%1.tif").arg(i));
            // A target counts as overwritten when its content is no longer exactly "old".
            EXPECT_EQ(now != "old", c.overwritten[i]) << i;
        }
        // Pictures that are kept or skipped still report progress, so all three counts arrive in
        // every case.
        EXPECT_EQ(run.counts.size(), 3u);
    }
}

TEST(BatchExport, CancelDuringTheQuestionTakesEffectAfterTheAnswer)
{
    setWatermark(false);
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-10-05", "Gel-cancel", 3);
    QTemporaryDir out;
    QDir().mkpath(out.path() + "/Gel-cancel");
    QFile old(out.path() + "/Gel-cancel/img_0.tif");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    FlowContext ctx(devices());
    LibraryFlow flow(ctx);
    // The handler cancels while the question is open and still answers Yes. img_0 is written, then
    // the batch stops before img_1: one count, one break, and no img_1 file.
    flow.setOverwriteQuestion([&](const QString&) {
        flow.setExportFlag(true);
        return int(LibraryFlow::Yes);
    });
    BatchRun run;
    runBatch(flow, listOf(gel.files), out.path(), EnumOBJ::Gel, run);
    EXPECT_NE(bytesOf(out.path() + "/Gel-cancel/img_0.tif"), QByteArray("old"));
    EXPECT_EQ(run.counts, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(run.breaks, 1);
    EXPECT_FALSE(QFile::exists(out.path() + "/Gel-cancel/img_1.tif"));
}

// A cancel that reaches the controller before the thread runs is not cleared by the thread.
TEST(BatchExport, CancelBeforeTheThreadRunsIsKept)
{
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-10-06", "Gel-early", 2);
    QTemporaryDir out;
    ExportShared shared;
    // The cancel is set before start. The thread must honour it rather than reset it, so it emits
    // one break, no count, and writes nothing.
    shared.exportBreak = true;
    // No tables and no options are passed. The test expects the run to end before any picture is
    // handled.
    ExportFileListThread thread(listOf(gel.files), out.path(), shared, nullptr, false, nullptr);
    int breaks = 0, counts = 0;
    // DirectConnection runs the slots on the worker thread itself, so the tallies are final when
    // wait returns, with no event loop needed.
    QObject::connect(&thread, &ExportFileListThread::sig_exportBreak, &thread, [&] { ++breaks; }, Qt::DirectConnection);
    QObject::connect(&thread, &ExportFileListThread::sig_exportCount, &thread, [&] { ++counts; }, Qt::DirectConnection);
    thread.start();
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(counts, 0);
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    // Through the controller: the cancel right after the start stops the batch at its first
    // picture at the latest.
    FlowContext ctx(devices());
    LibraryFlow flow(ctx);
    BatchRun run;
    // The cancel comes right after the start, so at most the first picture's count may still
    // arrive.
    runBatch(flow, listOf(gel.files), out.path() + "/second", EnumOBJ::Gel, run, [&] { flow.setExportFlag(true); });
    EXPECT_EQ(run.breaks, 1);
    EXPECT_LE(run.counts.size(), 1u);
    // The next batch starts without the old cancel.
    BatchRun again;
    // The same flow runs again without a cancel. Both counts and no break show the earlier cancel
    // does not carry over.
    runBatch(flow, listOf(gel.files), out.path() + "/third", EnumOBJ::Gel, again);
    EXPECT_EQ(again.counts.size(), 2u);
    EXPECT_EQ(again.breaks, 0);
}

TEST(BatchExport, FolderUrlWithSpacesAndPercentIsALocalPath)
{
    setWatermark(false);
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-10-07", "Gel-url", 1);
    QTemporaryDir out;
    // The space and the percent sign are escaped in the URL form, so the picture only reaches this
    // folder if the URL is turned back into its local path.
    const QString folder = out.path() + "/chosen folder 50%";
    QDir().mkpath(folder);
    FlowContext ctx(devices());
    LibraryFlow flow(ctx);
    BatchRun run;
    runBatch(flow, listOf(gel.files), QUrl::fromLocalFile(folder).toString(), EnumOBJ::Gel, run);
    EXPECT_TRUE(QFile::exists(folder + "/Gel-url/img_0.tif"));
}

// An experiment without pictures is listed by its folder; ticked, it exports nothing and asks
// nothing, and the batch goes on.
TEST(BatchExport, FolderEntryOfAnEmptyExperimentIsSkipped)
{
    setWatermark(false);
    const auto empty = addExperiment(EnumOBJ::Gel, "2026-10-08", "Gel-none", 0);
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-10-08", "Gel-one", 1);
    QTemporaryDir out;
    // The Gel-none folder already exists at the target, yet the test expects no question for it.
    QDir().mkpath(out.path() + "/Gel-none");
    FlowContext ctx(devices());
    LibraryFlow flow(ctx);
    BatchRun run;
    flow.setOverwriteQuestion([&](const QString& name) {
        run.asked.append(name);
        return int(LibraryFlow::No);
    });
    runBatch(flow, listOf({empty.folder, gel.files.at(0)}), out.path(), EnumOBJ::Gel, run);
    EXPECT_TRUE(run.asked.isEmpty());
    // The skipped folder entry still counts, so the total is 2 and both pairs arrive.
    EXPECT_EQ(run.counts, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
    EXPECT_TRUE(QFile::exists(out.path() + "/Gel-one/img_0.tif"));
}

// Exporting into the store's own day folder would write each picture over itself (with the
// overlay: over the capture): every target is refused, unasked, and reported; nothing changes.
TEST(BatchExport, TargetsThatAreStorePicturesAreRefusedUnaskedAndLeftAsTheyAre)
{
    setWatermark(true);
    const auto wb = addExperiment(EnumOBJ::WB, "2026-10-09", "WB-self", 2);
    std::vector<QByteArray> before;
    for (const QString& file : wb.files)
        before.push_back(bytesOf(file));
    FlowContext ctx(devices());
    LibraryFlow flow(ctx);
    BatchRun run;
    flow.setOverwriteQuestion([&](const QString& name) {
        run.asked.append(name);
        return int(LibraryFlow::YesToAll);
    });
    QStringList failed;
    QObject::connect(&flow, &LibraryFlow::sig_exportFailed, &flow, [&](const QString& target) { failed << target; });
    // Resolving ".." gives the day folder that holds WB-self, so each target path is its own
    // source picture.
    const QString dayFolder = QFileInfo(wb.folder + "..").canonicalFilePath();
    runBatch(flow, listOf(wb.files), QUrl::fromLocalFile(dayFolder).toString(), EnumOBJ::WB, run);
    setWatermark(false);
    // No question is asked even though the handler would answer YesToAll. Both targets are refused
    // and reported as failed, while the counts still reach 2.
    EXPECT_TRUE(run.asked.isEmpty());
    EXPECT_EQ(run.counts.size(), 2u);
    ASSERT_EQ(failed.size(), 2);
    EXPECT_TRUE(failed.at(0).endsWith("/WB-self/img_0.tif"));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(bytesOf(wb.files.at(int(i))), before[i]) << i;
}

// The pictures of a batch reach the disk together when it ends, each file and folder synced
// once (no picture synced on its own while the next waits); a picture whose sync fails then is
// reported failed before the last count, which ends the export for the page.
TEST(BatchExport, PicturesAreSyncedOnceAtTheEndAndAFailedSyncIsAFailedExport)
{
    for (const bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "with the overlay" : "plain copies");
        setWatermark(overlay);
        const auto gel = addExperiment(EnumOBJ::Gel, "2026-10-10", overlay ? "Gel-sync-ov" : "Gel-sync", 3, 420, 300);
        QTemporaryDir out;
        // victim is the target path of the second picture. Its sync alone is made to fail.
        const QString victim = out.path() + "/" + QDir(gel.folder).dirName() + "/img_1.tif";
        QStringList syncs;
        QMutex syncsLock;
        // The hook may run on the export thread, so the list is guarded by the mutex. Returning
        // false marks that path's sync as failed.
        atomicfiletest::setSyncHook([&](const QString& synced, const QString&) {
            QMutexLocker locker(&syncsLock);
            syncs << synced;
            return synced != victim;
        });
        FlowContext ctx(devices());
        LibraryFlow flow(ctx);
        QStringList events;
        QObject::connect(&flow, &LibraryFlow::sig_exportFailed, &flow, [&](const QString& target) { events << "failed " + target; });
        QObject::connect(&flow, &LibraryFlow::sig_exportCount, &flow, [&](int i, int n) { events << QStringLiteral("%1/%2").arg(i).arg(n); });
        BatchRun run;
        runBatch(flow, listOf(gel.files), QUrl::fromLocalFile(out.path()).toString(), EnumOBJ::Gel, run);
        // The hook is cleared before the checks so that later file writes sync normally.
        atomicfiletest::setSyncHook({});
        setWatermark(false);

        // The failure for img_1 is reported after the count for index 1 and before the last count,
        // 2/3. The syncs therefore happen together once all pictures are written.
        EXPECT_EQ(events, (QStringList{"0/3", "1/3", "failed " + victim, "2/3"}));
        QStringList targets;
        for (const QString& source : gel.files)
            targets << out.path() + "/" + QDir(gel.folder).dirName() + "/" + QFileInfo(source).fileName();
        for (const QString& target : targets)
            EXPECT_EQ(syncs.count(target), 1) << target.toStdString();
        for (const QString& synced : syncs)
            EXPECT_FALSE(isAtomicTempName(QFileInfo(synced).fileName())) << synced.toStdString();
        // The three pictures plus exactly two more syncs.
        EXPECT_EQ(syncs.size(), targets.size() + 2);
    }
}
