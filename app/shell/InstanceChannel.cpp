#include "shell/InstanceChannel.h"

#include "shell/InstanceMessage.h"
#include "shell/PeerCredentials.h"

#include <QDir>
#include <QLocalSocket>
#include <QTimer>

namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int receiptTimeoutMs = 5000;
// A peer that connects and says nothing is dropped after this long.
constexpr int idleTimeoutMs = 5000;

const char *const bufferProperty = "tesranoChannelBuffer";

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

std::expected<InstanceRole, QString> InstanceChannel::claim(const QStringList &urls)
{
    const auto path = socketPath(m_name);
    if (!path)
        return std::unexpected(path.error());
    // Twice: a start that lost the race to listen finds the winner on its
    // second look, and a socket left by a crashed run is removed once.
    for (int round = 0; round < 2; ++round) {
        QLocalSocket socket;
        socket.connectToServer(*path);
        if (socket.waitForConnected(connectTimeoutMs)) {
            if (auto sent = handOver(socket, urls); !sent)
                return std::unexpected(sent.error());
            return InstanceRole::handedOff;
        }
        const bool stale = socket.error() == QLocalSocket::ConnectionRefusedError;
        if (m_server.listen(*path))
            return InstanceRole::primary;
        if (m_server.serverError() != QAbstractSocket::AddressInUseError)
            return std::unexpected(m_server.errorString());
        if (stale)
            QLocalServer::removeServer(*path);
    }
    return std::unexpected(
        QStringLiteral("Another start holds the instance channel but does not answer."));
}

std::expected<void, QString> InstanceChannel::send(const QString &path, const QStringList &urls)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return std::unexpected(socket.errorString());
    return handOver(socket, urls);
}

std::expected<void, QString> InstanceChannel::handOver(QLocalSocket &socket,
                                                       const QStringList &urls)
{
    const QByteArray message = InstanceMessage::encode(urls);
    if (message.size() > maximumMessageBytes)
        return std::unexpected(QStringLiteral("The URLs are too long to hand over."));
    socket.write(message);
    if (!socket.waitForBytesWritten(receiptTimeoutMs))
        return std::unexpected(socket.errorString());
    QByteArray receipt;
    while (!receipt.contains('\n') && receipt.size() < 16) {
        if (!socket.waitForReadyRead(receiptTimeoutMs))
            return std::unexpected(
                QStringLiteral("The running instance did not confirm the hand-over."));
        receipt += socket.readAll();
    }
    if (receipt != "ok\n")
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
    socket->write("ok\n");
    socket->disconnectFromServer();
    Q_EMIT urlsReceived(*urls);
}
