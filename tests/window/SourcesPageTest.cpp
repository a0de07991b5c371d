/*
 * Checks the page where the user picks and verifies what the assistant hears and sees: screen
 * source, meters, snapshot, recent transcript, participant notice and microphone device. Each test
 * changes the fake capture or screen service or the model, lets the page hear of it through
 * publish() or a model call, and reads the widgets back by their names. Widget pointers stay good
 * through publishing and language changes, which the tests rely on, but have to be looked up again
 * once the page has been left and reopened.
 */
#include "WindowFixture.h"

#include "kit/ActionButton.h"
#include "kit/SourceMeter.h"
#include "window/Banner.h"
#include "window/ScreenshotView.h"
#include "window/TextButton.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Encodes a plain image of the given size in memory, so the snapshot test needs no file. The fill
// is needed because a new QImage starts with undefined pixels.
QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes and must be open before save() can use it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes half-second segments on whole seconds: second 3 runs from 3000 to 3500 ms, so consecutive
// ones do not overlap. The id is left as the type sets it, and the transcript test depends on the
// ids being different.
TranscriptSegment segment(Track track, int second, QString text, bool final)
{
    TranscriptSegment made;
    made.track = track;
    made.startMS = second * 1000;
    made.endMS = second * 1000 + 500;
    made.text = std::move(text);
    made.final = final;
    return made;
}

// The base is complete before this constructor's body runs, so the model can already open the
// page.
struct SourcesWindow : WindowFixture {
    SourcesWindow() { model->setPage(QStringLiteral("sources")); }
};

TEST(SourcesPage, pickerListsSourcesAndKeepsTheChoiceWhenTheListIsRepublished)
{
    SourcesWindow window;
    auto *picker = window.find<QComboBox>(QStringLiteral("sources.picker"));
    auto *snapshot = window.find<ActionButton>(QStringLiteral("sources.snapshot"));
    EXPECT_TRUE(picker->isHidden());
    EXPECT_FALSE(snapshot->isEnabled());
    EXPECT_EQ(window.find<QLabel>(QStringLiteral("sources.screenStatus"))->text(),
              QStringLiteral("Not requested"));

    window.screen().listed = { { QStringLiteral("w:1"), QStringLiteral("Meet — Firefox") },
                               { QStringLiteral("d:0"), QStringLiteral("Display 1") } };
    window.screen().publish();
    EXPECT_TRUE(picker->isVisible());
    // Two sources and the "Select…" entry, which carries an empty id and moves each source down by
    // one: the second source, d:0, is at index 2.
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Select…"));
    EXPECT_EQ(picker->itemData(0).toString(), QString());
    EXPECT_EQ(picker->itemData(2).toString(), QStringLiteral("d:0"));

    // Qt sends activated() only when a user chooses, not for setCurrentIndex(), so the test does
    // both to act like a real choice.
    picker->activated(2);
    picker->setCurrentIndex(2);
    EXPECT_EQ(window.screen().chosenID, QStringLiteral("d:0"));
    EXPECT_TRUE(snapshot->isEnabled());

    // Created after the first fill, so it counts only later ones. Refilling an unchanged list
    // would disturb the choice or an open popup.
    QSignalSpy rebuilt(picker->model(), &QAbstractItemModel::rowsInserted);
    window.screen().publish();
    window.model->setMeters({ { Track::microphone, 0.3 } });
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(picker->currentIndex(), 2);

    // A choice that is no longer listed cannot be captured.
    window.screen().listed.removeLast();
    window.screen().publish();
    EXPECT_GT(rebuilt.count(), 0);
    EXPECT_FALSE(snapshot->isEnabled());
}

TEST(SourcesPage, metersAreActiveOnlyWhileAudioIsTakenAndTheirSourceIsOn)
{
    SourcesWindow window;
    auto *microphone = window.find<SourceMeter>(QStringLiteral("sources.microphoneMeter"));
    auto *system = window.find<SourceMeter>(QStringLiteral("sources.systemMeter"));
    window.model->setMeters({ { Track::microphone, 0.5 } });
    // Values are passed on whatever the phase; a track without an entry reads 0.
    EXPECT_EQ(microphone->value(), 0.5);
    EXPECT_EQ(system->value(), 0.0);
    struct Case {
        SessionPhase phase;
        bool microphoneOn;
        bool systemOn;
    };
    // The phases include some where both sources are on, so an inactive meter there is due to the
    // phase and not to a switch.
    for (const Case c :
         { Case { SessionPhase::listening, true, false },
           Case { SessionPhase::reconnecting, false, true },
           Case { SessionPhase::paused, true, true }, Case { SessionPhase::idle, true, true },
           Case { SessionPhase::starting, true, true } }) {
        // Set on the model rather than clicked. From the second case on, the phase of the case
        // before still applies here, when the page's own switches may be locked.
        window.model->setMicrophone(c.microphoneOn);
        window.model->setSystemAudio(c.systemOn);
        window.model->setPhase(c.phase);
        // The expectations come from acceptsAudio() and isActive(), so the table holds inputs
        // only, and a change in either function moves the expected result with it.
        const bool hearing = acceptsAudio(c.phase);
        EXPECT_EQ(microphone->active(), hearing && c.microphoneOn)
            << toString(c.phase).toStdString();
        EXPECT_EQ(system->active(), hearing && c.systemOn) << toString(c.phase).toStdString();
        // Source choices are locked through the whole session.
        EXPECT_EQ(window.find(QStringLiteral("sources.microphone"))->isEnabled(),
                  !isActive(c.phase));
        EXPECT_EQ(window.find(QStringLiteral("sources.choose"))->isEnabled(), !isActive(c.phase));
        EXPECT_TRUE(window.find(QStringLiteral("sources.automaticHelp"))->isEnabled());
    }
    window.capture().microphoneStateText = QStringLiteral("Authorized; verify with source meter");
    // Setting the fake's text tells nobody; this meter update is what makes the page read it
    // again.
    window.model->setMeters({});
    EXPECT_EQ(window.find<QLabel>(QStringLiteral("sources.microphoneStatus"))->text(),
              QStringLiteral("Authorized; verify with source meter"));
}

