// The library's folder listings, the thread that reports them, the table queries of the pages
// and the hand-off to the image-analysis program.
#include "touchfile.h"
#include <gtest/gtest.h>

#include "apppaths.h"
#include "enumobj.h"
#include "flowcontext.h"
#include "gelexperimentdb.h"
#include "libraryfiles.h"
#include "libraryfixture.h"
#include "libraryflow.h"
#include "logcapture.h"
#include "multexperimentdb.h"
#include "testappdir.h"
#include "updateimagebyispthread.h"
#include "westernblotexperimentdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <tuple>
#include <vector>

namespace {

// Fills only the three experiment tables and leaves userOpts unset.
FlowContext::Devices storeDevices()
{
    FlowContext::Devices devices;
    devices.gelExpDB = GelExperimentDB::getInstance();
    devices.wbExpDB = WesternBlotExperimentDB::getInstance();
    devices.multExpDB = MultExperimentDB::getInstance();
    return devices;
}

using Report = std::tuple<int, int, QString>;

} // namespace

TEST(TifFileNames, ListsTiffFilesOnlySortedIgnoringCaseAndOneEmptyNameOtherwise)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    // folder.tif is a directory and must not be listed despite its suffix.
    QDir().mkpath(root + "mixed/folder.tif");
    touch(root + "mixed/b.tif");
    touch(root + "mixed/A.tif");
    touch(root + "mixed/notes.txt");
    QDir().mkpath(root + "empty");
    touch(root + "other.txt");

    EXPECT_EQ(tifFileNames(root + "mixed/"), (QStringList{"A.tif", "b.tif"}));
    // An empty folder, a missing folder and an empty path each give a one-item list holding an
    // empty string, not an empty list.
    EXPECT_EQ(tifFileNames(root + "empty/"), QStringList{QString()});
    EXPECT_EQ(tifFileNames(root + "missing/"), QStringList{QString()});
    EXPECT_EQ(tifFileNames(QString()), QStringList{QString()});
}

// Numbers run down as i rises, so creation order differs from sorted order. Every fifth name (i %
// 5 == 0) ends in .txt and is filtered out. For 1500 names that leaves 1200 tif files.
QStringList manyNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("20261212_Marker_%1_%2.%3").arg(count - i).arg(i % 7 ? "Chemi" : "Gel").arg(i % 5 ? "tif" : "txt");
    return names;
}

