#pragma once

#include "async/Gate.h"
#include "backend/GatewayFailure.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <qcoro/qcorotask.h>

#include <deque>
#include <expected>
#include <optional>
#include <vector>

// One message from the server. A struct rather than a bare QByteArray: a task
// result that a null pointer converts to does not compile with the coroutine
// library and this compiler.
struct SpeechMessage {
    QByteArray bytes;
};

// The WebSocket of one live speech stream, turned into awaitable steps: open
// the connection, send one binary message, receive the next message, close
// with a code. Text and binary messages are received alike, as bytes.
class SpeechSocket {
public:
    // Largest message accepted from the server; a larger one ends the
    // connection.
    static constexpr qint64 maxMessageBytes = 100'000;

    explicit SpeechSocket(QUrl address);
    ~SpeechSocket();
    SpeechSocket(const SpeechSocket &) = delete;
    SpeechSocket &operator=(const SpeechSocket &) = delete;

    // Starts opening the connection; sends wait until it is open.
    void open();
    bool opened() const { return m_opened; }

    // Writes binary messages, in order, once the connection is open: all in
    // one write to the network, made before this returns.
    [[nodiscard]] QCoro::Task<std::expected<void, GatewayFailure>>
    send(std::vector<QByteArray> messages);
    // The next message, or the failure that ended the connection once every
    // message that arrived before the end was taken.
    [[nodiscard]] QCoro::Task<std::expected<SpeechMessage, GatewayFailure>> receive();
    // Closes with a WebSocket close code; a connection still opening is
    // dropped.
    void cancel(QWebSocketProtocol::CloseCode code);

private:
    void arrive(QByteArray message);
    void end();
    GatewayFailure endFailure() const;

    QUrl m_address;
    // Outlives this object while its closing handshake is under way.
    QPointer<QWebSocket> m_socket;
    bool m_opened = false;
    bool m_ended = false;
    QString m_endMessage;
    std::deque<QByteArray> m_inbox;
    Gate m_changed { Gate::Resumption::queued };
};
