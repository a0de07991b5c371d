// What the panel redraws for each change of the model while a session runs:
// the model notifies on every assignment, some of them with every audio
// frame, so a change the panel does not show must cost it no layout and no
// paint, and a change it shows redraws only where it shows.

#include "ModelFixture.h"

#include "kit/Theme.h"
#include "overlay/answer/ActivityBar.h"
#include "overlay/answer/AnswerArea.h"
#include "overlay/answer/AnswerContent.h"
#include "overlay/answer/AnswerText.h"
#include "overlay/answer/AnswerTurn.h"
#include "overlay/answer/QuestionBubble.h"
#include "overlay/common/MarkedTextRow.h"
#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayView.h"
#include "overlay/transcript/LevelBar.h"
#include "overlay/transcript/LiveTranscriptBand.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

TranscriptSegment segment(int number, Track track)
{
    TranscriptSegment s;
    s.id = QUuid::createUuid();
    s.track = track;
    s.startMS = number * 1000;
    s.endMS = s.startMS + 900;
    s.text = QStringLiteral("Remark %1 of the interview").arg(number);
    s.final = true;
    return s;
}

QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Every paint, layout and palette change any widget receives while it
// watches.
class EventCounter : public QObject {
public:
    EventCounter() { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }

    std::multiset<QWidget *> painted;
    std::multiset<QWidget *> laidOut;
    std::multiset<QWidget *> repaletted;
    // Everything painted, in the coordinates of the painted widget's window.
    QRegion region;
    // The times a window synced its dirty widgets to paint them.
    int windowPaints = 0;

    void clear()
    {
        painted.clear();
        laidOut.clear();
        repaletted.clear();
        region = QRegion();
        windowPaints = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            if (event->type() == QEvent::Paint) {
                painted.insert(widget);
                region += static_cast<QPaintEvent *>(event)->region().translated(
                    widget->mapTo(widget->window(), QPoint()));
            } else if (event->type() == QEvent::UpdateRequest && widget->isWindow()) {
                ++windowPaints;
            } else if (event->type() == QEvent::LayoutRequest)
                laidOut.insert(widget);
            else if (event->type() == QEvent::PaletteChange)
                repaletted.insert(widget);
        }
        return false;
    }
};

// The real panel over a preview model, on the offscreen platform, shown with
// a session listening, its live transcript and an answer streaming.
class PanelRepaintTest : public testing::Test {
protected:
    PanelRepaintTest()
    {
        fixture.settings->setValue(QStringLiteral("overlay.v2.frame.L"),
                                   QStringLiteral("200,100,600,112"));
        overlay.emplace(installAssistantOverlay(*model, *fixture.settings, false));
        for (int i = 0; i < 4; ++i)
            (void)record.transcript.merge(segment(i, i % 2 ? Track::microphone : Track::system));
        model->setMode(QStringLiteral("live"));
        model->setCurrent(record);
        model->setPhase(SessionPhase::listening);
        model->setMeters({ { Track::microphone, 0.5 }, { Track::system, 0.2 } });
        model->setAnswerQuestion(QStringLiteral("How would you scale the billing service?"));
        model->setBusy(true);
        model->setAnswer(QStringLiteral("Split reads from writes, "));
        overlay->controller.show(false);
        overlay->controller.resizeToContent();
        settle();
    }

    static void settle()
    {
        for (int round = 0; round < 4; ++round)
            QApplication::processEvents();
    }

    OverlayView &view() const { return overlay->panel.view(); }
    // The answer done and kept as the earlier turn, a follow-up asked, and
    // its answer begun.
    void askFollowUp(const QString &earlierAnswer, const QString &answer)
    {
        model->setAnswer(earlierAnswer);
        model->setBusy(false);
        settle();
        model->setOverlayConversation({ OverlayTurn(model->answerQuestion(), model->answer()) });
        model->setAnswerQuestion(QStringLiteral("And the reads?"));
        model->setAnswerTurnID(QUuid::createUuid());
        model->setBusy(true);
        model->setAnswer(answer);
    }
    LevelBar *bar(const char *name) const
    {
        return view().findChild<LevelBar *>(QString::fromLatin1(name));
    }
    LevelBar *microphoneBar() const { return bar("overlay.liveTranscript.microphone"); }
    LevelBar *systemBar() const { return bar("overlay.liveTranscript.system"); }
    // The answer's progress bar, which moves by itself, goes.
    void stopProgress()
    {
        model->setBusy(false);
        settle();
    }
    // The painted widgets that are neither in `widget` nor above it.
    std::set<QString> paintedOutside(const QWidget *widget) const
    {
        std::set<QString> outside;
        for (QWidget *painted : events.painted)
            if (painted != widget && !widget->isAncestorOf(painted)
                && !painted->isAncestorOf(widget))
                outside.insert(nameOf(painted));
        return outside;
    }

