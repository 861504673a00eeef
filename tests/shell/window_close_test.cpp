// The program's window closed as a window manager closes it while a capture page previews on a
// slow camera (a frame on its way): the process ends by the exit button's way out, with status
// 0, every time. The page-test runner with the program's window is the process.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "filebytes.h"
#include "pageschild.h"

namespace {

constexpr int kDeadlineMs = 240000;
// Each row closes this many times: an exit that races the camera fails now and then.
constexpr int kRuns = 3;

} // namespace

class WindowCloseTest : public QObject {
    Q_OBJECT

private slots:
    void closeWhilePreviewing_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("page");
        QTest::newRow("gel_s20mini") << "S20Mini" << "gel";
        QTest::newRow("gel_s60") << "S60" << "gel";
        QTest::newRow("mult_s60") << "S60" << "mult";
        QTest::newRow("wb_s60") << "S60" << "wb";
        QTest::newRow("wb_kestrix") << "S40Plus" << "wb";
    }
    void closeWhilePreviewing()
    {
        QFETCH(QString, machine);
        QFETCH(QString, page);
        for (int run = 1; run <= kRuns; ++run) {
            QTemporaryDir work;
            const QString log = work.filePath(QStringLiteral("child.log"));
            QProcess child;
            // Every frame read out for 1.5 s at the time scale: a frame is on its way at the close.
            startPagesChild(child, QStringLiteral(TAVRILL_PAGES_TEST), QStringLiteral(TAVRILL_CHILD_QML), machine,
                            {{"TAVRILL_CLOSE_PAGE", page},
                             {"TAVRILL_CLOSE_LOG", log},
                             {"TAVRILL_CLOSE_CAMERA", QStringLiteral("cameraReadoutMs=75000")}});
            QVERIFY(child.waitForFinished(kDeadlineMs));
            const QByteArray said = readAll(log);
            const QString where = QStringLiteral("run %1: %2").arg(run).arg(QString::fromUtf8(said));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(where));
            QVERIFY2(child.exitCode() == 0, qPrintable(where));
            QCOMPARE(said, QByteArray("previewing\nclosed\nquit\n"));
        }
    }
};

QTEST_GUILESS_MAIN(WindowCloseTest)
#include "window_close_test.moc"
