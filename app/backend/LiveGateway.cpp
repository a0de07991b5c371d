#include "backend/LiveGateway.h"

#include "JsonWriting.h"
#include "UuidText.h"
#include "async/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace {

// Texts and messages are built outside the coroutines: this compiler cannot
// expand QStringLiteral inside a coroutine body.
GatewayFailure failureOf(const QString &message)
{
    return GatewayFailure { message, std::nullopt };
}

GatewayFailure timedOut()
{
    return failureOf(QStringLiteral("Speech connection timed out. Please try again."));
}

GatewayFailure interrupted()
{
    return failureOf(QStringLiteral("Speech connection interrupted. Reconnect to continue."));
}

GatewayFailure closed()
{
    return failureOf(QStringLiteral("Speech connection closed. Reconnect to continue."));
}

GatewayFailure listeningStopped()
{
    return failureOf(QStringLiteral("Listening stopped."));
}

GatewayFailure errorEventFailure(const SpeechEvent &event)
{
    return GatewayFailure { event.message.value_or(QStringLiteral("Speech processing interrupted")),
                            event.code };
}

// Every client message is compact JSON sent as one binary message.
QByteArray message(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray typed(const QString &type)
{
    return message(QJsonObject { { QStringLiteral("type"), type } });
}

QByteArray startMessage(const QString &ticket, const QUuid &sessionID, const QSet<Track> &sources)
{
    QJsonArray chosen;
    for (const Track track : allTracks) {
        if (sources.contains(track))
            chosen.append(toString(track));
    }
    return message(QJsonObject {
        { QStringLiteral("type"), QStringLiteral("start") },
        { QStringLiteral("ticket"), ticket },
        { QStringLiteral("sessionID"), uuidText(sessionID) },
        { QStringLiteral("sources"), chosen },
    });
}

// Audio goes out some forty times a second: its message is written straight
// into one buffer, as a JSON object of the other messages' shape would cost
// the main thread a document and two copies of the samples per frame.
QByteArray audioMessage(const AudioFrame &frame)
{
    const QByteArray track = toString(frame.track).toLatin1();
    const QByteArray sequence = frame.sequence <= largestExactJsonUnsigned
        ? QByteArray::number(frame.sequence)
        : QByteArray::number(double(frame.sequence), 'g', QLocale::FloatingPointShortest);
    // A timestamp that is no number goes as null, as in any JSON document.
    const QByteArray timestamp = std::isfinite(frame.timestamp)
        ? QByteArray::number(frame.timestamp, 'g', QLocale::FloatingPointShortest)
        : QByteArrayLiteral("null");
    const qsizetype pcmLength = (frame.pcm.size() + 2) / 3 * 4;
    QByteArray message;
    message.reserve(80 + track.size() + sequence.size() + timestamp.size() + pcmLength);
    message += R"({"type":"audio","track":")";
    message += track;
    message += R"(","sequence":)";
    message += sequence;
    message += R"(,"timestamp":)";
    message += timestamp;
    message += R"(,"pcm":")";
    message += frame.pcm.toBase64();
    message += R"("})";
    return message;
}

QByteArray pauseMessage()
{
    return typed(QStringLiteral("pause"));
}

QByteArray resumeMessage()
{
    return typed(QStringLiteral("resume"));
}

QByteArray stopMessage()
{
    return typed(QStringLiteral("stop"));
}

} // namespace

std::shared_ptr<LiveGateway> LiveGateway::create(const QUrl &base, Clock &clock, EventHandler event,
                                                 FailureHandler failure)
{
    return std::shared_ptr<LiveGateway>(
        new LiveGateway(base, clock, std::move(event), std::move(failure)));
}

LiveGateway::LiveGateway(const QUrl &base, Clock &clock, EventHandler event, FailureHandler failure)
    : m_clock(clock), m_socket(socketAddress(base)), m_event(std::move(event)),
      m_failure(std::move(failure))
{
}

LiveGateway::~LiveGateway() = default;

QUrl LiveGateway::socketAddress(const QUrl &base)
{
    QUrl address;
    address.setScheme(base.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                              : QStringLiteral("ws"));
    address.setHost(base.host());
    address.setPort(base.port());
    address.setPath(QStringLiteral("/v1/live"));
    return address;
}

QCoro::Task<std::expected<void, GatewayFailure>>
LiveGateway::connect(QString ticket, QUuid sessionID, QSet<Track> sources)
{
    const auto self = shared_from_this();
    if (m_closing)
        co_return std::unexpected(listeningStopped());
    m_socket.open();
    // Started before "start" goes out, so no early server message is missed.
    if (!m_receiving) {
        m_receiving = true;
        receive();
    }
    // The ready limit also bounds the opening handshake: a server that
    // accepts and never answers must not hold the start for ever.
    startReadyTimer();
    const auto sent = co_await control(startMessage(ticket, sessionID, sources));
    if (m_closing)
        co_return std::unexpected(listeningStopped());
    if (!sent)
        co_return std::unexpected(m_connectionError.value_or(sent.error()));
    co_return co_await awaitReady();
}

QCoro::Task<std::expected<void, GatewayFailure>> LiveGateway::awaitReady()
{
    if (m_connectionError)
        co_return std::unexpected(*m_connectionError);
    if (m_readyReceived) {
        m_accepting = true;
        co_return {};
    }
    const auto wait = std::make_shared<ReadyWait>();
    m_ready = wait;
    while (!wait->resumed)
        co_await m_changed.wait();
    if (wait->failure)
        co_return std::unexpected(*wait->failure);
    if (m_connectionError)
        co_return std::unexpected(*m_connectionError);
    if (m_closing)
        co_return std::unexpected(listeningStopped());
    m_accepting = true;
    co_return {};
}

