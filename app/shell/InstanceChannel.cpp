#include "shell/InstanceChannel.h"

#include "shell/PeerCredentials.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace {

constexpr int connectTimeoutMs = 1000;
// Another start holds the claim only while it connects or starts to listen.
constexpr int claimLockTimeoutMs = 3000;
// A peer that connects and says nothing is dropped after this long.
constexpr int idleTimeoutMs = 5000;
constexpr qsizetype longestAnswer = 16;

const char *const bufferProperty = "tesranoChannelBuffer";

// The running instance greets each start before it reads: a start sends
// nothing to an instance that is stopped, so links it gave up on are never
// acted on once that instance runs again.
const QByteArray greeting = "ready\n";
const QByteArray receipt = "ok\n";

} // namespace

QString InstanceChannel::defaultName()
{
    return QStringLiteral("com.tesrano.desktop.instance");
}

InstanceChannel::InstanceChannel(QString name, QObject *parent)
    : QObject(parent), m_name(std::move(name))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel()
{
    m_server.close();
}

std::expected<QString, QString> InstanceChannel::socketPath(const QString &name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return std::unexpected(
            QStringLiteral("XDG_RUNTIME_DIR is not set; another start cannot be reached."));
    return QDir(runtime).filePath(name);
}

InstanceChannel::Claim InstanceChannel::claim(const QStringList &urls)
{
    const auto path = socketPath(m_name);
    if (!path)
        return { InstanceRole::alone, path.error() };
    // Starts claim one at a time, so a socket found dead is removed by one
    // start only, never from under another that has just begun to listen.
    // A lock left by a start that died is taken over at once.
    QLockFile lock(*path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(claimLockTimeoutMs)) {
        if (lock.error() == QLockFile::LockFailedError)
            return { InstanceRole::turnedAway,
                     QStringLiteral("Another start of tesrano is under way and does not finish.") };
        // No start can claim here, so none is under way: this one runs as
        // when there is no runtime folder, and says why.
        return { InstanceRole::alone,
                 QStringLiteral("The lock %1 cannot be made (%2).")
                     .arg(lock.fileName(),
                          lock.error() == QLockFile::PermissionError
                              ? QStringLiteral("no permission to write in its folder")
                              : QStringLiteral("its folder cannot hold it")) };
    }

    QLocalSocket socket;
    socket.connectToServer(*path);
    if (socket.waitForConnected(connectTimeoutMs)) {
        lock.unlock();
        if (auto sent = handOver(socket, urls); !sent)
            return { InstanceRole::turnedAway, sent.error() };
        return { InstanceRole::handedOff, {} };
    }
    switch (socket.error()) {
    case QLocalSocket::ServerNotFoundError:
        break;
    case QLocalSocket::ConnectionRefusedError:
        // Left by a run that ended without closing it: nobody listens.
        QLocalServer::removeServer(*path);
        break;
    default:
        // Someone listens but does not take the connection: a stopped or
        // busy instance, which is still the running one.
        return {
            InstanceRole::turnedAway,
            QStringLiteral("The running instance does not answer (%1).").arg(socket.errorString())
        };
    }
    if (!m_server.listen(*path))
        return { InstanceRole::alone, m_server.errorString() };
    return { InstanceRole::primary, {} };
}

std::expected<QByteArray, QString> InstanceChannel::readLine(QLocalSocket &socket,
                                                             const QDeadlineTimer &deadline)
{
    QByteArray line;
    while (!line.contains('\n') && line.size() < longestAnswer) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::unexpected(QStringLiteral("The running instance did not answer in time."));
        line += socket.read(longestAnswer - line.size());
    }
    return line;
}

std::expected<void, QString> InstanceChannel::handOver(QLocalSocket &socket,
                                                       const QStringList &urls)
{
    const QByteArray message = InstanceMessage::encode(urls);
    if (message.size() > maximumMessageBytes)
        return std::unexpected(QStringLiteral("The URLs are too long to hand over."));
    const QDeadlineTimer deadline(handOverTimeoutMs);
    const auto hello = readLine(socket, deadline);
    if (!hello)
        return std::unexpected(hello.error());
    if (*hello != greeting)
        return std::unexpected(QStringLiteral("The running instance answered in an unknown way."));
    socket.write(message);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return std::unexpected(socket.errorString());
    const auto answer = readLine(socket, deadline);
    if (!answer)
        return std::unexpected(answer.error());
    if (*answer != receipt)
        return std::unexpected(QStringLiteral("The running instance refused the hand-over."));
    socket.disconnectFromServer();
    return {};
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerCredentials::sameUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(idleTimeoutMs, socket, [socket] { socket->abort(); });
        socket->write(greeting);
        read(socket);
    }
}

void InstanceChannel::read(QLocalSocket *socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    const QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    if (buffer.size() > maximumMessageBytes) {
        socket->abort();
        return;
    }
    socket->setProperty(bufferProperty, buffer);
    if (!InstanceMessage::complete(buffer))
        return;
    // One message per connection: whatever follows is not read.
    disconnect(socket, nullptr, this, nullptr);
    const auto urls = InstanceMessage::decode(buffer);
    if (!urls) {
        socket->abort();
        return;
    }
    socket->write(receipt);
    socket->disconnectFromServer();
    Q_EMIT urlsReceived(*urls);
}
