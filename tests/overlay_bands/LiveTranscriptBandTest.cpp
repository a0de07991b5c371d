/*
 * Feeds segments and meter levels to a live transcript band and reads the result back from its
 * child widgets: texts, places, scroll position, colours and pixels. Tests change a Transcript, or
 * the input that points to it, turn that input into a state with liveTranscriptState and hand it
 * to the band's sync. They then let the event loop run before they look, because layouts settle in
 * posted events. The fixture begins with 45 final segments for a band that shows 30, so one more
 * line pushes the oldest out. Where events are counted, a first sync comes before the counting, so
 * that building the rows is not measured.
 */
#include "overlay/transcript/LiveTranscriptBand.h"
#include "BuildPaths.h"

#include "kit/Theme.h"
#include "overlay/transcript/LevelBar.h"
#include "overlay/transcript/TranscriptList.h"

#include "EventCount.h"
#include "EventLoopWaits.h"
#include "overlay/common/MarkedTextRow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Keeps the first of the two texts it is offered; the test of the Arabic panel has a counterpart
// that keeps the second.
const Translate english = [](const QString &text, const QString &) { return text; };

TranscriptSegment segment(int number, bool final = true)
{
    TranscriptSegment s;
    // The number fills the last twelve digits of the id, padded with zeros, so the same number
    // gives the same id and different numbers give different ones.
    s.id = QUuid::fromString(
        QStringLiteral("00000000-0000-0000-0000-%1").arg(number, 12, 10, QLatin1Char('0')));
    // Numbers divisible by three belong to the system track: 45 and 48 do, while 46 and 47 are the
    // microphone's.
    s.track = number % 3 == 0 ? Track::system : Track::microphone;
    // Rising numbers follow each other without overlap: 45 runs from 45000 to 45900 ms and 46
    // starts at 46000.
    s.startMS = number * 1000;
    s.endMS = s.startMS + 900;
    s.text = QStringLiteral("Sentence %1 of the interview as it was heard").arg(number);
    s.final = final;
    return s;
}

class LiveTranscriptBandTest : public testing::Test {
protected:
    LiveTranscriptBandTest()
    {
        Theme::apply(&root, ColorScheme::dark);
        // The root has no layout of its own making here, so the band is given its size by hand; a
        // test that resizes the root must resize the band as well.
        root.resize(420, LiveTranscriptBand::height);
        band = new LiveTranscriptBand(&root);
        band->resize(root.size());
        root.show();
        // These are 15 more than the row limit, so the first sync shows Sentence 16 to Sentence
        // 45.
        for (int i = 1; i <= 45; ++i)
            (void)transcript.merge(segment(i));
        // The input holds a pointer, so later merges into the transcript reach the next sync
        // without setting it again.
        input.transcript = &transcript;
        input.phase = SessionPhase::listening;
        input.meters = { { Track::microphone, 0.6 } };
    }

    void sync()
    {
        band->sync(liveTranscriptState(input, english));
        idle(30);
        // On a loaded machine one pass can outlast the wait, and the layouts
        // it posts run only in the passes after it.
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
    }