    std::set<QString> allPainted() const
    {
        std::set<QString> all;
        for (QWidget *painted : events.painted)
            all.insert(nameOf(painted));
        return all;
    }

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    std::optional<AssistantOverlay> overlay;
    SessionRecord record;
    EventCounter events;
};

// Samples of one steady value, as a captured frame carries them.
QByteArray samples(qint16 value)
{
    QByteArray pcm;
    for (int i = 0; i < 480; ++i) {
        pcm.append(char(value & 0xff));
        pcm.append(char((value >> 8) & 0xff));
    }
    return pcm;
}

// An answer longer than the panel's view: thirty paragraphs of two lines.
QString longAnswer()
{
    QString answer;
    for (int i = 0; i < 30; ++i)
        answer += QStringLiteral("Paragraph %1 of a long answer that wraps onto a second line in "
                                 "the panel.\n\n")
                      .arg(i);
    return answer;
}

// Where `widget` stands in its window.
QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

// The activity bar's motion waits on the test's clock: it ends once the bar
// is hidden and the clock reaches its next wake, before the clock goes.
struct MotionEnd {
    ActivityBar *bar;
    VirtualClock &clock;
    ~MotionEnd()
    {
        bar->hide();
        clock.advance(1);
    }
};

std::string names(const std::set<QString> &set)
{
    QStringList list(set.begin(), set.end());
    return list.join(QStringLiteral(", ")).toStdString();
}

TEST_F(PanelRepaintTest, AssignmentsThatChangeNothingShownCostNoLayoutAndNoPaint)
{
    // The answer done: its progress bar, which moves by itself, goes.
    model->setBusy(false);
    settle();
    ASSERT_TRUE(view().row(OverlayRow::liveTranscript)->isVisible());
    ASSERT_TRUE(view().row(OverlayRow::answer)->isVisible());
    const struct {
        const char *name;
        std::function<void(SpyAppModel &)> assign;
    } cases[] = {
        { "a frame counted",
          [](SpyAppModel &m) {
              m.setFrames({ { Track::microphone, 120 } });
          } },
        { "the same record again", [this](SpyAppModel &m) { m.setCurrent(record); } },
        { "the same phase again", [](SpyAppModel &m) { m.setPhase(SessionPhase::listening); } },
        { "the same meters again",
          [](SpyAppModel &m) {
              m.setMeters({ { Track::microphone, 0.5 }, { Track::system, 0.2 } });
          } },
        // 0.5 and 0.2 of a 36-pixel bar fill 18 and 7.2 pixels.
        { "levels that move within a pixel of their bars",
          [](SpyAppModel &m) {
              m.setMeters({ { Track::microphone, 0.51 }, { Track::system, 0.19 } });
          } },
        { "the same appearance again", [](SpyAppModel &m) { m.setAppearance(m.appearance()); } },
        { "the same answer again",
          [](SpyAppModel &m) { m.setAnswer(QStringLiteral("Split reads from writes, ")); } },
        { "a second of session time", [](SpyAppModel &m) { m.setElapsed(12); } },
    };
    for (const auto &row : cases) {
        events.clear();
        row.assign(*model);
        settle();
        EXPECT_TRUE(events.painted.empty())
            << row.name << ": " << events.painted.size() << " paints: " << names(allPainted());
        EXPECT_TRUE(events.laidOut.empty()) << row.name;
        EXPECT_TRUE(events.repaletted.empty()) << row.name;
    }
}

TEST_F(PanelRepaintTest, BothTracksMetersChangingTogetherRepaintTheBarsOnceAndNothingElse)
{
    LevelBar *microphone = microphoneBar();
    LevelBar *system = systemBar();
    ASSERT_TRUE(microphone && system);
    stopProgress();
    events.clear();
    model->setMeters({ { Track::microphone, 0.9 }, { Track::system, 0.6 } });
    settle();
    EXPECT_EQ(microphone->level(), 900);
    EXPECT_EQ(system->level(), 600);
    EXPECT_EQ(events.painted.count(microphone), 1u);
    EXPECT_EQ(events.painted.count(system), 1u);
    EXPECT_EQ(events.windowPaints, 1);
    // The bars paint the glass under them themselves: nothing over the
    // translucent panel is painted down to them.
    for (QWidget *painted : events.painted)
        EXPECT_TRUE(painted == microphone || painted == system)
            << "a meter change repainted " << nameOf(painted).toStdString();
    EXPECT_TRUE(events.laidOut.empty());
}

