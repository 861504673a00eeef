#pragma once
// The page-test runner started on one QML file as a program of its own, as the tests of whole
// runs of the program (window close, exit, kill) need it: offscreen, on the virtual cabinet of
// machine, at the tests' time scale, its output forwarded to the test's.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

inline QProcessEnvironment pagesChildEnvironment(const QString& machine)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAVRILL_TIME_SCALE"), QStringLiteral("0.02"));
    env.insert(QStringLiteral("TAVRILL_TEST_MACHINE"), machine);
    return env;
}

inline void startPagesChild(QProcess& child, const QString& runner, const QString& qml, const QString& machine,
                            std::initializer_list<std::pair<const char*, QString>> variables)
{
    QProcessEnvironment env = pagesChildEnvironment(machine);
    for (const auto& variable : variables)
        env.insert(QString::fromLatin1(variable.first), variable.second);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(runner, {QStringLiteral("-input"), qml});
}