    QList<QLabel *> rowTexts() const
    {
        // Lines are recognised by how their text begins. Labels with other words are left out, and
        // so is a line that a test has reworded, such as "Tell me".
        QList<QLabel *> texts;
        for (QLabel *label : band->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("Sentence")) && label->isVisible())
                texts.append(label);
        // In the order they show, top to bottom.
        std::sort(texts.begin(), texts.end(), [this](QLabel *a, QLabel *b) {
            // A label's own y counts from its parent widget, so both positions are mapped to the
            // band before they are compared.
            return a->mapTo(band, QPoint()).y() < b->mapTo(band, QPoint()).y();
        });
        return texts;
    }

    // The rows as they show, top to bottom.
    QList<MarkedTextRow *> rows() const
    {
        // Hidden rows are included here, unlike in rowTexts. The order findChildren gives need not
        // be the order on screen, hence the sort.
        QList<MarkedTextRow *> rows = band->findChildren<MarkedTextRow *>();
        std::sort(rows.begin(), rows.end(),
                  [](MarkedTextRow *a, MarkedTextRow *b) { return a->y() < b->y(); });
        return rows;
    }

    QScrollArea *scrollArea() const { return band->findChild<QScrollArea *>(); }

    // Each row fills the list's width at the height it asks for at that
    // width, one gap below the row before it, and the list holds them all.
    void expectStacked() const
    {
        const QWidget *list = scrollArea()->widget();
        int top = 0;
        for (const MarkedTextRow *row : rows()) {
            EXPECT_EQ(row->geometry(),
                      QRect(0, top, list->width(), row->heightForWidth(list->width())))
                << row->text()->property("text").toString().toStdString();
            // The bottom of a QRect is its last pixel, one less than top plus height. A row at 0
            // with a height of 20 ends at 19, so with a gap of 4 the next would have to start at
            // 24.
            top = row->geometry().bottom() + 1 + TranscriptList::spacing;
        }
        // After the last row, top already includes a gap that no row follows, so it is taken off
        // again. The list may be taller than its rows but not shorter.
        EXPECT_GE(list->height(), top - TranscriptList::spacing);
    }

    QScrollBar *scrollBar() const
    {
        return band->findChild<QScrollArea *>(QStringLiteral("overlay.liveTranscript.list"))
            ->verticalScrollBar();
    }

    QWidget root;
    // A child of root, which deletes it.
    LiveTranscriptBand *band = nullptr;
    Transcript transcript;
    LiveTranscriptInput input;
};

TEST_F(LiveTranscriptBandTest, ShowsThirtyRowsAndScrollsOnlyWhenTheRevisionChanges)
{
    sync();
    ASSERT_EQ(rowTexts().size(), 30);
    EXPECT_EQ(scrollBar()->value(), 0) << "the first showing does not scroll";

    TranscriptSegment growing = segment(46, false);
    ASSERT_TRUE(transcript.merge(growing));
    const qint64 revision = transcript.revision();
    sync();
    EXPECT_EQ(transcript.revision(), revision);
    // Back to the top, so that a scroll made by the next sync would show as a change.
    scrollBar()->setValue(0);
    growing.text += QStringLiteral(" and more");
    // This counts the versions of one segment: 2 for the longer partial, 3 for the final text. It
    // is not the transcript's revision compared above.
    growing.revision = 2;
    ASSERT_TRUE(transcript.merge(growing));
    sync();
    EXPECT_EQ(scrollBar()->value(), 0) << "a growing partial does not scroll";
    QLabel *partialLabel = rowTexts().back();
    // A partial line shows with a space and an ellipsis after its text. Once final it shows the
    // bare text, which is why the later check compares with growing.text itself.
    EXPECT_TRUE(partialLabel->text().endsWith(QStringLiteral(" …")));

    growing.final = true;
    growing.revision = 3;
    ASSERT_TRUE(transcript.merge(growing));
    sync();
    // With nothing to scroll, value and maximum would both be 0 and the next check would pass
    // without any scrolling.
    ASSERT_GT(scrollBar()->maximum(), 0);
    EXPECT_EQ(scrollBar()->value(), scrollBar()->maximum())
        << "a new final segment scrolls to the bottom";
    EXPECT_EQ(rowTexts().back(), partialLabel) << "the row keeps its widget when it turns final";
    EXPECT_EQ(partialLabel->text(), growing.text);
    EXPECT_EQ(rowTexts().size(), 30);
    // There are 46 segments for 30 rows now, so the first one shown is 17. The space after the
    // number keeps it from matching a longer number such as 170.
    EXPECT_TRUE(rowTexts().front()->text().startsWith(QStringLiteral("Sentence 17 ")));

    // Saving an image does not create its directory, so that is done first. The test checks only
    // that the picture is written, not what it shows.
    QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
    EXPECT_TRUE(
        root.grab().save(build_paths::artifact(QStringLiteral("live_transcript_band.png"))));
}