TEST(SourcesPage, snapshotShowsImageCaptionAndClearUntilCleared)
{
    SourcesWindow window;
    auto *clear = window.find<ActionButton>(QStringLiteral("sources.clear"));
    auto *image = window.find<ScreenshotView>(QStringLiteral("sources.image"));
    auto *caption = window.find<QLabel>(QStringLiteral("sources.caption"));
    EXPECT_TRUE(clear->isHidden());
    EXPECT_TRUE(image->isHidden());

    window.screen().snapshot = true;
    window.screen().image = HeldScreenshot { png({ 400, 1000 }, Qt::darkCyan), {}, {} };
    // A window title is text from outside, so markup in it must appear as typed and not as bold
    // text.
    window.screen().imageSource = QStringLiteral("<b>Meet</b>");
    window.screen().publish();
    window.settle();
    EXPECT_TRUE(clear->isVisible());
    EXPECT_TRUE(image->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("<b>Meet</b>"));
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    // A tall screenshot is 280 high and narrower than the card; a wide one
    // takes the width.
    EXPECT_EQ(image->drawnSize(image->width()), QSize(112, 280));
    EXPECT_EQ(image->height(), 280);
    // Four times as wide as high, so the width is the limit as long as the view is narrower than
    // 1120, where the height would reach 280.
    window.screen().image->png = png({ 2000, 500 }, Qt::darkCyan);
    window.screen().publish();
    window.settle();
    EXPECT_EQ(image->drawnSize(image->width()).width(), image->width());
    window.picture(QStringLiteral("sources-snapshot"));

    // No publish() by the test follows, so the click alone has to lead to the hidden widgets.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(window.screen().clears, 1);
    EXPECT_TRUE(clear->isHidden());
    EXPECT_TRUE(image->isHidden());
    EXPECT_TRUE(caption->isHidden());
}

TEST(SourcesPage, recentTranscriptShowsTheLastSixWithPartialsFaded)
{
    SourcesWindow window;
    auto *transcript = window.find(QStringLiteral("sources.transcript"));
    EXPECT_TRUE(transcript->isHidden());
    SessionRecord record;
    QList<TranscriptSegment> segments;
    // Odd numbers are the microphone, even ones the system audio, and only the tenth is not final.
    // Indexes below start at 0, so segment n is at n - 1.
    for (int i = 1; i <= 10; ++i)
        segments.append(segment(i % 2 ? Track::microphone : Track::system, i,
                                QStringLiteral("segment %1").arg(i), i != 10));
    segments[8].correctedText = QStringLiteral("corrected nine");
    record.transcript = Transcript(segments, 1);
    window.model->setCurrent(record);
    EXPECT_TRUE(transcript->isVisible());
    const auto rows = transcript->findChildren<QWidget *>(
        QRegularExpression(QStringLiteral("^sources\\.segment\\.")), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 6);
    // Captures the list by reference, so it also finds the segment appended later. It gives null
    // for a segment without a row.
    const auto shown = [&](qsizetype i) {
        return window.find(QStringLiteral("sources.segment.")
                           + segments.at(i).id.toString(QUuid::WithoutBraces));
    };
    // Index 3 is segment 4, the newest one that no longer fits: the six rows are segments 5 to 10,
    // at indexes 4 to 9.
    EXPECT_EQ(shown(3), nullptr);
    // Usable only for rows that are shown. The speaker comes first, the text second.
    const auto labels = [&](qsizetype i) { return shown(i)->findChildren<QLabel *>(); };
    EXPECT_EQ(labels(4).at(0)->text(), QStringLiteral("You"));
    EXPECT_EQ(labels(5).at(0)->text(), QStringLiteral("Meeting audio"));
    EXPECT_EQ(labels(8).at(1)->text(), QStringLiteral("corrected nine"));
    // Final rows need an opacity effect too, at 1.0, because the result of the cast is used
    // without a check.
    const auto opacity = [&](qsizetype i) {
        return static_cast<QGraphicsOpacityEffect *>(labels(i).at(1)->graphicsEffect())->opacity();
    };
    EXPECT_DOUBLE_EQ(opacity(9), 0.65);
    EXPECT_DOUBLE_EQ(opacity(8), 1.0);

    // A new segment pushes the oldest out; the rows that stay are the same
    // widgets, so a selection in them survives.
    QWidget *kept = shown(6);
    segments.append(segment(Track::microphone, 11, QStringLiteral("eleven"), true));
    record.transcript = Transcript(segments, 2);
    window.model->setCurrent(record);
    EXPECT_EQ(shown(4), nullptr);
    EXPECT_EQ(shown(6), kept);
    EXPECT_NE(shown(10), nullptr);
}

