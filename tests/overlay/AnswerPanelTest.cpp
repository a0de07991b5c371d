// The panel's composer, answer area and status line over a real model in
// preview mode, signed in to the fake backend over loopback.

#include "BuildPaths.h"
#include "EventCount.h"
#include "EventLoopWaits.h"
#include "FakeBackend.h"
#include "ModelFixture.h"
#include "SignedInBackend.h"

#include "backend/AuthService.h"
#include "kit/ThemedLabel.h"
#include "model/AppModel.h"
#include "model/adapters/AuthAdapter.h"
#include "overlay/answer/AnswerArea.h"
#include "overlay/answer/AnswerContent.h"
#include "overlay/answer/AnswerText.h"
#include "overlay/answer/AnswerTurn.h"
#include "overlay/answer/CodePanel.h"
#include "overlay/answer/ComposerRow.h"
#include "overlay/answer/OverlayIconButton.h"
#include "overlay/answer/QuestionBubble.h"
#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayView.h"
#include "overlay/toolbar/StatusLine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>

namespace {

// The real model with its answer-now request counted: what that request
// does is the model's own, tested with it.
class CountingModel final : public AppModel {
public:
    using AppModel::AppModel;

    // The override does not call the base, so a counted request changes nothing else in the model.
    // A test can therefore check both the count and that no answer began.
    int answerNowCalls = 0;
    void answerNow() override { ++answerNowCalls; }
};

// Each paragraph is a block of its own in the answer, so the argument is also the number of rows
// the text adds: longAnswer(3) followed by a bullet and a closing line makes five rows. Tests that
// compute row indexes rely on this.
QString longAnswer(int paragraphs)
{
    QStringList parts;
    for (int i = 1; i <= paragraphs; ++i)
        parts.append(QStringLiteral("Paragraph %1 tells how the team shipped the release on time "
                                    "and what was learned along the way.")
                         .arg(i));
    // The blank line is what separates paragraphs. The separator goes between the parts only, so
    // text appended by a caller has to bring its own.
    return parts.join(QStringLiteral("\n\n"));
}

class AnswerPanelTest : public testing::Test {
protected:
    // The steps build on each other: the backend listens before anyone signs in to it, the
    // signed-in port is put into the services before the model is built from them, and the overlay
    // comes last because it is installed on the model. A failed ASSERT leaves this method early,
    // but TearDown still runs, so everything there has to cope with a model, port or overlay that
    // was never made.
    void SetUp() override
    {
        ASSERT_TRUE(backend.listen());
        // Answers wait long enough to be seen streaming, and cancelled.
        backend.setStreamGap(30);
        auto signedIn = signedInBackend(backend, keychain, fixture->clock);
        ASSERT_TRUE(signedIn) << signedIn.error().toStdString();
        port = std::move(*signedIn);
        // The services get only the address. Ownership stays with the port member, which therefore
        // has to outlive the model and the fixture.
        fixture->services.backend = port.get();
        fixture->services.realAccount = true;

        model = std::make_unique<CountingModel>(
            AppModelEnvironment { fixture->clock, *fixture->settings, fixture->services,
                                  fixture->taskbar },
            true);
        model->setTutorialVisible(false);
        // The frame has to be in the settings before the overlay is installed with the same
        // settings object; stored later, it would not be there at the start.
        fixture->settings->setValue(QStringLiteral("overlay.v2.frame.L"),
                                    QStringLiteral("2000,100,600,112"));
        overlay.emplace(installAssistantOverlay(*model, *fixture->settings, true));
        // This puts the area's scroll wait on the fixture's virtual clock, so it passes only when
        // a test advances that clock. The 0.08 is also the default in runScrollWait; change the
        // two together, or the default call no longer runs out the wait.
        area().setScrollTiming(fixture->clock, { 0.08, 0 });
    }

    // Takes things down in the reverse of the order SetUp built them: the overlay works on the
    // model, the model on the fixture's services, and those services point at the port. Resetting
    // an empty optional or a null pointer does nothing, so this also works after a SetUp that
    // stopped early.
    void TearDown() override
    {
        overlay.reset();
        model.reset();
        // The clock belongs to the fixture, so it has to move on before the fixture goes. An hour
        // of virtual time brings waits still pending on it due, and the short idle gives the event
        // loop a chance to handle what they set off.
        fixture->clock.advance(3600);
        idle(20);
        fixture.reset();
        port.reset();
        // Passing a null receiver covers every object with a pending deleteLater. They are
        // destroyed here, within the test that made them, and cannot leak into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        (void)QCoro::waitFor(keychain.remove(QStringLiteral("device-credential")));
    }