// Lines arrive every second or so for the whole interview: each one must stay
// inside the band, whose height never changes, and at the row limit reuse
// the row that left rather than build a new one.
TEST_F(LiveTranscriptBandTest, ANewLineLaysOutOnlyTheBandAndReusesTheRowThatLeft)
{
    // The fixture's band stands alone in its root. Here it shares a layout with a wrapping label,
    // so a layout request that leaves the band has a panel to reach.
    QWidget panel;
    Theme::apply(&panel, ColorScheme::dark);
    auto *layout = new QVBoxLayout(&panel);
    auto *other = new QLabel(QStringLiteral("An answer above the transcript, long enough to "
                                            "wrap over more than one line of the panel"));
    other->setWordWrap(true);
    layout->addWidget(other);
    auto *line = new LiveTranscriptBand;
    layout->addWidget(line);
    panel.resize(420, 320);
    panel.show();
    // The first showing lays the panel out, in steps that a loaded machine
    // spreads out: counting begins once it has had none for a while.
    EventCount firstShowing { QEvent::LayoutRequest };
    firstShowing.watch(&panel);
    line->sync(liveTranscriptState(input, english));
    // Starting from -1 makes the loop wait at least once, and it ends after a wait that brought no
    // new request. With counts of 3, 5 and 7 it waits three times, the last time without a change.
    for (int seen = -1; seen != firstShowing.count;) {
        seen = firstShowing.count;
        idle(100);
    }
    ASSERT_EQ(line->findChildren<MarkedTextRow *>().size(), 30);

    // A second counter starts at zero, so the requests of the first showing stay out of the check.
    EventCount requests { QEvent::LayoutRequest };
    requests.watch(&panel);
    const auto rows = line->findChildren<MarkedTextRow *>();
    // The rows are remembered by address, to tell a reused row from a new one.
    const QSet<MarkedTextRow *> before(rows.begin(), rows.end());
    for (int number = 46; number <= 48; ++number) {
        ASSERT_TRUE(transcript.merge(segment(number)));
        line->sync(liveTranscriptState(input, english));
        idle(30);
    }
    EXPECT_EQ(requests.count, 0) << "a new line lays out the panel again";
    const auto after = line->findChildren<MarkedTextRow *>();
    // The count is checked besides the addresses, since all_of alone would also pass if rows had
    // gone missing.
    EXPECT_EQ(after.size(), 30);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [&](MarkedTextRow *row) {
        return before.contains(row);
    })) << "the rows are built anew at the limit";

    QScrollBar *bar = line->findChild<QScrollArea *>()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest line is still followed";
    QLabel *newest = nullptr;
    for (QLabel *label : line->findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("Sentence 48 ")) && label->isVisible())
            newest = label;
    ASSERT_TRUE(newest);
    QWidget *viewport = line->findChild<QScrollArea *>()->viewport();
    // The point at the label's full height is its lower edge. Mapped to the viewport it may not
    // lie below the viewport's own height, or the line would be cut off.
    EXPECT_LE(newest->mapTo(viewport, QPoint(0, newest->height())).y(), viewport->height())
        << "the newest line shows whole";
}

TEST_F(LiveTranscriptBandTest, ASelectionStaysWithItsLineAndLeavesWithIt)
{
    sync();
    const QList<QLabel *> texts = rowTexts();
    ASSERT_EQ(texts.size(), 30);
    // Sentence 16 is the oldest line shown and leaves with the next one. Index 4 is Sentence 20,
    // which stays.
    QLabel *leaving = texts.first();
    QLabel *staying = texts.at(4);
    ASSERT_TRUE(leaving->text().startsWith(QStringLiteral("Sentence 16 ")));
    // The first eight characters are the word "Sentence", with which the new line begins too. A
    // selection left on the reused widget would therefore still fit the new text and has to be
    // ruled out.
    leaving->setSelection(0, 8);
    staying->setSelection(0, 8);

    ASSERT_TRUE(transcript.merge(segment(46)));
    sync();
    EXPECT_TRUE(leaving->text().startsWith(QStringLiteral("Sentence 46 ")))
        << "the widget of the line that left shows the new one";
    EXPECT_FALSE(leaving->hasSelectedText()) << "the new line took the old line's selection";
    EXPECT_EQ(staying->selectedText(), QStringLiteral("Sentence"));
}