// Room noise moves a microphone's level at every refresh by less than a
// pixel of its bar: the bar keeps its drawing, while a screen reader still
// hears the new value; a move of a pixel is drawn.
TEST_F(PanelRepaintTest, ALevelMovingWithinAPixelKeepsTheBarsDrawingAndAPixelsMoveIsDrawn)
{
    LevelBar *microphone = microphoneBar();
    LevelBar *system = systemBar();
    ASSERT_TRUE(microphone && system);
    ASSERT_EQ(microphone->width(), 36);
    stopProgress();
    const QImage before = microphone->grab().toImage();
    events.clear();
    model->setMeters({ { Track::microphone, 0.51 }, { Track::system, 0.19 } });
    settle();
    QTest::qWait(30);
    EXPECT_EQ(microphone->level(), 510);
    EXPECT_EQ(system->level(), 190);
    EXPECT_TRUE(events.painted.empty()) << names(allPainted());
    EXPECT_EQ(microphone->grab().toImage(), before);

    events.clear();
    model->setMeters({ { Track::microphone, 0.53 }, { Track::system, 0.19 } });
    settle();
    QTest::qWait(30);
    EXPECT_EQ(events.painted.count(microphone), 1u) << "18 pixels become 19";
    EXPECT_EQ(events.painted.count(system), 0u);
    EXPECT_NE(microphone->grab().toImage(), before);
}

// Every measure a widget asks of its style and everything it draws through
// it: a bar's level comes several times a second, and a bar that consults the
// style for each one costs the panel more than its own drawing.
class StyleQuestions : public QProxyStyle {
public:
    StyleQuestions() : QProxyStyle(QApplication::style()->name()) { }

    mutable int asked = 0;

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        ++asked;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        ++asked;
        return QProxyStyle::subElementRect(element, option, widget);
    }
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        ++asked;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        ++asked;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

TEST_F(PanelRepaintTest, AMeterRoundAsksNoMeasureOfTheStyleAndSendsTheBarsOnlyTheirPaint)
{
    StyleQuestions style;
    LevelBar *microphone = microphoneBar();
    LevelBar *system = systemBar();
    ASSERT_TRUE(microphone && system);
    const std::array<QWidget *, 2> bars { microphone, system };
    for (QWidget *widget : bars)
        widget->setStyle(&style);
    const auto restore = qScopeGuard([&bars] {
        for (QWidget *widget : bars)
            widget->setStyle(nullptr);
    });
    settle();

    std::map<QEvent::Type, int> received;
    struct Watch : QObject {
        std::map<QEvent::Type, int> &received;
        std::array<QWidget *, 2> bars;
        Watch(std::map<QEvent::Type, int> &r, std::array<QWidget *, 2> b) : received(r), bars(b)
        {
            qApp->installEventFilter(this);
        }
        ~Watch() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == bars[0] || watched == bars[1])
                ++received[event->type()];
            return false;
        }
    } watch(received, bars);
    style.asked = 0;
    for (const double level : { 0.9, 0.3, 0.7, 0.1 }) {
        model->setMeters({ { Track::microphone, level }, { Track::system, 1 - level } });
        settle();
    }
    EXPECT_EQ(microphone->level(), 100);
    EXPECT_EQ(system->level(), 900);
    EXPECT_EQ(style.asked, 0)
        << "measures and drawings asked of the style for four rounds of levels";
    EXPECT_EQ(received, (std::map<QEvent::Type, int> { { QEvent::Paint, 8 } }))
        << "events the bars received for four rounds of levels";
}

// A level comes with an audio frame, several times a second: the bars ask
// for their paint and the window paints them at the event loop's next pass,
// both in one paint of their own rectangles, rather than in a paint and a
// flush of the window of their own at once.
TEST_F(PanelRepaintTest, NewLevelsArePaintedAtTheNextPassInOnePaintOfTheBarsAlone)
{
    LevelBar *microphone = microphoneBar();
    LevelBar *system = systemBar();
    ASSERT_TRUE(microphone && system);
    events.clear();
    model->setMeters({ { Track::microphone, 0.9 }, { Track::system, 0.6 } });
    EXPECT_TRUE(events.painted.empty()) << names(allPainted());
    EXPECT_EQ(events.windowPaints, 0);
    settle();
    EXPECT_EQ(events.painted.count(microphone), 1u);
    EXPECT_EQ(events.painted.count(system), 1u);
    EXPECT_EQ(events.windowPaints, 1) << "one repaint for both levels";
    EXPECT_EQ(events.region, QRegion(inWindow(microphone)) + inWindow(system));
}