    // These accessors look the widgets up afresh on each call and dereference the results
    // unchecked, so they may be used only after SetUp has installed the overlay. Because content()
    // goes through the current turn, a reference to it should not be kept across a change of turn.
    OverlayView &view() const { return overlay->panel.view(); }
    ComposerRow &composer() const { return *view().composer(); }
    QLineEdit &field() const { return *composer().field(); }
    AnswerArea &area() const { return *view().answerArea(); }
    QScrollBar &scroll() const { return *area().scrollArea()->verticalScrollBar(); }
    AnswerContent &content() const { return *area().currentTurn()->content(); }
    // Finds a child by its object name at any depth under the panel, and gives null when neither
    // name nor type match. Most callers dereference the result at once, so renaming a widget in
    // the overlay crashes a test here instead of failing an expectation.
    template<typename T = QWidget> T *named(const char *name) const
    {
        return overlay->panel.findChild<T *>(QString::fromLatin1(name));
    }
    OverlayIconButton &send() const { return *named<OverlayIconButton>("overlay.send"); }

    // Tests that type or look at the caret pass true, since the field needs the keyboard. The
    // others leave the focus alone.
    void showPanel(bool focus = false)
    {
        overlay->controller.show(focus);
        QApplication::processEvents();
    }

    // New rows show and lay out through posted events, a few rounds deep.
    static void layOut()
    {
        for (int round = 0; round < 4; ++round)
            QApplication::processEvents();
    }

    // Lets the layout settle, then the area's scroll wait run out.
    void runScrollWait(double seconds = 0.08)
    {
        // The layout goes first because scroll positions are read from settled rows. Advances add
        // up over successive calls, so 0.05 followed by 0.04 passes a wait of 0.08, which the
        // new-turn test uses. The last round of events delivers whatever the clock made due.
        layOut();
        fixture->clock.advance(seconds);
        QApplication::processEvents();
    }

    // Leaves a picture of the whole panel for a person to look at; nothing compares it, and a
    // failed save does not fail the test. The name becomes part of the file name, so two grabs
    // with the same name overwrite each other.
    QImage grab(const QString &name) const
    {
        QApplication::processEvents();
        QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
        const QImage image = overlay->panel.grab().toImage();
        image.save(build_paths::artifact(QStringLiteral("answer-%1.png").arg(name)));
        return image;
    }

    // The position is measured in the scrolled content and not in the viewport, so it stays the
    // same while the area scrolls and can be compared directly with the scroll bar's value. The
    // widget has to be inside that content for mapTo to work.
    int topOf(const QWidget *widget) const
    {
        return widget->mapTo(area().scrollArea()->widget(), QPoint()).y();
    }