TEST_F(LiveTranscriptBandTest, AfterANewLineAGrowingPartialLineIsNotFollowed)
{
    sync();
    ASSERT_TRUE(transcript.merge(segment(46)));
    sync();
    ASSERT_GT(scrollBar()->maximum(), 0);
    // This is the position to hold: the partial line below makes the maximum grow past it.
    const int bottom = scrollBar()->value();
    ASSERT_EQ(bottom, scrollBar()->maximum()) << "the new final line is scrolled to";

    // The next remark starts as a partial line and grows over several lines;
    // the revision stays.
    TranscriptSegment partial = segment(47, false);
    ASSERT_TRUE(transcript.merge(partial));
    sync();
    for (int revision = 2; revision <= 4; ++revision) {
        partial.text += QStringLiteral(" and then the interviewer kept on talking about the team");
        partial.revision = revision;
        ASSERT_TRUE(transcript.merge(partial));
        sync();
    }
    // If the list had hardly grown, staying put and following would look the same. More than 40
    // pixels of growth keeps the two apart in the next check.
    EXPECT_GT(scrollBar()->maximum(), bottom + 40) << "the partial line grew the list";
    EXPECT_EQ(scrollBar()->value(), bottom) << "the list stays where the new line put it";
}

TEST_F(LiveTranscriptBandTest, ANewLineIsInViewAtOnceEvenWhenAPartialFollowsBeforeTheLayoutRuns)
{
    sync();
    ASSERT_TRUE(transcript.merge(segment(46)));
    // The band's own sync is called here, without the fixture's wait, so no events run between the
    // two updates. The scroll to 46 has to hold although 47 is the last row by the time the layout
    // runs.
    band->sync(liveTranscriptState(input, english));
    ASSERT_TRUE(transcript.merge(segment(47, false)));
    band->sync(liveTranscriptState(input, english));
    idle(30);

    QLabel *line = nullptr;
    for (QLabel *label : rowTexts())
        if (label->text().startsWith(QStringLiteral("Sentence 46 ")))
            line = label;
    ASSERT_TRUE(line);
    QWidget *viewport = band->findChild<QScrollArea *>()->viewport();
    // The label's rectangle in the viewport's coordinates, where a negative top would mean that
    // the line is partly scrolled out above.
    const QRect shown(line->mapTo(viewport, QPoint(0, 0)), line->size());
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), viewport->height()) << "the new final line shows whole";
}

// A line comes every second or so: at the row limit the new final line takes
// the row of the line that left, and only that row is measured anew. The
// others move up whole, and a list that keeps its height leaves the scroll
// area's layout alone.
TEST_F(LiveTranscriptBandTest, ANewFinalLineMeasuresOnlyItsRowAndMovesTheOthers)
{
    sync();
    ASSERT_EQ(rows().size(), 30);
    QWidget *list = scrollArea()->widget();
    const int listHeight = list->height();
    EventCount resized { QEvent::Resize };
    EventCount laidOut { QEvent::LayoutRequest };
    for (MarkedTextRow *row : rows()) {
        // The row and its text label are watched separately, since a label can change size inside
        // a row that keeps its own.
        resized.watch(row);
        resized.watch(row->text());
    }
    laidOut.watch(scrollArea());
    laidOut.watch(scrollArea()->viewport());

    for (int number = 46; number <= 48; ++number) {
        ASSERT_TRUE(transcript.merge(segment(number)));
        sync();
    }
    EXPECT_EQ(resized.count, 0) << "rows of an unchanged height were resized";
    EXPECT_EQ(laidOut.count, 0) << "the scroll area laid the list out again";
    EXPECT_EQ(list->height(), listHeight);
    expectStacked();
    EXPECT_TRUE(rows().back()->text()->property("text").toString().startsWith(
        QStringLiteral("Sentence 48 ")));
    EXPECT_EQ(scrollBar()->value(), scrollBar()->maximum());
}

