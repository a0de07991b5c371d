// The views watch the model, while the engines behind it own their state:
// the saving engine the running record and which records are unsaved, the
// assistance automatic help's status. Each change an engine publishes
// reaches the model's signals once, with the model's value already new, and
// a change of the unsaved records refreshes the status menu.

#include "CaseName.h"
#include "ModelFixture.h"

#include "EventLoopWaits.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>

namespace {

const QString diskFull = QStringLiteral("The disk is full.");

SessionRecord interview()
{
    return SessionRecord(QStringLiteral("Interview"), QStringLiteral("live"),
                         QDateTime::currentDateTimeUtc());
}

TranscriptSegment finalSaying(const QString &text)
{
    TranscriptSegment segment;
    segment.text = text;
    segment.track = Track::system;
    segment.endMS = 900;
    return segment;
}

// What the engine is asked, after a running record began in an open store,
// and what the model must pass on.
struct RelayCase {
    std::string name;
    std::function<void(RecordSaving &, FakeSessionStore &)> act;
    int currentChanges;
    int unsavedChanges;
    bool unsaved;
};

void PrintTo(const RelayCase &row, std::ostream *out)
{
    *out << row.name;
}

class RecordSavingRelay : public testing::TestWithParam<RelayCase> { };

TEST_P(RecordSavingRelay, passesEachChangeOnOnce)
{
    const RelayCase &row = GetParam();
    ModelFixture fixture;
    auto model = fixture.makeModel();
    ASSERT_TRUE(settle([&] { return fixture.services.store != nullptr; }));
    RecordSaving &saving = model->recordSaving();
    saving.setCurrent(interview());
    int menuUpdates = 0;
    model->updateMenu = [&] { ++menuUpdates; };
    QSignalSpy currentChanges(model.get(), &AppModel::currentChanged);
    QSignalSpy unsavedChanges(model.get(), &AppModel::unsavedRecordsChanged);
    // The record's id and transcript revision as the model showed them when
    // it told of a change.
    std::optional<std::pair<QUuid, qint64>> seenCurrent;
    std::optional<QSet<QUuid>> seenUnsaved;
    QObject::connect(model.get(), &AppModel::currentChanged, model.get(), [&] {
        seenCurrent = std::pair(model->current()->id, model->current()->transcript.revision());
    });
    QObject::connect(model.get(), &AppModel::unsavedRecordsChanged, model.get(),
                     [&] { seenUnsaved = model->unsavedRecords(); });

    row.act(saving, *fixture.services.store);
    idle(20);

    EXPECT_EQ(currentChanges.count(), row.currentChanges);
    EXPECT_EQ(unsavedChanges.count(), row.unsavedChanges);
    EXPECT_EQ(menuUpdates, row.unsavedChanges);
    EXPECT_EQ(model->unsavedRecords().contains(saving.current()->id), row.unsaved);
    if (row.currentChanges > 0) {
        EXPECT_EQ(seenCurrent,
                  std::pair(saving.current()->id, saving.current()->transcript.revision()))
            << "told before the record changed";
    }
    if (row.unsavedChanges > 0) {
        EXPECT_EQ(seenUnsaved, saving.unsavedRecords()) << "told before the set changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RecordSavingRelay,
    testing::Values(RelayCase { "a new running record",
                                [](RecordSaving &saving, FakeSessionStore &) {
                                    saving.setCurrent(interview());
                                },
                                1, 0, false },
                    RelayCase { "a merged final",
                                [](RecordSaving &saving, FakeSessionStore &) {
                                    ASSERT_TRUE(saving.merge(finalSaying(QStringLiteral("Hello"))));
                                },
                                1, 0, false },
                    RelayCase { "a save that works changes nothing",
                                [](RecordSaving &saving, FakeSessionStore &) {
                                    saving.saveRunning(3, false);
                                },
                                0, 0, false },
                    RelayCase { "a failed save lists the record as unsaved",
                                [](RecordSaving &saving, FakeSessionStore &store) {
                                    store.failure = diskFull;
                                    saving.saveRunning(3, false);
                                },
                                0, 1, true },
                    RelayCase { "a second failure tells nothing new",
                                [](RecordSaving &saving, FakeSessionStore &store) {
                                    store.failure = diskFull;
                                    saving.saveRunning(3, false);
                                    saving.saveRunning(4, false);
                                },
                                0, 1, true },
                    RelayCase { "a save that works again takes the record back",
                                [](RecordSaving &saving, FakeSessionStore &store) {
                                    store.failure = diskFull;
                                    saving.saveRunning(3, false);
                                    store.failure.reset();
                                    saving.saveRunning(4, false);
                                },
                                0, 2, false }),
    CaseName());

// The user switches automatic help: its status, which the assistance owns,
// reaches the model once per switch, new when told.
TEST(AssistanceRelay, passesEachStatusOnOnce)
{
    ModelFixture fixture;
    auto model = fixture.makeModel(true);
    QSignalSpy changes(model.get(), &AppModel::automaticStatusChanged);
    QStringList seen;
    QObject::connect(model.get(), &AppModel::automaticStatusChanged, model.get(),
                     [&] { seen.append(model->automaticStatus()); });

    model->setAutomaticHelp(false);
    model->setAutomaticHelp(false);
    model->setAutomaticHelp(true);

    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(seen,
              QStringList({ QStringLiteral("Automatic help is off"),
                            QStringLiteral("Automatic help is off"),
                            QStringLiteral("Waiting for a completed question") }));
    EXPECT_EQ(model->automaticStatus(), model->assistance().automaticStatus());
}

} // namespace
