// Gel captures whose files cannot all be written. The experiment's own folder cannot be made
// (as on a full or read-only disk): the capture ends, the operator is told which folder and why,
// nothing is left under a picture's name nor as an empty experiment folder, and the camera takes
// the next picture once the folder is sound. The operator's image folder takes no copy (a
// read-only share, a pulled stick): the picture is kept, listed and recorded, and the operator is
// warned once, with the folder and the cause, without an error.
#include "controllertest.h"
#include "gelrig.h"

#include "apppaths.h"
#include "gelexperimentdb.h"
#include "gelflow.h"
#include "h695icecamctrl.h"
#include "readonlyfolder.h"
#include "testappdir.h"
#include "tucam_test.h"
#include "useropts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtCharts/QLineSeries>
#include <QtTest>

#include <memory>

#include <sched.h>
#include <sys/mount.h>

class GelSaveFailureTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;

    static void chooseImageFolder(const QString& chosen)
    {
        UserOpts* opts = UserOpts::getInstance();
        opts->setLastLoginUser(QStringLiteral("operator"));
        opts->saveUserOptsByName(UserOpts::OPT_LastLoginUser);
        opts->setImageSavePath(chosen);
        opts->saveUserOptsByName(UserOpts::OPT_ImageSavePath);
    }

    // Restarts the preview when the capture left it stopped.
    static bool previewAgain(GelRig& gel)
    {
        if (!QTest::qWaitFor([&] { return !gel.ctrl->gel()->captureThread; }, 20000))
            return false;
        if (gel.ctrl->gel()->preview.thread())
            return true;
        gel.frames.clear();
        gel.ctrl->_GelTSPreviewStart();
        return gel.frames.wait(20000);
    }