// A partial line grows word by word, many times a second: while it keeps its
// height only its own text is drawn again; once it wraps onto another line
// the rows below it move down by what it grew, and the rows above stay.
TEST_F(LiveTranscriptBandTest, AGrowingPartialLineTouchesOnlyItsRowUntilItNeedsMoreRoom)
{
    sync();
    // Spoken while the last final line was, so it sits above it.
    TranscriptSegment partial = segment(46, false);
    // Segment 44 starts at 44000 ms and 45 at 45000, so this start puts the partial between them.
    // With Sentence 16 gone, 17 to 44 fill indexes 0 to 27, the partial is at 28 and Sentence 45
    // at 29.
    partial.startMS = 44'500;
    partial.endMS = 44'600;
    partial.text = QStringLiteral("Tell me");
    ASSERT_TRUE(transcript.merge(partial));
    sync();
    const QList<MarkedTextRow *> before = rows();
    ASSERT_EQ(before.size(), 30);
    MarkedTextRow *growing = before.at(28);
    ASSERT_EQ(growing->text()->property("text").toString(), QStringLiteral("Tell me …"));
    // The rectangles are copied now because the same row widgets are compared with them after the
    // partial line has grown.
    QList<QRect> places;
    for (const MarkedTextRow *row : before)
        places.append(row->geometry());
    const int listHeight = scrollArea()->widget()->height();

    EventCount moved { QEvent::Move, QEvent::Resize };
    EventCount painted { QEvent::Paint };
    EventCount laidOut { QEvent::LayoutRequest };
    for (MarkedTextRow *row : before) {
        moved.watch(row);
        moved.watch(row->text());
        // The growing line has to be drawn again, so its label is left out of the paint count
        // only; its moves and size changes still count.
        if (row != growing)
            painted.watch(row->text());
    }
    laidOut.watch(scrollArea());
    laidOut.watch(scrollArea()->viewport());
    // Both additions are short enough to stay on the same line at this width, so each sync should
    // change the text and nothing else.
    for (const QString &more : { QStringLiteral(" about"), QStringLiteral(" a project") }) {
        partial.text += more;
        ++partial.revision;
        ASSERT_TRUE(transcript.merge(partial));
        sync();
    }
    EXPECT_EQ(growing->text()->property("text").toString(),
              QStringLiteral("Tell me about a project …"));
    EXPECT_EQ(moved.count, 0) << "a row moved or changed size";
    EXPECT_EQ(painted.count, 0) << "another row was drawn again";
    EXPECT_EQ(laidOut.count, 0) << "the scroll area laid the list out again";
    // This compares pointers: the same widgets in the same order.
    EXPECT_EQ(rows(), before);

    partial.text += QStringLiteral(" you led, and then what you would do differently if you "
                                   "started that project over today");
    ++partial.revision;
    ASSERT_TRUE(transcript.merge(partial));
    sync();
    const int grown = growing->height() - places.at(28).height();
    ASSERT_GT(grown, 0) << "the partial line wraps";
    EXPECT_EQ(rows(), before);
    // Only index 29 lies below the growing row and moves by the added height. The growing row
    // keeps its top too, because it grows downwards.
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(before.at(i)->geometry().top(), places.at(i).top() + (i > 28 ? grown : 0))
            << "row " << i;
    EXPECT_EQ(scrollArea()->widget()->height(), listHeight + grown);
    expectStacked();

    // A narrower panel wraps every row anew.
    root.resize(300, LiveTranscriptBand::height);
    // Only the width changes, from 420 to 300, so expectStacked now asks each row for its height
    // at a narrower list.
    band->resize(root.size());
    sync();
    expectStacked();
}