// New levels and a transcript line that come in the same pass of the event
// loop are painted together: the window flushes once for both.
TEST_F(PanelRepaintTest, LevelsAndATranscriptLineOfOnePassShareOnePaint)
{
    LevelBar *microphone = microphoneBar();
    LevelBar *system = systemBar();
    ASSERT_TRUE(microphone && system);
    stopProgress();
    TranscriptSegment partial = segment(4, Track::microphone);
    partial.text = QStringLiteral("Tell me");
    partial.final = false;
    ASSERT_TRUE(record.transcript.merge(partial));
    model->setCurrent(record);
    settle();
    events.clear();
    partial.text = QStringLiteral("Tell me more");
    ++partial.revision;
    ASSERT_TRUE(record.transcript.merge(partial));
    model->setMeters({ { Track::microphone, 0.9 }, { Track::system, 0.6 } });
    model->setCurrent(record);
    settle();
    EXPECT_EQ(events.painted.count(microphone), 1u);
    EXPECT_EQ(events.painted.count(system), 1u);
    EXPECT_EQ(events.windowPaints, 1) << names(allPainted());
}

// The capture converts both tracks' buffers together, and the frames of one
// batch bring both bars' new levels: the panel paints once for them, and only
// the rectangles of the bars whose drawing changed; a batch that is not due a
// refresh, or whose levels stay where they were, paints nothing.
TEST_F(PanelRepaintTest, FrameBatchesPaintOnlyTheBarsWhoseLevelChangedInOnePaint)
{
    LevelBar *microphone = microphoneBar();
    LevelBar *system = systemBar();
    ASSERT_TRUE(microphone && system);
    stopProgress();
    FakeAudioCapture &capture = *fixture.services.capture;
    const struct {
        const char *name;
        double at;
        qint16 microphoneSample;
        qint16 systemSample;
        bool microphonePainted;
        bool systemPainted;
        int microphoneLevel;
        int systemLevel;
    } batches[] = {
        { "both tracks' first levels", 1000.0, 6000, 2000, true, true, 915, 305 },
        { "a batch before the next refresh", 1000.046, 1000, 1000, false, false, 915, 305 },
        { "the same levels at the next refresh", 1000.093, 6000, 2000, false, false, 915, 305 },
        { "the same levels again", 1000.186, 6000, 2000, false, false, 915, 305 },
        { "and again", 1000.279, 6000, 2000, false, false, 915, 305 },
        { "the microphone's level alone", 1000.372, 3000, 2000, true, false, 457, 305 },
        { "the system's level alone", 1000.465, 3000, 5000, false, true, 457, 762 },
        { "both levels", 1000.558, 1000, 3000, true, true, 152, 457 },
    };
    quint64 sequence = 0;
    for (const auto &row : batches) {
        ++sequence;
        events.clear();
        capture.deliver(
            { AudioFrame(Track::microphone, sequence, row.at, samples(row.microphoneSample)),
              AudioFrame(Track::system, sequence, row.at + 0.01, samples(row.systemSample)) });
        settle();
        EXPECT_EQ(microphone->level(), row.microphoneLevel) << row.name;
        EXPECT_EQ(system->level(), row.systemLevel) << row.name;
        QRegion expected;
        if (row.microphonePainted)
            expected += inWindow(microphone);
        if (row.systemPainted)
            expected += inWindow(system);
        EXPECT_EQ(events.painted.count(microphone), row.microphonePainted ? 1u : 0u) << row.name;
        EXPECT_EQ(events.painted.count(system), row.systemPainted ? 1u : 0u) << row.name;
        EXPECT_EQ(events.painted.size(),
                  events.painted.count(microphone) + events.painted.count(system))
            << row.name << ": " << names(allPainted());
        EXPECT_EQ(events.windowPaints, expected.isEmpty() ? 0 : 1) << row.name;
        EXPECT_EQ(events.region, expected) << row.name;
    }
}

