#pragma once

#include "EventLoopWaits.h"
#include "FakeBackend.h"
#include "ModelFixture.h"

#include "backend/AuthService.h"
#include "model/AppModel.h"
#include "model/adapters/AuthAdapter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A real application object on the virtual clock, with fake local services
// and a signed-in backend client talking to the fake backend over loopback,
// its credentials in a keyring service of its own.
class AssistTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the model and waits until its store is open.
    AppModel &makeModel();
    // A live session listening to both sources.
    void listen(AppModel &model);
    // The record a session has recorded so far.
    static SessionRecord recordWith(QList<TranscriptSegment> segments, qint64 revision = 1);
    static TranscriptSegment segment(Track track, qint64 startMS, qint64 endMS, QString text,
                                     bool final = true);

    FakeBackend backend;
    Keychain keychain { QStringLiteral("com.tesrano.tests.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    std::unique_ptr<AuthAdapter> port;
    std::unique_ptr<ModelFixture> fixture = std::make_unique<ModelFixture>();
    std::unique_ptr<AppModel> model;
};