TEST_F(LiveTranscriptBandTest, EachSyncShowsTheLevelsItBringsAndALevelAloneRedrawsOnlyItsBar)
{
    const auto bar = [this](const char *name) {
        return band->findChild<LevelBar *>(QString::fromLatin1(name));
    };
    LevelBar *microphone = bar("overlay.liveTranscript.microphone");
    LevelBar *system = bar("overlay.liveTranscript.system");
    ASSERT_TRUE(microphone && system);
    sync();
    // Levels count in thousandths of the meter's value, so 0.6 becomes 600. A track without a
    // meter in the input shows 0, as the system does here.
    EXPECT_EQ(microphone->level(), 600) << "the first sync shows its levels";
    EXPECT_EQ(system->level(), 0);
    input.meters = { { Track::microphone, 0.2 }, { Track::system, 0.9 } };
    sync();
    EXPECT_EQ(microphone->level(), 200) << "a later sync shows its levels too";
    EXPECT_EQ(system->level(), 900);

    // The system level alone moves: the microphone's bar keeps its pixels.
    const QImage before = microphone->grab().toImage();
    input.meters = { { Track::microphone, 0.2 }, { Track::system, 0.4 } };
    // Only the meters of the state are passed on, without its lines. The microphone's 0.2 is the
    // same as before, so just the system's bar has something new to show.
    band->syncMeters(liveTranscriptState(input, english).meters);
    idle(30);
    EXPECT_EQ(system->level(), 400);
    EXPECT_EQ(microphone->grab().toImage(), before);
    const QImage filled = microphone->grab().toImage();
    const QColor accent = Theme::forScheme(ColorScheme::dark).accent;
    // At 200 of 1000 the accent covers about the first fifth of the bar. The pixel at 2 lies
    // inside it and the one two from the end lies well beyond it.
    EXPECT_EQ(filled.pixelColor(2, filled.height() / 2), accent)
        << "the level fills from the start";
    EXPECT_NE(filled.pixelColor(filled.width() - 2, filled.height() / 2), accent)
        << "and stops at its value";
}

TEST_F(LiveTranscriptBandTest, TheBarsTakeTheNewSchemesColoursWhenTheSchemeChanges)
{
    // Half full, so that one pixel near each end shows the filled part and the track.
    input.meters = { { Track::microphone, 0.5 } };
    sync();
    auto *microphone
        = band->findChild<LevelBar *>(QStringLiteral("overlay.liveTranscript.microphone"));
    ASSERT_TRUE(microphone);
    const auto colours = [microphone] {
        const QImage drawn = microphone->grab().toImage();
        const int middle = drawn.height() / 2;
        return std::pair { drawn.pixelColor(2, middle),
                           drawn.pixelColor(drawn.width() - 3, middle) };
    };
    // The fixture starts in the dark scheme, so light comes first and both rounds are real
    // changes.
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        Theme::apply(&root, scheme);
        // No sync follows the change of scheme: the bars have to take the new colours by
        // themselves.
        idle(30);
        const Theme theme = Theme::forScheme(scheme);
        const auto [filled, track] = colours();
        EXPECT_EQ(filled, theme.accent) << "filled part, scheme " << int(scheme);
        // The track beyond the level: the text colour, faint, over what lies
        // behind the bar (here the window's background).
        const double a = LevelBar::trackOpacity;
        // Ordinary blending of one colour channel. With an opacity of 0.2, text at 1.0 over a
        // background of 0.1 gives 0.2 + 0.08 = 0.28.
        const auto blend = [a](double text, double behind) { return a * text + (1 - a) * behind; };
        // Each channel is compared as a fraction from 0 to 1. The tolerance of 0.01 covers
        // rounding to whole colour steps, one of which is 1/255 or about 0.004.
        for (const auto &[drawn, wanted] :
             { std::pair { track.redF(), blend(theme.text.redF(), theme.background.redF()) },
               { track.greenF(), blend(theme.text.greenF(), theme.background.greenF()) },
               { track.blueF(), blend(theme.text.blueF(), theme.background.blueF()) } })
            EXPECT_NEAR(drawn, wanted, 0.01) << "the track, scheme " << int(scheme);
    }
}

