/*
 * Points TAVRILL_APP_DIR and XDG_CONFIG_HOME at a fresh temporary folder while a TestAppDir lives,
 * and restores their earlier values in its destructor; the desktop is redirected through a
 * user-dirs file in that folder. waitFor polls a condition until a deadline, handling Qt events
 * between tries.
 */
#include "testappdir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

TestAppDir::TestAppDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/tavrill-test-XXXXXX"))
    , m_previous(qgetenv("TAVRILL_APP_DIR"))
    , m_previousConfig(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("TAVRILL_APP_DIR", m_dir.path().toLocal8Bit());
    // The desktop is named by the user-dirs file of the configuration folder.
    const QString config = m_dir.filePath(QStringLiteral(".xdg-config"));
    QDir().mkpath(config);
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly | QIODevice::Truncate))
        dirs.write("XDG_DESKTOP_DIR=\"" + m_dir.filePath(QStringLiteral("Desktop")).toUtf8() + "\"\n");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
}

TestAppDir::~TestAppDir()
{
    // An empty saved value counts as unset, so a variable that was set but empty is removed rather
    // than restored as empty.
    if (m_previous.isEmpty())
        qunsetenv("TAVRILL_APP_DIR");
    else
        qputenv("TAVRILL_APP_DIR", m_previous);
    if (m_previousConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
}

void TestAppDir::writeMachine(const QString& model) const
{
    QFile file(filePath(QStringLiteral("machine.ini")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("[Machine]\nMachineName=" + model.toUtf8() + "\n");
}

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // cond is tried before the deadline is checked, so a condition that already holds returns true
    // even with a timeout of 0.
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
