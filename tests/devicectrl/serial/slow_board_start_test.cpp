// The program started on a cabinet whose board answers late, as the README's examples make it
// (virtualCabinet.ini in the application folder): the handshake waits for the slow board's answer
// and the program has its board, on every row.
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "filebytes.h"

namespace {

// One bound, in milliseconds, used for three waits: the program to start, the handshake to end,
// and the killed program to finish. Sixty seconds leaves ample room for an echo that is 1.5 s
// late.
constexpr int kDeadlineMs = 60000;

} // namespace

class SlowBoardStartTest : public QObject {
    Q_OBJECT

private slots:
    void handshakeWaitsForASlowBoard_data()
    {
        QTest::addColumn<QByteArray>("board");
        // Each row's bytes are written verbatim as virtualCabinet.ini. By the row names, the first
        // row delays every echo and the second, with A1 after the delay, only the handshake's.
        QTest::newRow("every echo 1.5 s late") << QByteArray("boardDelay=1500\n");
        QTest::newRow("the handshake's echo 1.5 s late") << QByteArray("boardDelay=1500 A1\n");
    }
    void handshakeWaitsForASlowBoard()
    {
        QFETCH(QByteArray, board);
        QTemporaryDir appDir;
        QTemporaryDir runtimeDir;
        QVERIFY(writeFile(appDir.filePath(QStringLiteral("machine.ini")), "[Machine]\nMachineName=S60\n"));
        QVERIFY(writeFile(appDir.filePath(QStringLiteral("virtualCabinet.ini")), board));
        // The program's log for today, named in yyyy-MM-dd form, under the logs folder of the
        // application folder the program gets through TAVRILL_APP_DIR.
        const QString log = appDir.filePath(QStringLiteral("logs/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                            + QStringLiteral(".txt"));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVRILL_APP_DIR"), appDir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        // A fresh runtime directory and the offscreen platform let the program start without a
        // display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TAVRILL_EXECUTABLE), QStringList());
        QVERIFY(program.waitForStarted(kDeadlineMs));
        // The log is re-read on each poll; success, a serial timeout or failure all count as a
        // handshake that has ended.
        const auto answered = [&] {
            const QString text = QString::fromUtf8(readAll(log));
            return text.contains(QStringLiteral("握手成功。")) || text.contains(QStringLiteral("syncserialport timeout"))
                || text.contains(QStringLiteral("握手失败。"));
        };
        // The wait also stops if the program exits, so a crash fails at once instead of after the
        // whole deadline.
        const bool handshakeEnded = QTest::qWaitFor([&] { return answered() || program.state() != QProcess::Running; },
                                                    kDeadlineMs);
        const QString text = QString::fromUtf8(readAll(log));
        // The program is killed before any check, because a failing QVERIFY returns from the
        // function and would leave it running.
        program.kill();
        program.waitForFinished(kDeadlineMs);
        QVERIFY2(handshakeEnded, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("握手成功。")), qPrintable(text));
        // Success alone does not pass: a log that also holds a serial timeout fails the row.
        QVERIFY2(!text.contains(QStringLiteral("syncserialport timeout")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(SlowBoardStartTest)
#include "slow_board_start_test.moc"