    // Members are destroyed in reverse order, which gives overlay, model, fixture, port, keychain,
    // backend: the same dependency order as in TearDown. Keep it when adding a member.
    FakeBackend backend;
    // The random part gives each test its own keychain service name, so runs side by side, or one
    // that died before TearDown, do not see each other's credential.
    Keychain keychain { QStringLiteral("com.tesrano.tests.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    std::unique_ptr<AuthAdapter> port;
    // Made with the test object itself, because SetUp already needs its clock to sign in.
    std::unique_ptr<ModelFixture> fixture = std::make_unique<ModelFixture>();
    std::unique_ptr<CountingModel> model;
    // Optional because it can only be built once the model exists, and has to be destroyed before
    // it.
    std::optional<AssistantOverlay> overlay;
};

TEST_F(AnswerPanelTest, TypedQuestionAndReturnStartAnAnswerThatTheButtonCancels)
{
    showPanel(true);
    ASSERT_TRUE(field().hasFocus());
    EXPECT_TRUE(named("overlay.placeholder")->isVisible());
    EXPECT_EQ(send().accessibleName(), QStringLiteral("Ask"));

    QTest::keyClicks(&field(), QStringLiteral("Why this role?"));
    // Typing reaches the model key by key, without waiting for Return.
    EXPECT_EQ(model->prompt(), QStringLiteral("Why this role?"));
    EXPECT_FALSE(named("overlay.placeholder")->isVisible());
    QTest::keyClick(&field(), Qt::Key_Return);
    QApplication::processEvents();

    // Return moves the question out of the prompt and into the turn's bubble: model and field are
    // both empty again, which brings the composer's placeholder back, while the same text is now
    // shown above the answer.
    EXPECT_TRUE(model->busy());
    EXPECT_TRUE(model->prompt().isEmpty());
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_TRUE(named("overlay.placeholder")->isVisible());
    EXPECT_TRUE(area().isVisible());
    const QuestionBubble *bubble = area().currentTurn()->bubble();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->question(), QStringLiteral("Why this role?"));
    EXPECT_EQ(bubble->accessibleName(), QStringLiteral("Your question: Why this role?"));
    // No piece of the answer has arrived yet, so the turn shows its own placeholder and there is
    // nothing to copy. The stream gap set in SetUp keeps the answer in this state long enough to
    // check.
    EXPECT_TRUE(area().currentTurn()->placeholder()->isVisible());
    EXPECT_EQ(area().currentTurn()->placeholder()->text(),
              QStringLiteral("Preparing your answer…"));
    EXPECT_FALSE(named("overlay.answer.copy")->isEnabled());
    EXPECT_TRUE(named("overlay.answer.progress")->isVisible());
    EXPECT_EQ(send().accessibleName(), QStringLiteral("Cancel answer"));
    EXPECT_EQ(send().iconName(), QStringLiteral("stop.fill"));
    grab(QStringLiteral("preparing"));

    // The button that asks is also the one that cancels; which of the two a click does depends on
    // whether the model is busy.
    QTest::mouseClick(&send(), Qt::LeftButton);
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(send().accessibleName(), QStringLiteral("Ask"));
    EXPECT_EQ(send().iconName(), QStringLiteral("arrow.turn.down.left"));
    // The model stops being busy within the click, but the backend hears of the cancellation over
    // loopback a little later, so this has to be waited for.
    EXPECT_TRUE(settle([&] { return backend.cancelledAnswers().size() == 1; }));
}

TEST_F(AnswerPanelTest, ReturnWithNothingTypedWhileListeningAsksForAnAnswerNow)
{
    // Both the live mode and the listening phase are set, since an empty Return has this meaning
    // in a running session.
    model->setMode(QStringLiteral("live"));
    model->setPhase(SessionPhase::listening);
    showPanel(true);

    QTest::keyClick(&field(), Qt::Key_Return);

    EXPECT_EQ(model->answerNowCalls, 1);
    // An empty Return must not also submit an empty question, which would make the model busy.
    EXPECT_FALSE(model->busy());
}

TEST_F(AnswerPanelTest, AnEmptyComposerBlinksItsCaretAtThePanelsLeadingEdge)
{
    showPanel(true);
    // The locale and appearance change while the panel stays open, so this also covers a composer
    // that has to turn its direction round without being rebuilt.
    for (const auto &[locale, appearance] :
         { std::pair { "ar", "dark" }, std::pair { "ar", "light" }, std::pair { "en", "dark" },
           std::pair { "en", "light" } }) {
        SCOPED_TRACE(std::string(locale) + " " + appearance);
        model->setLocale(QString::fromLatin1(locale));
        model->setAppearance(QString::fromLatin1(appearance));
        // With no text in the field, only the layout direction decides where the caret stands.
        field().clear();
        field().setFocus();
        QApplication::processEvents();
        // The rectangle is in the field's own coordinates. In a field 400 wide the caret has to be
        // right of 300 in Arabic and left of 100 in English, so a caret in the middle fails both.
        const QRect caret = field().inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (QLatin1String(locale) == QLatin1String("ar"))
            EXPECT_GT(caret.center().x(), field().width() * 3 / 4);
        else
            EXPECT_LT(caret.center().x(), field().width() / 4);
        grab(QStringLiteral("composer-empty-%1-%2")
                 .arg(QLatin1String(locale), QLatin1String(appearance)));
    }
}

TEST_F(AnswerPanelTest, StatusLineNamesOnlyTheSourcesTheSessionCaptures)
{
    struct Row {
        bool microphone;
        bool computerAudio;
        const char *locale;
        QString message;
    };
    const Row rows[] = {
        { true, false, "en", QStringLiteral("Listening to you") },
        { true, false, "ar", QStringLiteral("أستمع إليك") },
        { false, true, "en", QStringLiteral("Listening to computer audio") },
        { true, true, "en", QStringLiteral("Listening to you and computer audio") },
        { true, true, "ar", QStringLiteral("أستمع إليك ولصوت الكمبيوتر") },
    };
    model->setMode(QStringLiteral("live"));
    showPanel(true);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message.toStdString());
        model->setLocale(QString::fromLatin1(row.locale));
        model->setMicrophone(row.microphone);
        model->setSystemAudio(row.computerAudio);
        // Both sources are set first and the phase then goes through idle, so every row enters
        // listening anew with its own sources and does not stay in the listening phase of the row
        // before.
        model->setPhase(SessionPhase::idle);
        model->setPhase(SessionPhase::listening);
        QApplication::processEvents();
        EXPECT_EQ(named<QLabel>("overlay.status.message")->text(), row.message);
    }
}

