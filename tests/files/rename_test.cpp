// Renaming a picture (file, raw frame, mirror, row) and an experiment (folder, mirror folder,
// row): the file system first, the row only after, nothing changed on failure.
#include "touchfile.h"
#include <gtest/gtest.h>

#include "apppaths.h"
#include "enumobj.h"
#include "filesflow.h"
#include "filesrig.h"
#include "flowcontext.h"
#include "gelexperimentdb.h"
#include "h695icecamctrl.h"
#include "libraryfixture.h"
#include "logcapture.h"
#include "multexperimentdb.h"
#include "testappdir.h"
#include "tsframe.h"
#include "useropts.h"
#include "westernblotexperimentdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

using Rig = FilesRig;

} // namespace

// updateImageName must carry the new name to five places: the picture, its .data raw frame, its
// mirror under the user's folder, the listed frame, and the row's list of picture names.
TEST(RenameImage, FileRawFrameMirrorRowAndListedFrameTakeTheNewName)
{
    Rig rig;
    // The row lists img_0.tif and img_1.tif, as the expected row value below shows.
    const auto mult = addExperiment(EnumOBJ::Mult, "2026-12-06", "Mult-r", 2);
    touch(mult.folder + "img_0.data");
    touch(rig.copy("/2026-12-06/Mult-r/img_0.tif"));
    const uint16_t pixels[4] = {1, 2, 3, 4};
    // The frame is listed under the old name, so the rename has to update the frame list as well.
    rig.frames().setFrameFileName(rig.frames().appendFrame(TsFrame::fromPixels(2, 2, pixels)), "img_0.tif");

    ASSERT_TRUE(rig.flow->updateImageName(EnumOBJ::Mult, mult.files[0], mult.folder + "lane A.tif"));
    EXPECT_FALSE(exists(mult.files[0]));
    EXPECT_TRUE(exists(mult.folder + "lane A.tif"));
    EXPECT_TRUE(exists(mult.folder + "lane A.data"));
    EXPECT_TRUE(exists(rig.copy("/2026-12-06/Mult-r/lane A.tif")));
    EXPECT_EQ(rig.frames().frameFileName(0), "lane A.tif");
    // Value 4 of the row is the comma-terminated list of picture names. The renamed entry is
    // replaced in place, so the order of entries is kept.
    EXPECT_EQ(MultExperimentDB::getInstance()->selectByImageSavePath(mult.folder).value(4).toString(),
              "lane A.tif,img_1.tif,");

    // A picture without raw frame or mirror is renamed alone.
    ASSERT_TRUE(rig.flow->updateImageName(EnumOBJ::Mult, mult.files[1], mult.folder + "lane B.tif"));
    EXPECT_TRUE(exists(mult.folder + "lane B.tif"));
}