TEST(SourcesPage, participantNoticeIsCopiedInTheCurrentLanguage)
{
    SourcesWindow window;
    auto *copy = window.find<TextButton>(QStringLiteral("sources.copyNotice"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(
        QStringLiteral("With your permission, I would like to use an AI assistant")));
    // The same button is clicked again, so the notice has to be chosen at the click and not when
    // the page is built.
    window.model->setLocale(QStringLiteral("ar"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("بإذنكم")));
    // The sharing text says plainly that other programs can still see the panel.
    window.model->setLocale(QStringLiteral("en"));
    EXPECT_TRUE(
        window.find<QLabel>(QStringLiteral("sources.sharingText"))
            ->text()
            .contains(QStringLiteral("cannot keep the panel out of other programs' capture")));
}

// The microphone's device is named where the user checks the sources and in
// the notice of a changed device, as text from outside that keeps its own
// direction in either language; a page opened anew asks for it again, and
// with no microphone on the server both say so and what to do.
TEST(SourcesPage, namesTheMicrophonesDeviceHereAndInTheDeviceNotice)
{
    SourcesWindow window;
    auto *device = window.find<QLabel>(QStringLiteral("sources.microphoneDevice"));
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isHidden()) << "named before the server answered";

    // The answer alone does not reach the open page. Leaving and reopening it asks again, and the
    // label is then looked up anew because the old pointer belongs to the page that was left.
    window.capture().microphoneDeviceAnswer = std::optional(QStringLiteral("USB Headset"));
    window.model->setPage(QStringLiteral("library"));
    window.model->setPage(QStringLiteral("sources"));
    device = window.find<QLabel>(QStringLiteral("sources.microphoneDevice"));
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isVisible());
    // U+2068 and U+2069 isolate the name, so its direction neither follows nor disturbs the text
    // around it.
    EXPECT_EQ(device->text(), QStringLiteral("Microphone: \u2068USB Headset\u2069"));
    window.model->setLocale(QStringLiteral("ar"));
    EXPECT_EQ(device->text(), QStringLiteral("الميكروفون: \u2068USB Headset\u2069"));
    window.picture(QStringLiteral("sources-microphone-device-ar"));
    window.model->setLocale(QStringLiteral("en"));

    // An empty optional is an answer too, that there is no microphone. It differs from the start
    // of the test, where no answer had come and the label stayed hidden.
    window.capture().microphoneDeviceAnswer = std::optional<QString>();
    window.model->tellAudioChanged();
    const QString none
        = QStringLiteral("No microphone found. Connect one, or turn off the microphone.");
    EXPECT_EQ(device->text(), none);
    EXPECT_EQ(window.find<Banner>(QStringLiteral("window.notice"))->text(),
              QStringLiteral("Audio device changed. Check the sources, then resume.\n") + none);
    window.picture(QStringLiteral("sources-no-microphone"));

    // A device plugged in and named later renames the notice still shown.
    window.capture().microphoneDeviceAnswer = std::optional(QStringLiteral("Studio Mic"));
    // Only the device is asked for again, yet the notice's last line must change while its first
    // line stays.
    window.model->refreshMicrophoneDevice();
    EXPECT_EQ(window.model->notice(),
              QStringLiteral("Audio device changed. Check the sources, then resume.\n"
                             "Microphone: \u2068Studio Mic\u2069"));
    // The notice stays English in every language, its device line with it,
    // while the page names the device in the interface's language.
    window.model->setLocale(QStringLiteral("ar"));
    // Raised again under the Arabic locale, so the English text is that of a new notice and not
    // one left from before.
    window.model->tellAudioChanged();
    EXPECT_EQ(window.model->notice(),
              QStringLiteral("Audio device changed. Check the sources, then resume.\n"
                             "Microphone: \u2068Studio Mic\u2069"));
    EXPECT_EQ(device->text(), QStringLiteral("الميكروفون: \u2068Studio Mic\u2069"));
}

} // namespace
