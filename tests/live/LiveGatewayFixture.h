/*
 * Gives live socket tests a base fixture that creates gateways, connects them to the fake backend
 * and records what their callbacks report. A test normally takes a gateway from makeGateway or
 * ready, drives it on the inherited clock, then reads events and failures. The gateways list ties
 * these together, because TearDown stops what is in it.
 */
#pragma once

#include "LiveTestFixture.h"
#include "backend/LiveGateway.h"

#include <QList>
#include <QStringList>

// Gateways against the fake backend's live socket, with every event and
// failure they report kept for the test.
class LiveGatewayTest : public LiveTest {
protected:
    void TearDown() override
    {
        // A gateway left running would report into a finished test.
        for (const auto &gateway : gateways)
            Running<void>(gateway->stop()).finish();
        gateways.clear();
        LiveTest::TearDown();
    }

    // The callbacks hold a bare pointer to the fixture, so the gateway goes into the list that
    // TearDown stops. A test that calls LiveGateway::create itself must append its gateway too.
    std::shared_ptr<LiveGateway> makeGateway()
    {
        auto gateway = LiveGateway::create(
            QUrl(backend.origin()), clock,
            [this](const SpeechEvent &event) { events.append(event); },
            [this](const QString &message) { failures.append(message); });
        gateways.append(gateway);
        return gateway;
    }

    Running<std::expected<void, GatewayFailure>>
    startConnect(LiveGateway &gateway, QSet<Track> sources = { Track::microphone, Track::system })
    {
        return Running(gateway.connect(ticketFor(sessionID).ticket, sessionID, sources));
    }

    // A gateway whose connect has succeeded, and the server end of its socket.
    std::pair<std::shared_ptr<LiveGateway>, FakeLiveConnection *> ready()
    {
        auto gateway = makeGateway();
        const auto connecting = startConnect(*gateway);
        EXPECT_TRUE(connecting.finish());
        // EXPECT does not abort, so the pair is returned even after a failed connect. Checking
        // done() first keeps result() from being read too early.
        EXPECT_TRUE(connecting.done() && connecting.result().has_value());
        return { gateway, backend.lastLiveConnection() };
    }

    QList<QJsonObject> received(FakeLiveConnection *connection, const QString &type) const
    {
        // A null connection gives an empty list, so a test fails on its expectation instead of
        // crashing.
        return connection ? connection->receivedOfType(type) : QList<QJsonObject> {};
    }

    QStringList eventTypes() const
    {
        QStringList types;
        for (const auto &event : events)
            types.append(event.type);
        return types;
    }

    QUuid sessionID = QUuid::createUuid();
    QList<SpeechEvent> events;
    QStringList failures;
    QList<std::shared_ptr<LiveGateway>> gateways;
};

// Apart from text and final the fields are fixed, so two segments built here share one id and
// revision.
inline QJsonObject segmentJson(const QString &text, bool final = true)
{
    return QJsonObject {
        { QStringLiteral("id"), QStringLiteral("6F1A4C1E-3B7D-4E59-9C0A-2D5B8E7F1A23") },
        { QStringLiteral("track"), QStringLiteral("system") },
        { QStringLiteral("startMS"), 1200 },
        { QStringLiteral("endMS"), 2400 },
        { QStringLiteral("revision"), 2 },
        { QStringLiteral("text"), text },
        { QStringLiteral("final"), final },
        { QStringLiteral("sequenceStart"), 3 },
        { QStringLiteral("sequenceEnd"), 7 },
    };
}