QCoro::Task<> LiveGateway::runReadyTimer(std::uint64_t timer)
{
    const auto self = shared_from_this();
    co_await m_clock.sleep(readyTimeoutSeconds);
    if (timer == m_readyTimer)
        readyTimeout();
}

void LiveGateway::startReadyTimer()
{
    cancelReadyTimer();
    runReadyTimer(m_readyTimer);
}

void LiveGateway::readyTimeout()
{
    if (m_connectionError || m_closing)
        return;
    rejectReady(timedOut());
    m_socket.cancel(QWebSocketProtocol::CloseCodeGoingAway);
}

void LiveGateway::rejectReady(const GatewayFailure &failure)
{
    m_connectionError = failure;
    m_accepting = false;
    cancelReadyTimer();
    resumeReady(failure);
}

void LiveGateway::resumeReady(std::optional<GatewayFailure> failure)
{
    if (m_ready) {
        m_ready->failure = std::move(failure);
        m_ready->resumed = true;
        m_ready.reset();
    }
    m_changed.pulse();
}

QCoro::Task<> LiveGateway::receive()
{
    const auto self = shared_from_this();
    for (;;) {
        const auto message = co_await m_socket.receive();
        if (m_receiverCancelled)
            co_return;
        if (!message) {
            endReceiving();
            co_return;
        }
        const auto event = GatewayEvent::fromJson(message->bytes);
        if (!event) {
            endReceiving();
            co_return;
        }
        handle(*event);
        if (m_event)
            m_event(*event);
        if (m_receiverCancelled)
            co_return;
    }
}

void LiveGateway::handle(const SpeechEvent &event)
{
    if (event.type == QLatin1String("error")) {
        rejectReady(errorEventFailure(event));
    } else if (event.type == QLatin1String("ready")) {
        m_readyReceived = true;
        cancelReadyTimer();
        resumeReady(std::nullopt);
    } else if (event.type == QLatin1String("completed")) {
        m_completed = true;
        m_accepting = false;
        m_changed.pulse();
    }
}

void LiveGateway::endReceiving()
{
    // A failure during a ready wait reaches the waiting caller; the end of a
    // completed or stopping stream is expected.
    const bool someoneWaiting = m_ready || !m_readyReceived;
    const GatewayFailure failure = m_connectionError.value_or(interrupted());
    rejectReady(failure);
    if (!m_completed && !m_closing && !someoneWaiting && m_failure)
        m_failure(failure.message);
}

QCoro::Task<std::expected<void, GatewayFailure>> LiveGateway::send(std::vector<AudioFrame> frames)
{
    if (!m_accepting || m_closing)
        co_return {};
    const auto self = shared_from_this();
    std::vector<QByteArray> messages;
    messages.reserve(frames.size());
    for (const AudioFrame &frame : frames)
        messages.push_back(audioMessage(frame));
    co_return co_await m_socket.send(std::move(messages));
}

QCoro::Task<> LiveGateway::pause()
{
    const auto self = shared_from_this();
    m_accepting = false;
    // A pause that does not reach the backend changes nothing here: no audio
    // is sent until the next ready.
    (void)co_await control(pauseMessage());
}

QCoro::Task<std::expected<void, GatewayFailure>> LiveGateway::resume()
{
    const auto self = shared_from_this();
    if (m_connectionError)
        co_return std::unexpected(*m_connectionError);
    if (m_completed || m_closing)
        co_return std::unexpected(closed());
    m_accepting = false;
    m_readyReceived = false;
    startReadyTimer();
    const auto sent = co_await control(resumeMessage());
    if (!sent)
        co_return std::unexpected(sent.error());
    co_return co_await awaitReady();
}

QCoro::Task<> LiveGateway::stop()
{
    const auto self = shared_from_this();
    if (m_closing)
        co_return;
    m_closing = true;
    m_accepting = false;
    cancelReadyTimer();
    resumeReady(listeningStopped());
    // A socket that was never opened has nobody to finish the stream.
    if (m_socket.opened() && !m_connectionError && !m_completed) {
        // The limit runs from here whatever the socket's state, so a
        // handshake that never finishes cannot hold the stop either.
        const auto drained = std::make_shared<bool>(false);
        endDrainAfter(stopDrainSeconds, drained);
        const auto sent = co_await control(stopMessage());
        while (sent && !m_completed && !m_connectionError && !*drained)
            co_await m_changed.wait();
    }
    m_completed = true;
    m_receiverCancelled = true;
    m_socket.cancel(QWebSocketProtocol::CloseCodeNormal);
}

QCoro::Task<> LiveGateway::endDrainAfter(double seconds, std::shared_ptr<bool> due)
{
    const auto self = shared_from_this();
    co_await m_clock.sleep(seconds);
    *due = true;
    // Ends a send still waiting for the connection to open.
    if (!m_completed)
        m_socket.cancel(QWebSocketProtocol::CloseCodeNormal);
    m_changed.pulse();
}

QCoro::Task<std::expected<void, GatewayFailure>> LiveGateway::control(QByteArray message)
{
    std::vector<QByteArray> messages;
    messages.push_back(std::move(message));
    co_return co_await m_socket.send(std::move(messages));
}
