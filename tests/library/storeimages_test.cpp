// Which export targets are pictures of the experiment store: the files a row lists, their
// companions, the pictures the program generates in an experiment folder and their mirrors in
// the operator's image folder, however the path is spelled; and what else a target can be.
#include "touchfile.h"
#include <gtest/gtest.h>

#include "apppaths.h"
#include "enumobj.h"
#include "gelexperimentdb.h"
#include "libraryfixture.h"
#include "multexperimentdb.h"
#include "storeimages.h"
#include "westernblotexperimentdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

} // namespace

// Each case passes one spelling of a target to both stateOf and contains, so the two queries must
// agree. The files touched first decide which paths already exist, and that is what separates
// Exists from Free for names that are not store pictures.
TEST(StoreImages, TargetsAreTheStoresPicturesHoweverSpelledOrAFreeOrExistingFile)
{
    const auto wb = addExperiment(EnumOBJ::WB, "2026-11-02", "WB-store", 2);
    const auto gel = addExperiment(EnumOBJ::Gel, "2026-11-02", "Gel-store", 1);
    QTemporaryDir user;
    QTemporaryDir out;
    // The mirror folder is the user folder, then the date and experiment name given to
    // addExperiment, so these must stay equal to the arguments above for the mirror cases to hold.
    const QString mirror = user.path() + "/2026-11-02/WB-store/";
    // What a capture and the image operations leave beside the listed pictures.
    touch(wb.folder + "img_0.data");
    touch(wb.folder + "14-05-09-042_Merge.tif");
    touch(wb.folder + "14-05-09-042_Pseudo_Merge.tif");
    touch(gel.folder + "09-01-02-003_Color.tif");
    touch(mirror + "img_1.tif");
    touch(mirror + "14-05-09-042_Merge.tif");
    // An earlier export beside the pictures, and files outside the store.
    touch(wb.folder + "img_0-600dpi.tif");
    touch(out.path() + "/plain.tif");
    touch(out.path() + "/14-05-09-042_Color.tif");
    // The cases that go through these links expect StoreImage, so links are followed. ASSERT stops
    // the test when a link cannot be made, since those cases would then fail for another reason.
    ASSERT_TRUE(QFile::link(wb.folder, out.path() + "/linked"));
    ASSERT_TRUE(QFile::link(wb.files.at(0), out.path() + "/alias.tif"));

    const StoreImages images = StoreImages::ofTables(
        AppPaths::appDir(), user.path(),
        {GelExperimentDB::getInstance(), WesternBlotExperimentDB::getInstance(), MultExperimentDB::getInstance()});

    struct Case {
        const char* name;
        QString path;
        StoreImages::State state;
    };
    const Case cases[] = {
        {"picture a row lists", wb.files.at(1), StoreImages::StoreImage},
        {"the same as a file URL", QUrl::fromLocalFile(wb.files.at(1)).toString(), StoreImages::StoreImage},
        {"its raw frame", wb.folder + "img_0.data", StoreImages::StoreImage},
        {"raw frame not written yet", wb.folder + "img_1.data", StoreImages::StoreImage},
        {"merged picture", wb.folder + "14-05-09-042_Merge.tif", StoreImages::StoreImage},
        {"pseudo-colour merge", wb.folder + "14-05-09-042_Pseudo_Merge.tif", StoreImages::StoreImage},
        {"colour picture of a gel", gel.folder + "09-01-02-003_Color.tif", StoreImages::StoreImage},
        {"mirror of a listed picture", mirror + "img_1.tif", StoreImages::StoreImage},
        {"mirror of a generated picture", mirror + "14-05-09-042_Merge.tif", StoreImages::StoreImage},
        {"through ..", wb.folder + "../WB-store/./img_0.tif", StoreImages::StoreImage},
        {"through a linked folder", out.path() + "/linked/img_1.tif", StoreImages::StoreImage},
        {"a link to a picture", out.path() + "/alias.tif", StoreImages::StoreImage},
        {"earlier export beside them", wb.folder + "img_0-600dpi.tif", StoreImages::Exists},
        {"new name beside them", wb.folder + "img_0-1200dpi.tif", StoreImages::Free},
        {"plain outside file", out.path() + "/plain.tif", StoreImages::Exists},
        {"capture-like name outside", out.path() + "/14-05-09-042_Color.tif", StoreImages::Exists},
        {"new outside file", out.path() + "/new.tif", StoreImages::Free},
        {"a folder", out.path(), StoreImages::Free},
        {"no such folder", out.path() + "/none/img_0.tif", StoreImages::Free},
        {"empty", QString(), StoreImages::Free},
    };
    // SCOPED_TRACE adds the case name to any failure in the loop, and the path is streamed as
    // well, so a failing row is named while the other rows still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(images.stateOf(c.path), c.state) << c.path.toStdString();
        EXPECT_EQ(images.contains(c.path), c.state == StoreImages::StoreImage);
    }
}

// A generated name is a stem of four dash-joined numbers, as in 14-05-09-042, with an optional
// kind suffix and a .tif or .data ending, whose case is ignored (_SRed.TIF). A resolution suffix,
// a .png ending, a different stem, or a stem of three numbers is rejected.
TEST(StoreImages, GeneratedNamesAreTheCaptureTimeWithKindSuffixes)
{
    const struct {
        const char* name;
        bool generated;
    } cases[] = {
        {"14-05-09-042.tif", true},       {"14-05-09-042_Marker.tif", true}, {"14-05-09-042_OE.tif", true},
        {"14-05-09-042.data", true},      {"14-05-09-042_SRed.TIF", true},   {"14-05-09-042_Marker-600dpi.tif", false},
        {"14-05-09-042_Marker.png", false}, {"img_0.tif", false},            {"14-05-09_Color.tif", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreImages::isGeneratedName(QString::fromLatin1(c.name)), c.generated) << c.name;
}
