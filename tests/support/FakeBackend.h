#pragma once

#include "FakeHttpRequest.h"
#include "FakeLiveBehaviour.h"
#include "FakeLiveConnection.h"
#include "FakeReply.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocketServer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpSocket;

// A loopback stand-in for the backend: HTTP/1.1 on one port, with server-sent
// event streams and the live speech WebSocket on the same port. By default it
// behaves like a working backend (sign-in with PKCE, tokens, sessions,
// tickets, the live socket, answer streams, notes). Tests script replies per
// endpoint (answers, failures, delays, dropped connections) and read back
// every request and live message the client sent.
class FakeBackend : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<FakeReply(const FakeHttpRequest &)>;

    struct Account {
        QString userID = QStringLiteral("fake-user");
        qint64 expiresIn = 3600;
        bool fixture = false;
    };

    struct SignIn {
        QString transaction;
        QString challenge;
        QString state;
        QString installation;
        QString redirect;
        QString provider;
        QString email;
        QString code;
    };

    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const;
    // "http://127.0.0.1:PORT"
    QString origin() const;

    // The next request to `method` `path` (exact path) gets this reply instead
    // of the default; queued replies are used in order. A reply queued for
    // "GET" "/v1/live" refuses the next WebSocket upgrade with it.
    void queueReply(const QByteArray &method, const QString &path, FakeReply reply);
    // Replaces the default behaviour of an endpoint. A path ending in "*"
    // matches every path with that beginning.
    void setHandler(const QByteArray &method, const QString &path, Handler handler);
    Account &account() { return m_account; }
    FakeLiveBehaviour &liveBehaviour() { return m_liveBehaviour; }
    // The text of the default answers.
    void setAnswerText(QString text) { m_answerText = std::move(text); }
    // Seconds between the events of the default answer streams.
    void setStreamGap(double seconds) { m_streamGap = seconds; }
    // The chunks of streamed replies written so far, over all streams: how
    // far a stream has come.
    qint64 writtenChunks() const { return m_writtenChunks; }

    // Issues credentials as a completed sign-in would (JSON of DeviceCredentials).
    QJsonObject issueCredentials();
    void revokeAccessTokens();
    bool accessTokenValid(const QString &token) const
    {
        return m_accessTokens.contains(tokenHash(token));
    }
    bool refreshTokenValid(const QString &token) const
    {
        return m_refreshTokens.contains(tokenHash(token));
    }
    // The tokens in force, as hashes only: what a stand-in started again
    // takes back with `acceptTokens` to honour the sign-ins of its last run.
    QJsonObject tokens() const;
    void acceptTokens(const QJsonObject &tokens);
    // Called after the tokens in force changed.
    std::function<void()> tokensChanged;

    // What the browser would return to the app after the user signed in on the
    // page of `transaction`: the redirect with "code" and "state".
    std::optional<QUrl> approveSignIn(const QString &transaction);
    std::optional<SignIn> signIn(const QString &transaction) const;
    QString lastTransaction() const { return m_lastTransaction; }

    const QList<FakeHttpRequest> &requests() const { return m_requests; }
    QList<FakeHttpRequest> requestsTo(const QByteArray &method, const QString &path) const;
    int count(const QByteArray &method, const QString &path) const
    {
        return requestsTo(method, path).size();
    }
    QList<FakeLiveConnection *> liveConnections() const;
    FakeLiveConnection *lastLiveConnection() const;
    // Request identifiers cancelled with DELETE /v1/assist/<id>.
    QStringList cancelledAnswers() const { return m_cancelledAnswers; }
    QStringList deletedSessions() const { return m_deletedSessions; }
    QStringList registeredSessions() const { return m_registeredSessions; }

Q_SIGNALS:
    void requestReceived(const FakeHttpRequest &request);
    void liveConnected(FakeLiveConnection *connection);

private:
    struct Connection;
    struct Route {
        QByteArray method;
        QString path;
        Handler handler;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket, FakeHttpRequest request);
    void respond(QTcpSocket *socket, FakeReply reply, const QString &answerRequestID);
    void writeChunks(QPointer<QTcpSocket> socket, std::shared_ptr<FakeReply> reply,
                     std::size_t next);
    void finishResponse(QTcpSocket *socket);
    FakeReply route(const FakeHttpRequest &request);
    void installDefaults();
    std::optional<FakeReply> unauthorized(const FakeHttpRequest &request) const;
    static QString tokenHash(const QString &token);
    void reportTokens() const;
    FakeReply answerStream(const FakeHttpRequest &request);
    FakeReply automaticStream(const FakeHttpRequest &request);
    FakeReply notes(const FakeHttpRequest &request);

    QTcpServer m_server;
    QWebSocketServer m_webSockets;
    std::map<QTcpSocket *, std::unique_ptr<Connection>> m_connections;
    std::map<QString, std::deque<FakeReply>> m_queued;
    QList<Route> m_routes;
    QList<FakeHttpRequest> m_requests;
    QList<QPointer<FakeLiveConnection>> m_live;
    QList<QPointer<QTcpSocket>> m_upgraded;
    Account m_account;
    FakeLiveBehaviour m_liveBehaviour;
    double m_streamGap = 0.01;
    qint64 m_writtenChunks = 0;
    QString m_answerText;
    // SHA-256 of each token in force, in hex.
    QSet<QString> m_accessTokens;
    QSet<QString> m_refreshTokens;
    int m_issued = 0;
    QMap<QString, SignIn> m_signIns;
    QString m_lastTransaction;
    QMap<QString, QString> m_tickets;
    QMap<QString, QPointer<QTcpSocket>> m_streams;
    QStringList m_cancelledAnswers;
    QStringList m_deletedSessions;
    QStringList m_registeredSessions;
};
