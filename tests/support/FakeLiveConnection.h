#pragma once

#include "FakeLiveBehaviour.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebSocket>
#include <QWebSocketProtocol>

#include <functional>
#include <map>

// One live speech WebSocket of the fake backend: answers the client's
// messages as its behaviour says, keeps every message it received, and lets a
// test send events, close or drop the connection at any moment.
class FakeLiveConnection : public QObject {
    Q_OBJECT

public:
    struct Received {
        QJsonObject json;
        bool binary = false;
        bool valid = false;
    };

    // `ticketSession` tells the session a ticket was issued for, or "" when
    // the ticket is unknown.
    FakeLiveConnection(QWebSocket *socket, FakeLiveBehaviour behaviour,
                       std::function<QString(const QString &)> ticketSession,
                       QObject *parent = nullptr);
    ~FakeLiveConnection() override;

    const QList<Received> &received() const { return m_received; }
    QList<QJsonObject> receivedOfType(const QString &type) const;
    bool connected() const;
    QString path() const;
    std::optional<QWebSocketProtocol::CloseCode> clientCloseCode() const { return m_closeCode; }

    void sendEvent(const QJsonObject &event);
    void sendRaw(const QByteArray &bytes, bool binary = true);
    void sendReady();
    void sendCompleted();
    void sendError(const QString &code, const QString &message);
    void sendGap(const QString &message, const QString &reason);
    void sendTranscript(const QJsonObject &segment);
    void close(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    // Ends the TCP connection without a closing handshake.
    void drop();

Q_SIGNALS:
    void messageReceived(const FakeLiveConnection::Received &message);
    void disconnected();

private:
    void receive(const QByteArray &bytes, bool binary);
    void answer(const QJsonObject &message);
    void later(double seconds, std::function<void()> action);
    void countAudio(const QJsonObject &message);
    void hearDemoSpeech(const QJsonObject &message);

    QPointer<QWebSocket> m_socket;
    FakeLiveBehaviour m_behaviour;
    std::function<QString(const QString &)> m_ticketSession;
    QList<Received> m_received;
    std::optional<QWebSocketProtocol::CloseCode> m_closeCode;
    struct Pending {
        int frames = 0;
        double firstTimestamp = 0;
        quint64 firstSequence = 0;
    };
    std::map<QString, Pending> m_pending;
    int m_demoLine = 0;
    struct Speech {
        double seconds = 0;
        double firstTimestamp = 0;
        quint64 firstSequence = 0;
    };
    std::map<QString, Speech> m_speech;
};
