// Gel captures killed in the middle of their writes. The kill is simulated by the file writer's
// fault hook, which stops a write where a kill would stop it: its temporary file left as it is
// (the capture then goes on, which a killed one would not; what the files and the row held at the
// moment of the kill is taken inside the hook). Killed during the image-folder copy, the picture
// in the experiment folder is already in its row; killed during the picture's own write, nothing
// but the temporary file is there. The next start removes the temporary files of both folders,
// naming each in the log, and leaves every other file alone. And a capture of a child process
// really killed in the middle of its image-folder copy: the next start makes the copy, unless
// the operator has put a file of their own under its name since.
#include "controllertest.h"
#include "gelrig.h"

#include "apppaths.h"
#include "experimentfolder.h"
#include "filesflow.h"
#include "atomicfile.h"
#include "atomicfilefaults.h"
#include "copyjournal.h"
#include "gelexperimentdb.h"
#include "testappdir.h"
#include "tucam_test.h"
#include "useropts.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <memory>

#include "filebytes.h"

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

// An operator's own hidden files beside the pictures; none is of the writer's making (the hidden
// pictures carry names an earlier build gave its temporary files).
const QStringList kOperatorFiles = {QStringLiteral(".notes.txt"), QStringLiteral(".notes.1.txt"),
                                    QStringLiteral(".plan.b.docx"), QStringLiteral(".lab.2024.csv"),
                                    QStringLiteral(".scan.1.tif"), QStringLiteral(".gel.2a.tiff"),
                                    QStringLiteral(".scan.2024.png"), QStringLiteral(".blot.0a.jpg")};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool makeOperatorFiles(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString& name : kOperatorFiles) {
        QFile own(folder + name);
        if (!own.open(QIODevice::WriteOnly) || own.write("kept") != 4)
            return false;
    }
    return true;
}

QString chosenFolder()
{
    return AppPaths::appDir() + QStringLiteral("/chosen");
}

// The operator of the captures, who saves into the chosen image folder.
bool setOperator()
{
    if (!QDir().mkpath(chosenFolder()))
        return false;
    UserOpts* opts = UserOpts::getInstance();
    opts->setLastLoginUser(QStringLiteral("operator"));
    opts->saveUserOptsByName(UserOpts::OPT_LastLoginUser);
    opts->setImageSavePath(chosenFolder());
    return opts->saveUserOptsByName(UserOpts::OPT_ImageSavePath);
}

// The start's file work: what interrupted writes left, and the copies a kill cut short.
bool startUp(IC_MainControl* ctrl)
{
    ctrl->startRegularRemove();
    return QTest::qWaitFor([ctrl] { return !ctrl->files()->startUpFilesRunning(); }, 60000);
}

const char* const kChildVariable = "GELFLOW_INTERRUPTED_CHILD";
const QByteArray kCopying("copying into the image folder: ");

