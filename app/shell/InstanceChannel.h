#pragma once

#include "shell/InstanceMessage.h"
#include "shell/InstanceRole.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>

class QLocalSocket;

// The one running instance of the program for this user. The first start
// listens on a local socket in $XDG_RUNTIME_DIR that only this user can
// reach; a later start hands its URLs (possibly none) to it and exits, or
// gives up when it does not answer: a later start never runs on as a second
// app beside it.
//
// Everything that arrives here comes from some local program and is
// untrusted: connections of other users are refused, messages are bounded,
// and the receiver checks every URL itself.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    static QString defaultName();
    static constexpr qsizetype maximumMessageBytes = InstanceMessage::maximumBytes;
    // How long a later start waits for the running instance, all together.
    static constexpr int handOverTimeoutMs = 5000;

    struct Claim {
        InstanceRole role;
        // Why the start is alone or turned away; empty otherwise.
        QString problem;
    };

    // Tests pass a name of their own so they never meet a running app.
    explicit InstanceChannel(QString name = defaultName(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The socket's path in $XDG_RUNTIME_DIR; an error when that is not set,
    // since any other place could be shared with other users.
    [[nodiscard]] static std::expected<QString, QString> socketPath(const QString &name);

    // Becomes the running instance, or hands `urls` to the one that is. The
    // URLs must fit one message (InstanceMessage::fit).
    Claim claim(const QStringList &urls);

Q_SIGNALS:
    // A later start handed these URLs over (none for a plain start).
    void urlsReceived(const QStringList &urls);

private:
    [[nodiscard]] static std::expected<void, QString> handOver(QLocalSocket &socket,
                                                               const QStringList &urls);
    [[nodiscard]] static std::expected<QByteArray, QString>
    readLine(QLocalSocket &socket, const QDeadlineTimer &deadline);
    void accept();
    void read(QLocalSocket *socket);

    QString m_name;
    QLocalServer m_server;
};