// Every refused rename returns false, logs a line containing "失败。" and leaves its reason in
// renameRefusal(). After the loop, no file and no row has changed.
TEST(RenameImage, RefusedRenamesChangeNothing)
{
    Rig rig;
    LogCapture log;
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-12-07", "Gel-r", 2);
    const QVariantList row = GelExperimentDB::getInstance()->selectByImageSavePath(gel.folder);
    const QString outside = AppPaths::appDir() + "/loose.tif";
    touch(outside);
    // A second experiment whose folder is read-only.
    const auto locked = addExperiment(EnumOBJ::Gel, "2026-12-07", "Gel-locked", 1);
    // Taking away the owner's write permission makes renames inside this folder fail. The
    // permission is given back at the end of the test.
    QFile::setPermissions(locked.folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    struct Case {
        const char* what;
        QString from;
        QString to;
        const char* reason;  // what renameRefusal() then says
    };
    // A comma would split an entry in the row's comma-terminated name list, so "a,b.tif" is
    // refused. A move into another folder gets the same reason. ".tif" has no name before its
    // suffix, and 300 characters is longer than common file systems allow for a single name.
    const Case cases[] = {
        {"onto an existing picture", gel.files[0], gel.files[1], "Name already exists."},
        {"into another folder", gel.files[0], AppPaths::appDir() + "/Images/img_0.tif",
         "The name contains characters that are not allowed."},
        {"a name the row cannot hold", gel.files[0], gel.folder + "a,b.tif",
         "The name contains characters that are not allowed."},
        {"no name", gel.files[0], gel.folder + ".tif", "Name cannot be empty."},
        {"not a picture", gel.files[0], gel.folder + "img_0.txt", "Only pictures and folders of the image library can be renamed."},
        {"a file outside the library", outside, AppPaths::appDir() + "/loose2.tif",
         "Only pictures and folders of the image library can be renamed."},
        {"a missing file", gel.folder + "gone.tif", gel.folder + "back.tif", "The picture or folder no longer exists."},
        {"a name longer than the file system takes", gel.files[0], gel.folder + QString(300, QLatin1Char('n')) + ".tif",
         "The name is too long."},
        {"a read-only folder", locked.files[0], locked.folder + "lane.tif", "The folder is read-only."},
    };
    for (const Case& c : cases) {
        // Clearing the log for each case ensures that the "失败。" line found comes from this case.
        log.clear();
        EXPECT_FALSE(rig.flow->updateImageName(EnumOBJ::Gel, c.from, c.to)) << c.what;
        EXPECT_TRUE(log.contains("失败。")) << c.what;
        EXPECT_EQ(rig.flow->renameRefusal(), QString::fromLatin1(c.reason)) << c.what;
    }
    EXPECT_TRUE(exists(gel.files[0]) && exists(gel.files[1]) && exists(outside) && exists(locked.files[0]));
    EXPECT_EQ(GelExperimentDB::getInstance()->selectByImageSavePath(gel.folder), row);
    // A rename that is done leaves no reason behind.
    ASSERT_TRUE(rig.flow->updateImageName(EnumOBJ::Gel, gel.files[0], gel.folder + "lane.tif"));
    // A successful rename resets the reason to empty.
    EXPECT_EQ(rig.flow->renameRefusal(), QString());
    QFile::setPermissions(locked.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// updateNameAndImgSavePathByUuid renames the experiment folder, moves the row to the new path by
// its uuid, renames the mirror folder, and logs the success.
TEST(RenameExperiment, FolderThenRowThenMirrorFolder)
{
    Rig rig;
    LogCapture log;
    const auto wb = addExperiment(EnumOBJ::WB, "2026-12-08", "WBS-r", 1);
    touch(rig.copy("/2026-12-08/WBS-r/img_0.tif"));
    // Only the experiment's folder name changes; the date folder stays.
    const QString renamed = AppPaths::appDir() + "/Images/2026-12-08/Blot 7/";

    ASSERT_TRUE(rig.flow->updateNameAndImgSavePathByUuid(EnumOBJ::WB, wb.uuid, "Blot 7", wb.folder, renamed));
    EXPECT_FALSE(exists(wb.folder));
    EXPECT_TRUE(exists(renamed + "img_0.tif"));
    EXPECT_TRUE(exists(rig.copy("/2026-12-08/Blot 7/img_0.tif")));
    EXPECT_TRUE(log.contains("文件夹" + wb.folder + "重命名为" + renamed + "成功。"));
    EXPECT_EQ(WesternBlotExperimentDB::getInstance()->selectByImageSavePath(renamed).value(0).toString(), wb.uuid);

    // Without its mirror folder the experiment is still renamed, and the missing folder logged.
    const QString again = AppPaths::appDir() + "/Images/2026-12-08/Blot 8/";
    // With the mirror folder gone, the rename still succeeds and the log reports the missing
    // folder.
    QDir(rig.copy("/2026-12-08/Blot 7")).removeRecursively();
    log.clear();
    ASSERT_TRUE(rig.flow->updateNameAndImgSavePathByUuid(EnumOBJ::WB, wb.uuid, "Blot 8", renamed, again));
    EXPECT_TRUE(log.contains("文件夹" + rig.copy("/2026-12-08/Blot 7/") + "不存在。"));
    EXPECT_TRUE(exists(again + "img_0.tif"));
}

// Covers each refusal: a target folder that already exists, a name that is too long, a row that
// cannot be written, a folder outside the library, a wrong target depth, an unknown mode and a
// blank name. In every case the pictures stay where they were.
TEST(RenameExperiment, AFolderInTheWayOrARowThatCannotBeWrittenChangesNothing)
{
    Rig rig;
    const auto one = addExperiment(EnumOBJ::Gel, "2026-12-09", "Gel-one", 1);
    const auto two = addExperiment(EnumOBJ::Gel, "2026-12-09", "Gel-two", 1);

    // The new folder exists already.
    EXPECT_FALSE(rig.flow->updateNameAndImgSavePathByUuid(EnumOBJ::Gel, one.uuid, "Gel-two", one.folder, two.folder));
    EXPECT_EQ(rig.flow->renameRefusal(), "Name already exists.");
    EXPECT_TRUE(exists(one.files[0]) && exists(two.files[0]));
    // A name longer than the file system takes.
    const QString longName(300, QLatin1Char('n'));
    EXPECT_FALSE(rig.flow->updateNameAndImgSavePathByUuid(EnumOBJ::Gel, one.uuid, longName, one.folder,
                                                          AppPaths::appDir() + "/Images/2026-12-09/" + longName + "/"));
    EXPECT_EQ(rig.flow->renameRefusal(), "The name is too long.");
    EXPECT_TRUE(exists(one.files[0]));

    // The row refuses the name (another experiment has it): the folder goes back.
    const QString free = AppPaths::appDir() + "/Images/2026-12-09/Gel-free/";
    // The folder can be renamed, but the row refuses the name "Gel-two" because another experiment
    // already has it. The folder is then moved back, so "free" does not exist and the row still
    // points at the old path.
    EXPECT_FALSE(rig.flow->updateNameAndImgSavePathByUuid(EnumOBJ::Gel, one.uuid, "Gel-two", one.folder, free));
    EXPECT_EQ(rig.flow->renameRefusal(), "The experiment record could not be written.");
    EXPECT_TRUE(exists(one.files[0]));
    EXPECT_FALSE(exists(free));
    EXPECT_EQ(GelExperimentDB::getInstance()->selectByImageSavePath(one.folder).value(0).toString(), one.uuid);

    // A folder outside the library, or a new folder elsewhere.
    QTemporaryDir elsewhere;
    // A source folder outside the library is refused, and the temporary folder stays.
    EXPECT_FALSE(rig.flow->updateNameAndImgSavePathByUuid(EnumOBJ::Gel, one.uuid, "x", elsewhere.path() + "/",
                                                          elsewhere.path() + "-x/"));
    EXPECT_TRUE(exists(elsewhere.path()));
    // The target sits directly under Images/, without a date folder, and the rename is refused.
    EXPECT_FALSE(rig.flow->updateNameAndImgSavePathByUuid(EnumOBJ::Gel, one.uuid, "Gel-moved", one.folder,
                                                          AppPaths::appDir() + "/Images/Gel-moved/"));
    EXPECT_TRUE(exists(one.files[0]));

    // Unknown mode, empty name.
    EXPECT_FALSE(rig.flow->updateNameAndImgSavePathByUuid(7, one.uuid, "x", one.folder, free));
    EXPECT_FALSE(rig.flow->updateNameAndImgSavePathByUuid(EnumOBJ::Gel, one.uuid, " ", one.folder, free));
    EXPECT_TRUE(exists(one.files[0]));
}