// The child: a gel capture on its own virtual cabinet in the parent's application directory,
// which stops in the middle of the image-folder copy, tells the parent so, and waits there to
// be killed.
int captureUntilKilled()
{
    GelRig gel;
    IC_MainControl* ctrl = gel.ctrl;
    if (!gel.bringUp() || !gel.startPreview()) {
        std::fprintf(stderr, "child: %s\n", qPrintable(gel.failure));
        return 2;
    }
    ctrl->_GelTSUpdateExpInfo();
    const QString chosen = chosenFolder() + QLatin1Char('/');
    atomicfiletest::setHook([chosen](const QString& temp, const QString& target) {
        if (!target.startsWith(chosen) || !target.endsWith(QLatin1String(".tif")))
            return true;
        std::fprintf(stdout, "%s%s\n", kCopying.constData(), qPrintable(temp));
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
        return false;
    });
    ctrl->_GelTSCaptureStart(EnumOBJ::UV302C);
    QTest::qWait(120000);
    std::fprintf(stderr, "child: the capture never reached its image-folder copy\n");
    return 3;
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
        const QString chosen = chosenFolder();
        QVERIFY(setOperator());

        QVERIFY2(gel.startPreview(), qPrintable(gel.failure));
        ctrl->_GelTSUpdateExpInfo();
        const QString name = ctrl->curExpName();
        const QString folderA = AppPaths::appDir() + "/Images/" + date + "/" + name + "/";
        const QString folderB = chosen + "/" + date + "/" + name + "/";
        QVERIFY(makeOperatorFiles(folderA));
        QVERIFY(makeOperatorFiles(folderB));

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
        // One an earlier kill left in the other folder.
        const QString otherLeftover = (inCopy ? folderA : folderB) + QStringLiteral(".12-00-00-000.tavrill-0a1b2c3d.tif");
        QVERIFY(writeFile(otherLeftover, "half"));

        // The next start.
        clearLog();
        QVERIFY(startUp(ctrl));
        QCOMPARE(tempsIn(folderA), QStringList());
        QCOMPARE(tempsIn(folderB), QStringList());
        const QStringList told = logLines().filter(QStringLiteral("removed the temporary file of an interrupted write:"));
        QCOMPARE(told.size(), 2);
        for (const QString& gone : {leftover, otherLeftover})
            QVERIFY2(told.filter(gone).size() == 1, qPrintable(told.join(QLatin1Char('\n'))));
        for (const QString& folder : {folderA, folderB})
            for (const QString& own : kOperatorFiles)
                QCOMPARE(contents(folder + own), QByteArray("kept"));
        QCOMPARE(tifsIn(folderA).size(), pictures);
        std::unique_ptr<GelExperimentRecord> row(GelExperimentDB::getInstance()->selectExperimentByName(name));
        QVERIFY(row);
        for (const QString& picture : tifsIn(folderA))
            QVERIFY2(row->imageNames.split(QLatin1Char(',')).contains(picture), qPrintable(row->imageNames));
        ctrl->setErrorCode(EnumOBJ::NoErr);
        QVERIFY2(gel.finish(), qPrintable(gel.failure));
    }