// Transcript messages come several times a second while a session listens:
// a partial line growing within its height, and the same line turning final,
// draw that line's text alone (not its speaker, nor any other row, band or
// control of the panel) and lay nothing out beyond the row.
TEST_F(PanelRepaintTest, ATranscriptMessageRedrawsItsLineAloneAndLaysNothingElseOut)
{
    // The answer done: its progress bar, which moves by itself, goes.
    model->setBusy(false);
    TranscriptSegment partial = segment(4, Track::microphone);
    partial.text = QStringLiteral("Tell me");
    partial.final = false;
    ASSERT_TRUE(record.transcript.merge(partial));
    model->setCurrent(record);
    settle();
    QLabel *text = nullptr;
    for (QLabel *label : view().findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Tell me …"))
            text = label;
    ASSERT_TRUE(text);
    auto *row = qobject_cast<MarkedTextRow *>(text->parentWidget());
    ASSERT_TRUE(row);
    // The partial line in view, at the bottom of the list.
    QScrollBar *scrollBar
        = view()
              .findChild<QScrollArea *>(QStringLiteral("overlay.liveTranscript.list"))
              ->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    settle();
    ASSERT_TRUE(text->visibleRegion().boundingRect().contains(text->rect()));

    const struct {
        const char *name;
        QString text;
        bool final;
        QString shown;
    } cases[] = {
        { "a partial line growing", QStringLiteral("Tell me about"), false,
          QStringLiteral("Tell me about …") },
        { "the line turning final", QStringLiteral("Tell me about"), true,
          QStringLiteral("Tell me about") },
    };
    for (const auto &message : cases) {
        partial.text = message.text;
        partial.final = message.final;
        ++partial.revision;
        ASSERT_TRUE(record.transcript.merge(partial)) << message.name;
        events.clear();
        model->setCurrent(record);
        settle();
        EXPECT_EQ(text->text(), message.shown) << message.name;
        EXPECT_EQ(events.painted.count(text), 1u) << message.name;
        EXPECT_EQ(events.painted.count(row->marker()), 0u) << message.name << ": the speaker";
        EXPECT_TRUE((events.region - inWindow(text)).isEmpty())
            << message.name << ": painted " << names(allPainted());
        for (QWidget *laidOut : events.laidOut)
            EXPECT_TRUE(laidOut == row || row->isAncestorOf(laidOut) || laidOut->isAncestorOf(row))
                << message.name << ": laid out " << nameOf(laidOut).toStdString();
    }
}

// The panel beyond its live transcript follows which record runs: another
// record becoming current, or none, syncs all of it, while a message of the
// same record changes the transcript alone.
TEST_F(PanelRepaintTest, AnotherRecordBecomingCurrentUpdatesThePanelAndItsMessagesTheTranscript)
{
    auto *exampleTag = view().findChild<QWidget *>(QStringLiteral("overlay.answer.example"));
    ASSERT_TRUE(exampleTag);
    ASSERT_FALSE(exampleTag->isVisible());
    const auto shows = [this](const QString &text) {
        return std::ranges::any_of(view().findChildren<QLabel *>(),
                                   [&](const QLabel *label) { return label->text() == text; });
    };

    SessionRecord example(QStringLiteral("Example"), QStringLiteral("live"),
                          QDateTime::currentDateTimeUtc(), true);
    // Each line the example's transcript takes, as the running record changes.
    const auto hear = [&](int number, Track track, const QString &text) {
        TranscriptSegment line = segment(number, track);
        line.text = text;
        ASSERT_TRUE(example.transcript.merge(line));
        model->setCurrent(example);
        settle();
        EXPECT_TRUE(exampleTag->isVisible()) << "the example record is current";
        EXPECT_TRUE(shows(text));
    };
    hear(1, Track::system, QStringLiteral("Walk me through your last launch"));
    hear(2, Track::microphone, QStringLiteral("It started with a failed rollout"));

    model->setCurrent(record);
    settle();
    EXPECT_FALSE(exampleTag->isVisible()) << "the session's own record came back";
    EXPECT_FALSE(shows(QStringLiteral("It started with a failed rollout")));
    EXPECT_TRUE(shows(QStringLiteral("Remark 3 of the interview")));

    model->setCurrent(example);
    settle();
    model->setCurrent(std::nullopt);
    settle();
    EXPECT_FALSE(exampleTag->isVisible()) << "no record";
}

TEST_F(PanelRepaintTest, AnAnswerDeltaRepaintsTheAnswerAloneWithoutANewPalette)
{
    events.clear();
    model->appendAnswer(QStringLiteral("then shard by account."));
    settle();
    EXPECT_FALSE(events.painted.empty()) << "the delta shows";
    EXPECT_TRUE(paintedOutside(view().answerArea()).empty())
        << "a delta repainted " << names(paintedOutside(view().answerArea()));
    EXPECT_TRUE(events.repaletted.empty()) << events.repaletted.size() << " palette changes";
}

// Each delta of a streaming answer is one repaint of the panel: the growing
// last row draws once, and neither the question above nor the rows that
// settled draw again.
TEST_F(PanelRepaintTest, AnAnswerDeltaRepaintsItsLastRowOnceAndNothingAboveIt)
{
    model->setAnswer(QStringLiteral("Measure first.\n\n- Reads go to replicas\n\nSplit reads from "
                                    "writes, "));
    settle();
    const AnswerContent *content = view().answerArea()->currentTurn()->content();
    ASSERT_EQ(content->rowCount(), 3);
    QWidget *last = content->rowText(2);
    events.clear();
    model->appendAnswer(QStringLiteral("then"));
    settle();
    EXPECT_EQ(events.painted.count(last), 1u) << "the growing row";
    const QuestionBubble *question = view().answerArea()->currentTurn()->bubble();
    for (QWidget *painted : events.painted) {
        EXPECT_FALSE(question == painted || question->isAncestorOf(painted))
            << "the question repainted: " << nameOf(painted).toStdString();
        EXPECT_FALSE(content->settledRows()->isAncestorOf(painted))
            << "a settled row repainted: " << nameOf(painted).toStdString();
    }
}

// A delta lays the growing row's text out at the row's own width alone. The
// scroll area measures its column at the column's hint on every change of
// height, and an earlier turn above the answer came into the column with a
// width of its own: at any other width than the row's, its document would be
// laid out again, and back, on every delta.
TEST_F(PanelRepaintTest, AFollowUpsDeltaLaysTheGrowingRowOutAtItsOwnWidthAlone)
{
    askFollowUp(QStringLiteral("Thinking it over."),
                QStringLiteral("Measure first.\n\nSplit reads from writes, "));
    settle();
    const AnswerContent *content = view().answerArea()->currentTurn()->content();
    ASSERT_EQ(content->rowCount(), 2);
    auto *label = qobject_cast<AnswerText *>(content->rowText(1));
    ASSERT_TRUE(label);
    auto *document = label->findChild<QTextDocument *>();
    ASSERT_TRUE(document);
    std::vector<double> widths;
    QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     label, [&] {
                         if (!document->pageSize().isNull())
                             widths.push_back(document->textWidth());
                     });
    const int height = label->height();
    for (const char *delta : { "then shard by account, and keep every shard small enough",
                               " to move in a maintenance window", " of an hour." }) {
        model->appendAnswer(QString::fromLatin1(delta));
        settle();
    }
    ASSERT_GT(label->height(), height) << "the row grew by lines";
    for (const double width : widths)
        EXPECT_EQ(width, label->width()) << "laid out at another width than the row's";
}

