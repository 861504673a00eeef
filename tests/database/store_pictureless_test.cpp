// Experiments that never got a picture: which rows go, which stay, and which folders go with them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <iterator>
#include <memory>
#include <type_traits>

#include "apppaths.h"
#include "experimentfolder.h"
#include "storetestutil.h"

namespace {

// The record type each store hands out, read off the pointer that selectExperimentByName returns,
// so one fixture serves every store without naming its record class.
template <class Store>
using RecordOf = std::remove_pointer_t<decltype(std::declval<Store&>().selectExperimentByName(QString()))>;

// One row: its stored image names (null: SQL NULL), the files its folder holds (nullptr: no
// folder), whether the folder lies where the program makes experiment folders, and what the
// clean-up leaves: the row, the folder.
struct Case {
    const char* name;
    const char* imageNames;
    std::initializer_list<const char*> files;
    bool hasFolder;
    bool programFolder;
    bool rowKept;
    bool folderKept;
};

// Each case is the row a clean-up meets. Three cases keep their row because their folder holds a
// picture: an unnamed merge picture, a hidden picture, or a picture the row names. A row that
// names a picture but has lost its folder keeps its row too. A row whose only file is notes.txt is
// deleted, but its folder and file stay. An empty folder outside the images root stays while its
// row goes.
const Case kCases[] = {
    {"never captured, no folder", "", {}, false, true, false, false},
    {"names NULL, empty folder", nullptr, {}, true, true, false, false},
    {"a merge picture the row does not name", "", {"12-00-00-000_Merge.tif"}, true, true, true, true},
    {"an operator's hidden picture", "", {".own.tif"}, true, true, true, true},
    {"a file that is no picture", "", {"notes.txt"}, true, true, false, true},
    {"names a picture, folder gone", "12-00-00-000.tif,", {}, false, true, true, false},
    {"names a picture in its folder", "12-00-00-000.tif,", {"12-00-00-000.tif"}, true, true, true, true},
    {"an empty folder elsewhere", "", {}, true, false, false, true},
};

template <class Store>
class StorePictureless : public ::testing::Test {
protected:
    using Record = RecordOf<Store>;

    void SetUp() override
    {
        // The store is a shared instance, so the table is emptied before each test and no rows
        // from earlier tests are counted.
        store = Store::getInstance();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(QSqlQuery(store->database()).exec(QStringLiteral("DELETE FROM ") + store->tableName()));
    }

    // The row and folder of case i; its folder's path.
    QString insert(int i)
    {
        const Case& c = kCases[i];
        // The two-digit index keeps names and folders apart between cases. For example, i = 3
        // gives the suffix "03".
        const QString name = QStringLiteral("Gel20260301-0900%1").arg(i, 2, 10, QLatin1Char('0'));
        // Folders of cases marked not programFolder go under appDir/elsewhere, outside imagesRoot,
        // which is what the last case tests.
        const QString root = c.programFolder ? imagesRoot(AppPaths::appDir()) : AppPaths::appDir() + QStringLiteral("/elsewhere");
        Record record = makeRecord<Record>(name, QStringLiteral("bob"), QStringLiteral("2026-03-01 09:00:00"),
                                           QString::fromUtf8(c.imageNames ? c.imageNames : ""));
        // The save path is set before the insert so the row stores the folder that the checks
        // later look at.
        record.imageSavePath = experimentFolder(root, QDate(2026, 3, 1), name);
        EXPECT_TRUE(store->insertExperiment(&record));
        if (!c.imageNames) {
            EXPECT_TRUE(QSqlQuery(store->database())
                            .exec(QStringLiteral("UPDATE %1 SET imageNames = NULL WHERE name = '%2'").arg(store->tableName(), name)));
        }
        if (c.hasFolder) {
            EXPECT_TRUE(QDir().mkpath(record.imageSavePath));
            // Each listed file gets four bytes. The tests later require every listed file to still
            // exist, whether or not its row went.
            for (const char* file : c.files) {
                QFile f(record.imageSavePath + QString::fromUtf8(file));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("kept") == 4);
            }
        }
        // uuids.at(i) only matches kCases[i] if insert is called with i = 0, 1, 2 and so on, in
        // order.
        uuids << record.uuid;
        return record.imageSavePath;
    }

    bool rowThere(int i)
    {
        // The returned record is owned here. A null result means the row is gone.
        std::unique_ptr<Record> row(store->selectExperimentByUuid(uuids.at(i)));
        return row != nullptr;
    }

    Store* store = nullptr;
    QList<QUuid> uuids;
};

using Stores = ::testing::Types<WesternBlotExperimentDB, GelExperimentDB, MultExperimentDB>;
// Every test below runs once for each of the three store types.
TYPED_TEST_SUITE(StorePictureless, Stores);

TYPED_TEST(StorePictureless, AllAtOnceKeepEveryExperimentThatHasAPicture)
{
    const int count = int(std::size(kCases));
    QStringList folders;
    for (int i = 0; i < count; ++i)
        folders << this->insert(i);
    // Case 0 has no folder, yet its path is still expected back: the returned list holds the save
    // paths of deleted rows, whether or not their folder exists.
    QStringList expectedGone;
    for (int i = 0; i < count; ++i)
        if (!kCases[i].rowKept)
            expectedGone << folders.at(i);

    QStringList gone = this->store->deleteExperimentsWithoutPictures();
    // The order of the returned paths is not checked, so both lists are sorted before they are
    // compared.
    gone.sort();
    expectedGone.sort();
    EXPECT_EQ(gone, expectedGone);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(kCases[i].name);
        EXPECT_EQ(this->rowThere(i), kCases[i].rowKept);
        EXPECT_EQ(QDir(folders.at(i)).exists(), kCases[i].folderKept);
        for (const char* file : kCases[i].files)
            EXPECT_TRUE(QFile::exists(folders.at(i) + QString::fromUtf8(file)));
    }
    // A second pass finds nothing more.
    EXPECT_TRUE(this->store->deleteExperimentsWithoutPictures().isEmpty());
}

TYPED_TEST(StorePictureless, OneEndedExperimentTakesNoOtherRow)
{
    const int count = int(std::size(kCases));
    QStringList folders;
    for (int i = 0; i < count; ++i)
        folders << this->insert(i);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(kCases[i].name);
        // The return value is true exactly when the row was deleted.
        EXPECT_EQ(this->store->deleteExperimentIfWithoutPictures(this->uuids.at(i)), !kCases[i].rowKept);
        EXPECT_EQ(QDir(folders.at(i)).exists(), kCases[i].folderKept);
        for (int j = 0; j < count; ++j)
            EXPECT_EQ(this->rowThere(j), j > i ? true : kCases[j].rowKept) << kCases[j].name;
    }
    // An experiment without a row is no failure of anyone's: nothing happens.
    EXPECT_FALSE(this->store->deleteExperimentIfWithoutPictures(QUuid::createUuid()));
}

} // namespace
