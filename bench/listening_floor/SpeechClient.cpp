/*
 * Trades the access token for a ticket over HTTP, presents the ticket in the first message on a
 * WebSocket, then writes audio frames to that socket. open() only starts the chain; the reply, the
 * connection and the backend's "ready" each continue it from the event loop. send() checks no
 * state, so callers hold frames back until `ready` has run.
 */
#include "SpeechClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Shared by the ticket request and "start", so both carry the session id in the same spelling;
// QUuid itself writes lower case.
QString sessionText(const QUuid &session)
{
    return session.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

SpeechClient::SpeechClient(QUrl origin, QByteArray accessToken)
    : m_origin(std::move(origin)), m_accessToken(std::move(accessToken))
{
}

void SpeechClient::open(std::function<void()> ready, std::function<void(QString)> failed)
{
    m_ready = std::move(ready);
    m_failed = std::move(failed);
    QNetworkRequest request(m_origin.resolved(QUrl(QStringLiteral("/v1/live/ticket"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + m_accessToken);
    QNetworkReply *reply = m_network.post(
        request,
        QJsonDocument(QJsonObject { { QStringLiteral("sessionID"), sessionText(m_session) } })
            .toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Deferred because the reply is still emitting this signal and its body is read below.
        reply->deleteLater();
        const QString ticket = QJsonDocument::fromJson(reply->readAll())
                                   .object()
                                   .value(QStringLiteral("ticket"))
                                   .toString();
        // A body that isn't JSON, or has no "ticket" string, also ends up as an empty ticket.
        if (reply->error() != QNetworkReply::NoError || ticket.isEmpty()) {
            m_failed(QStringLiteral("no stream ticket: ") + reply->errorString());
            return;
        }
        connectSocket(ticket);
    });
}

void SpeechClient::connectSocket(const QString &ticket)
{
    // The ticket is captured by value: the caller's string is gone by the time the socket
    // connects.
    connect(&m_socket, &QWebSocket::connected, this, [this, ticket] {
        const QJsonObject start {
            { QStringLiteral("type"), QStringLiteral("start") },
            { QStringLiteral("ticket"), ticket },
            { QStringLiteral("sessionID"), sessionText(m_session) },
            { QStringLiteral("sources"),
              QJsonArray { QStringLiteral("microphone"), QStringLiteral("system") } },
        };
        m_socket.sendBinaryMessage(QJsonDocument(start).toJson(QJsonDocument::Compact));
    });
    // What the backend writes back beyond "ready" (the transcript) is left
    // unread: no transcript is shown.
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &message) {
        if (!m_ready
            || QJsonDocument::fromJson(message).object().value(QStringLiteral("type"))
                != QStringLiteral("ready"))
            return;
        disconnect(&m_socket, &QWebSocket::binaryMessageReceived, this, nullptr);
        // Emptied before the call, so `ready` runs at most once per open().
        std::exchange(m_ready, nullptr)();
    });
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        m_failed(QStringLiteral("the connection ended: ") + m_socket.errorString());
    });
    QUrl address = m_origin;
    address.setScheme(QStringLiteral("ws"));
    address.setPath(QStringLiteral("/v1/live"));
    m_socket.open(address);
}

void SpeechClient::send(const std::vector<Frame> &frames)
{
    for (const Frame &frame : frames) {
        const QByteArray pcm = frame.pcm.toBase64();
        QByteArray message;
        // The fixed text takes 71 bytes with "microphone", leaving 49 for the two numbers.
        message.reserve(120 + pcm.size());
        message += R"({"type":"audio","track":")";
        message += frame.track == 0 ? "microphone" : "system";
        message += R"(","sequence":)";
        message += QByteArray::number(frame.sequence);
        message += R"(,"timestamp":)";
        message += QByteArray::number(frame.timestamp, 'g', QLocale::FloatingPointShortest);
        message += R"(,"pcm":")";
        // Base64 has no character that JSON must escape, so it goes in as is.
        message += pcm;
        message += R"("})";
        m_socket.sendBinaryMessage(message);
    }
    m_socket.flush();
}
