/*
 * Sets up a session model on fake services and a clock the test moves by hand, so that a session
 * can be driven step by step. SessionModel notes assistance calls as text in `calls` and passes
 * made-up audio failures to the capture's handlers. SessionFixture fills in services and
 * preferences first, and makeSession then builds the model on them. A test inspects the model and
 * the services afterwards.
 */
#pragma once

#include "ModelFixture.h"

#include "PulseAudioError.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The real session operations with the assistance operations they call
// recorded instead.
class SessionModel final : public AppModel {
public:
    using AppModel::AppModel;

    std::vector<QString> calls;

    void practice() override { calls.push_back(QStringLiteral("practice")); }
    void cancelAnswer() override { calls.push_back(QStringLiteral("cancelAnswer")); }
    void checkAutomaticHelp(bool requested) override
    {
        calls.push_back(requested ? QStringLiteral("check requested") : QStringLiteral("check"));
    }
    void answerNow() override { calls.push_back(QStringLiteral("answerNow")); }

    // Compares whole entries: after one plain and one requested check, the count of "check" is 1,
    // not 2.
    qsizetype count(const QString &call) const
    {
        return std::count(calls.begin(), calls.end(), call);
    }
    void failComputerAudio(qint64 code)
    {
        capture().onFailure(AudioSourceFailure { PulseAudioError::domain, code });
    }
    void failMicrophone(qint64 code)
    {
        capture().onMicrophoneFailure(AudioSourceFailure { PulseAudioError::domain, code });
    }
};

// A model that is ready to listen: audio set up and allowed, consent given,
// both sources chosen, a real account signed in and the store open.
class SessionFixture : public ModelFixture {
public:
    SessionFixture()
    {
        services.microphoneAuthorized = true;
        services.captureAuthorized = true;
        services.liveClock = &clock;
        storePreferences({ { QStringLiteral("audioSetup.v1.complete"), true },
                           { QStringLiteral("quickListeningConsent.v1"), true },
                           { QStringLiteral("onboarding.v2.complete"), true } });
    }

    // Tickers and drains still asleep wake, find their model gone and end.
    ~SessionFixture() { clock.advance(3600); }

    // Declare the fixture before the model in a test. The model is then destroyed first, and the
    // clock advance in the destructor finds it gone.
    std::unique_ptr<SessionModel> makeSession(const QString &mode = QStringLiteral("live"),
                                              bool openStore = true)
    {
        auto model = std::make_unique<SessionModel>(
            AppModelEnvironment { clock, *settings, services, taskbar });
        if (openStore)
            settle();
        services.auth->realAccount = true;
        model->setMode(mode);
        model->setAcknowledged(true);
        model->setMicrophone(true);
        model->setSystemAudio(true);
        return model;
    }

    static void settle() { QCoreApplication::processEvents(); }

    FakeLiveSpeech &live(std::size_t index) { return *services.lives.at(index); }
    // Counts saves, not records: one record saved twice gives 2.
    std::size_t savesOf(const QUuid &id) const
    {
        return std::count_if(services.store->saved.begin(), services.store->saved.end(),
                             [&](const SessionRecord &record) { return record.id == id; });
    }
};

// The default id is made anew at each call, so two calls without an id give two separate segments.
// Pass the same id to send another revision of one segment.
inline SpeechEvent transcriptEvent(const QString &text, bool final, qint64 revision = 1,
                                   QUuid id = QUuid::createUuid())
{
    TranscriptSegment segment;
    segment.id = id;
    segment.track = Track::system;
    segment.startMS = 0;
    segment.endMS = 1000;
    segment.revision = revision;
    segment.text = text;
    segment.final = final;
    SpeechEvent event;
    event.type = QStringLiteral("transcript");
    event.segment = segment;
    return event;
}
