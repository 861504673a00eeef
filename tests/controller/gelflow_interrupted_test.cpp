// Gel captures killed in the middle of their writes. The kill is simulated by the file writer's
// fault hook, which stops a write where a kill would stop it: its temporary file left as it is
// (the capture then goes on, which a killed one would not; what the files and the row held at the
// moment of the kill is taken inside the hook). Killed during the image-folder copy, the picture
// in the experiment folder is already in its row; killed during the picture's own write, nothing
// but the temporary file is there. The next start removes the temporary files of both folders,
// naming each in the log, and leaves every other file alone.
#include "controllertest.h"
#include "gelrig.h"

#include "apppaths.h"
#include "atomicfile.h"
#include "atomicfilefaults.h"
#include "gelexperimentdb.h"
#include "testappdir.h"
#include "tucam_test.h"
#include "useropts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QStringList tifsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files);
}
QStringList tempsIn(const QString& folder)
{
    QStringList temps;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (isAtomicTempName(name))
            temps << name;
    return temps;
}

} // namespace

class GelInterruptedTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;

private slots:
    void cleanup() { atomicfiletest::setHook({}); }

    void killedWritesLeaveRecordedPicturesAndNoTemporaryFiles_data()
    {
        QTest::addColumn<bool>("inCopy");
        QTest::addColumn<int>("pictures");
        QTest::newRow("during the image-folder copy") << true << 1;
        QTest::newRow("during the picture's own write") << false << 0;
    }
    void killedWritesLeaveRecordedPicturesAndNoTemporaryFiles()
    {
        QFETCH(bool, inCopy);
        QFETCH(int, pictures);
        appDir.writeMachine(QStringLiteral("S60"));
        tucamtest::reset();
        GelRig gel;
        IC_MainControl* ctrl = gel.ctrl;
        QVERIFY2(gel.bringUp(), qPrintable(gel.failure));
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString chosen = AppPaths::appDir() + QStringLiteral("/chosen");
        QVERIFY(QDir().mkpath(chosen));
        UserOpts* opts = UserOpts::getInstance();
        opts->setLastLoginUser(QStringLiteral("operator"));
        opts->saveUserOptsByName(UserOpts::OPT_LastLoginUser);
        opts->setImageSavePath(chosen);
        opts->saveUserOptsByName(UserOpts::OPT_ImageSavePath);

        QVERIFY2(gel.startPreview(), qPrintable(gel.failure));
        ctrl->_GelTSUpdateExpInfo();
        const QString name = ctrl->curExpName();
        const QString folderA = AppPaths::appDir() + "/Images/" + date + "/" + name + "/";
        const QString folderB = chosen + "/" + date + "/" + name + "/";
        // An operator's own hidden file beside the pictures, not of the writer's pattern.
        QVERIFY(QDir().mkpath(folderA));
        {
            QFile own(folderA + QStringLiteral(".notes.txt"));
            QVERIFY(own.open(QIODevice::WriteOnly));
        }

        // What the kill leaves: the pictures in folder A and the row's names at that moment.
        struct AtKill {
            QMutex lock;
            bool killed = false;
            QStringList pictures;
            QString imageNames;
        };
        auto atKill = std::make_shared<AtKill>();
        const QString killedFolder = inCopy ? folderB : folderA;
        atomicfiletest::setHook([=](const QString&, const QString& target) {
            if (!target.startsWith(killedFolder) || !target.endsWith(QLatin1String(".tif")))
                return true;
            QMutexLocker locked(&atKill->lock);
            atKill->killed = true;
            atKill->pictures = tifsIn(folderA);
            std::unique_ptr<GelExperimentRecord> row(GelExperimentDB::getInstance()->selectExperimentByName(name));
            atKill->imageNames = row ? row->imageNames : QStringLiteral("<no row>");
            return false;
        });

        QSignalSpy finished(ctrl, &IC_MainControl::captureFinished);
        ctrl->_GelTSCaptureStart(EnumOBJ::UV302C);
        QVERIFY(finished.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!ctrl->gel()->captureThread, 20000);
        atomicfiletest::setHook({});
        {
            QMutexLocker locked(&atKill->lock);
            QVERIFY(atKill->killed);
            QCOMPARE(atKill->pictures.size(), pictures);
            // Every picture in place at the kill is in its row already.
            for (const QString& picture : atKill->pictures)
                QVERIFY2(atKill->imageNames.split(QLatin1Char(',')).contains(picture),
                         qPrintable(picture + " not in " + atKill->imageNames));
        }
        const QString killedIn = inCopy ? folderB : folderA;
        QCOMPARE(tempsIn(killedIn).size(), 1);
        const QString leftover = killedIn + tempsIn(killedIn).first();

        // The next start.
        clearLog();
        ctrl->startRegularRemove();
        QCOMPARE(tempsIn(folderA), QStringList());
        QCOMPARE(tempsIn(folderB), QStringList());
        const QStringList told = logLines().filter(QStringLiteral("removed the temporary file of an interrupted write:"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(leftover), qPrintable(told.first()));
        QVERIFY(QFile::exists(folderA + QStringLiteral(".notes.txt")));
        QCOMPARE(tifsIn(folderA).size(), pictures);
        std::unique_ptr<GelExperimentRecord> row(GelExperimentDB::getInstance()->selectExperimentByName(name));
        QVERIFY(row);
        for (const QString& picture : tifsIn(folderA))
            QVERIFY2(row->imageNames.split(QLatin1Char(',')).contains(picture), qPrintable(row->imageNames));
        ctrl->setErrorCode(EnumOBJ::NoErr);
        QVERIFY2(gel.finish(), qPrintable(gel.failure));
    }
};

QTEST_MAIN(GelInterruptedTest)
#include "gelflow_interrupted_test.moc"