TEST_F(AnswerPanelTest, StreamingBlocksRenderBeforeTheFenceClosesAndKeepTheirRows)
{
    // Busy is set by hand and the text fed in below, so the test decides exactly which part of the
    // answer has arrived, with no backend timing involved.
    model->setBusy(true);
    showPanel();
    // The fence is still open here. The heading, the two bullets and the unfinished code make the
    // four rows expected below.
    model->setAnswer(QStringLiteral("## Plan\n- one\n- two\n```\ncode"));
    QApplication::processEvents();

    ASSERT_EQ(content().rowCount(), 4);
    // The first row starts flush with the top: no gap is put above a heading that has nothing
    // before it.
    EXPECT_EQ(content().rowText(0)->mapTo(&content(), QPoint()).y(), 0);
    EXPECT_EQ(content().rowText(0)->font().weight(), QFont::DemiBold);
    for (int row : { 1, 2 })
        EXPECT_EQ(content()
                      .row(row)
                      ->findChild<QLabel *>(QStringLiteral("overlay.answer.marker"))
                      ->text(),
                  QStringLiteral("•"));
    // The cast gives null unless the row really is a code panel, so it checks that the open fence
    // is already shown as code and not as plain text.
    auto *code = qobject_cast<CodePanel *>(content().rowText(3));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->text(), QStringLiteral("code"));
    grab(QStringLiteral("streaming-fence"));

    // The addresses are kept to compare identity later: equal text would not show whether a row
    // was kept or rebuilt.
    const std::vector<QWidget *> before { content().row(0), content().row(1), content().row(2),
                                          content().row(3) };
    // The added text closes the fence and brings two more blocks, a paragraph and a numbered item,
    // so four rows become six. The item is written with a bracket but its marker is shown with a
    // full stop.
    model->setAnswer(model->answer() + QStringLiteral("\n```\nAfter **bold**\n1) first"));
    QApplication::processEvents();

    ASSERT_EQ(content().rowCount(), 6);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(content().row(row), before[static_cast<std::size_t>(row)]) << row;
    auto *after = qobject_cast<AnswerText *>(content().rowText(4));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text(), QStringLiteral("After bold"));
    QTextCursor bold(after->document()->firstBlock());
    // A cursor's character format is that of the character before it, hence the plus one: in
    // "After bold" the b is at 6, so the cursor goes to 7 to read the format of the b.
    bold.setPosition(after->text().indexOf(u'b') + 1);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(
        content().row(5)->findChild<QLabel *>(QStringLiteral("overlay.answer.marker"))->text(),
        QStringLiteral("1."));
    grab(QStringLiteral("streaming-closed"));
}

// A delta to a long answer lays out the growing last row alone: the rows
// before it are neither laid out, moved nor resized again, and while the
// last row keeps its height none of them is painted again and the answer
// above the row is not asked to lay out at all. A new block lays the rows
// before it out once.
TEST_F(AnswerPanelTest, ADeltaLaysOutOnlyTheGrowingRow)
{
    model->setBusy(true);
    showPanel();
    // Three paragraphs, a bullet and the unfinished line give rows 0 to 4. Row 4 is the one that
    // grows.
    model->setAnswer(longAnswer(3) + QStringLiteral("\n\n- a point\n\nThe last"));
    layOut();
    const int rows = content().rowCount();
    ASSERT_EQ(rows, 5);
    // The counters start only after the first layout has settled, so its events are not counted,
    // and they are never reset: each later expectation covers everything since this point. One
    // counter watches the widget holding the rows, another the answer content around it.
    EventCount layouts { QEvent::LayoutRequest };
    EventCount geometry { QEvent::Move, QEvent::Resize };
    EventCount paints { QEvent::Paint };
    layouts.watch(content().row(0)->parentWidget());
    EventCount contentLayouts { QEvent::LayoutRequest };
    contentLayouts.watch(&content());
    // The growing row is left out on purpose. For the others both the row and its text are
    // watched, since either could move or repaint without the other.
    for (int row = 0; row < rows - 1; ++row) {
        for (QWidget *widget : { content().row(row), content().rowText(row) }) {
            geometry.watch(widget);
            paints.watch(widget);
        }
    }
    EventCount lastPaints { QEvent::Paint };
    lastPaints.watch(content().rowText(rows - 1));
    auto *last = qobject_cast<AnswerText *>(content().rowText(rows - 1));
    ASSERT_NE(last, nullptr);

    const int height = last->height();
    // The pieces break in the middle of words, as a stream may, and join up to "The last words of
    // it".
    for (const char *delta : { " wo", "rd", "s o", "f it" }) {
        model->appendAnswer(QString::fromLatin1(delta));
        layOut();
    }
    // The zero counts below hold only while the text stays on its line, so a wrap here has to stop
    // the test instead of showing up as a false layout failure.
    ASSERT_EQ(last->height(), height) << "the deltas stay on the last row's line";
    EXPECT_TRUE(last->text().contains(QStringLiteral("The last words of it")));
    // Shows that the deltas really were painted; without it, the zero paints of the other rows
    // could simply mean that nothing was drawn at all.
    EXPECT_GT(lastPaints.count, 0);
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(layouts.count, 0);
    EXPECT_EQ(geometry.count, 0);
    EXPECT_EQ(contentLayouts.count, 0);

    // Forty additions are sure to wrap the line. Paints of the earlier rows are no longer checked
    // from here on, but they still must not be laid out, moved or resized.
    for (int word = 0; word < 40; ++word) {
        model->appendAnswer(QStringLiteral(" and more"));
        layOut();
    }
    EXPECT_GT(last->height(), height);
    EXPECT_EQ(layouts.count, 0);
    EXPECT_EQ(geometry.count, 0);
    EXPECT_GT(contentLayouts.count, 0) << "a row grown by a line tells the answer above";

    model->appendAnswer(QStringLiteral("\n\nA new paragraph"));
    layOut();
    ASSERT_EQ(content().rowCount(), rows + 1);
    // The row that was growing keeps its widget when the next block starts. The one layout counted
    // is the first since the counters began, and it leaves the geometry of the earlier rows alone.
    EXPECT_EQ(content().rowText(rows - 1), last);
    EXPECT_EQ(layouts.count, 1);
    EXPECT_EQ(geometry.count, 0);
    EXPECT_LT(topOf(content().row(rows - 1)), topOf(content().row(rows)));

    // The keyboard in the growing row stays in it as the row settles.
    showPanel(true);
    // A widget has the application's focus only in an active window, and the panel was first shown
    // without asking for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&overlay->panel));
    QWidget *newest = content().rowText(rows);
    newest->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), newest);
    // A further block makes the focused row an ordinary, finished one. Were its widget replaced at
    // that moment, the focus would be lost.
    model->appendAnswer(QStringLiteral("\n\nOne more"));
    layOut();
    ASSERT_EQ(content().rowCount(), rows + 2);
    EXPECT_EQ(QApplication::focusWidget(), newest);
}