// A line's text shows in the secondary colour while its segment is partial
// and in the text colour once final, whichever widget showed which line
// before; a new scheme recolours every line and its speaker.
TEST_F(LiveTranscriptBandTest, EachLineTakesTheColourOfItsStateAndOfTheScheme)
{
    // Looks the line up anew at each call, because a number can move to another widget when lines
    // leave. It gives null if the line is not shown.
    const auto textOf = [this](int number) -> QLabel * {
        for (QLabel *label : rowTexts())
            if (label->text().startsWith(QStringLiteral("Sentence %1 ").arg(number)))
                return label;
        return nullptr;
    };
    const auto colourOf
        = [](const QLabel *label) { return label->palette().color(QPalette::WindowText); };
    const auto speakersOf = [this] {
        QList<QColor> colours;
        for (const MarkedTextRow *row : band->findChildren<MarkedTextRow *>())
            colours.append(row->marker()->palette().color(QPalette::WindowText));
        return colours;
    };
    sync();
    const Theme dark = Theme::forScheme(ColorScheme::dark);
    // The oldest line shown; its widget goes to 46 in the next sync.
    QLabel *leaving = textOf(16);
    ASSERT_TRUE(leaving);
    ASSERT_EQ(colourOf(leaving), dark.text);

    TranscriptSegment next = segment(46, false);
    ASSERT_TRUE(transcript.merge(next));
    sync();
    // The widget last showed a final line, so a colour left over from that line would fail the
    // next check.
    ASSERT_EQ(textOf(46), leaving) << "the widget of the line that left shows the new one";
    EXPECT_EQ(colourOf(leaving), dark.secondary) << "a partial line";

    next.final = true;
    next.revision = 2;
    ASSERT_TRUE(transcript.merge(next));
    sync();
    EXPECT_EQ(colourOf(textOf(46)), dark.text) << "the same line once final";

    // With 46 final and 47 partial, the change of scheme meets lines in both states.
    TranscriptSegment growing = segment(47, false);
    ASSERT_TRUE(transcript.merge(growing));
    sync();
    Theme::apply(&root, ColorScheme::light);
    sync();
    const Theme light = Theme::forScheme(ColorScheme::light);
    EXPECT_EQ(colourOf(textOf(47)), light.secondary) << "a partial line, light scheme";
    for (const QLabel *text : rowTexts()) {
        // The partial line has the secondary colour, checked just above, so it is left out of the
        // check for the text colour.
        if (text == textOf(47))
            continue;
        EXPECT_EQ(colourOf(text), light.text) << text->text().toStdString();
    }
    for (const QColor &speaker : speakersOf())
        EXPECT_EQ(speaker, light.accent);
}

// A screen reader meets each bar as a progress bar with its source's name,
// whose value follows every sync.
TEST_F(LiveTranscriptBandTest, AScreenReaderReadsEachBarsNameAndLevel)
{
    input.meters = { { Track::microphone, 0.6 }, { Track::system, 0.25 } };
    sync();
    // The number counts in thousandths while the spoken value is a percentage: a meter of 0.25 is
    // read as 250 by the value interface and as "25%" in words.
    const struct {
        const char *objectName;
        const char *accessibleName;
        int level;
        const char *spoken;
    } bars[] = {
        { "overlay.liveTranscript.microphone", "Microphone level", 600, "60%" },
        { "overlay.liveTranscript.system", "Computer audio level", 250, "25%" },
    };
    for (const auto &bar : bars) {
        auto *widget = band->findChild<LevelBar *>(QString::fromLatin1(bar.objectName));
        ASSERT_TRUE(widget) << bar.objectName;
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(widget);
        // Both pointers are checked first, since a widget can have an accessible element that
        // offers no value interface.
        ASSERT_TRUE(element && element->valueInterface()) << bar.objectName;
        EXPECT_EQ(element->role(), QAccessible::ProgressBar) << bar.objectName;
        EXPECT_EQ(element->text(QAccessible::Name), QString::fromLatin1(bar.accessibleName));
        EXPECT_EQ(element->valueInterface()->currentValue().toInt(), bar.level);
        EXPECT_EQ(element->valueInterface()->minimumValue().toInt(), 0);
        EXPECT_EQ(element->valueInterface()->maximumValue().toInt(), LevelBar::steps);
        EXPECT_EQ(element->text(QAccessible::Value), QString::fromLatin1(bar.spoken));
    }

    input.meters = { { Track::microphone, 0.05 } };
    // The level also has to reach the accessible value by this shorter way, without a full sync:
    // 0.05 becomes 50, and the name stays.
    band->syncMeters(liveTranscriptState(input, english).meters);
    QAccessibleInterface *microphone = QAccessible::queryAccessibleInterface(
        band->findChild<LevelBar *>(QStringLiteral("overlay.liveTranscript.microphone")));
    EXPECT_EQ(microphone->valueInterface()->currentValue().toInt(), 50);
    EXPECT_EQ(microphone->text(QAccessible::Name), QStringLiteral("Microphone level"));
}

