// What the pages reach through the controller: the report with its end and its error, library
// deletion with its end, capture-page deletes and renames with their answers.
#include "controllertest.h"

#include "apppaths.h"
#include "enumobj.h"
#include "gelexperimentdb.h"
#include "h695icecamctrl.h"
#include "libraryfixture.h"
#include "testappdir.h"
#include "tsframe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtTest>

// appDir lives as long as the test object, while init and cleanup give each test function a fresh
// ControllerRig.
class ControllerFilesTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;
    std::unique_ptr<ControllerRig> rig;

    // Lists the *_ForWPS.tif pictures directly in the application folder; every report, whether it
    // passed or failed, must leave none behind.
    static QStringList reportPictures()
    {
        return QDir(AppPaths::appDir()).entryList({QStringLiteral("*_ForWPS.tif")}, QDir::Files);
    }

private slots:
    void init() { rig = std::make_unique<ControllerRig>(); }
    void cleanup() { rig.reset(); }

    // A missing template ends the report once with its reason and sets no device error; the
    // template beside the program serves whatever the application folder is; a report whose
    // picture cannot be made is no report.
    void reportEndsOnceAndAMissingTemplateSaysSo()
    {
        IC_MainControl* ctrl = rig->ctrl.get();
        const PreparedExperiment mult = addExperiment(EnumOBJ::Mult, "2026-11-19", "Flu-report", 1);
        ctrl->setAuthorityType(EnumOBJ::WBTS);
        ctrl->setExpMode(EnumOBJ::Mult);
        ctrl->_MultUpdateCurImageName(mult.files[0]);
        const QString elsewhere = AppPaths::appDir() + "/document/export.dotx";
        // The template path is removed first, so it is surely absent whatever an earlier run left.
        QFile::remove(elsewhere);
        ctrl->setReportTemplate(elsewhere);
        // Of each exportFinished, argument 0 is read as the outcome, argument 1 as the written
        // path and argument 2 as the reason.
        QSignalSpy finished(ctrl, &IC_MainControl::exportFinished);
        QSignalSpy errors(ctrl, &IC_MainControl::errorCodeChanged);
        const QString target = AppPaths::appDir() + "/missing.docx";
        ctrl->exportWPS(QUrl::fromLocalFile(target).toString(), "admin", QString());
        // The export ends asynchronously; QTRY polls up to 10 s for exactly one exportFinished.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(finished.at(0).at(2).toString(), "The report template is missing: " + elsewhere);
        // A missing template is told only through exportFinished, with no errorCodeChanged
        // emission and the error code left at NoErr.
        QCOMPARE(errors.size(), 0);
        QCOMPARE(ctrl->errorCode(), EnumOBJ::NoErr);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(reportPictures().isEmpty());

        // With an empty template path, the template beside the program is used, so this report
        // must succeed.
        ctrl->setReportTemplate(QString());
        const QString written = AppPaths::appDir() + "/written";
        // The target has no suffix, and ".docx" is added: "written" becomes "written.docx", as
        // argument 1 shows.
        ctrl->exportWPS(QUrl::fromLocalFile(written).toString(), "admin", QString());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        QCOMPARE(finished.at(1).at(0).toBool(), true);
        QCOMPARE(finished.at(1).at(1).toString(), written + ".docx");
        QCOMPARE(ctrl->errorCode(), EnumOBJ::NoErr);
        QVERIFY(QFileInfo(written + ".docx").size() > 0);
        QVERIFY(reportPictures().isEmpty());

        // The page's picture is unreadable: the report fails with its cause and leaves nothing.
        const QString broken = AppPaths::appDir() + "/broken.tif";
        // Plain text saved under a .tif name, so the page's picture cannot be decoded and the
        // report cannot make its picture.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        ctrl->_MultUpdateCurImageName(broken);
        const QString pictureless = AppPaths::appDir() + "/pictureless.docx";
        ctrl->exportWPS(QUrl::fromLocalFile(pictureless).toString(), "admin", QString());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 10000);
        QCOMPARE(finished.at(2).at(0).toBool(), false);
        QCOMPARE(finished.at(2).at(2).toString(), QStringLiteral("The picture of the report could not be exported."));
        QCOMPARE(ctrl->errorCode(), EnumOBJ::NoErr);
        // A failed report leaves neither the document nor its ForWPS picture.
        QVERIFY(!QFileInfo::exists(pictureless));
        QVERIFY(reportPictures().isEmpty());
    }

    void libraryDeletionEndsWithDeleteFinished()
    {
        const PreparedExperiment gel = addExperiment(EnumOBJ::Gel, "2026-11-20", "Gel-ctrl", 2);
        QSignalSpy finished(rig->ctrl.get(), &IC_MainControl::deleteFinished);
        // Deletion is given the first of the experiment's two files; deleteFinished comes later,
        // so QTRY waits up to 5 s.
        rig->ctrl->deleteFilesAndExps(EnumOBJ::Gel, {gel.files[0]});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QVERIFY(!QFileInfo::exists(gel.files[0]));
        // Column 4 of the row holds the comma-ended list of file names; deleting the first of two
        // leaves only "img_1.tif,".
        QCOMPARE(GelExperimentDB::getInstance()->selectByImageSavePath(gel.folder).value(4).toString(),
                 QStringLiteral("img_1.tif,"));
    }

    void captureDeletesAndRenamesAnswerThePage()
    {
        IC_MainControl* ctrl = rig->ctrl.get();
        const PreparedExperiment gel = addExperiment(EnumOBJ::Gel, "2026-11-21", "Gel-page", 3);
        H695ICECamCtrl* cam = ctrl->h695ICECamCtrl;
        // The camera's frame store is emptied first, so frames left by another test do not change
        // the counts.
        cam->frameStore().clearFrameList();
        cam->setExpName("Gel-page");
        const uint16_t pixels[4] = {1, 2, 3, 4};
        TsFrameStore& frames = cam->frameStore();
        // Three frames named img_0.tif to img_2.tif, matching the experiment's three files.
        for (int i = 0; i < 3; ++i)
            frames.setFrameFileName(frames.appendFrame(TsFrame::fromPixels(2, 2, pixels)), QStringLiteral("img_%1.tif").arg(i));

        // The first rename succeeds; renaming file 0 to the same lane.tif is then refused, since
        // that name is taken.
        QVERIFY(ctrl->updateImageName(EnumOBJ::Gel, gel.files[2], gel.folder + "lane.tif"));
        QVERIFY(!ctrl->updateImageName(EnumOBJ::Gel, gel.files[0], gel.folder + "lane.tif"));
        // Indices 2 and 1 are deleted, index 2 now being lane.tif. One frame remains, file 0
        // stays, and the row lists only "img_0.tif,".
        ctrl->_GelTSDeleteImage({2, 1});
        QCOMPARE(cam->frameStore().frameCount(), 1);
        QVERIFY(QFileInfo::exists(gel.files[0]));
        QVERIFY(!QFileInfo::exists(gel.files[1]) && !QFileInfo::exists(gel.folder + "lane.tif"));
        QCOMPARE(GelExperimentDB::getInstance()->selectByImageSavePath(gel.folder).value(4).toString(),
                 QStringLiteral("img_0.tif,"));
        // The frames are cleared again so that the following test starts from an empty store.
        cam->frameStore().clearFrameList();
    }

    // A picture made from a frame (dyed, colour marker) is named by its path: it goes alone,
    // and the frames, their files and the row stay, whatever its place in the page's list.
    void gelDeleteOfAFileEntryKeepsTheFrames()
    {
        IC_MainControl* ctrl = rig->ctrl.get();
        const PreparedExperiment gel = addExperiment(EnumOBJ::Gel, "2026-11-22", "Gel-dyed", 2);
        H695ICECamCtrl* cam = ctrl->h695ICECamCtrl;
        cam->frameStore().clearFrameList();
        cam->setExpName("Gel-dyed");
        const uint16_t pixels[4] = {1, 2, 3, 4};
        TsFrameStore& frames = cam->frameStore();
        for (int i = 0; i < 2; ++i)
            frames.setFrameFileName(frames.appendFrame(TsFrame::fromPixels(2, 2, pixels)), QStringLiteral("img_%1.tif").arg(i));
        // A copy of frame 0's file under a _color name serves as the dyed picture. The row is read
        // before the delete, to compare it after.
        const QString dyed = gel.folder + "10-00-00-000_color.tif";
        QVERIFY(QFile::copy(gel.files[0], dyed));
        const QString row = GelExperimentDB::getInstance()->selectByImageSavePath(gel.folder).value(4).toString();

        // The page's list: frame 0, the dyed picture, frame 1.
        ctrl->_GelTSDeleteImage({dyed});
        QVERIFY(!QFileInfo::exists(dyed));
        QCOMPARE(cam->frameStore().frameCount(), 2);
        QVERIFY(QFileInfo::exists(gel.files[0]) && QFileInfo::exists(gel.files[1]));
        QCOMPARE(GelExperimentDB::getInstance()->selectByImageSavePath(gel.folder).value(4).toString(), row);
        // A path outside the image folders is refused.
        const QString outside = AppPaths::appDir() + "/outside.tif";
        QVERIFY(QFile::copy(gel.files[0], outside));
        // A path outside the image folders is refused: the file stays and the frame count is still
        // 2.
        ctrl->_GelTSDeleteImage({outside});
        QVERIFY(QFileInfo::exists(outside));
        QCOMPARE(cam->frameStore().frameCount(), 2);
        // The store is cleared so the frames do not outlive this test.
        cam->frameStore().clearFrameList();
    }
};

QTEST_MAIN(ControllerFilesTest)
#include "controller_files_test.moc"
