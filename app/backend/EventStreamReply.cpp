#include "backend/EventStreamReply.h"

#include "async/Clock.h"
#include "backend/AuthService.h"

#include <QNetworkReply>

#include <algorithm>

namespace {

// The most of an error body that is kept; the rest is not read.
constexpr qsizetype errorBodyBytes = 16'000;
// The most taken from the reply at once. The reply's own buffer is left
// unbounded: a bounded one makes the network thread wait for a go-ahead
// after every read, a second wake of it and of this thread for each event.
// The line limit bounds what the stream holds here.
constexpr qint64 readChunkBytes = 64 * 1024;

[[nodiscard]] RequestError cancelledError()
{
    return RequestError::of(RequestErrorKind::cancelled,
                            QStringLiteral("The request was cancelled."));
}

RequestError timedOut()
{
    return RequestError::of(RequestErrorKind::transport, QStringLiteral("The request timed out."));
}

void deleteLater(QNetworkAccessManager *network)
{
    network->deleteLater();
}

} // namespace

EventStreamReply::EventStreamReply(BackendRequest request, Clock &clock, double timeoutSeconds,
                                   qsizetype maxLineBytes, GatewayFailure tooLong,
                                   std::shared_ptr<CancellationToken> cancellation)
    : m_request(std::move(request)), m_clock(clock), m_timeoutSeconds(timeoutSeconds),
      m_tooLong(std::move(tooLong)),
      m_cancellation(cancellation ? std::move(cancellation)
                                  : std::make_shared<CancellationToken>()),
      m_network(new QNetworkAccessManager(), &deleteLater), m_lines(maxLineBytes),
      m_waits(std::make_shared<Waits>())
{
    // The deadlines on the clock bound every wait; the network library's own
    // timeout would restart with each byte.
    m_network->setCache(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_request.request.setTransferTimeout(0);
}

EventStreamReply::~EventStreamReply()
{
    m_waits->ended = true;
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
    const auto wake = [waits = m_waits.get()] { waits->changed.pulse(); };
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, wake);
    QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, wake);
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, wake);
    m_cancellation->onCancel([reply = m_reply] {
        if (reply)
            reply->abort();
    });
    restartDeadline();
    while (!waitOver() && !m_reply->isFinished() && !headArrived())
        co_await m_waits->changed.wait();
    if (m_cancellation->cancelled())
        co_return std::unexpected(cancelledError());
    if (!headArrived())
        co_return std::unexpected(m_waits->expired ? timedOut() : *endError());
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        const RequestError failed = co_await failedReply();
        co_return std::unexpected(failed);
    }
    co_return {};
}

QCoro::Task<RequestError> EventStreamReply::failedReply()
{
    restartDeadline();
    QByteArray kept;
    for (;;) {
        if (m_cancellation->cancelled())
            co_return cancelledError();
        if (m_reply->bytesAvailable() > 0) {
            kept.append(m_reply->read(errorBodyBytes - kept.size()));
            // The rest of an endless or slow body is never waited for.
            if (kept.size() >= errorBodyBytes)
                co_return RequestError::gateway(AuthService::failure(kept));
            continue;
        }
        if (m_reply->isFinished()) {
            if (const auto failed = endError())
                co_return *failed;
            co_return RequestError::gateway(AuthService::failure(kept));
        }
        if (m_waits->expired)
            co_return timedOut();
        co_await m_waits->changed.wait();
    }
}

QCoro::Task<std::expected<std::optional<StreamLine>, RequestError>> EventStreamReply::nextLine()
{
    restartDeadline();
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
        if (const qint64 available = m_reply->bytesAvailable(); available > 0) {
            // Asked for what arrived, the reply hands its buffered chunk over
            // as it is, rather than into a new buffer of the largest size.
            m_lines.append(m_reply->read(std::min(available, readChunkBytes)));
            continue;
        }
        if (m_reply->isFinished()) {
            if (const auto failed = endError())
                co_return std::unexpected(*failed);
            m_lines.finish();
            m_bodyEnded = true;
            continue;
        }
        if (m_waits->expired)
            co_return std::unexpected(timedOut());
        co_await m_waits->changed.wait();
    }
}

bool EventStreamReply::headArrived() const
{
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

bool EventStreamReply::waitOver() const
{
    return m_cancellation->cancelled() || m_waits->expired;
}

void EventStreamReply::restartDeadline()
{
    m_waits->due = m_clock.continuousTime() + m_timeoutSeconds;
    m_waits->expired = false;
    if (m_waits->watching)
        return;
    m_waits->watching = true;
    watchDeadline(m_clock, m_waits);
}

QCoro::Task<> EventStreamReply::watchDeadline(Clock &clock, std::shared_ptr<Waits> waits)
{
    // One watch per reply: a deadline moved later sends it back to sleep
    // for the difference.
    for (;;) {
        if (waits->ended)
            break;
        const double left = waits->due - clock.continuousTime();
        if (left <= 0) {
            waits->expired = true;
            waits->changed.pulse();
            break;
        }
        const double until = waits->due;
        co_await clock.sleep(left);
        // A sleep never ends before its time unless the clock ended it, as
        // the app quits: the watch ends too. Slept for again, it would be
        // ended again at once, over and over until the deadline.
        if (clock.continuousTime() < until)
            break;
    }
    waits->watching = false;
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
