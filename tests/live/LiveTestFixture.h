#pragma once

#include "FakeBackend.h"
#include "TestRows.h"
#include "async/VirtualClock.h"
#include "backend/AuthService.h"
#include "backend/StreamTicket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Runs the event loop until `done` holds or `timeoutMs` of real time passed.
inline bool settle(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs the event loop for a while, for what must not happen.
inline void idle(int milliseconds = 100)
{
    settle([] { return false; }, milliseconds);
}

// A task started now whose result the test reads once it is there.
template<typename T> class Running {
public:
    explicit Running(QCoro::Task<T> task) : m_result(std::make_shared<std::optional<T>>())
    {
        keep(std::move(task), m_result);
    }
    bool done() const { return m_result->has_value(); }
    bool finish(int timeoutMs = 5000) const
    {
        return settle([this] { return done(); }, timeoutMs);
    }
    const T &result() const { return **m_result; }

private:
    static QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> into)
    {
        *into = co_await std::move(task);
    }
    std::shared_ptr<std::optional<T>> m_result;
};

template<> class Running<void> {
public:
    explicit Running(QCoro::Task<> task) : m_done(std::make_shared<bool>(false))
    {
        keep(std::move(task), m_done);
    }
    bool done() const { return *m_done; }
    bool finish(int timeoutMs = 5000) const
    {
        return settle([this] { return done(); }, timeoutMs);
    }

private:
    static QCoro::Task<> keep(QCoro::Task<> task, std::shared_ptr<bool> done)
    {
        co_await std::move(task);
        *done = true;
    }
    std::shared_ptr<bool> m_done;
};

// A signed-in AuthService against a fresh fake backend over loopback, with a
// keychain service of its own in the real Secret Service, and a virtual clock
// for the waits of the code under test.
class LiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.listen());
        // The origin is set on the service, not in the shared settings that
        // test processes running side by side would overwrite.
        auth = std::make_unique<AuthService>(keychain, false,
                                             [] { return QDateTime::currentDateTimeUtc(); });
        auth->setBaseURL(backend.origin());
        const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
        ASSERT_TRUE(credentials);
        const auto saved = QCoro::waitFor(auth->save(*credentials));
        ASSERT_TRUE(saved) << saved.error().description().toStdString();
    }

    void TearDown() override
    {
        // Timers still sleeping end now, so nothing waits past the test.
        clock.advance(3600);
        idle(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        (void)QCoro::waitFor(keychain.remove(QStringLiteral("device-credential")));
    }

    // A ticket as the session start obtains it.
    StreamTicket ticketFor(const QUuid &sessionID)
    {
        const auto reply = QCoro::waitFor(
            auth->request(QStringLiteral("/v1/live/ticket"),
                          QJsonObject { { QStringLiteral("sessionID"),
                                          sessionID.toString(QUuid::WithoutBraces).toUpper() } }));
        EXPECT_TRUE(reply) << reply.error().description().toStdString();
        if (!reply)
            return {};
        const auto ticket = StreamTicket::fromJson(reply->value.toObject());
        EXPECT_TRUE(ticket);
        return ticket.value_or(StreamTicket {});
    }

    FakeBackend backend;
    Keychain keychain { QStringLiteral("com.tesrano.tests.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    std::unique_ptr<AuthService> auth;
    VirtualClock clock;
};
