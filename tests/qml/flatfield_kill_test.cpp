// The flat-field calibration killed at a moment of its run (the page-test runner on the gel page
// is the process killed), then the program started on its folder: the camera settings stored are
// the operator's of before the run (binning, exposure, gain), not the run's full resolution and
// exposure, on both Tucsen cabinets.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "filebytes.h"
#include "pageschild.h"

namespace {

constexpr int kDeadlineMs = 180000;

// The line of the child's log that starts with lead, without it.
QString said(const QString& log, const QString& lead)
{
    for (const QString& line : QString::fromUtf8(readAll(log)).split('\n'))
        if (line.startsWith(lead))
            return line.mid(lead.size());
    return QString();
}

// Binning, exposure, gain and gain level as the camera options file holds them.
QStringList storedSettings(const QString& appDir)
{
    QSettings ini(appDir + QStringLiteral("/Ini/camOption.ini"), QSettings::IniFormat);
    QStringList values;
    for (const char* key : {"GelTSCurBinning", "GelTSCurExposurePre", "GelTSCurGain", "GelTSCurGainIndex"})
        values << QString::number(ini.value(QStringLiteral("CamOption/") + key).toDouble());
    return values;
}

} // namespace

class FlatFieldKillTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_runtime;
    QStringList m_appDirs;

private slots:
    void cleanupTestCase()
    {
        // Only the folders the children made; an empty name would be the working folder.
        for (const QString& dir : m_appDirs)
            QDir(dir).removeRecursively();
    }

    void operatorSettingsAfterAKillAndAStart_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("moment");
        for (const char* machine : {"S60", "S20Mini"})
            for (const char* moment : {"binning", "exposure", "bright"})
                QTest::newRow(qPrintable(QStringLiteral("%1 killed at %2").arg(machine, moment))) << machine << moment;
    }
    void operatorSettingsAfterAKillAndAStart()
    {
        QFETCH(QString, machine);
        QFETCH(QString, moment);
        const QString childLog = m_work.filePath(machine + moment + QStringLiteral(".log"));
        QProcess child;
        QProcessEnvironment env = pagesChildEnvironment(machine);
        env.insert(QStringLiteral("TAVRILL_FFC_CHILD_LOG"), childLog);
        env.insert(QStringLiteral("TAVRILL_KILL_AT"), moment);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(TAVRILL_PAGES_TEST), {QStringLiteral("-input"), QStringLiteral(TAVRILL_CHILD_QML)});
        QVERIFY(QTest::qWaitFor([&] { return !said(childLog, QStringLiteral("dir ")).isEmpty() || child.state() == QProcess::NotRunning; },
                                kDeadlineMs));
        const QString appDir = said(childLog, QStringLiteral("dir "));
        QVERIFY2(QFileInfo(appDir).isAbsolute() && QFileInfo(appDir).isDir(), qPrintable(appDir));
        m_appDirs << appDir;
        QVERIFY2(QTest::qWaitFor([&] { return !said(childLog, QStringLiteral("at ")).isEmpty() || child.state() == QProcess::NotRunning; },
                                 kDeadlineMs),
                 readAll(childLog).constData());
        QCOMPARE(child.state(), QProcess::Running);
        child.kill();
        QVERIFY(child.waitForFinished(kDeadlineMs));
        const QStringList chosen = said(childLog, QStringLiteral("settings ")).split(' ');
        QCOMPARE(chosen.size(), 4);
        QStringList operatorSettings;
        for (const QString& value : chosen)
            operatorSettings << QString::number(value.toDouble());
        const QStringList atKill = storedSettings(appDir);
        qInfo() << "operator's" << operatorSettings << "stored at the kill" << atKill;

        // The program's start on the killed process's folder, until the camera controller is up.
        QProcess program;
        QProcessEnvironment programEnv = pagesChildEnvironment(machine);
        programEnv.insert(QStringLiteral("TAVRILL_APP_DIR"), appDir);
        programEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        program.setProcessEnvironment(programEnv);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TAVRILL_EXECUTABLE), QStringList());
        QVERIFY(program.waitForStarted(kDeadlineMs));
        const QString note = appDir + QStringLiteral("/Ini/beforeCalibration.ini");
        QVERIFY2(QTest::qWaitFor([&] { return !QFileInfo::exists(note) || program.state() != QProcess::Running; }, kDeadlineMs),
                 "the start puts the operator's settings back");
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(kDeadlineMs);
        QCOMPARE(storedSettings(appDir), operatorSettings);
    }
};

QTEST_GUILESS_MAIN(FlatFieldKillTest)
#include "flatfield_kill_test.moc"
