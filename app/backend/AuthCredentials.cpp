// The account side of AuthService: loading the stored credentials, the bearer
// token with its shared refresh, saving and logout.

#include "backend/AuthService.h"

#include "backend/StoredCredential.h"

#include <QNetworkReply>
#include <qcoro/qcorosignal.h>

namespace {

const QString credentialAccount = QStringLiteral("device-credential");
const QString pendingLoginAccount = QStringLiteral("pending-login");
// With exactly 30 seconds left token() already refreshes; with 31 it still hands out the stored
// token.
constexpr qint64 refreshMarginSeconds = 30;

// A co_return of an lvalue of another type than the result is moved from by
// the coroutine library, so results that name shared state are copied
// explicitly.
//
// Texts are built outside the coroutines: this compiler cannot expand
// QStringLiteral inside a coroutine body.
[[nodiscard]] RequestError cancelledError()
{
    return RequestError::of(RequestErrorKind::cancelled,
                            QStringLiteral("The request was cancelled."));
}

[[nodiscard]] RequestError signedOutError()
{
    return RequestError::gateway(
        GatewayFailure { QStringLiteral("Sign in to use cloud processing."), std::nullopt });
}

QString keychainLoadMessage()
{
    return QStringLiteral("Keychain credentials could not be loaded.");
}

QString offlineLogoutMessage()
{
    return QStringLiteral(
        "Local sign-out completed; server revocation could not be confirmed while offline. "
        "Device credentials expire server-side.");
}

QString keychainLogoutMessage()
{
    return QStringLiteral("Sign-out could not clear Keychain. Retry before switching accounts.");
}

QString refreshPath()
{
    return QStringLiteral("/v1/auth/refresh");
}

QString logoutPath()
{
    return QStringLiteral("/v1/auth/logout");
}

QJsonObject refreshBody(const QString &refreshToken)
{
    return QJsonObject { { QStringLiteral("refreshToken"), refreshToken } };
}

} // namespace

QCoro::Task<> AuthService::loadStored()
{
    QPointer<AuthService> self(this);
    // A copy in the coroutine's frame, so the read does not rely on a member of a service that may
    // be destroyed during the wait.
    const Keychain keychain = m_keychain;
    const auto stored = co_await keychain.read(credentialAccount);
    if (!self)
        co_return;
    if (!stored) {
        setMessage(keychainLoadMessage());
    } else if (*stored) {
        // An unreadable item, or one saved for another origin, is left alone;
        // the next save replaces it.
        const auto credential = StoredCredential::fromJson((*stored)->bytes);
        if (credential && credential->base == m_baseURL) {
            m_credentials = credential->credentials;
            m_credentialBase = credential->base;
            m_expiry = credential->expiry;
            Q_EMIT credentialsChanged();
        }
    }
    // Opened whatever the read brought, failure included; otherwise token() would wait in loaded()
    // without end. When the service is gone, its destructor has opened the gate already.
    m_load->gate.open();
}

QCoro::Task<std::expected<QString, RequestError>> AuthService::token()
{
    // False means the service was destroyed during the wait, so no member may be touched on this
    // path.
    if (!co_await loaded())
        co_return std::unexpected(cancelledError());
    if (!m_credentials)
        co_return std::unexpected(signedOutError());
    if (m_credentialBase != m_baseURL)
        co_return std::unexpected(signOutFirst());
    if (m_now().msecsTo(m_expiry) > refreshMarginSeconds * 1000)
        co_return QString(m_credentials->accessToken);

    if (m_refresh) {
        // Later callers share the refresh under way. Each holds the flight itself, because its
        // starter or logout() takes it out of m_refresh. The signal does not say which flight
        // ended, hence the loop on this flight's own result.
        const std::shared_ptr<RefreshFlight> flight = m_refresh;
        while (!flight->result)
            co_await qCoro(this, &AuthService::refreshEnded);
        if (!*flight->result)
            co_return std::unexpected(flight->result->error());
        co_return QString((*flight->result)->accessToken);
    }

    auto flight = std::make_shared<RefreshFlight>();
    // Published before the first wait, so a caller arriving meanwhile joins this flight instead of
    // sending the same refresh token again.
    m_refresh = flight;
    auto result = co_await refresh(flight, *m_credentials);
    // A logout may have detached this flight and a later call may have started another, which must
    // stay in place.
    if (m_refresh == flight)
        m_refresh.reset();
    // The first result stands: if logout() has already stored a cancellation, the starter returns
    // that too, like those who waited.
    if (!flight->result) {
        flight->result = result;
        Q_EMIT refreshEnded();
    }
    if (!*flight->result)
        co_return std::unexpected(flight->result->error());
    co_return QString((*flight->result)->accessToken);
}

