#pragma once

#include "backend/PendingLogin.h"
#include "backend/RequestError.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>

class AuthService;
class Clock;

// The sign-in through the system browser with PKCE, on behalf of an
// AuthService: it publishes its progress in the service's `busy` and
// `message` and saves the credentials through it.
//
// The page opens in the user's own browser; the backend finally sends the
// browser to "com.tesrano.desktop:/auth/callback", which the desktop hands to
// the app (a second start passes it over the single-instance channel) and
// which reaches `callback`. A browser cannot tell the app that the user gave
// up, so an attempt that sees no callback while its pending record is valid
// ends as cancelled when the record expires.
class BrowserSignIn : public QObject {
    Q_OBJECT

public:
    // Opens a page in the browser; false when no browser could be started.
    using OpenURL = std::function<bool(const QUrl &)>;

    BrowserSignIn(AuthService &auth, Clock &clock, OpenURL openURL = systemBrowser(),
                  QObject *parent = nullptr);
    ~BrowserSignIn() override;

    static OpenURL systemBrowser();
    static QString callbackScheme();

    // Returns at once; the start runs on the main thread.
    void signIn(std::optional<QString> provider, std::optional<QString> email);
    // Finishes a sign-in with the URL the browser was sent to, checked against
    // the pending record, also one that an earlier run started. The URL is
    // untrusted: a stray or forged one never disturbs a sign-in under way.
    // While the code of a record is being exchanged, another callback for
    // that record is ignored: the first exchange's outcome stands.
    QCoro::Task<> callback(QString url);
    void cancelSignIn();

    const std::optional<QUuid> &attempt() const { return m_attempt; }
    bool browserOpen() const { return m_browserOpen; }

private:
    QCoro::Task<> start(QUuid attempt, std::optional<QString> provider,
                        std::optional<QString> email);
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    startSteps(QUuid attempt, std::optional<QString> provider, std::optional<QString> email);
    QCoro::Task<> watchBrowser(QUuid attempt);
    QCoro::Task<> removePending();
    void closeBrowser();
    void end(const QString &message);
    bool current(const QUuid &attempt) const { return m_attempt == attempt; }

    QPointer<AuthService> m_auth;
    Clock &m_clock;
    OpenURL m_openURL;
    std::optional<QUuid> m_attempt;
    bool m_browserOpen = false;
    // The state of the pending record whose code is being exchanged.
    std::optional<QString> m_exchanging;
};
