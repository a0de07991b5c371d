/*
 * Forwards one live connection's calls to a shared gateway and converts its failures for the
 * model. The gateway is created with the adapter and reports events and failures straight to the
 * handlers given then.
 */
#include "LiveSpeechAdapter.h"

#include "ServiceFailures.h"

LiveSpeechAdapter::LiveSpeechAdapter(const QUrl &base, Clock &clock, EventHandler event,
                                     FailureHandler failure)
    : m_gateway(LiveGateway::create(base, clock, std::move(event), std::move(failure)))
{
}

QCoro::Task<std::expected<void, ServiceFailure>>
LiveSpeechAdapter::connect(QString ticket, QUuid sessionID, TrackSet sources)
{
    // The local copy keeps the gateway alive across the suspension, even if the adapter is
    // destroyed meanwhile. Nothing after the await touches the adapter; the methods below rely on
    // the same pattern.
    const auto gateway = m_gateway;
    auto connecting = gateway->connect(std::move(ticket), sessionID,
                                       QSet<Track>(sources.begin(), sources.end()));
    const auto connected = co_await std::move(connecting);
    if (!connected)
        co_return std::unexpected(serviceFailure(connected.error()));
    co_return {};
}

QCoro::Task<std::expected<void, QString>> LiveSpeechAdapter::send(std::vector<AudioFrame> frames)
{
    const auto gateway = m_gateway;
    auto sending = gateway->send(std::move(frames));
    const auto sent = co_await std::move(sending);
    // Only the message text survives here, while connect() and resume() pass on a full
    // ServiceFailure.
    if (!sent)
        co_return std::unexpected(sent.error().message);
    co_return {};
}

QCoro::Task<> LiveSpeechAdapter::pause()
{
    const auto gateway = m_gateway;
    auto pausing = gateway->pause();
    co_await std::move(pausing);
}

QCoro::Task<std::expected<void, ServiceFailure>> LiveSpeechAdapter::resume()
{
    const auto gateway = m_gateway;
    auto resuming = gateway->resume();
    const auto resumed = co_await std::move(resuming);
    if (!resumed)
        co_return std::unexpected(serviceFailure(resumed.error()));
    co_return {};
}

QCoro::Task<> LiveSpeechAdapter::stop()
{
    // Stopping needs its own reference most, since the owner may let go of the adapter while the
    // gateway is still closing.
    const auto gateway = m_gateway;
    auto stopping = gateway->stop();
    co_await std::move(stopping);
}
