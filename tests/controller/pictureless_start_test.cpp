// The window closed while the first capture of a gel experiment was under way (its autofocus):
// the process ends with the experiment's row begun and no picture. A child process runs the gel
// flow up to that point and is killed there; the next start lists nothing of that experiment,
// and keeps every experiment that has a picture, a merge picture the row does not name included.
#include "controllertest.h"
#include "gelrig.h"

#include "apppaths.h"
#include "experimentfolder.h"
#include "filesflow.h"
#include "gelexperimentdb.h"
#include "libraryflow.h"
#include "testappdir.h"
#include "useropts.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

const char* const kChildVariable = "PICTURELESS_START_CHILD";
const QByteArray kBegun("experiment begun: ");

// The child: the gel page's experiment begun (as the Capture click begins it before the
// autofocus), then it waits to be killed, as a window closed then ends the process.
int beginAndWait()
{
    GelRig gel;
    IC_MainControl* ctrl = gel.ctrl;
    if (!gel.bringUp() || !gel.startPreview()) {
        std::fprintf(stderr, "child: %s\n", qPrintable(gel.failure));
        return 2;
    }
    ctrl->_GelTSUpdateExpInfo();
    std::fprintf(stdout, "%s%s\n", kBegun.constData(), qPrintable(ctrl->curExpName()));
    std::fflush(stdout);
    QTest::qWait(120000);
    return 3;
}

// A kept experiment of the store: its row naming names, its folder holding files.
QString addExperiment(const QString& name, const QString& names, const QStringList& files)
{
    GelExperimentRecord record;
    record.name = name;
    record.userName = QStringLiteral("operator");
    record.expType = EnumOBJ::Gel;
    record.dateTime = QDateTime::currentDateTime();
    record.date = dayFolderName(record.dateTime.date());
    record.imageSavePath = experimentFolder(imagesRoot(AppPaths::appDir()), record.dateTime.date(), name);
    record.imageNames = names;
    QDir().mkpath(record.imageSavePath);
    for (const QString& file : files) {
        QFile f(record.imageSavePath + file);
        if (!f.open(QIODevice::WriteOnly) || f.write("picture") != 7)
            return QString();
    }
    return GelExperimentDB::getInstance()->insertExperiment(&record) ? record.imageSavePath : QString();
}

QStringList listedNames(IC_MainControl* ctrl)
{
    QStringList names;
    const QString today = dayFolderName(QDate::currentDate());
    for (const QVariant& entry : ctrl->library()->loadByDate(EnumOBJ::Gel, today, QString(), QString()))
        names << entry.toString().section(QLatin1Char(','), 1, 1);
    names.sort();
    return names;
}

} // namespace

class PicturelessStartTest : public QObject {
    Q_OBJECT

    TestAppDir appDir;

private slots:
    void closedDuringTheFirstCaptureTheNextStartListsNothingOfIt()
    {
        appDir.writeMachine(QStringLiteral("S60"));
        const QString kept = addExperiment(QStringLiteral("Gel20200101-000001"), QStringLiteral("a.tif,"), {QStringLiteral("a.tif")});
        const QString merged = addExperiment(QStringLiteral("Gel20200101-000002"), QString(), {QStringLiteral("m_Merge.tif")});
        QVERIFY(!kept.isEmpty() && !merged.isEmpty());

        QProcess child;
        QByteArray said;
        QVERIFY2(startChildUntilLine(child, kChildVariable, &said), "the child did not begin its experiment");
        const int at = said.indexOf(kBegun);
        QVERIFY2(at >= 0, said.constData());
        const QString begun = QString::fromLocal8Bit(said.mid(at + kBegun.size()).split('\n').first());
        child.kill();
        QVERIFY(child.waitForFinished(30000));
        {
            std::unique_ptr<GelExperimentRecord> row(GelExperimentDB::getInstance()->selectExperimentByName(begun));
            QVERIFY2(row, "the killed child left its experiment's row");
            QCOMPARE(row->imageNames, QString());
        }

        // The next start.
        ControllerRig rig;
        rig.ctrl->startRegularRemove();
        QVERIFY(QTest::qWaitFor([&] { return !rig.ctrl->files()->startUpFilesRunning(); }, 60000));
        std::unique_ptr<GelExperimentRecord> row(GelExperimentDB::getInstance()->selectExperimentByName(begun));
        QVERIFY2(!row, "the experiment without a picture is gone");
        QCOMPARE(listedNames(rig.ctrl.get()), QStringList({QStringLiteral("Gel20200101-000001"), QStringLiteral("Gel20200101-000002")}));
        QVERIFY(QFile::exists(kept + QStringLiteral("a.tif")));
        QVERIFY(QFile::exists(merged + QStringLiteral("m_Merge.tif")));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return beginAndWait();
    PicturelessStartTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "pictureless_start_test.moc"
