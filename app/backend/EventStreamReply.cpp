#include "backend/EventStreamReply.h"

#include "backend/AuthService.h"

#include <QNetworkReply>

namespace {

// The most of an error body that is kept; the rest is read and dropped.
constexpr qsizetype errorBodyBytes = 16'000;
constexpr qint64 readBufferBytes = 64 * 1024;

[[nodiscard]] RequestError cancelledError()
{
    return RequestError::of(RequestErrorKind::cancelled,
                            QStringLiteral("The request was cancelled."));
}

void deleteLater(QNetworkAccessManager *network)
{
    network->deleteLater();
}

} // namespace

EventStreamReply::EventStreamReply(BackendRequest request, int timeoutMs, qsizetype maxLineBytes,
                                   GatewayFailure tooLong,
                                   std::shared_ptr<CancellationToken> cancellation)
    : m_request(std::move(request)), m_tooLong(std::move(tooLong)),
      m_cancellation(cancellation ? std::move(cancellation)
                                  : std::make_shared<CancellationToken>()),
      m_network(new QNetworkAccessManager(), &deleteLater), m_lines(maxLineBytes)
{
    m_network->setCache(nullptr);
    m_network->setTransferTimeout(timeoutMs);
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_request.request.setTransferTimeout(timeoutMs);
}

EventStreamReply::~EventStreamReply()
{
    if (!m_reply)
        return;
    QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
}

QCoro::Task<std::expected<void, RequestError>> EventStreamReply::begin()
{
    if (m_cancellation->cancelled())
        co_return std::unexpected(cancelledError());
    const BackendRequest &built = m_request;
    m_reply = built.body ? m_network->sendCustomRequest(built.request, built.method, *built.body)
                         : m_network->sendCustomRequest(built.request, built.method);
    m_reply->setReadBufferSize(readBufferBytes);
    const auto wake = [this] { m_changed.pulse(); };
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, wake);
    QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, wake);
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, wake);
    m_cancellation->onCancel([reply = m_reply] {
        if (reply)
            reply->abort();
    });
    while (!m_cancellation->cancelled() && !m_reply->isFinished() && !headArrived())
        co_await m_changed.wait();
    if (m_cancellation->cancelled())
        co_return std::unexpected(cancelledError());
    if (!headArrived())
        co_return std::unexpected(*endError());
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        const QByteArray body = co_await readErrorBody();
        if (m_cancellation->cancelled())
            co_return std::unexpected(cancelledError());
        if (const auto failed = endError(); failed && failed->kind == RequestErrorKind::transport)
            co_return std::unexpected(*failed);
        co_return std::unexpected(RequestError::gateway(AuthService::failure(body)));
    }
    co_return {};
}

QCoro::Task<QByteArray> EventStreamReply::readErrorBody()
{
    QByteArray kept;
    for (;;) {
        if (m_cancellation->cancelled())
            co_return kept;
        if (m_reply->bytesAvailable() > 0) {
            const QByteArray bytes = m_reply->read(readBufferBytes);
            kept.append(bytes.left(errorBodyBytes - kept.size()));
            continue;
        }
        if (m_reply->isFinished())
            co_return kept;
        co_await m_changed.wait();
    }
}

QCoro::Task<std::expected<std::optional<StreamLine>, RequestError>> EventStreamReply::nextLine()
{
    for (;;) {
        if (m_cancellation->cancelled())
            co_return std::unexpected(cancelledError());
        const auto line = m_lines.next();
        if (!line)
            co_return std::unexpected(RequestError::gateway(m_tooLong));
        if (*line)
            co_return StreamLine { **line };
        if (m_bodyEnded)
            co_return std::nullopt;
        if (m_reply->bytesAvailable() > 0) {
            m_lines.append(m_reply->read(readBufferBytes));
            continue;
        }
        if (m_reply->isFinished()) {
            if (const auto failed = endError())
                co_return std::unexpected(*failed);
            m_lines.finish();
            m_bodyEnded = true;
            continue;
        }
        co_await m_changed.wait();
    }
}

bool EventStreamReply::headArrived() const
{
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

std::optional<RequestError> EventStreamReply::endError() const
{
    if (m_cancellation->cancelled())
        return cancelledError();
    const QNetworkReply::NetworkError error = m_reply->error();
    // Errors below the content range are the connection's; the others come
    // with an HTTP status and are the gateway's answer.
    if (!headArrived()
        || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied))
        return RequestError::of(RequestErrorKind::transport, m_reply->errorString());
    return std::nullopt;
}
