#pragma once

#include "async/Gate.h"
#include "backend/BackendRequest.h"
#include "backend/DeviceCredentials.h"
#include "backend/JsonReply.h"
#include "backend/RequestError.h"
#include "store/Keychain.h"

#include <QDateTime>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

// The one HTTP client of the app for its backend, and the signed-in account:
// builds, sends and decodes every backend request, holds the credentials in
// the keychain and refreshes the access token shortly before it expires.
//
// Credentials are bound to the origin they were issued for: while the origin
// differs, no token leaves the app and authenticated requests fail with a
// message asking to sign out first.
class AuthService : public QObject {
    Q_OBJECT

public:
    using Now = std::function<QDateTime()>;

    explicit AuthService(bool loadStoredCredentials = true, QObject *parent = nullptr);
    // For tests: a keychain under another service and a clock of their own.
    AuthService(Keychain keychain, bool loadStoredCredentials, Now now, QObject *parent = nullptr);
    ~AuthService() override;

    // Waits until the stored credentials have been read at start: true, or
    // false when the service went first, and then the caller must not touch
    // it again. A quit before the read ends so leaves no waiter suspended.
    [[nodiscard]] QCoro::Task<bool> loaded();

    QString baseURL() const { return m_baseURL; }
    void setBaseURL(const QString &baseURL);
    const std::optional<DeviceCredentials> &credentials() const { return m_credentials; }
    QDateTime expiry() const { return m_expiry; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    const std::optional<QString> &message() const { return m_message; }
    void setMessage(std::optional<QString> message);
    const Keychain &keychain() const { return m_keychain; }
    QDateTime now() const { return m_now(); }

    // Told that the account changed: the user identifier after a sign-in, no
    // value after a logout.
    std::function<void(std::optional<QString>)> onAccountChange;

    [[nodiscard]] std::expected<QUrl, GatewayFailure> validBase() const;

    [[nodiscard]] QCoro::Task<std::expected<BackendRequest, RequestError>>
    makeRequest(QString path, std::optional<QJsonObject> body = std::nullopt,
                std::optional<QByteArray> method = std::nullopt, bool authenticated = true);

    // Sends and reads a 2xx reply as JSON; anything else becomes an error.
    [[nodiscard]] QCoro::Task<std::expected<JsonReply, RequestError>>
    request(QString path, std::optional<QJsonObject> body = std::nullopt,
            std::optional<QByteArray> method = std::nullopt, bool authenticated = true);

    // The error of a failed reply, from its body.
    [[nodiscard]] static GatewayFailure failure(const QByteArray &body);

    [[nodiscard]] QCoro::Task<std::expected<QString, RequestError>> token();
    [[nodiscard]] QCoro::Task<std::expected<void, RequestError>>
    save(DeviceCredentials credentials);
    QCoro::Task<> logout();

    // Called by logout: cancels the browser session of a sign-in under way
    // and forgets its attempt, nothing more. Installed by the sign-in flow.
    std::function<void()> abandonBrowserSignIn;

Q_SIGNALS:
    void baseURLChanged();
    void credentialsChanged();
    void busyChanged();
    void messageChanged();
    void refreshEnded();

private:
    // The one token refresh in flight, shared by every caller that waits.
    struct RefreshFlight {
        std::optional<std::expected<DeviceCredentials, RequestError>> result;
        QPointer<QNetworkReply> reply;
        bool cancelled = false;
    };

    QCoro::Task<> loadStored();
    [[nodiscard]] QCoro::Task<std::expected<JsonReply, RequestError>>
    send(BackendRequest built, QPointer<QNetworkReply> *handle);
    [[nodiscard]] QCoro::Task<std::expected<DeviceCredentials, RequestError>>
    refresh(std::shared_ptr<RefreshFlight> flight, DeviceCredentials current);
    [[nodiscard]] QCoro::Task<std::expected<void, RequestError>>
    store(DeviceCredentials credentials, QString base, std::shared_ptr<RefreshFlight> flight);
    [[nodiscard]] static RequestError signOutFirst();
    static QDateTime distantPast();

    Keychain m_keychain;
    Now m_now;
    QNetworkAccessManager m_network;
    QString m_baseURL;
    std::optional<DeviceCredentials> m_credentials;
    // The origin the credentials were saved or loaded for.
    QString m_credentialBase;
    QDateTime m_expiry;
    bool m_busy = false;
    std::optional<QString> m_message;
    // Shared with the waiters, which may outlive the service by a step.
    struct LoadState {
        Gate gate { Gate::Resumption::immediate };
        bool serviceGone = false;
    };
    std::shared_ptr<LoadState> m_load = std::make_shared<LoadState>();
    std::shared_ptr<RefreshFlight> m_refresh;
};
