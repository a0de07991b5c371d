/*
 * Runs selected tests of the current test program again in a child process that has no session bus
 * and an empty home, then gathers its result, its output and the files it left there. All of it is
 * collected before the function returns, because the temporary home is deleted then.
 */
#include "WithoutSessionBus.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

ProbeRun runWithoutSessionBus(const QString &probeVariable, const QString &gtestFilter)
{
    ProbeRun run;
    QTemporaryDir home;
    if (!home.isValid())
        return run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(probeVariable, QStringLiteral("1"));
    // Names a socket that nothing creates. Merely removing the variable could let a D-Bus library
    // look for a bus elsewhere.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--gtest_filter=") + gtestFilter });
    // False after 60 s or if the child never started; `passed` then stays false whatever the exit
    // code says.
    run.finished = child.waitForFinished(60'000);
    run.output = QString::fromLocal8Bit(child.readAll());
    run.passed
        = run.finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;

    // Hidden files count too. The paths are a record only: the files are gone once the caller
    // reads them.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        run.written << files.next();
    return run;
}