TEST_F(AnswerPanelTest, CopyPutsTheRawAnswerOnTheClipboard)
{
    // The text holds a heading, a bold bullet and a fence, so a copy taken from the rendered rows
    // would differ from it. The earlier turn is there to show that only the current answer is
    // copied.
    const QString raw = QStringLiteral("## Plan\n- **one**\n```\nx = 1\n```");
    model->setOverlayConversation(
        { OverlayTurn(QStringLiteral("Earlier?"), QStringLiteral("Old")) });
    model->setAnswer(raw);
    showPanel();
    // A known value goes on the clipboard first, so a click that copies nothing cannot pass on
    // leftovers.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::mouseClick(named("overlay.answer.copy"), Qt::LeftButton);

    EXPECT_EQ(QGuiApplication::clipboard()->text(), raw);
}

TEST_F(AnswerPanelTest, ErrorShowsOverTheComposerUntilTheAnswerAreaTakesIt)
{
    // Long enough not to fit on one line: the composer has to cut it and keep the whole text in
    // the tool tip.
    const QString error
        = QStringLiteral("The answer service is unavailable right now; try again in a moment "
                         "or check the backend settings of this computer, which may be wrong.");
    model->setError(error);
    showPanel();
    auto *composerError = named<QLabel>("overlay.composer.error");
    auto *areaError = named<QLabel>("overlay.answer.error");
    EXPECT_TRUE(composerError->isVisible());
    EXPECT_EQ(composerError->toolTip(), error);
    EXPECT_LE(composerError->height(), composerError->fontMetrics().height() + 1);
    grab(QStringLiteral("composer-error"));

    // The first answer text opens the answer area, and the error then moves there, where it may
    // take two lines. Only one of the two labels shows it at a time.
    model->setAnswer(QStringLiteral("Partial"));
    QApplication::processEvents();
    EXPECT_FALSE(composerError->isVisible());
    EXPECT_TRUE(areaError->isVisible());
    EXPECT_LE(areaError->height(), 2 * areaError->fontMetrics().lineSpacing());

    // Collapsing the area hides its error label, so the composer has to take the message back.
    model->setAnswerCollapsed(true);
    QApplication::processEvents();
    EXPECT_TRUE(composerError->isVisible());
}

