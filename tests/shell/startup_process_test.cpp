// The program as a process: single instance, stray-file clean-up, model defaults and the loaded
// window. Each start gets its own application directory and runtime folder (the lock's home).
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>

#include "filebytes.h"
#include "plantedobject.h"
#include "readonlyfolder.h"

namespace {

// A bound for a start that hangs, not a measure: a sanitized build on a loaded machine takes
// tens of seconds to load the window.
constexpr int kStartTimeoutMs = 120000;

QStringList sortedKeys(const QString& file, const QString& group)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(group);
    QStringList keys = settings.childKeys();
    keys.sort();
    return keys;
}

// One application directory and runtime folder; starts of the program share them.
class Cabinet {
public:
    Cabinet() = default;
    ~Cabinet()
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished(kStartTimeoutMs);
        }
    }

    QString appFile(const QString& relative) const { return m_appDir.filePath(relative); }
    QString log() const
    {
        return appFile(QStringLiteral("logs/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                       + QStringLiteral(".txt"));
    }

    QString appDir() const { return m_appDir.path(); }

    QProcess* start(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVRILL_APP_DIR"), m_appDir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The render loop logs each frame: a rendered frame means the window loaded and the
        // event loop runs.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(channels);
        process->start(QStringLiteral(TAVRILL_EXECUTABLE), QStringList());
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // True once the process has rendered its window; false when it ended or the deadline passed.
    bool waitForWindow(QProcess* process)
    {
        QDeadlineTimer deadline(kStartTimeoutMs);
        while (!deadline.hasExpired()) {
            if (readAll(log()).contains("Frame rendered"))
                return process->state() == QProcess::Running;
            if (process->state() == QProcess::NotRunning)
                return false;
            process->waitForFinished(20);
        }
        return false;
    }

private:
    QTemporaryDir m_appDir;
    QTemporaryDir m_runtimeDir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

class StartupProcessTest : public QObject {
    Q_OBJECT

private slots:
    void fullStartOnS60()
    {
        Cabinet cabinet;
        QVERIFY(writeFile(cabinet.appFile(QStringLiteral("machine.ini")), "[Machine]\nMachineName=S60\n"));
        for (const char* name : {"a.xml", "b.xml", "c.tif"})
            QVERIFY(writeFile(cabinet.appFile(QString::fromLatin1(name)), "x"));

        QProcess* first = cabinet.start();
        QVERIFY(cabinet.waitForWindow(first));

        const QByteArray log = readAll(cabinet.log());
        QVERIFY2(log.contains("仪器名: \"S60\"\n"), log.constData());
        // No board is plugged in here: the virtual cabinet start-up chose answers the handshake.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(cabinet.log()).contains("握手成功。"), kStartTimeoutMs);
        QVERIFY(!QFile::exists(cabinet.appFile(QStringLiteral("a.xml"))));
        QVERIFY(!QFile::exists(cabinet.appFile(QStringLiteral("b.xml"))));
        QVERIFY(QFile::exists(cabinet.appFile(QStringLiteral("c.tif"))));

        const QString userFile = cabinet.appFile(QStringLiteral("Ini/userOption.ini"));
        QCOMPARE(sortedKeys(userFile, QStringLiteral("UserOption")),
                 (QStringList{"alreadyEnterGM", "alreadyEnterRM", "alreadyEnterUM", "bluePercent", "focusCurrentAddr",
                              "histLevelPercent", "imageCleanTime", "imageSavePath", "lightAutoShutDownTime",
                              "multiCapCount", "multiCapDeltaTime", "multiCapDeltaTimeUnit", "multiCapFirstTime",
                              "multiCapFirstTimeUnit", "singleCapExpTime"}));
        QSettings user(userFile, QSettings::IniFormat);
        QCOMPARE(user.value(QStringLiteral("UserOption/lightAutoShutDownTime")).toString(), QStringLiteral("5"));
        QCOMPARE(user.value(QStringLiteral("UserOption/imageCleanTime")).toString(), QStringLiteral("7"));
        const QString camFile = cabinet.appFile(QStringLiteral("Ini/camOption.ini"));
        const QStringList camKeys = sortedKeys(camFile, QStringLiteral("CamOption"));
        QCOMPARE(camKeys.size(), 27);
        QVERIFY(!camKeys.contains(QStringLiteral("WBQIDefBinning")));
        QSettings cam(camFile, QSettings::IniFormat);
        QCOMPARE(cam.value(QStringLiteral("CamOption/GelTSCurBinning")).toString(), QStringLiteral("1"));
        QCOMPARE(cam.value(QStringLiteral("CamOption/MultTSCurExposurePre")).toString(), QStringLiteral("50"));

        // A second start ends at once with -1 and leaves the log as it was.
        const QByteArray logBefore = readAll(cabinet.log());
        QProcess* second = cabinet.start();
        QVERIFY(second->waitForFinished(kStartTimeoutMs));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 255);
        QCOMPARE(first->state(), QProcess::Running);
        // The first keeps logging frames; the second must have added nothing before them.
        const QByteArray logAfter = readAll(cabinet.log());
        QVERIFY(logAfter.startsWith(logBefore));
        QVERIFY(!logAfter.mid(logBefore.size()).contains("program already start."));
        QVERIFY(!logAfter.mid(logBefore.size()).contains("仪器名"));
    }

    // A folder that cannot be written, fresh (only machine.ini) or with plain files where the
    // log and database folders belong: the program still comes up (it ended on a fatal message
    // before), and the standard error, where the log goes then, names the folder.
    void unwritableFolderStillShowsTheWindow_data()
    {
        QTest::addColumn<bool>("filesInTheWay");
        QTest::newRow("fresh folder") << false;
        QTest::newRow("files where the folders belong") << true;
    }
    void unwritableFolderStillShowsTheWindow()
    {
        QFETCH(bool, filesInTheWay);
        Cabinet cabinet;
        QVERIFY(writeFile(cabinet.appFile(QStringLiteral("machine.ini")), "[Machine]\nMachineName=S60\n"));
        if (filesInTheWay) {
            QVERIFY(writeFile(cabinet.appFile(QStringLiteral("logs")), ""));
            QVERIFY(writeFile(cabinet.appFile(QStringLiteral("Databases")), ""));
        }
        // Not writable by root either: immutable under root.
        ReadOnlyFolder readOnly(cabinet.appDir());
        if (!readOnly.ok())
            QSKIP("no read-only folder can be made here");

        QProcess* process = cabinet.start(QProcess::SeparateChannels);
        QByteArray standardError;
        QVERIFY2(QTest::qWaitFor([&] {
                     standardError += process->readAllStandardError();
                     return standardError.contains("Frame rendered") || process->state() == QProcess::NotRunning;
                 }, kStartTimeoutMs),
                 standardError.constData());
        QVERIFY2(process->state() == QProcess::Running, standardError.constData());
        const QStringList lines = QString::fromUtf8(standardError).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString time = QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}    ");
        const int connect = lines.indexOf(
            QRegularExpression(QStringLiteral("^\\[Debug\\]") + time + QStringLiteral("连接数据库Experiment\\.db\\.$")));
        const int failed = lines.indexOf(
            QRegularExpression(QStringLiteral("^\\[Critical\\]") + time + QStringLiteral("Experiment\\.db打开失败。 .+")));
        QVERIFY2(connect >= 0 && failed > connect, qPrintable(lines.join(QLatin1Char('\n'))));
        // Which folder and what is wrong with it.
        const QString databases = QDir(cabinet.appDir()).filePath(QStringLiteral("Databases"));
        QVERIFY2(lines[failed].contains(QStringLiteral("The folder is missing and cannot be created: ") + databases),
                 qPrintable(lines[failed]));
        QVERIFY(!QFileInfo(cabinet.appFile(QStringLiteral("logs"))).isDir());
        QVERIFY(!QFileInfo(cabinet.appFile(QStringLiteral("Databases"))).isDir());
        process->kill();
        QVERIFY(process->waitForFinished(kStartTimeoutMs));
    }

    // A named pipe or a folder where a settings file belongs (in a folder that ran before): the
    // start goes on, the defaults are in force and the log says why, and the object stays.
    void settingsFileThatIsNoFileStopsNoStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Planted>("kind");
        QTest::addColumn<QByteArray>("logged");
        const QByteArray defaults = "settings file refused, its defaults are in force: ";
        for (const char* file : {"Ini/camOption.ini", "Ini/userOption.ini", "machine.ini"}) {
            const QByteArray logged = QByteArray(file) == "machine.ini" ? "settings file refused, no model is read: " : defaults;
            QTest::addRow("pipe at %s", file) << QString::fromLatin1(file) << Planted::Pipe << logged;
            QTest::addRow("folder at %s", file) << QString::fromLatin1(file) << Planted::Folder << logged;
        }
    }
    void settingsFileThatIsNoFileStopsNoStart()
    {
        QFETCH(QString, file);
        QFETCH(Planted, kind);
        QFETCH(QByteArray, logged);
        Cabinet cabinet;
        if (file != QLatin1String("machine.ini"))
            QVERIFY(writeFile(cabinet.appFile(QStringLiteral("machine.ini")), "[Machine]\nMachineName=S60\n"));
        QVERIFY(writeFile(cabinet.appFile(QStringLiteral("Ini/userOption.ini")), "[UserOption]\nimageCleanTime=7\n"));
        const QString planted = cabinet.appFile(file);
        QFile::remove(planted);
        QVERIFY(plant(planted, kind));
        QProcess* process = cabinet.start();
        const bool shown = cabinet.waitForWindow(process);
        if (!shown && kind == Planted::Pipe)
            releasePipe(planted);
        QVERIFY2(shown, readAll(cabinet.log()).constData());
        const QByteArray log = readAll(cabinet.log());
        QVERIFY2(log.contains(logged + QFile::encodeName(planted) + " not a regular file\n"), log.constData());
        QVERIFY(stillPlanted(planted, kind));
        if (file == QLatin1String("machine.ini"))
            QVERIFY(log.contains("仪器名: \"\"\n"));
        else
            QVERIFY(log.contains("仪器名: \"S60\"\n"));
    }

    void lockGoesWithTheProcess()
    {
        Cabinet cabinet;
        QVERIFY(writeFile(cabinet.appFile(QStringLiteral("machine.ini")), "[Machine]\nMachineName=S40Plus\n"));
        QProcess* first = cabinet.start();
        QVERIFY(cabinet.waitForWindow(first));
        first->kill();
        QVERIFY(first->waitForFinished(kStartTimeoutMs));
        QFile::remove(cabinet.log());
        QProcess* again = cabinet.start();
        QVERIFY(cabinet.waitForWindow(again));
    }

    // A session that ends or a service stop (SIGTERM, SIGHUP) closes the window as the window
    // manager does: the program ends by its own way out, with status 0, instead of being killed.
    void terminationSignalEndsTheProgramCleanly_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationSignalEndsTheProgramCleanly()
    {
        QFETCH(int, signalNumber);
        Cabinet cabinet;
        QVERIFY(writeFile(cabinet.appFile(QStringLiteral("machine.ini")), "[Machine]\nMachineName=S60\n"));
        QProcess* process = cabinet.start();
        QVERIFY(cabinet.waitForWindow(process));
        QCOMPARE(::kill(pid_t(process->processId()), signalNumber), 0);
        QVERIFY(process->waitForFinished(kStartTimeoutMs));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        const QByteArray log = readAll(cabinet.log());
        QVERIFY2(log.contains("signal " + QByteArray::number(signalNumber) + " received; closing the window"), log.constData());
    }

    // The same signal in the first seconds of a start, before the window is loaded: held until
    // the window can take it, then the same way out.
    void terminationSignalDuringTheStartEndsItCleanly()
    {
        Cabinet cabinet;
        QVERIFY(writeFile(cabinet.appFile(QStringLiteral("machine.ini")), "[Machine]\nMachineName=S60\n"));
        QProcess* process = cabinet.start();
        // The model is read before the window is loaded.
        QVERIFY(QTest::qWaitFor([&] { return readAll(cabinet.log()).contains("仪器名"); }, kStartTimeoutMs));
        QVERIFY2(!readAll(cabinet.log()).contains("Frame rendered"), "the signal comes before the window");
        QCOMPARE(::kill(pid_t(process->processId()), SIGTERM), 0);
        QVERIFY(process->waitForFinished(kStartTimeoutMs));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        const QByteArray log = readAll(cabinet.log());
        QVERIFY2(log.contains("signal " + QByteArray::number(SIGTERM) + " received; closing the window"), log.constData());
    }

    void unknownModelStillShowsTheWindow_data()
    {
        QTest::addColumn<QByteArray>("machineIni"); // empty: no file
        QTest::addColumn<QByteArray>("logged");
        QTest::newRow("lower case") << QByteArray("[Machine]\nMachineName=s60\n") << QByteArray("\"s60\"");
        QTest::newRow("trailing blank") << QByteArray("[Machine]\nMachineName=\"S60 \"\n")
                                        << QByteArray("\"S60 \"");
        QTest::newRow("empty value") << QByteArray("[Machine]\nMachineName=\n") << QByteArray("\"\"");
        QTest::newRow("no file") << QByteArray() << QByteArray("\"\"");
    }

    void unknownModelStillShowsTheWindow()
    {
        QFETCH(QByteArray, machineIni);
        QFETCH(QByteArray, logged);
        Cabinet cabinet;
        if (!machineIni.isEmpty())
            QVERIFY(writeFile(cabinet.appFile(QStringLiteral("machine.ini")), machineIni));
        QProcess* process = cabinet.start();
        QVERIFY(cabinet.waitForWindow(process));
        QVERIFY(readAll(cabinet.log()).contains("仪器名: " + logged + "\n"));
        // No model defaults: only the display setting the Tucsen camera controller reads at
        // construction, and what the device settings page keeps in range when it is made (the
        // image folder, the clean-up age and the light shut-down time).
        QCOMPARE(sortedKeys(cabinet.appFile(QStringLiteral("Ini/userOption.ini")), QStringLiteral("UserOption")),
                 (QStringList {"alreadyEnterGM", "alreadyEnterRM", "alreadyEnterUM", "histLevelPercent", "imageCleanTime",
                               "imageSavePath", "lightAutoShutDownTime"}));
        QSettings user(cabinet.appFile(QStringLiteral("Ini/userOption.ini")), QSettings::IniFormat);
        QCOMPARE(user.value(QStringLiteral("UserOption/imageCleanTime")).toString(), QStringLiteral("7"));
        QCOMPARE(user.value(QStringLiteral("UserOption/lightAutoShutDownTime")).toString(), QStringLiteral("1"));
        QVERIFY(user.value(QStringLiteral("UserOption/imageSavePath")).toString().endsWith(QStringLiteral("/UserImages")));
        QVERIFY(!QFile::exists(cabinet.appFile(QStringLiteral("Ini/camOption.ini"))));
    }
};

QTEST_GUILESS_MAIN(StartupProcessTest)
#include "readonlyfolder.h"
#include "startup_process_test.moc"
