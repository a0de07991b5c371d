/*
 * Builds, sends and reads the gateway's JSON requests and holds the base URL, busy and message
 * state that its signals announce. A call runs from request() through makeRequest(), which checks
 * the origin and adds a bearer token if asked, to send(), which sorts the outcome into a
 * cancellation, a transport, gateway or decoding error, or a JSON value. Authenticated calls first
 * wait on a load gate, which opens when the stored credentials have been read, at once if none are
 * to be loaded, or on destruction.
 */
#include "backend/AuthService.h"

#include "backend/GatewayOrigin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSettings>
#include <QTimeZone>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

namespace {

constexpr int requestTimeoutMs = 60'000;

QString initialBaseURL()
{
    const QVariant stored = QSettings().value(QStringLiteral("gateway.base"));
    // A missing key gives an invalid variant, so it falls back to the built-in origin, as does a
    // value of another type.
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return GatewayOrigin::builtIn();
}

// Texts and headers are built outside the coroutines: this compiler cannot
// expand QStringLiteral or QByteArrayLiteral inside a coroutine body.
[[nodiscard]] RequestError cancelledError()
{
    return RequestError::of(RequestErrorKind::cancelled,
                            QStringLiteral("The request was cancelled."));
}

[[nodiscard]] RequestError notJsonError()
{
    return RequestError::of(
        RequestErrorKind::decoding,
        QStringLiteral("The gateway's reply could not be read because it is not valid JSON."));
}

[[nodiscard]] RequestError cutShortError()
{
    return RequestError::of(
        RequestErrorKind::transport,
        QStringLiteral("The connection closed before the gateway's whole reply arrived."));
}

// The network library may end a reply whose connection closed partway through
// a body of known length as if the close had ended the body, without an error:
// which way it goes depends on when it sees the close. Only the length tells.
// (A body the library decompresses carries no length here and is not checked.)
bool cutShort(const QNetworkReply &reply, qsizetype received)
{
    bool known = false;
    const qint64 promised = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // With 500 bytes promised, 320 received is cut short. Without a length header the conversion
    // fails, known stays false and the reply passes.
    return known && received < promised;
}

QByteArray methodFor(const std::optional<QByteArray> &method, bool hasBody)
{
    if (method)
        return *method;
    // An empty object is still a body: logout() passes one and so sends a POST.
    return hasBody ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
}

QByteArray bearerHeader(const QString &token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

QNetworkRequest networkRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMs);
    // A redirect within the origin is followed; one that leaves it fails the reply, which matters
    // because the request may carry a bearer token.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

void setJsonBody(BackendRequest &built, const QJsonObject &body)
{
    built.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    built.request.setHeader(QNetworkRequest::ContentTypeHeader,
                            QByteArrayLiteral("application/json"));
}

QString unavailableMessage()
{
    return QStringLiteral("Gateway unavailable. Check your connection and setup.");
}

// Any JSON value, a bare null or number included.
std::optional<QJsonValue> parseJsonValue(const QByteArray &bytes)
{
    QJsonParseError error;
    // The brackets let a lone value parse: null becomes [null] and yields a null value. An empty
    // body becomes [] and 1,2 becomes two elements, and both are refused by the size check.
    const QJsonDocument wrapped
        = QJsonDocument::fromJson(QByteArrayLiteral("[") + bytes + QByteArrayLiteral("]"), &error);
    if (error.error != QJsonParseError::NoError || !wrapped.isArray()
        || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

} // namespace

AuthService::AuthService(bool loadStoredCredentials, QObject *parent)
    : AuthService(Keychain(), loadStoredCredentials, {}, parent)
{
}

AuthService::AuthService(Keychain keychain, bool loadStoredCredentials, Now now, QObject *parent)
    : QObject(parent), m_keychain(std::move(keychain)),
      m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); })),
      m_baseURL(initialBaseURL()), m_expiry(distantPast())
{
    // Nothing of a request outlives it: no cookies, no cache, no stored logins.
    m_network.setCache(nullptr);
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_network.setTransferTimeout(requestTimeoutMs);
    if (loadStoredCredentials) {
        // The coroutine runs up to its first wait inside this constructor. Dropping the task
        // object does not stop it; it goes on from the event loop and opens the gate itself.
        auto loading = loadStored();
        Q_UNUSED(loading);
    } else {
        m_load->gate.open();
    }
}

AuthService::~AuthService()
{
    // Set before the gate opens, since a waiter reads it as soon as it is let go, which may be
    // inside open().
    m_load->serviceGone = true;
    m_load->gate.open();
}