// The wait runs on the virtual clock: nothing scrolls before it ends, a new
// turn inside it starts it again, and the area coming back scrolls again.
TEST_F(AnswerPanelTest, ANewTurnScrollsToTheTopAfterItsWait)
{
    // The two long earlier turns put the current one well below the top. With the turn at zero,
    // scrolling to it could not be told from not scrolling.
    model->setOverlayConversation(
        { OverlayTurn(QStringLiteral("Tell me about yourself."), longAnswer(6)),
          OverlayTurn(QStringLiteral("Why us?"), longAnswer(4)) });
    model->setAnswer(QStringLiteral("Short."));
    showPanel();
    runScrollWait();
    const int turnTop = topOf(area().currentTurn());
    ASSERT_GT(turnTop, 0);
    // A scroll bar cannot go past its maximum, so a short last turn may stop before its top
    // reaches the top of the view.
    EXPECT_EQ(scroll().value(), std::min(turnTop, scroll().maximum()));

    // The first wait would end inside the second one: it was cancelled.
    scroll().setValue(0);
    // The first identity's wait would end at 0.08, but the second arrives at 0.05 and starts it
    // again. At 0.10 only 0.05 of the new wait has passed, so the view is still at 0; the further
    // 0.04 makes 0.09, and it scrolls.
    model->setAnswerTurnID(QUuid::createUuid());
    runScrollWait(0.05);
    model->setAnswerTurnID(QUuid::createUuid());
    runScrollWait(0.05);
    EXPECT_EQ(scroll().value(), 0);
    runScrollWait(0.04);
    EXPECT_EQ(scroll().value(), turnTop);

    // Replacing the turn's text without a new identity scrolls nothing.
    scroll().setValue(0);
    model->setAnswerQuestion(QStringLiteral("Detected question"));
    runScrollWait();
    EXPECT_EQ(scroll().value(), 0);

    // The view is still at 0 from the step before, so the final position can come only from
    // reopening the area.
    model->setAnswerCollapsed(true);
    QApplication::processEvents();
    model->setAnswerCollapsed(false);
    runScrollWait();
    EXPECT_EQ(scroll().value(), topOf(area().currentTurn()));
}

// A lone short turn is taller than the view only by its own padding: no
// "Latest" there. A growing answer is never followed; once its end is out of
// view the capsule shows and takes the user there.
TEST_F(AnswerPanelTest, LatestShowsOnlyWhileRealContentLiesBelow)
{
    model->setBusy(true);
    showPanel();
    runScrollWait();
    // The scroll bar can move, yet the area counts as being at the bottom: that is measured to the
    // end of the content and not to the end of the padding below it.
    EXPECT_GT(scroll().maximum(), 0);
    EXPECT_TRUE(area().atBottom());
    EXPECT_FALSE(named("overlay.answer.latest")->isVisible());

    for (int paragraphs = 1; paragraphs <= 8; ++paragraphs) {
        model->setAnswer(longAnswer(paragraphs));
        QApplication::processEvents();
    }
    // Eight paragraphs have streamed in below and the view has not moved, so someone reading the
    // start is not pulled away from it.
    EXPECT_EQ(scroll().value(), 0);
    EXPECT_FALSE(area().atBottom());
    QWidget *latest = named("overlay.answer.latest");
    EXPECT_TRUE(latest->isVisible());
    EXPECT_GT(latest->x(), area().width() / 2);
    grab(QStringLiteral("latest"));

    // The end marker comes to the bottom of the view, above the padding.
    QTest::mouseClick(latest, Qt::LeftButton);
    QApplication::processEvents();
    // The last 30 of the scroll range are padding under the end marker, which is why the click
    // stops short of the maximum.
    EXPECT_EQ(scroll().value(), scroll().maximum() - 30);
    EXPECT_TRUE(area().atBottom());
    EXPECT_FALSE(latest->isVisible());
}

// A follow-up scrolls its own turn to the top, out of sight of the earlier
// one; a picture of the follow-up brings the end of the earlier answer back
// above the new question.
TEST_F(AnswerPanelTest, PreviousTurnEndComesIntoViewAboveTheFollowUp)
{
    model->setAnswerQuestion(QStringLiteral("Explain the STAR interview method."));
    // The answer ends in two short blocks, a bold line and the last words, after full paragraphs.
    // Their sizes decide where the view may start below.
    model->setAnswer(longAnswer(5) + QStringLiteral("\n\n**Say it naturally**\nLast words."));
    showPanel();
    runScrollWait();
    area().showPreviousTurnEnd();
    EXPECT_EQ(scroll().value(), 0) << "no earlier turn: nothing moves";

    // The finished turn moves into the conversation before the new one is filled in. The new
    // identity comes last, and it is what starts the scroll.
    model->setOverlayConversation({ OverlayTurn(model->answerQuestion(), model->answer()) });
    model->setAnswerQuestion(QStringLiteral("Can you give me a shorter version?"));
    model->setAnswer(QStringLiteral("**A short version**\n\nOne sentence of it."));
    model->setAnswerTurnID(QUuid::createUuid());
    runScrollWait();
    const int viewHeight = area().scrollArea()->viewport()->height();
    ASSERT_EQ(scroll().value(), topOf(area().currentTurn()));

    area().showPreviousTurnEnd();
    // A scroll run still waiting would not take the view away again.
    model->setAnswerCollapsed(true);
    QApplication::processEvents();
    model->setAnswerCollapsed(false);
    area().showPreviousTurnEnd();
    runScrollWait();
    grab(QStringLiteral("previous-turn-end"));

    // The view starts at a whole block: the heading and the last words, as
    // the paragraph before them would leave the new turn less than half.
    const AnswerContent *previous = area().earlierTurns().constFirst()->content();
    // The last words are the final row and the heading is the one before it, hence minus two.
    const int heading = previous->rowCount() - 2;
    const int top = scroll().value();
    const int currentTop = topOf(area().currentTurn());
    EXPECT_EQ(topOf(previous->row(heading)), top);
    // Starting one block higher would put the new turn past the middle of the view, so the heading
    // is the highest block that still leaves the new turn at least half.
    EXPECT_GT(currentTop - topOf(previous->row(heading - 1)), viewHeight / 2);
    EXPECT_LE(currentTop - top, viewHeight / 2);
    const QWidget *bubble = area().currentTurn()->bubble();
    EXPECT_LE(topOf(bubble) + bubble->height(), top + viewHeight);
}

