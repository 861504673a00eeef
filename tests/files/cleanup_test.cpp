// The periodic clean-up: whole days, the same for folders and rows, and only a sane age.
#include <gtest/gtest.h>

#include "apppaths.h"
#include "enumobj.h"
#include "gelexperimentdb.h"
#include "libraryfixture.h"
#include "logcapture.h"
#include "multexperimentdb.h"
#include "regularremovethread.h"
#include "testappdir.h"
#include "useropts.h"
#include "westernblotexperimentdb.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

QString day(int daysAgo)
{
    // The yyyy-MM-dd name of the date daysAgo days before today, the name the day folders under
    // Images carry; day(0) is today.
    return QDate::currentDate().addDays(-daysAgo).toString("yyyy-MM-dd");
}

// Creates a one-byte file and backdates its modification time, which the stray files below are
// judged by: nine days back goes, one day back stays.
void touch(const QString& path, const QDateTime& changed)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The pending byte is flushed first, so a write landing after setFileTime cannot move the time
    // forward again.
    file.flush();
    file.setFileTime(changed, QFileDevice::FileModificationTime);
}

// Both options are saved to the ini before the thread starts, and the pass is waited for up to 10
// s. A failed ASSERT here only returns from runPass, and the caller goes on.
void runPass(UserOpts& opts, bool clean, int days)
{
    opts.setImageClean(clean);
    opts.setImageCleanTime(days);
    opts.saveUserOptsByName(UserOpts::OPT_ImageClean);
    opts.saveUserOptsByName(UserOpts::OPT_ImageCleanTime);
    RegularRemoveThread thread(&opts, GelExperimentDB::getInstance(), WesternBlotExperimentDB::getInstance(),
                               MultExperimentDB::getInstance());
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
}

bool hasRow(ExperimentStore* table, const PreparedExperiment& exp)
{
    // An experiment has a row while a query by its folder returns anything.
    return !table->selectByImageSavePath(exp.folder).isEmpty();
}

} // namespace

TEST(RegularRemove, LimitIsTheStartOfTheFirstDayKept)
{
    // From 10 December with 7 days, the limit is midnight of 3 December. Anything earlier goes,
    // and 3 December itself, seven days back, is the first day kept.
    EXPECT_EQ(RegularRemoveThread::limitFor(QDate(2026, 12, 10), 7), QDateTime(QDate(2026, 12, 3), QTime(0, 0)));
}

TEST(RegularRemove, OnlyASaneAgeCleansAndThenFoldersAndRowsOfEarlierDaysGoTogether)
{
    QTemporaryDir ini;
    UserOpts opts(ini.filePath("user.ini"));
    LogCapture log;
    const auto old8 = addExperiment(EnumOBJ::Gel, day(8), "Gel-8", 1);
    const auto wb8 = addExperiment(EnumOBJ::WB, day(8), "WB-8", 1);
    const auto mult8 = addExperiment(EnumOBJ::Mult, day(8), "Mult-8", 1);
    const auto kept7 = addExperiment(EnumOBJ::Gel, day(7), "Gel-7", 1);
    const auto kept6 = addExperiment(EnumOBJ::WB, day(6), "WB-6", 1);
    const auto today = addExperiment(EnumOBJ::Gel, day(0), "Gel-0", 1);
    const QString images = AppPaths::appDir() + "/Images/";
    touch(images + "stray-old.tif", QDateTime::currentDateTime().addDays(-9));
    touch(images + "stray-new.tif", QDateTime::currentDateTime().addDays(-1));
    // Holds only while the 8-day-old Gel file, the old stray file and its Gel row all remain, so
    // any cleaning at all turns it false.
    auto everythingThere = [&] {
        return QFileInfo::exists(old8.files[0]) && QFileInfo::exists(images + "stray-old.tif")
               && hasRow(GelExperimentDB::getInstance(), old8);
    };

    // Switched off, or an age outside 7..60 (0 would take today's images): nothing happens.
    runPass(opts, false, 7);
    EXPECT_TRUE(everythingThere());
    EXPECT_FALSE(log.contains("Regular remove dir success."));
    // 0 and 6 lie below the 7..60 range, 61 above it, and -3 is negative; each must log the skip
    // and touch nothing.
    for (int days : {0, 6, 61, -3}) {
        log.clear();
        runPass(opts, true, days);
        EXPECT_TRUE(everythingThere()) << days;
        EXPECT_TRUE(log.contains("image clean-up skipped")) << days;
    }

    // An age the file holds but no number: skipped too, not cleaned at the default.
    log.clear();
    // The age is written straight into the ini as a non-number. The thread is then run by hand,
    // because runPass would overwrite the value.
    QSettings(opts.filePath(), QSettings::IniFormat).setValue("UserOption/imageCleanTime", "nan");
    {
        RegularRemoveThread thread(&opts, GelExperimentDB::getInstance(), WesternBlotExperimentDB::getInstance(),
                                   MultExperimentDB::getInstance());
        thread.start();
        ASSERT_TRUE(thread.wait(10000));
    }
    EXPECT_TRUE(everythingThere());
    EXPECT_TRUE(log.contains("image clean-up skipped"));

    // With the age 7 and cleaning on, the day-8 folder goes whole, together with its rows in all
    // three tables and the stray file nine days old.
    runPass(opts, true, 7);
    EXPECT_TRUE(log.contains("Regular remove dir success."));
    EXPECT_FALSE(QFileInfo::exists(images + day(8)));
    EXPECT_FALSE(QFileInfo::exists(images + "stray-old.tif"));
    EXPECT_FALSE(hasRow(GelExperimentDB::getInstance(), old8));
    EXPECT_FALSE(hasRow(WesternBlotExperimentDB::getInstance(), wb8));
    EXPECT_FALSE(hasRow(MultExperimentDB::getInstance(), mult8));
    // Experiments seven days old and from today stay with their files and rows, as does the
    // one-day-old stray file.
    for (const auto* kept : {&kept7, &today})
        EXPECT_TRUE(QFileInfo::exists(kept->files[0]) && hasRow(GelExperimentDB::getInstance(), *kept));
    EXPECT_TRUE(QFileInfo::exists(kept6.files[0]) && hasRow(WesternBlotExperimentDB::getInstance(), kept6));
    EXPECT_TRUE(QFileInfo::exists(images + "stray-new.tif"));
}

TEST(RegularRemove, AMissingImagesFolderEndsThePass)
{
    QTemporaryDir ini;
    UserOpts opts(ini.filePath("user.ini"));
    LogCapture log;
    // Images is removed before the pass; the log must report the missing folder and show no
    // success line.
    QDir(AppPaths::appDir() + "/Images").removeRecursively();
    runPass(opts, true, 7);
    EXPECT_TRUE(log.contains("定期删除的文件夹不存在。"));
    EXPECT_FALSE(log.contains("Regular remove dir success."));
}