private slots:
    void failedWriteEndsTheCaptureAndKeepsTheCamera()
    {
        appDir.writeMachine(QStringLiteral("S60"));
        tucamtest::reset();
        GelRig gel;
        IC_MainControl* ctrl = gel.ctrl;
        H695ICECamCtrl* cam = H695ICECamCtrl::getInstance();
        QVERIFY2(gel.bringUp(), qPrintable(gel.failure));

        // The day folder below Images is taken by a plain file; the chosen image folder is sound.
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString chosen = AppPaths::appDir() + QStringLiteral("/chosen");
        QVERIFY(QDir().mkpath(chosen));
        QVERIFY(QDir().mkpath(AppPaths::appDir() + "/Images"));
        QFile blocker(AppPaths::appDir() + "/Images/" + date);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        chooseImageFolder(chosen);

        QVERIFY2(gel.startPreview(), qPrintable(gel.failure));
        GelPage& page = *gel.page;
        ctrl->_GelTSUpdateExpInfo();
        const QString name = ctrl->curExpName();
        const QString folderA = AppPaths::appDir() + "/Images/" + date + "/" + name;
        const QString folderB = chosen + "/" + date + "/" + name;

        QSignalSpy copyWarnings(ctrl, &IC_MainControl::imageCopyFailed);
        QSignalSpy finished(ctrl, &IC_MainControl::captureFinished);
        ctrl->_GelTSCaptureStart(EnumOBJ::UV302C);
        QVERIFY(finished.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(ctrl->errorCode() == EnumOBJ::SaveErr, 20000);
        QVERIFY2(ctrl->errorDetail().contains(QStringLiteral("文件夹不存在且无法创建：") + folderA),
                 qPrintable(ctrl->errorDetail()));
        QVERIFY2(ctrl->errorDetail().contains(QStringLiteral("The folder is missing and cannot be created: ") + folderA),
                 qPrintable(ctrl->errorDetail()));
        QVERIFY(!page.events.contains("singleImageCaped"));
        QCOMPARE(copyWarnings.count(), 0);
        // Nothing of the failed capture is left in the operator's folder, not even its folder.
        QVERIFY2(!QFileInfo::exists(folderB), qPrintable(folderB));
        QVERIFY(!logged(QStringLiteral("errorCode: CameraErr")));
        QVERIFY(cam->handle() != nullptr);

        // Room again: the same camera, without a restart, takes the next picture into both folders.
        QVERIFY(QFile::remove(blocker.fileName()));
        ctrl->setErrorCode(EnumOBJ::NoErr);
        QVERIFY(previewAgain(gel));
        page.events.clear();
        finished.clear();
        ctrl->_GelTSCaptureStart(EnumOBJ::UV302C);
        QVERIFY(finished.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(page.events.contains("singleImageCaped"), 20000);
        QCOMPARE(QDir(folderA).entryList({"*.tif"}, QDir::Files).size(), 1);
        QCOMPARE(QDir(folderB).entryList({"*.tif"}, QDir::Files).size(), 1);

        QVERIFY2(gel.finish(), qPrintable(gel.failure));
    }

    // The program's image folder is on a read-only share: the experiment folder cannot be made,
    // and the operator is told the folder that refused it, not that a folder is missing.
    void aReadOnlyImageFolderIsNamed()
    {
        appDir.writeMachine(QStringLiteral("S60"));
        tucamtest::reset();
        GelRig gel;
        IC_MainControl* ctrl = gel.ctrl;
        QVERIFY2(gel.bringUp(), qPrintable(gel.failure));
        // The day's folder, where the experiment's folder would be made.
        const QString images = AppPaths::appDir() + QStringLiteral("/Images/")
            + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY(QDir().mkpath(images));
        chooseImageFolder(AppPaths::appDir() + QStringLiteral("/chosen"));
        QVERIFY2(gel.startPreview(), qPrintable(gel.failure));
        ReadOnlyFolder readOnly(images);
        if (!readOnly.ok())
            QSKIP("no read-only folder can be made here");
        ctrl->_GelTSUpdateExpInfo();
        QSignalSpy finished(ctrl, &IC_MainControl::captureFinished);
        ctrl->_GelTSCaptureStart(EnumOBJ::UV302C);
        QVERIFY(finished.wait(60000));
        QTRY_VERIFY2_WITH_TIMEOUT(ctrl->errorCode() == EnumOBJ::SaveErr,
                                  qPrintable(QString::number(int(ctrl->errorCode())) + ctrl->errorDetail()), 20000);
        readOnly.release();
        QVERIFY2(ctrl->errorDetail().contains(QStringLiteral("文件夹只读，无法写入：") + images), qPrintable(ctrl->errorDetail()));
        QVERIFY2(ctrl->errorDetail().contains(QStringLiteral("The folder is read-only: ") + images),
                 qPrintable(ctrl->errorDetail()));
        QVERIFY(!gel.page->events.contains("singleImageCaped"));
        QVERIFY2(gel.finish(), qPrintable(gel.failure));
    }

    // The disk under the experiment folders fills up: a small file system laid over Images in a
    // mount namespace of this process. The capture ends with the disk named as full, and no
    // picture, half-written or whole, stays under its name.
    void aFullDiskIsNamedAndLeavesNoPicture()
    {
        appDir.writeMachine(QStringLiteral("S60"));
        tucamtest::reset();
        GelRig gel;
        IC_MainControl* ctrl = gel.ctrl;
        QVERIFY2(gel.bringUp(), qPrintable(gel.failure));
        const QString images = AppPaths::appDir() + QStringLiteral("/Images");
        QVERIFY(QDir().mkpath(images));
        const QByteArray mountPoint = QFile::encodeName(images);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tavrill-full", mountPoint.constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("no small file system can be mounted here (needs a mount namespace)");
        struct Unmount {
            QByteArray path;
            ~Unmount() { umount2(path.constData(), MNT_DETACH); }
        } unmount{mountPoint};
        // Nearly full: what is left takes the folders, not a picture.
        {
            QFile filler(images + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        QFile::resize(images + QStringLiteral("/filler"), QFileInfo(images + QStringLiteral("/filler")).size() - 64 * 1024);
        chooseImageFolder(AppPaths::appDir() + QStringLiteral("/chosen"));

        QVERIFY2(gel.startPreview(), qPrintable(gel.failure));
        GelPage& page = *gel.page;
        ctrl->_GelTSUpdateExpInfo();
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QSignalSpy finished(ctrl, &IC_MainControl::captureFinished);
        ctrl->_GelTSCaptureStart(EnumOBJ::UV302C);
        QVERIFY(finished.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(ctrl->errorCode() == EnumOBJ::SaveErr, 20000);
        QVERIFY2(ctrl->errorDetail().contains(QStringLiteral("The disk is full: ") + images), qPrintable(ctrl->errorDetail()));
        QVERIFY2(ctrl->errorDetail().contains(QStringLiteral("磁盘已满")), qPrintable(ctrl->errorDetail()));
        QVERIFY(!page.events.contains("singleImageCaped"));
        const QStringList left = QDir(images + QLatin1Char('/') + date).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        QVERIFY2(gel.finish(), qPrintable(gel.failure));
    }

    // The chosen image folder read-only from the start, then the stick pulled (its mount point
    // left read-only): each capture keeps its picture in the experiment folder, the page's list
    // and the row, no error is raised, and the warning names the folder and the cause once.
    void anImageFolderThatTakesNoCopyKeepsThePicture()
    {
        appDir.writeMachine(QStringLiteral("S60"));
        tucamtest::reset();
        GelRig gel;
        IC_MainControl* ctrl = gel.ctrl;
        QVERIFY2(gel.bringUp(), qPrintable(gel.failure));
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString stick = AppPaths::appDir() + QStringLiteral("/stick");
        const QString chosen = stick + QStringLiteral("/images");
        QVERIFY(QDir().mkpath(chosen));
        chooseImageFolder(chosen);
        QVERIFY2(gel.startPreview(), qPrintable(gel.failure));
        GelPage& page = *gel.page;
        ctrl->_GelTSUpdateExpInfo();
        const QString name = ctrl->curExpName();
        const QString folderA = AppPaths::appDir() + "/Images/" + date + "/" + name + "/";

        struct Case {
            const char* what;
            QString readOnly;  // made read-only before the capture
            QString warning;   // the cause and folder the operator is told
        };
        const Case cases[] = {
            {"read-only share", chosen, QStringLiteral("文件夹只读，无法写入：") + chosen},
            {"stick pulled", stick, QStringLiteral("文件夹只读，无法写入：") + stick},
        };
        int pictures = 0;
        const int framesBefore = H695ICECamCtrl::getInstance()->frameStore().frameCount();
        for (const Case& c : cases) {
            if (c.readOnly == stick)
                QVERIFY(QDir(chosen).removeRecursively());
            ReadOnlyFolder readOnly(c.readOnly);
            if (!readOnly.ok())
                QSKIP("no read-only folder can be made here");
            QVERIFY(previewAgain(gel));
            QSignalSpy copyWarnings(ctrl, &IC_MainControl::imageCopyFailed);
            QSignalSpy finished(ctrl, &IC_MainControl::captureFinished);
            page.events.clear();
            ctrl->_GelTSCaptureStart(EnumOBJ::UV302C);
            QVERIFY2(finished.wait(60000), c.what);
            QTRY_VERIFY2_WITH_TIMEOUT(page.events.contains("singleImageCaped"), c.what, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(copyWarnings.count(), 1, 20000);
            const QString detail = copyWarnings.at(0).at(0).toString();
            QVERIFY2(detail.contains(c.warning), qPrintable(detail));
            QVERIFY2(detail.contains(QStringLiteral("The folder is read-only: ")), qPrintable(detail));
            QCOMPARE(ctrl->errorCode(), EnumOBJ::NoErr);
            ++pictures;
            const QStringList files = QDir(folderA).entryList({"*.tif"}, QDir::Files);
            QCOMPARE(files.size(), pictures);
            std::unique_ptr<GelExperimentRecord> row(GelExperimentDB::getInstance()->selectExperimentByName(name));
            QVERIFY(row);
            const QStringList names = row->imageNames.split(',', Qt::SkipEmptyParts);
            QCOMPARE(names.size(), pictures);
            for (const QString& file : names)
                QVERIFY2(files.contains(file), qPrintable(file));
            QCOMPARE(H695ICECamCtrl::getInstance()->frameStore().frameCount(), framesBefore + pictures);
        }
        QVERIFY2(gel.finish(), qPrintable(gel.failure));
    }
};

QTEST_MAIN(GelSaveFailureTest)
#include "gelflow_savefail_test.moc"