TEST_F(AnswerPanelTest, AQuestionBubbleIsAsWideAsItsTextUpToTheRowLessForty)
{
    const QString shortQuestion = QStringLiteral("How would you scale the billing service?");
    const QString longQuestion
        = QStringLiteral("How would you scale the billing service when the number of accounts "
                         "grows tenfold and the invoices must still go out on the first day?");
    model->setBusy(true);
    showPanel();
    for (const QString &question : { shortQuestion, longQuestion }) {
        SCOPED_TRACE(question.toStdString());
        model->setAnswerQuestion(question);
        layOut();
        const QuestionBubble *row = area().currentTurn()->bubble();
        const QWidget *bubble = row->bubble();
        // Measured with the label's own font, so the expected widths follow whatever font the
        // platform provides.
        const QFontMetrics metrics(row->findChild<QLabel *>()->font());
        const int oneLine = metrics.horizontalAdvance(question) + 26;
        EXPECT_EQ(bubble->x() + bubble->width(), row->width()) << "not at the trailing edge";
        // A bubble less than two lines high shows that the short question stayed on one line; the
        // long one has to use the full width allowed, 40 less than its row.
        if (question == shortQuestion) {
            EXPECT_GE(bubble->width(), oneLine) << "a short question wraps";
            EXPECT_LT(bubble->height(), 2 * metrics.lineSpacing() + 20);
        } else {
            EXPECT_EQ(bubble->width(), row->width() - 40);
            // Two lines or more, three points apart.
            EXPECT_GE(bubble->height(), 2 * metrics.lineSpacing() + 3 + 20);
        }
    }
    grab(QStringLiteral("question-bubble-wraps"));
}

TEST_F(AnswerPanelTest, ArabicMirrorsTheBubbleTheMarkersAndLatest)
{
    model->setLocale(QStringLiteral("ar"));
    model->setAnswerQuestion(QStringLiteral("لماذا هذا الدور؟"));
    model->setBusy(true);
    showPanel();
    // The English paragraphs are there for length: they push the end out of view so that "Latest"
    // shows. Rows 1 and 2 are the Arabic bullets.
    model->setAnswer(QStringLiteral("## الخطة\n- أولًا\n- ثانيًا\n\n") + longAnswer(6));
    layOut();

    EXPECT_EQ(view().layoutDirection(), Qt::RightToLeft);
    const QWidget *bubble = area().currentTurn()->bubble()->bubble();
    // The bubble is compared by its centre, since a long one might reach past the middle, whereas
    // "Latest" has to lie entirely in the left half.
    EXPECT_LT(bubble->mapTo(&area(), QPoint()).x() + bubble->width() / 2, area().width() / 2);
    const QWidget *marker
        = content().row(1)->findChild<QLabel *>(QStringLiteral("overlay.answer.marker"));
    EXPECT_GT(marker->x(), content().rowText(1)->x());
    QWidget *latest = named("overlay.answer.latest");
    ASSERT_TRUE(latest->isVisible());
    EXPECT_LT(latest->x() + latest->width(), area().width() / 2);
    EXPECT_GT(send().mapTo(&view(), QPoint()).x(), 0);
    EXPECT_LT(send().mapTo(&view(), QPoint()).x(), view().width() / 2);
    EXPECT_EQ(named<QLabel>("overlay.answer.title")->text(), QStringLiteral("إجابة مقترحة"));
    grab(QStringLiteral("arabic"));
}

// How an answer reaches the panel: the example is set while the panel is
// hidden and then shown without focus; a streamed answer lands in the open
// panel.
enum class Arrival { intoHiddenPanel, intoShownPanel };

