// Every way out of the program while the flat-field calibration runs (the window closed, the
// user menu's Exit, a termination or interrupt signal; at several moments of the run, with a slow
// camera too) leaves every lamp of the cabinet out: nothing the pages send on their way out lights
// one again. What the calibration puts back on its way out is no operator's doing: no audit row
// follows the logout. And what the exit stripped of its lamps is answered as it went: nothing is
// told unanswered. The page-test runner with the program's window is the process; it reads the
// lamps from the virtual cabinet once the program has ended its run.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "filebytes.h"
#include "pageschild.h"

namespace {

constexpr int kDeadlineMs = 300000;

} // namespace

class ExitLampsTest : public QObject {
    Q_OBJECT

private slots:
    void everyWayOutLeavesTheLampsOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("camera");
        QTest::newRow("window closed while the camera is set up") << "close" << "binning" << "";
        QTest::newRow("window closed after the bright reference") << "close" << "bright" << "";
        QTest::newRow("termination signal while the camera is set up") << "sigterm" << "binning" << "";
        QTest::newRow("interrupt signal while the camera is set up") << "sigint" << "binning" << "";
        // The calibration puts the page's light back as the exit leaves the experiment.
        QTest::newRow("window closed once the exposure is found") << "close" << "exposure" << "";
        QTest::newRow("termination signal once the exposure is found") << "sigterm" << "exposure" << "";
        QTest::newRow("interrupt signal once the exposure is found") << "sigint" << "exposure" << "";
        // Every frame read out for 1 s at the time scale.
        QTest::newRow("Exit once the exposure is found, slow camera") << "exit" << "exposure" << "cameraReadoutMs=50000";
    }
    void everyWayOutLeavesTheLampsOut()
    {
        QFETCH(QString, way);
        QFETCH(QString, moment);
        QFETCH(QString, camera);
        QTemporaryDir work;
        const QString log = work.filePath(QStringLiteral("child.log"));
        QProcess child;
        startPagesChild(child, QStringLiteral(TAVRILL_PAGES_TEST), QStringLiteral(TAVRILL_CHILD_QML), QStringLiteral("S60"),
                        {{"TAVRILL_EXIT_WAY", way},
                         {"TAVRILL_EXIT_AT", moment},
                         {"TAVRILL_EXIT_CAMERA", camera},
                         {"TAVRILL_EXIT_LOG", log}});
        QVERIFY(child.waitForFinished(kDeadlineMs));
        const QByteArray said = readAll(log);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, said.constData());
        QCOMPARE(said, QByteArray("lamps 0\nafter logout \nunanswered 0\n"));
    }
};

QTEST_GUILESS_MAIN(ExitLampsTest)
#include "exit_lamps_test.moc"