TEST_F(LiveTranscriptBandTest, WithoutARecordShowsOnlyTheEmptyText)
{
    // Null stands for having no record. The fixture's 45 segments still exist, so lines would show
    // if the band got them by any other way.
    input.transcript = nullptr;
    sync();
    EXPECT_TRUE(rowTexts().isEmpty());
    const auto labels = band->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
        // Finding the label is not enough, as it could be present but hidden.
        return label->isVisible()
            && label->text() == QStringLiteral("Your words will appear here as you speak.");
    }));
    QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
    EXPECT_TRUE(
        root.grab().save(build_paths::artifact(QStringLiteral("live_transcript_band_empty.png"))));
}

// The box that holds every pixel of `image` unlike its corner pixel.
QRect inkBox(const QImage &image)
{
    // The corner has to be free of ink, since it sets the background for the whole image.
    // Lightness runs from 0 to 255 and must differ by more than 40, which leaves out the faint
    // edges of letters: against a background of 30, 60 is ignored and 71 counts.
    const QColor background = image.pixelColor(0, 0);
    // It starts as a null box, which adds nothing to a union, so the first inked pixel sets it. An
    // image without ink returns it empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Per the panel's direction every line starts at its leading edge; an English
// line in the Arabic panel sits at the right and still reads left to right.
TEST_F(LiveTranscriptBandTest, LinesStartAtThePanelsLeadingEdgeAndKeepTheirOwnDirection)
{
    const Translate arabic = [](const QString &, const QString &text) { return text; };
    // The record is replaced in place, so the input's pointer still leads to it and the band now
    // has just two lines to show.
    transcript = Transcript();
    TranscriptSegment latinLine = segment(1);
    latinLine.text = QStringLiteral("Tell me, briefly.");
    TranscriptSegment arabicLine = segment(2);
    arabicLine.text = QStringLiteral("أخبرني عن مشروع قدته.");
    ASSERT_TRUE(transcript.merge(latinLine));
    ASSERT_TRUE(transcript.merge(arabicLine));
    for (const auto &[direction, scheme, name] :
         { std::tuple { Qt::RightToLeft, ColorScheme::dark, "ar-dark" },
           std::tuple { Qt::RightToLeft, ColorScheme::light, "ar-light" },
           std::tuple { Qt::LeftToRight, ColorScheme::dark, "en-dark" },
           std::tuple { Qt::LeftToRight, ColorScheme::light, "en-light" } }) {
        SCOPED_TRACE(name);
        Theme::apply(&root, scheme);
        root.setLayoutDirection(direction);
        // The translation goes with the direction, so the band's own texts change language while
        // the two lines stay as they were spoken.
        band->sync(liveTranscriptState(input, direction == Qt::RightToLeft ? arabic : english));
        idle(30);
        QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
        root.grab().save(
            build_paths::artifact(QStringLiteral("live_transcript_band_mixed_%1.png").arg(name)));

        for (const QString &text : { latinLine.text, arabicLine.text }) {
            SCOPED_TRACE(text.toStdString());
            const auto labels = band->findChildren<QLabel *>();
            // rowTexts would miss these lines, as they do not begin with "Sentence". Both are
            // final and show without an ellipsis, so the whole text can be compared.
            const auto found = std::find_if(labels.begin(), labels.end(),
                                            [&](QLabel *label) { return label->text() == text; });
            ASSERT_NE(found, labels.end());
            QLabel *row = *found;
            // Grabbing the label alone measures the ink from the label's own edges, not from those
            // of the band.
            const QImage shown = row->grab().toImage();
            const QRect ink = inkBox(shown);
            ASSERT_FALSE(ink.isEmpty());
            // Both languages meet the same check, so the side depends on the panel and not on the
            // text. At most three clear pixels may lie before the ink: in an image 300 wide it
            // must reach 296 or beyond from right to left, and start at 3 or less from left to
            // right.
            if (direction == Qt::RightToLeft)
                EXPECT_GE(ink.right(), shown.width() - 4);
            else
                EXPECT_LE(ink.left(), 3);
        }
    }
}

} // namespace
