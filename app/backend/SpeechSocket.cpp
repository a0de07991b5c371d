/*
 * Turns the signals of a QWebSocket into steps that coroutines can await. Arriving messages go
 * into a queue, and connecting, arriving and ending each pulse one gate, on which senders and
 * receivers wait before they look at the state again. The end is recorded once, whether the
 * connection drops or the owner cancels, and its text is kept for later failures.
 */
#include "backend/SpeechSocket.h"

#include <QTimer>

namespace {

// How long a socket that is closing may finish its closing handshake after
// its owner let go of it.
constexpr int closeGraceMs = 5000;

QString interruptedMessage()
{
    return QStringLiteral("Speech connection interrupted. Reconnect to continue.");
}

QString closedMessage()
{
    return QStringLiteral("Speech connection closed. Reconnect to continue.");
}

} // namespace

SpeechSocket::SpeechSocket(QUrl address) : m_address(std::move(address)), m_socket(new QWebSocket())
{
    m_socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    m_socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, m_socket,
                     [this](const QByteArray &message) { arrive(message); });
    QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket,
                     [this](const QString &message) { arrive(message.toUtf8()); });
    QObject::connect(m_socket, &QWebSocket::connected, m_socket, [this] { m_changed.pulse(); });
    QObject::connect(m_socket, &QWebSocket::disconnected, m_socket, [this] { end(); });
}

SpeechSocket::~SpeechSocket()
{
    if (!m_socket)
        return;
    // The handlers capture this object, so they must be cut before it goes while the socket lives
    // on.
    QObject::disconnect(m_socket, nullptr, m_socket, nullptr);
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        m_socket->deleteLater();
        return;
    }
    // Let a close frame already written reach the server.
    QObject::connect(m_socket, &QWebSocket::disconnected, m_socket, &QObject::deleteLater);
    // Whichever comes first, the disconnection or this limit, deletes the socket.
    QTimer::singleShot(closeGraceMs, m_socket, &QObject::deleteLater);
}

void SpeechSocket::open()
{
    if (m_opened)
        return;
    m_opened = true;
    m_socket->open(m_address);
}

QCoro::Task<std::expected<void, GatewayFailure>>
SpeechSocket::send(std::vector<QByteArray> messages)
{
    // The gate also pulses for arriving messages, so a wake-up does not prove that the connection
    // is open and the state is tested again.
    while (!m_ended && m_socket->state() != QAbstractSocket::ConnectedState) {
        // Nothing would wake a send on a socket that nobody opened, so it fails at once.
        if (!m_opened)
            co_return std::unexpected(endFailure());
        co_await m_changed.wait();
    }
    if (m_ended)
        co_return std::unexpected(endFailure());
    // A message not taken in full ends the send; those before it may already be on their way.
    for (const QByteArray &message : messages)
        if (m_socket->sendBinaryMessage(message) != message.size())
            co_return std::unexpected(endFailure());
    // Written now, in one write, rather than when the socket next reports
    // room: that report costs the event loop a pass of its own after each
    // send, and the messages would wait for it.
    m_socket->flush();
    co_return {};
}

QCoro::Task<std::expected<SpeechMessage, GatewayFailure>> SpeechSocket::receive()
{
    while (m_inbox.empty() && !m_ended)
        co_await m_changed.wait();
    // The queue is tested rather than the end flag, so messages that came before the end are still
    // handed out.
    if (m_inbox.empty())
        co_return std::unexpected(endFailure());
    SpeechMessage message { std::move(m_inbox.front()) };
    m_inbox.pop_front();
    co_return message;
}

void SpeechSocket::cancel(QWebSocketProtocol::CloseCode code)
{
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(code);
    else
        m_socket->abort();
    // Waiters are woken now instead of after the server's closing answer; a later disconnected
    // signal finds the end already recorded and does nothing.
    end();
}

void SpeechSocket::arrive(QByteArray message)
{
    if (m_ended)
        return;
    m_inbox.push_back(std::move(message));
    m_changed.pulse();
}

void SpeechSocket::end()
{
    if (m_ended)
        return;
    m_ended = true;
    const QString error = m_socket->errorString();
    // Qt also reports UnknownSocketError when no error has occurred, so that value gets the
    // general text instead of the socket's own.
    m_endMessage = m_socket->error() == QAbstractSocket::UnknownSocketError || error.isEmpty()
        ? interruptedMessage()
        : error;
    m_changed.pulse();
}

GatewayFailure SpeechSocket::endFailure() const
{
    // Tested first, so a socket that was never opened reads as closed even after a cancel has
    // stored an end text.
    if (!m_opened)
        return GatewayFailure { closedMessage(), std::nullopt };
    return GatewayFailure { m_endMessage.isEmpty() ? interruptedMessage() : m_endMessage,
                            std::nullopt };
}
