/*
 * Runs a separate pulseaudio process from a configuration written into a temporary directory, and
 * steers clients to it through PULSE_SERVER. The constructor saves that variable, replaces it and
 * starts the server; the destructor puts it back and ends the process. Configuration and socket
 * path outlast a kill(), so start() can be called again afterwards.
 */
#include "PrivateSoundServer.h"

#include "ServerControl.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

PrivateSoundServer::PrivateSoundServer()
    : m_configuration(m_directory.filePath(QStringLiteral("server.pa"))),
      m_socket(m_directory.filePath(QStringLiteral("native")).toUtf8()),
      m_previousServer(qgetenv("PULSE_SERVER"))
{
    QFile file(m_configuration);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("load-module module-native-protocol-unix auth-anonymous=1 socket=" + m_socket
               + "\n"
                 "load-module module-null-sink sink_name=tesrano_speakers\n"
                 "load-module module-null-sink sink_name=tesrano_microphone\n"
                 "set-default-sink tesrano_speakers\n"
                 "set-default-source tesrano_microphone.monitor\n");
    file.close();
    // Must come before start(), whose pactl probes inherit this environment and find the socket
    // through it.
    qputenv("PULSE_SERVER", "unix:" + m_socket);
    start();
}

bool PrivateSoundServer::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_directory.path());
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), m_directory.path());
    // The inherited copy holds the address set for clients, which is not meant for the server
    // process itself.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    // Off the session bus, where the shared server already holds the name.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_server.setProcessEnvironment(environment);
    m_server.start(
        QStringLiteral("pulseaudio"),
        { QStringLiteral("-n"), QStringLiteral("-F"), m_configuration,
          QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
          QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
          QStringLiteral("--log-target=file:") + m_directory.filePath(QStringLiteral("log")) });
    if (!m_server.waitForStarted())
        return false;
    // A socket file may be left by a server that was killed: the server is
    // up once it answers.
    const auto answers = [] {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), { QStringLiteral("info") });
        return pactl.waitForFinished() && pactl.exitCode() == 0;
    };
    // Up to 100 pauses of 50 ms, so about 5 seconds plus the time the probes themselves take.
    for (int tries = 0; tries < 100 && !answers(); ++tries)
        QThread::msleep(50);
    m_running = ServerControl::pactl({ QStringLiteral("info") });
    return m_running;
}

void PrivateSoundServer::kill()
{
    m_server.kill();
    // The process must have ended before start() can use the same QProcess again.
    m_server.waitForFinished();
    m_running = false;
}

PrivateSoundServer::~PrivateSoundServer()
{
    // Null means the variable was not set before, so it is removed rather than left empty.
    if (m_previousServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_previousServer);
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    // Returns at once if the server has already ended; otherwise it waits for the kill, before the
    // members, and with them the directory, are destroyed.
    m_server.waitForFinished();
}
