#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// A sound server of a test's own, for tests that change the server's
// devices (plug a headset in, pull it out) and must not disturb other tests
// that share the server of the test services. While it lives, this process
// and the programs it starts talk to it instead. It has the same two null
// sinks, "tesrano_speakers" being the default sink.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    bool running() const { return m_running; }

    // Ends the server at once, as a crash or a kill would; its devices go
    // with it, and its clients lose their connections.
    void kill();
    // Starts the server again on the same socket, with the same devices.
    bool start();

private:
    QTemporaryDir m_directory;
    QString m_configuration;
    QByteArray m_socket;
    QProcess m_server;
    QByteArray m_previousServer;
    bool m_running = false;
};