// The listing reads the folder itself: it must keep what QDir's filter keeps, in QDir's order.
TEST(TifFileNames, KeepsWhatQDirKeepsInItsOrder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    struct Case {
        const char* name;
        QStringList files;
    };
    const std::vector<Case> cases = {
        {"ascii", {"b.tif", "A.tif", "a_b.TIF", "ab.tif", "Z.Tif", "10.tif", "9.tif", "x.tiff", "y.tif.txt", ".hidden.tif", "[.tif"}},
        // Names alike in their first eight letters, or one the start of another. (Names alike
        // but for case have no order of QDir's own.)
        {"long ascii", {"Experiment_b.tif", "experiment_A.tif", "EXPERIMENT_c.tif", "experiment.tif", "abcdefgh.tif", "ABCDEFGHI.tif",
                        "abcdefg.tif", "abcdefgh_.tif", "001-2_Gen.tif", "001-10_Gen.tif", "001-1_gen.TIF", "0000000000.tif"}},
        {"unicode", {"Ärger.tif", "apfel.tif", "Zebra.tif", "ölfarbe.TIF", "Ωmega.tif", "éclair.tif", "e.tif"}},
        // A folder whose entries take the kernel several reads.
        {"many", manyNames(1500)},
    };
    for (const Case& c : cases) {
        const QString folder = root + c.name + "/";
        // Each case folder holds a directory named folder.tif, which must be left out like any
        // folder.
        QDir().mkpath(folder + "folder.tif");
        for (const QString& name : c.files)
            touch(folder + name);
        // A link to a file is listed, a broken link and a link to a folder are not.
        ASSERT_TRUE(QFile::link(folder + c.files.first(), folder + "link.tif"));
        ASSERT_TRUE(QFile::link(folder + "gone.tif", folder + "broken.tif"));
        ASSERT_TRUE(QFile::link(folder + "folder.tif", folder + "folderlink.tif"));
        // QDir's own listing, with the tif pattern, files only and case-insensitive name order, is
        // the reference that tifFileNames must match item for item.
        const QStringList expected = QDir(folder).entryList({"*.tif"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        EXPECT_EQ(tifFileNames(folder), expected) << c.name;
        QStringList paths;
        for (const QString& name : expected)
            paths << folder + name;
        EXPECT_EQ(tifFilePaths(folder), paths) << c.name;
    }
    // For a missing folder, tifFilePaths gives the folder itself as its single item, matching the
    // single empty name of tifFileNames.
    EXPECT_EQ(tifFilePaths(root + "missing/"), QStringList{root + "missing/"});
}

TEST(UpdateImageByISPThread, ReportsEachFileAsFolderAndNameWithTheFoldersPosition)
{
    QTemporaryDir dir;
    const QString one = dir.path() + "/one/";
    const QString two = dir.path() + "/two/";
    QDir().mkpath(one);
    QDir().mkpath(two);
    touch(one + "b.tif");
    touch(one + "a.tif");
    touch(one + "c.txt");
    touch(two + "z.tif");
    const QString missing = dir.path() + "/gone/";

    struct Case {
        QVariantList folders;
        std::vector<Report> expected;
    };
    // Each report carries the thread's index (7), the folder's position in the list and the full
    // path. Within a folder, paths come sorted and only tif files appear. A missing folder is
    // reported once as its own path. No folders means no reports.
    const std::vector<Case> cases = {
        {{}, {}},
        {{one, two}, {{7, 0, one + "a.tif"}, {7, 0, one + "b.tif"}, {7, 1, two + "z.tif"}}},
        {{missing, two}, {{7, 0, missing}, {7, 1, two + "z.tif"}}},
    };
    for (const Case& c : cases) {
        UpdateImageByISPThread thread;
        thread.index = 7;
        thread.imageSavePathList = c.folders;
        std::vector<Report> reports;
        QObject::connect(&thread, &UpdateImageByISPThread::updateListView, &thread,
                         [&](int index, int j, const QString& name) { reports.emplace_back(index, j, name); },
                         Qt::DirectConnection);
        thread.start();
        ASSERT_TRUE(thread.wait(5000));
        EXPECT_EQ(reports, c.expected);
    }
}

TEST(LibraryFlow, ClosesTheLoadingDialogOfARowAfterItsLastReport)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/exp/";
    QDir().mkpath(folder);
    // Forty files named f000 to f039: the number is zero-padded to three digits.
    for (int i = 0; i < 40; ++i)
        touch(folder + QStringLiteral("f%1.tif").arg(i, 3, 10, QLatin1Char('0')));
    FlowContext ctx(storeDevices());
    LibraryFlow flow(ctx);
    std::vector<QString> order;
    QObject::connect(&flow, &LibraryFlow::updateListView,
                     [&](int index, int, const QString& name) { order.push_back(QString::number(index) + name); });
    QObject::connect(&flow, &LibraryFlow::closeLoadingDialog,
                     [&](int index) { order.push_back(QStringLiteral("close%1").arg(index)); });
    flow.updateImageByISP(3, {folder});
    // Row 4 has no folders at all. It must still get exactly one close.
    flow.updateImageByISP(4, {});
    // 42 is 40 file reports for row 3 plus one close each for rows 3 and 4.
    ASSERT_TRUE(waitFor([&] { return order.size() == 42; }));
    EXPECT_EQ(std::count(order.begin(), order.end(), QStringLiteral("close4")), 1);
    EXPECT_EQ(order.back() == QStringLiteral("close3") || order.back() == QStringLiteral("close4"), true);
    const auto close3 = std::find(order.begin(), order.end(), QStringLiteral("close3"));
    // No report of row 3 may follow its close.
    EXPECT_EQ(std::count_if(close3, order.end(), [](const QString& s) { return s.startsWith("3"); }), 0);
}

TEST(LibraryFlow, AnswersThePagesQueriesFromTheModesTable)
{
    const auto gelOld = addExperiment(EnumOBJ::Gel, "2026-11-02", "GelOld", 1);
    const auto gelNew = addExperiment(EnumOBJ::Gel, "2026-11-05", "GelNew", 3);
    addExperiment(EnumOBJ::Gel, "2026-11-05", "GelOther", 1, 64, 48, "operator");
    const auto wb = addExperiment(EnumOBJ::WB, "2026-11-04", "WBS-1", 2);
    const auto mult = addExperiment(EnumOBJ::Mult, "2026-11-03", "Mult-1", 2);
    FlowContext ctx(storeDevices());
    LibraryFlow flow(ctx);

    // Dates come newest first within the range. 2026-11-05 appears once although two experiments
    // share that day.
    EXPECT_EQ(flow.loadAllDate(EnumOBJ::Gel, "", "", "2026-11-01", "2026-11-30"),
              (QVariantList{"2026-11-05", "2026-11-02"}));
    // With a user and a name given, only that experiment's day is left.
    EXPECT_EQ(flow.loadAllDate(EnumOBJ::Gel, "admin", "GelOld", "2026-11-01", "2026-11-30"),
              (QVariantList{"2026-11-02"}));
    EXPECT_EQ(flow.loadAllDate(EnumOBJ::Gel, "", "", "2026-11-03", "2026-11-04"), QVariantList());
    EXPECT_EQ(flow.loadAllDate(EnumOBJ::WB, "", "", "2026-11-01", "2026-11-30"), (QVariantList{"2026-11-04"}));
    // An unknown mode gives an empty list rather than any mode's dates.
    EXPECT_EQ(flow.loadAllDate(EnumOBJ::Unknow_ExpMode, "", "", "2026-11-01", "2026-11-30"), QVariantList());

    // Only GelNew is returned for the admin user. GelOther, stored under another user on the same
    // day, is not. Each entry is "uuid,name,folder".
    const QVariantList day = flow.loadByDate(EnumOBJ::Gel, "2026-11-05", "admin", "");
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day.at(0).toString(), gelNew.uuid + ",GelNew," + gelNew.folder);

    const QVariantList params = flow.loadExpParamByImageSavePath(EnumOBJ::Gel, gelNew.folder);
    // After the uuid, each value is a comma-terminated list with one entry per picture: binnings,
    // exposures, gains, then file names.
    EXPECT_EQ(params, (QVariantList{gelNew.uuid, "1*1,2*2,3*3,", "10,20,30,", "1,2,3,", "img_0.tif,img_1.tif,img_2.tif,"}));
    EXPECT_EQ(flow.getDirFilesName(gelNew.folder), (QStringList{"img_0.tif", "img_1.tif", "img_2.tif"}));

    const QVariantList all = flow.loadAllImageSavePath();
    const int posGel = all.indexOf(gelOld.folder);
    const int posWb = all.indexOf(wb.folder);
    const int posMult = all.indexOf(mult.folder);
    ASSERT_GE(posGel, 0);
    // The combined list puts gel folders before Western blot folders, and those before Mult
    // folders.
    EXPECT_LT(posGel, posWb);
    EXPECT_LT(posWb, posMult);
}

