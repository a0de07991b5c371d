#pragma once

#include "Conversion.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>

#include <functional>
#include <vector>

// The live speech connection, as the app opens and feeds it: a ticket asked
// for over HTTP with the account's access token, the WebSocket opened with
// a "start" naming both tracks, and once the backend is ready every frame
// sent as one compact JSON message, a batch in one write.
class SpeechClient : public QObject {
    Q_OBJECT

public:
    SpeechClient(QUrl origin, QByteArray accessToken);

    // Calls `ready` once the backend takes audio, or `failed` with why not.
    void open(std::function<void()> ready, std::function<void(QString)> failed);

    void send(const std::vector<Frame> &frames);

private:
    void connectSocket(const QString &ticket);

    QUrl m_origin;
    QByteArray m_accessToken;
    QUuid m_session = QUuid::createUuid();
    QNetworkAccessManager m_network;
    QWebSocket m_socket;
    std::function<void()> m_ready;
    std::function<void(QString)> m_failed;
};
