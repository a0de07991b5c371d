/*
 * Starts a sound server in a temporary directory and points this process at it through environment
 * variables. The constructor saves their old values first and changes them only once the server
 * has reported ready, so a failed start leaves them as they were and running() false. The
 * destructor puts them back, then stops the server.
 */
#include "PrivateSoundServer.h"

#include "BuildPaths.h"
#include "SoundServer.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

PrivateSoundServer::PrivateSoundServer()
{
    for (std::size_t i = 0; i < variables.size(); ++i)
        m_previous[i] = qgetenv(variables[i]);
    const QString runtime = m_directory.filePath(QStringLiteral("runtime"));
    const QString control = m_directory.filePath(QStringLiteral("control"));
    if (!QDir().mkpath(runtime)
        || !QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Off the test services' session bus, where the shared server already
    // holds the names a sound server claims: it gets a bus of its own.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(build_paths::source(QStringLiteral("scripts/sound-server")), { control });
    if (!m_server.waitForStarted())
        return;
    const QString ready = QDir(control).filePath(QStringLiteral("ready"));
    // The short wait paces the polling, and a server that exits ends the loop, so the file is
    // checked once more below.
    while (!QFile::exists(ready) && m_server.state() == QProcess::Running)
        m_server.waitForFinished(50);
    if (!QFile::exists(ready))
        return;
    qputenv("PULSE_SERVER",
            "unix:" + QDir(runtime).filePath(QStringLiteral("pulse/native")).toUtf8());
    qputenv("PIPEWIRE_RUNTIME_DIR", runtime.toUtf8());
    qputenv("TESRANO_SOUND_CONTROL", control.toUtf8());
    m_running = sound_server::waitUntilServing();
}

PrivateSoundServer::~PrivateSoundServer()
{
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // A null value means the variable was not set, so it is removed rather than left empty.
        if (m_previous[i].isNull())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], m_previous[i]);
    }
    m_server.terminate();
    // The server gets five seconds to end by itself before it is killed. The last wait collects it
    // before the temporary directory is removed.
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished();
}