// The name serves as the end of the test's name and as part of the picture's file name, so it has
// to be unique and made of letters, digits and underscores only.
struct RowFitCase {
    const char *name;
    QString locale;
    QString answer;
    Arrival arrival;
};

// GoogleTest uses this to print the parameter; otherwise it would dump the bytes of the struct. It
// has to sit in the struct's namespace to be found.
std::ostream &operator<<(std::ostream &out, const RowFitCase &row)
{
    return out << row.name;
}

// The base fixture takes no parameter, so the parameter comes from a second base. Each case still
// gets a fresh model, backend and overlay from SetUp.
class AnswerRowFitTest : public AnswerPanelTest, public testing::WithParamInterface<RowFitCase> { };

// Every row is given at least the height its text needs at the width it is
// painted at, so no wrapped line is cut off.
TEST_P(AnswerRowFitTest, EveryRowIsTallEnoughForItsTextAtItsPaintedWidth)
{
    const RowFitCase &row = GetParam();
    model->setLocale(row.locale);
    if (row.arrival == Arrival::intoShownPanel) {
        model->setBusy(true);
        showPanel();
        layOut();
    }
    // The same text takes two paths: into a panel already laid out at its width, or into a hidden
    // one whose rows get their real width only on showing. A height worked out for an earlier
    // width would be wrong in the second.
    model->setAnswer(row.answer);
    if (row.arrival == Arrival::intoHiddenPanel)
        showPanel();
    runScrollWait();
    grab(QStringLiteral("fit-%1").arg(QString::fromLatin1(row.name)));

    ASSERT_GT(content().rowCount(), 0);
    for (int i = 0; i < content().rowCount(); ++i) {
        const QWidget *text = content().rowText(i);
        ASSERT_TRUE(text->isVisible()) << "row " << i;
        // The height needed is asked for at the width the row really has, not at a preferred one.
        // The next check adds that the row's lower end lies inside the content, so a tall enough
        // row is not cut off by its parent either.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()))
            << "row " << i << " at width " << text->width();
        EXPECT_LE(text->mapTo(&content(), QPoint(0, text->height())).y(), content().height())
            << "row " << i;
    }
}

const QString exampleAnswer = QStringLiteral(
    "EXAMPLE · Suggested structure\n\nStart with the university project. Explain the two "
    "options, describe how you tested them with five classmates, then share what changed. Add a "
    "result only if you can support it.\n\nThis is a tutorial example, not a live AI response.");

// Mixes bold lines directly followed by text with bullets that start in bold, one of them much
// longer than the rest, so wrapping next to a marker is covered as well.
const QString structuredAnswer = QStringLiteral(
    "**Keep your answer focused**\nUse four short parts to tell a clear story.\n\n"
    "- **Situation:** Set the scene in one sentence.\n"
    "- **Task:** Explain what you needed to achieve.\n"
    "- **Action:** Describe the steps you personally took, and why each one mattered to the "
    "team.\n"
    "- **Result:** Share the outcome and what you learned.\n\n"
    "**Say it naturally**\nSpend most of your time on your actions. Use only results you can "
    "support.");

// An English paragraph between Arabic ones makes the rows wrap in both writing directions within
// one answer.
const QString arabicExampleAnswer = QStringLiteral(
    "مثال · هيكل مقترح\n\nابدأ بمشروع الجامعة، واشرح الخيارين وكيف اختبرتهما مع خمسة زملاء. "
    "اذكر النتيجة فقط إذا كان لديك ما يدعمها.\n\nEnglish wording: “In a university project, I "
    "tested two prototypes with five classmates and used their feedback to simplify "
    "navigation.”\n\nهذا مثال تعليمي وليس إجابة مباشرة من الذكاء الاصطناعي.");

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerRowFitTest,
    testing::Values(RowFitCase { "example_shown_with_the_panel", QStringLiteral("en"),
                                 exampleAnswer, Arrival::intoHiddenPanel },
                    RowFitCase { "example_into_the_open_panel", QStringLiteral("en"), exampleAnswer,
                                 Arrival::intoShownPanel },
                    RowFitCase { "bullets_shown_with_the_panel", QStringLiteral("en"),
                                 structuredAnswer, Arrival::intoHiddenPanel },
                    RowFitCase { "bullets_into_the_open_panel", QStringLiteral("en"),
                                 structuredAnswer, Arrival::intoShownPanel },
                    RowFitCase { "arabic_example_shown_with_the_panel", QStringLiteral("ar"),
                                 arabicExampleAnswer, Arrival::intoHiddenPanel }),
    [](const testing::TestParamInfo<RowFitCase> &info) { return std::string(info.param.name); });

} // namespace
