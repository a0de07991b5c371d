#include "SessionFixture.h"

namespace {

const QString droppedNotice
    = QStringLiteral("Some audio was dropped. The transcript may have gaps.");

void deliver(SessionFixture &fixture, quint64 sequence)
{
    fixture.services.capture->deliver(AudioFrame(
        Track::microphone, sequence, 1000.0 + 0.02 * double(sequence), QByteArray(960, '\0')));
}

TEST(DroppedAudio, EachNewDropDuringTheSessionShowsTheNoticeAndEarlierDropsDoNot)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // Dropped during an earlier capture: not this session's loss.
    fixture.services.capture->dropped = 4;
    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    // The start's own notice is out of the way.
    model->setNotice(std::nullopt);

    deliver(fixture, 1);
    EXPECT_EQ(model->notice(), std::nullopt);

    fixture.services.capture->dropped = 6;
    deliver(fixture, 4);
    EXPECT_EQ(model->notice(), droppedNotice);

    // Dismissed, it stays away until audio goes missing again.
    model->setNotice(std::nullopt);
    deliver(fixture, 5);
    EXPECT_EQ(model->notice(), std::nullopt);
    fixture.services.capture->dropped = 7;
    deliver(fixture, 7);
    EXPECT_EQ(model->notice(), droppedNotice);
}

} // namespace