TEST(ImageAnalysisHandOff, KindFlagFollowsConfigurationAndMode)
{
    FlowContext ctx(FlowContext::Devices{});
    LibraryFlow flow(ctx);
    struct Case {
        EnumOBJ::AuthorityType type;
        EnumOBJ::ExpMode mode;
        int kind;
    };
    // WBQI gives 1 only for WB, and AllAuthorityTS gives 1 for WB and Mult. An unknown type gives
    // 0 even for WB.
    const Case cases[] = {
        {EnumOBJ::WBQI, EnumOBJ::WB, 1},          {EnumOBJ::WBQI, EnumOBJ::Gel, 0},
        {EnumOBJ::WBQI, EnumOBJ::Mult, 0},        {EnumOBJ::AllAuthorityTS, EnumOBJ::WB, 1},
        {EnumOBJ::AllAuthorityTS, EnumOBJ::Mult, 1}, {EnumOBJ::AllAuthorityTS, EnumOBJ::Gel, 0},
        {EnumOBJ::WBTS695Mini, EnumOBJ::WB, 1},    {EnumOBJ::Unknow_AuthorityType, EnumOBJ::WB, 0},
    };
    for (const Case& c : cases) {
        ctx.setAuthorityType(c.type);
        EXPECT_EQ(flow.analysisKind(c.mode), c.kind) << c.type << " " << c.mode;
    }
}

TEST(ImageAnalysisHandOff, StartsTheProgramOfTheApplicationFolderDetachedOrSaysItIsMissing)
{
    FlowContext ctx(FlowContext::Devices{});
    LibraryFlow flow(ctx);
    EXPECT_EQ(LibraryFlow::analysisProgram(), AppPaths::appDir() + "/Veldrin_boxed");

    LogCapture log;
    // With the program removed, startAnalysis must return false and log that it is missing.
    QFile::remove(LibraryFlow::analysisProgram());
    EXPECT_FALSE(flow.startAnalysis("/data/a b.tif", 1));
    EXPECT_TRUE(log.contains("image-analysis program not found:"));

    // A stand-in that writes its arguments, one a line, beside itself.
    const QString out = AppPaths::appDir() + "/analysis-args.txt";
    QFile script(LibraryFlow::analysisProgram());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to a .tmp file and renames it, so waitFor never sees a half-written
    // argument file.
    script.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n")
                     .toUtf8());
    script.close();
    // Without owner execute permission the program could not be started.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(flow.startAnalysis("/data/a b.tif", 1));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(out); }));
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // Three arguments arrive: the path kept whole despite its space, then two lines of 1.
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("/data/a b.tif\n1\n1\n"));
}