// An answer longer than the view grows below it: a new block there, and the
// rows that move aside for it, draw nothing in the view.
TEST_F(PanelRepaintTest, AnAnswerGrowingBelowTheViewRepaintsNothingOfTheAnswerInView)
{
    model->setAnswer(longAnswer());
    settle();
    const AnswerContent *content = view().answerArea()->currentTurn()->content();
    ASSERT_FALSE(view().answerArea()->atBottom()) << "the end of the answer is in view";
    events.clear();
    model->appendAnswer(QStringLiteral("- A new point"));
    settle();
    ASSERT_EQ(content->rowCount(), 31);
    for (QWidget *painted : events.painted)
        EXPECT_FALSE(painted == content || content->isAncestorOf(painted))
            << "repainted in the answer: " << nameOf(painted).toStdString();
}

// Where a widget stood each time it moved to another place while it watches.
class MoveRecorder : public QObject {
public:
    explicit MoveRecorder(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    std::vector<QPoint> moves;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A resize comes with a move event to the same place.
        if (watched == m_widget && event->type() == QEvent::Move) {
            const auto *move = static_cast<QMoveEvent *>(event);
            if (move->pos() != move->oldPos())
                moves.push_back(move->pos());
        }
        return false;
    }

private:
    QWidget *m_widget;
};