QDateTime AuthService::distantPast()
{
    // Earlier than any present time, so an expiry that was never set or has been cleared counts as
    // long past.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

QCoro::Task<bool> AuthService::loaded()
{
    // The local reference keeps the gate and the flag alive when the service is destroyed during
    // the wait; nothing after it reads a member.
    const std::shared_ptr<LoadState> load = m_load;
    co_await load->gate.wait();
    co_return !load->serviceGone;
}

void AuthService::setBaseURL(const QString &baseURL)
{
    if (baseURL == m_baseURL)
        return;
    // The credentials keep the origin they were issued for. Until the old URL returns or the user
    // signs out, token() refuses with signOutFirst().
    m_baseURL = baseURL;
    Q_EMIT baseURLChanged();
}

void AuthService::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AuthService::setMessage(std::optional<QString> message)
{
    if (message == m_message)
        return;
    m_message = std::move(message);
    Q_EMIT messageChanged();
}

std::expected<QUrl, GatewayFailure> AuthService::validBase() const
{
    return GatewayOrigin::validate(m_baseURL);
}

QCoro::Task<std::expected<BackendRequest, RequestError>>
AuthService::makeRequest(QString path, std::optional<QJsonObject> body,
                         std::optional<QByteArray> method, bool authenticated)
{
    // One copy serves both the endpoint and the later comparison, so an edit during the wait for a
    // token cannot make the two disagree.
    const QString baseText = m_baseURL;
    const auto base = GatewayOrigin::validate(baseText);
    if (!base)
        co_return std::unexpected(RequestError::gateway(base.error()));
    BackendRequest built;
    built.request = networkRequest(GatewayOrigin::endpoint(*base, path));
    built.method = methodFor(method, body.has_value());
    if (authenticated) {
        auto bearer = co_await token();
        if (!bearer)
            co_return std::unexpected(bearer.error());
        // The origin may have been edited while a refresh ran: the token goes
        // only to the origin it was issued for.
        if (!m_credentials || m_credentialBase != baseText)
            co_return std::unexpected(signOutFirst());
        built.request.setRawHeader("Authorization", bearerHeader(*bearer));
    }
    if (body)
        setJsonBody(built, *body);
    co_return built;
}

QCoro::Task<std::expected<JsonReply, RequestError>>
AuthService::request(QString path, std::optional<QJsonObject> body,
                     std::optional<QByteArray> method, bool authenticated)
{
    auto built
        = co_await makeRequest(std::move(path), std::move(body), std::move(method), authenticated);
    if (!built)
        co_return std::unexpected(built.error());
    co_return co_await send(std::move(*built), nullptr);
}

QCoro::Task<std::expected<JsonReply, RequestError>>
AuthService::send(BackendRequest built, QPointer<QNetworkReply> *handle)
{
    // Deleted through the event loop, because this coroutine may be resumed from one of the
    // reply's own signals and end there.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        built.body ? m_network.sendCustomRequest(built.request, built.method, *built.body)
                   : m_network.sendCustomRequest(built.request, built.method),
        [](QNetworkReply *r) { r->deleteLater(); });
    // Stored before the wait so the caller can abort the reply meanwhile; the QPointer clears
    // itself when the reply is deleted.
    if (handle)
        *handle = reply.get();
    co_await qCoro(reply.get()).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Tested first: this code also lies below the content range and would otherwise be reported as
    // a transport error.
    if (error == QNetworkReply::OperationCanceledError)
        co_return std::unexpected(cancelledError());
    // Errors below the content range are the connection's (refused, closed,
    // timed out, a refused redirect), also when a status line had arrived.
    if (!status.isValid()
        || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied))
        co_return std::unexpected(
            RequestError::of(RequestErrorKind::transport, reply->errorString()));
    const QByteArray bytes = reply->readAll();
    // Checked before the status code, so an error page that arrived only in part is a transport
    // error and its fragment is not parsed for a message.
    if (cutShort(*reply, bytes.size()))
        co_return std::unexpected(cutShortError());
    const int code = status.toInt();
    // A 404 gets this far because its network error lies in the content range, which leaves its
    // body to be read for the gateway's own message.
    if (code < 200 || code > 299)
        co_return std::unexpected(RequestError::gateway(failure(bytes)));
    const auto value = parseJsonValue(bytes);
    if (!value)
        co_return std::unexpected(notJsonError());
    co_return JsonReply { *value };
}

GatewayFailure AuthService::failure(const QByteArray &body)
{
    // A body of {"error":{"message":"Busy"}} yields "Busy". If it is not JSON, or a level is
    // missing or of another type, the null value carries through to the general text.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue error
        = document.isObject() ? document.object().value(QStringLiteral("error")) : QJsonValue();
    const QJsonValue message
        = error.isObject() ? error.toObject().value(QStringLiteral("message")) : QJsonValue();
    if (message.isString())
        return GatewayFailure { message.toString(), std::nullopt };
    return GatewayFailure { unavailableMessage(), std::nullopt };
}

RequestError AuthService::signOutFirst()
{
    return RequestError::gateway(GatewayFailure {
        QStringLiteral("Sign out before changing account or gateway."), std::nullopt });
}