QCoro::Task<std::expected<DeviceCredentials, RequestError>>
AuthService::refresh(std::shared_ptr<RefreshFlight> flight, DeviceCredentials current)
{
    // Taken before any wait, so the renewed credentials are stored under the origin the old ones
    // belonged to, even if the base URL is edited meanwhile.
    const QString base = m_credentialBase;
    // Built without authentication: asking token() for a bearer here would wait for the very
    // flight this coroutine has to finish.
    auto built = co_await makeRequest(refreshPath(), refreshBody(current.refreshToken),
                                      std::nullopt, false);
    if (!built)
        co_return std::unexpected(built.error());
    // Hands the reply to the flight while it runs, which is how logout() can abort it.
    auto reply = co_await send(std::move(*built), &flight->reply);
    if (flight->cancelled)
        co_return std::unexpected(cancelledError());
    if (!reply)
        co_return std::unexpected(reply.error());
    auto credentials = DeviceCredentials::fromJson(reply->value);
    if (!credentials)
        co_return std::unexpected(
            RequestError::of(RequestErrorKind::decoding, credentials.error()));
    auto saved = co_await store(*credentials, base, flight);
    if (!saved)
        co_return std::unexpected(saved.error());
    co_return DeviceCredentials(*credentials);
}

QCoro::Task<std::expected<void, RequestError>> AuthService::save(DeviceCredentials credentials)
{
    co_return co_await store(std::move(credentials), m_baseURL, nullptr);
}

QCoro::Task<std::expected<void, RequestError>>
AuthService::store(DeviceCredentials credentials, QString base,
                   std::shared_ptr<RefreshFlight> flight)
{
    // With expiresIn at 3600 and a start at 12:00:00, the expiry is 13:00:00 and token() refreshes
    // from 12:59:30 on. The time is taken before the write, so a slow keychain does not push the
    // expiry back.
    const QDateTime expiry = m_now().addSecs(credentials.expiresIn);
    const StoredCredential stored { credentials, base, expiry };
    const Keychain keychain = m_keychain;
    const auto written = co_await keychain.write(stored.toJson(), credentialAccount);
    if (!written)
        co_return std::unexpected(
            RequestError::of(RequestErrorKind::keychain, written.error().description()));
    // A logout that ran meanwhile wins: it deletes the item again itself.
    if (flight && flight->cancelled)
        co_return std::unexpected(cancelledError());
    // The members change only after the write succeeded; a failed write leaves the earlier
    // credentials in use.
    m_credentials = std::move(credentials);
    m_credentialBase = base;
    m_expiry = expiry;
    Q_EMIT credentialsChanged();
    co_return {};
}

QCoro::Task<> AuthService::logout()
{
    // The line speaks of the account being signed out ("Signed in. …"): the
    // sign-out leaves only what it reports itself.
    setMessage(std::nullopt);
    if (abandonBrowserSignIn)
        abandonBrowserSignIn();
    if (m_refresh) {
        // Detached first, so no new caller joins a flight that is being cancelled.
        const std::shared_ptr<RefreshFlight> flight = std::exchange(m_refresh, nullptr);
        // Set before abort(), which can finish the reply at once and let refresh() run on to its
        // check of this flag.
        flight->cancelled = true;
        if (flight->reply)
            flight->reply->abort();
        if (!flight->result) {
            // Lets the callers waiting in token() go now, without depending on how soon the
            // refresh itself unwinds.
            flight->result = std::unexpected(cancelledError());
            Q_EMIT refreshEnded();
        }
    }
    QPointer<AuthService> self(this);
    if (m_credentials) {
        // The credentials are still in place because this request needs a bearer token. A failure
        // only sets the message; the local sign-out goes on.
        const auto revoked = co_await request(logoutPath(), QJsonObject(), std::nullopt, true);
        if (!self)
            co_return;
        if (!revoked)
            setMessage(offlineLogoutMessage());
    }
    const Keychain keychain = m_keychain;
    const auto credentialDeleted = co_await keychain.remove(credentialAccount);
    // The pending login is removed only once the credential is gone. When skipped it counts as a
    // success, and the first failure alone decides below.
    const auto pendingDeleted = credentialDeleted ? co_await keychain.remove(pendingLoginAccount)
                                                  : std::expected<void, KeychainError>();
    if (!self)
        co_return;
    if (!credentialDeleted || !pendingDeleted) {
        // The credentials stay in memory and no account change is reported, so the sign-out can be
        // tried again.
        setMessage(keychainLogoutMessage());
        co_return;
    }
    m_credentials.reset();
    m_credentialBase.clear();
    m_expiry = distantPast();
    Q_EMIT credentialsChanged();
    if (onAccountChange)
        onAccountChange(std::nullopt);
}