// A follow-up streams under a long earlier answer. A delta that gives the
// current turn a new line or a new block lays the answer column out before
// the scroll area gives the column its new height: the turn stays where it
// is, never drawn at another place for a moment, and the view repaints only
// the lines that changed in it: nothing while the end is below the view, the
// new line or block once the user scrolled to the end.
TEST_F(PanelRepaintTest, AFollowUpsNewLineOrBlockRepaintsOnlyWhatChangedAndNeverMovesTheTurn)
{
    AnswerArea *area = view().answerArea();
    area->setScrollTiming(fixture.clock, { 0.08, 0 });
    auto *progress = area->findChild<ActivityBar *>(QStringLiteral("overlay.answer.progress"));
    ASSERT_TRUE(progress);
    const MotionEnd motionEnd { progress, fixture.clock };
    QString answer;
    for (int i = 0; i < 8; ++i)
        answer += QStringLiteral("Point %1 of the follow-up, long enough to wrap onto a second "
                                 "line in the panel.\n\n")
                      .arg(i);
    askFollowUp(longAnswer(), answer + QStringLiteral("The last"));
    settle();
    fixture.clock.advance(0.1);
    settle();
    AnswerTurn *current = area->currentTurn();
    const AnswerContent *content = current->content();
    QScrollBar *bar = area->scrollArea()->verticalScrollBar();
    QWidget *viewport = area->scrollArea()->viewport();
    auto *end = area->findChild<QWidget *>(QStringLiteral("answer-bottom"));
    ASSERT_TRUE(end);
    ASSERT_EQ(bar->value(), current->y()) << "the turn scrolled to the top";
    ASSERT_GT(current->height(), viewport->height()) << "the follow-up is longer than the view";
    ASSERT_GT(area->earlierTurns().constFirst()->height(), current->height())
        << "the earlier turn is the tallest";

    const struct {
        const char *name;
        bool atEnd;
        QString delta;
        bool newBlock;
    } cases[] = {
        { "a new line below the view", false, QStringLiteral(" and more"), false },
        { "a new block below the view", false, QStringLiteral("\n\n- A point below"), true },
        { "a new line at the end in view", true, QStringLiteral(" and more"), false },
        { "a new block at the end in view", true, QStringLiteral("\n\n- A point in view"), true },
    };
    for (const auto &step : cases) {
        if (step.atEnd) {
            bar->setValue(bar->maximum());
            settle();
        }
        const int value = bar->value();
        const int rows = content->rowCount();
        QWidget *growing = content->row(rows - 1);
        const int growingHeight = growing->height();
        const QRect endBefore = inWindow(end);
        const int settledBottom = inWindow(content->settledRows()).bottom() + 1;
        const QPoint at = current->pos();
        const MoveRecorder turnMoves(current);
        events.clear();
        // Word by word, as the stream brings them, until the answer has its
        // new line or block.
        for (int word = 0; word < 20; ++word) {
            model->appendAnswer(step.delta);
            settle();
            if (content->rowCount() > rows || growing->height() > growingHeight)
                break;
        }
        ASSERT_EQ(content->rowCount() > rows, step.newBlock) << step.name;
        ASSERT_TRUE(step.newBlock || growing->height() > growingHeight) << step.name;
        EXPECT_EQ(bar->value(), value) << step.name << ": a growing answer is not followed";
        EXPECT_EQ(current->pos(), at) << step.name;
        EXPECT_TRUE(turnMoves.moves.empty())
            << step.name << ": the turn moved " << turnMoves.moves.size() << " times, first to "
            << turnMoves.moves.front().y() << " from " << at.y();
        const QRegion inView = events.region & inWindow(viewport);
        // What changed: the row that grew, or the rows under those that had
        // settled before (the one that settled, the new one and the space
        // between them), and the end marker's line, before and after.
        QRegion changed = QRegion(endBefore) + inWindow(end);
        if (step.newBlock)
            changed += QRect(inWindow(viewport).left(), settledBottom, viewport->width(),
                             inWindow(content->row(content->rowCount() - 1)).bottom() + 1
                                 - settledBottom);
        else
            changed += inWindow(growing);
        if (step.atEnd)
            EXPECT_FALSE(inView.isEmpty()) << step.name << ": the change shows";
        else
            EXPECT_TRUE(inView.isEmpty()) << step.name << ": repainted in view";
        EXPECT_TRUE((inView - changed).isEmpty())
            << step.name << ": repainted " << (inView - changed).boundingRect().height()
            << " rows of pixels outside the rows that changed: " << names(allPainted());
    }
}

// While an answer streams and no delta arrives, the activity bar moves at
// its own pace and paints its own pixels, and nothing of the panel around
// it: four times over a second.
TEST_F(PanelRepaintTest, WithNoDeltaArrivingTheActivityBarRepaintsItsOwnRectangleAlone)
{
    AnswerArea *area = view().answerArea();
    area->setScrollTiming(fixture.clock, { 0.08, 0 });
    auto *bar = area->findChild<ActivityBar *>(QStringLiteral("overlay.answer.progress"));
    ASSERT_TRUE(bar && bar->isVisible());
    const MotionEnd motionEnd { bar, fixture.clock };
    settle();
    events.clear();
    for (int tick = 0; tick < 105; ++tick) {
        fixture.clock.advance(0.01);
        settle();
    }
    EXPECT_EQ(events.painted.count(bar), 4u);
    EXPECT_EQ(events.windowPaints, 4);
    EXPECT_TRUE(QRegion(inWindow(bar)).contains(events.region.boundingRect()))
        << "painted " << events.region.boundingRect().x() << "," << events.region.boundingRect().y()
        << " " << events.region.boundingRect().width() << "x"
        << events.region.boundingRect().height() << ": " << names(allPainted());
}