private:
    // A child's capture killed in the middle of its image-folder copy; temp: the copy's
    // temporary file it left.
    void killChildInItsCopy(QString* temp)
    {
        appDir.writeMachine(QStringLiteral("S60"));
        QVERIFY(setOperator());
        QDir(copyNotesFolder(AppPaths::appDir())).removeRecursively();

        QProcess child;
        QByteArray said;
        QVERIFY2(startChildUntilLine(child, kChildVariable, &said), "the child's capture did not reach its image-folder copy");
        const int at = said.indexOf(kCopying);
        QVERIFY2(at >= 0, said.constData());
        *temp = QString::fromLocal8Bit(said.mid(at + kCopying.size()).split('\n').first());
        // Killed there, in the middle of the copy.
        QVERIFY(QFileInfo::exists(*temp));
        child.kill();
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

private slots:
    void killedInTheImageFolderCopyTheNextStartMakesTheCopy()
    {
        QString temp;
        killChildInItsCopy(&temp);
        if (QTest::currentTestFailed())
            return;
        const QString notes = copyNotesFolder(AppPaths::appDir());

        const QString folderB = QFileInfo(temp).absolutePath() + QLatin1Char('/');
        const ExperimentPath experiment = parseExperimentPath(folderB);
        QVERIFY(experiment.isValid());
        const QString folderA = experimentFolder(imagesRoot(AppPaths::appDir()), experiment.day, experiment.name);
        const QStringList pictures = tifsIn(folderA);
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(tifsIn(folderB), QStringList());
        {
            std::unique_ptr<GelExperimentRecord> row(
                GelExperimentDB::getInstance()->selectExperimentByName(experiment.name));
            QVERIFY(row);
            QVERIFY2(row->imageNames.split(QLatin1Char(',')).contains(pictures.first()), qPrintable(row->imageNames));
        }

        // The next start.
        clearLog();
        ControllerRig rig;
        QVERIFY(startUp(rig.ctrl.get()));
        QCOMPARE(tifsIn(folderB), pictures);
        QCOMPARE(tempsIn(folderB), QStringList());
        QCOMPARE(QDir(notes).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(logLines().filter(QStringLiteral("interrupted image-folder copy made again:")).size(), 1);
        // The copy reads back as the picture it copies.
        const cv::Mat picture = cv::imread((folderA + pictures.first()).toStdString(), cv::IMREAD_UNCHANGED);
        const cv::Mat copy = cv::imread((folderB + pictures.first()).toStdString(), cv::IMREAD_UNCHANGED);
        QVERIFY(!picture.empty());
        QCOMPARE(copy.size(), picture.size());
        QCOMPARE(copy.type(), picture.type());
        QCOMPARE(cv::norm(picture, copy, cv::NORM_INF), 0.0);

        // A copy the operator removes afterwards stays removed at the start after.
        QVERIFY(QFile::remove(folderB + pictures.first()));
        QVERIFY(startUp(rig.ctrl.get()));
        QCOMPARE(tifsIn(folderB), QStringList());
    }

    // After the kill the operator puts a picture of their own under the copy's name, and notes no
    // run of the program wrote lie beside the killed copy's: the start keeps the operator's
    // picture and every file those notes name, logs each note and removes it, and makes the one
    // right copy.
    void killedInTheImageFolderCopyTheOperatorsFileInItsPlaceIsKept()
    {
        QString temp;
        killChildInItsCopy(&temp);
        if (QTest::currentTestFailed())
            return;
        const QString notes = copyNotesFolder(AppPaths::appDir());
        const QString folderB = QFileInfo(temp).absolutePath() + QLatin1Char('/');
        const ExperimentPath experiment = parseExperimentPath(folderB);
        QVERIFY(experiment.isValid());
        const QString folderA = experimentFolder(imagesRoot(AppPaths::appDir()), experiment.day, experiment.name);
        // The picture whose copy was cut short: ".<name>.tavrill-<tag>.tif".
        const QString tempName = QFileInfo(temp).fileName();
        const QStringList pictures{tempName.mid(1, tempName.indexOf(QLatin1String(".tavrill-")) - 1) + QStringLiteral(".tif")};
        QVERIFY2(tifsIn(folderA).contains(pictures.first()), qPrintable(tempName));
        const QString copy = folderB + pictures.first();
        QVERIFY(writeFile(copy, "the operator's own picture"));

        const QString home = AppPaths::appDir() + QStringLiteral("/home/");
        QVERIFY(writeFile(home + QStringLiteral(".profile"), "the operator's profile"));
        QVERIFY(writeFile(folderA + QStringLiteral(".profile"), "not a profile"));
        QVERIFY(writeFile(home + QStringLiteral("diary.txt"), "the operator's diary"));
        const QString dayName = folderB.mid(chosenFolder().size());
        QVERIFY(writeFile(home + dayName + pictures.first(), "a picture outside the image folder"));
        QVERIFY(QFile::copy(folderA + pictures.first(), folderA + QStringLiteral("12-00-00-000.tif")));
        const QByteArray picture = contents(folderA + pictures.first());
        const struct {
            QString from;
            QString to;
        } written[] = {
            {folderA + QStringLiteral(".profile"), home + QStringLiteral(".profile")},
            {folderA + pictures.first(), folderB + QStringLiteral("../../../home/") + dayName + pictures.first()},
            {home + QStringLiteral("diary.txt"), folderB + QStringLiteral("diary.txt")},
            {folderA + QStringLiteral("12-00-00-000.tif"), folderB + QStringLiteral("12-00-00-000.tif")},
        };
        int n = 0;
        for (const auto& entry : written) {
            const QJsonArray note{QJsonObject{{QStringLiteral("from"), entry.from}, {QStringLiteral("to"), entry.to}}};
            QVERIFY(writeFile(notes + QStringLiteral("/1-%1.json").arg(n++), QJsonDocument(note).toJson()));
        }

        clearLog();
        ControllerRig rig;
        QVERIFY(startUp(rig.ctrl.get()));
        QCOMPARE(contents(copy), QByteArray("the operator's own picture"));
        QCOMPARE(contents(home + QStringLiteral(".profile")), QByteArray("the operator's profile"));
        QCOMPARE(contents(home + dayName + pictures.first()), QByteArray("a picture outside the image folder"));
        QVERIFY(!QFileInfo::exists(folderB + QStringLiteral("diary.txt")));
        QCOMPARE(contents(folderB + QStringLiteral("12-00-00-000.tif")), picture);
        QCOMPARE(tempsIn(folderB), QStringList());
        QCOMPARE(QDir(notes).entryList(QDir::Files | QDir::Hidden), QStringList());
        const QStringList log = logLines();
        QCOMPARE(log.filter(QStringLiteral("a file stands in its place and is kept:")).filter(copy).size(), 1);
        QCOMPARE(log.filter(QStringLiteral("copy note refused")).size(), 3);
        QCOMPARE(log.filter(QStringLiteral("interrupted image-folder copy made again:")).size(), 1);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return captureUntilKilled();
    GelInterruptedTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "gelflow_interrupted_test.moc"