// A delta repaints the row that grew; a step of the bar that fell due since
// its last paint goes into the same paint, and nothing else of the panel is
// drawn.
TEST_F(PanelRepaintTest, ADeltaRepaintsTheRowThatGrewAndTheBarsDueStepInOnePaint)
{
    AnswerArea *area = view().answerArea();
    area->setScrollTiming(fixture.clock, { 0.08, 0 });
    auto *bar = area->findChild<ActivityBar *>(QStringLiteral("overlay.answer.progress"));
    ASSERT_TRUE(bar && bar->isVisible());
    const MotionEnd motionEnd { bar, fixture.clock };
    model->setAnswer(QStringLiteral("Measure first.\n\n- Reads go to replicas\n\nSplit reads from "
                                    "writes, "));
    settle();
    const AnswerContent *content = area->currentTurn()->content();
    ASSERT_EQ(content->rowCount(), 3);
    QWidget *last = content->row(2);
    const int offset = bar->offset();
    events.clear();
    // The bar's next step falls due after 125 ms; it would wake for it at
    // 250.
    fixture.clock.advance(0.15);
    model->appendAnswer(QStringLiteral("then"));
    settle();
    EXPECT_NE(bar->offset(), offset);
    EXPECT_EQ(events.windowPaints, 1);
    EXPECT_EQ(events.painted.count(bar), 1u);
    EXPECT_EQ(events.painted.count(content->rowText(2)), 1u);
    const QRegion expected = QRegion(inWindow(bar)) + inWindow(last);
    EXPECT_TRUE((events.region - expected).isEmpty())
        << "painted outside the bar and the row: " << names(allPainted());
}

TEST_F(PanelRepaintTest, AChangeOfSchemeGivesEveryBandTheNewPalette)
{
    const Theme light = Theme::forScheme(ColorScheme::light);
    model->setAppearance(QStringLiteral("light"));
    settle();
    EXPECT_EQ(Theme::of(view().answerArea()).scheme, ColorScheme::light);
    EXPECT_EQ(view().palette().color(QPalette::WindowText), light.text);
    for (const char *name : { "overlay.liveTranscript", "overlay.send", "overlay.history" }) {
        auto *widget = view().findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_EQ(Theme::of(widget).scheme, ColorScheme::light) << name;
        EXPECT_TRUE(events.painted.count(widget) > 0) << name << " was not redrawn";
    }
}

} // namespace

// A delta that ends on a line the answer already had leaves its height as it
// was: nothing above the answer's content is laid out again, and a row
// growing below the view asks the window for no paint. A delta that wraps
// onto a new line lengthens the scroll range, and a narrower panel measures
// the answer again at its new width.
TEST_F(PanelRepaintTest, ADeltaOnALineTheAnswerHadLaysOutNothingAboveItsContent)
{
    model->setAnswer(longAnswer() + QStringLiteral("The last"));
    settle();
    AnswerArea *area = view().answerArea();
    AnswerContent *content = area->currentTurn()->content();
    ASSERT_FALSE(area->atBottom()) << "the end of the answer is in view";
    QWidget *last = content->rowText(content->rowCount() - 1);
    const int lastHeight = last->height();
    const int contentHeight = content->height();
    events.clear();
    for (const char *delta : { " word", " of", " it" }) {
        model->appendAnswer(QString::fromLatin1(delta));
        settle();
    }
    ASSERT_EQ(last->height(), lastHeight) << "the deltas stay on the last row's line";
    std::set<QString> laidOut;
    for (QWidget *widget : events.laidOut)
        if (widget != content && !content->isAncestorOf(widget))
            laidOut.insert(nameOf(widget));
    EXPECT_TRUE(laidOut.empty()) << "laid out again: " << names(laidOut);
    EXPECT_EQ(events.windowPaints, 0) << "painted: " << names(allPainted());
    EXPECT_EQ(content->height(), contentHeight);

    QScrollBar *bar = area->scrollArea()->verticalScrollBar();
    const int range = bar->maximum();
    for (int word = 0; word < 20 && last->height() == lastHeight; ++word) {
        model->appendAnswer(QStringLiteral(" and more"));
        settle();
    }
    ASSERT_GT(last->height(), lastHeight) << "the row wrapped onto a new line";
    EXPECT_EQ(content->height(), contentHeight + last->height() - lastHeight);
    EXPECT_EQ(bar->maximum(), range + last->height() - lastHeight);

    const int width = content->width();
    overlay->panel.resize(overlay->panel.width() - 160, overlay->panel.height());
    settle();
    ASSERT_LT(content->width(), width) << "the panel narrowed";
    EXPECT_EQ(content->height(), content->heightForWidth(content->width()));
    EXPECT_EQ(last->width(), content->width());
    EXPECT_LE(last->mapTo(content, QPoint(0, last->height())).y(), content->height());
}
