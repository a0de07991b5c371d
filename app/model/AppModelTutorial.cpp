/*
 * Drives the guide and its example by setting the model's own answer, records and presentation, so
 * the panel and the library show them as they show other content. startTutorial() resets the
 * steps, beginTutorialStep() readies the panel for the step reached, and completeTutorial() closes
 * the guide once the audio check passes. The example actions ask exampleAllowed() first. The typed
 * example runs as a coroutine under demoTask, a token that is cancelled before another run takes
 * over the answer.
 */
#include "AppModel.h"

#include "Preferences.h"

#include "ExampleSession.h"

#include "async/Clock.h"

// The guide's operations: opening and closing it, and the built-in example
// that shows the panel and the library at work without a backend.

namespace {

// The pause between two words of the panel's typed example.
constexpr double wordPause = 0.14;

// The whole text is also the key that t() looks up for other languages, so an edit here needs the
// same edit in the tables.
QString showExampleEnglish()
{
    return QStringLiteral(
        "EXAMPLE · Suggested structure\n\nStart with the university project. Explain the two "
        "options, describe how you tested them with five classmates, then share what changed. "
        "Add a result only if you can support it.\n\nThis is a tutorial example, not a live AI "
        "response.");
}

QString showExampleArabic()
{
    return QStringLiteral(
        "مثال · هيكل مقترح\n\nابدأ بمشروع الجامعة، واشرح الخيارين وكيف اختبرتهما مع خمسة "
        "زملاء. اذكر النتيجة فقط إذا كان لديك ما يدعمها.\n\nEnglish wording: “In a university "
        "project, I tested two prototypes with five classmates and used their feedback to "
        "simplify navigation.”\n\nهذا مثال تعليمي وليس إجابة مباشرة من الذكاء الاصطناعي.");
}

QString streamedExampleEnglish()
{
    return QStringLiteral(
        "Start with the decision.\n\n**The situation**\nIn a university project, our team "
        "compared two navigation designs.\n\n**What I did**\nI tested both with five classmates "
        "and used their feedback to simplify the flow.\n\n**What I learned**\nDescribe the "
        "outcome you can support. Add a metric only if you measured it.");
}

QString streamedExampleArabic()
{
    return QStringLiteral(
        "ابدأ بالقرار.\n\n**الموقف**\nفي مشروع جامعي، قارن فريقنا بين تصميمين للتنقل.\n\n**ما "
        "فعلته**\nاختبرت التصميمين مع خمسة زملاء، واستخدمت ملاحظاتهم لتبسيط الخطوات.\n\n**ما "
        "تعلمته**\nاذكر النتيجة التي يمكنك إثباتها، وأضف الأرقام فقط إذا قستها.\n\nEnglish: I "
        "used feedback from five classmates to simplify the flow.");
}

} // namespace

bool AppModel::exampleAllowed() const
{
    // The examples replace the current record or answer, or add to the library, so they stay out
    // of an active session and away from a real account.
    return !isActive(m_phase) && !m_auth->hasRealAccount();
}

void AppModel::startTutorial()
{
    // A running session is left as it is: the user gets a notice and the library, and the guide's
    // step does not change.
    if (isActive(m_phase)) {
        setNotice(t(QStringLiteral("Finish your session before replaying the guide."),
                    QStringLiteral("أنه الجلسة قبل إعادة الدليل.")));
        if (openLibrary)
            openLibrary();
        return;
    }
    setTutorialStep(0);
    setTutorialInteractions({});
    setTutorialVisible(true);
    if (m_overlay)
        m_overlay->orderOut();
    AssistantPresentation presentation = m_presentation;
    presentation.hide();
    setPresentation(presentation);
    if (openLibrary)
        openLibrary();
}

void AppModel::completeTutorial()
{
    // Without ready audio the guide goes back to step 1, stays visible and is not marked complete.
    if (!ensureAudioReady()) {
        setTutorialStep(1);
        return;
    }
    setTutorialVisible(false);
    // A preview does not write the completion flag to the settings.
    if (!m_preview)
        Preferences(m_settings).setFlag(Preferences::tutorialComplete, true);
    setOverlayDetails(QString());
    showOverlay(false);
    if (closeWorkspace)
        closeWorkspace();
}

void AppModel::showExample()
{
    if (!exampleAllowed()) {
        setError(t(QStringLiteral("Examples are available outside live sessions and real "
                                  "accounts."),
                   QStringLiteral("تتوفر الأمثلة خارج الجلسات المباشرة والحسابات الحقيقية.")));
        return;
    }
    setCurrent(ExampleSession::record(QDateTime::currentDateTimeUtc()));
    setAnswer(t(showExampleEnglish(), showExampleArabic()));
    insertTutorialInteraction(QStringLiteral("example"));
    showOverlay(false);
}

void AppModel::exampleNotes()
{
    if (!exampleAllowed()) {
        setError(t(QStringLiteral("Examples are available outside live sessions and real "
                                  "accounts."),
                   QStringLiteral("تتوفر الأمثلة خارج الجلسات المباشرة والحسابات الحقيقية.")));
        return;
    }
    const SessionRecord example = ExampleSession::record(QDateTime::currentDateTimeUtc());
    QList<SessionRecord> records = m_records;
    records.prepend(example);
    setRecords(std::move(records));
    // The example has to be in the list before its id is selected.
    setSelectedRecord(example.id);
    setPage(QStringLiteral("sessions"));
    insertTutorialInteraction(QStringLiteral("notes"));
}

void AppModel::beginTutorialStep()
{
    setOverlayDetails(QString());
    if (m_tutorialStep == 1) {
        // Typing still under way would put its next word into the answer cleared below.
        if (demoTask)
            demoTask->cancel();
        setBusy(false);
        setAnswer(QString());
        setAnswerCollapsed(false);
        showOverlay(true);
        return;
    }
    // These steps show the panel with the answer it already holds; step 0 and those after 5 leave
    // it alone.
    if (m_tutorialStep >= 2 && m_tutorialStep <= 5)
        showOverlay(false);
}

void AppModel::streamTutorialExample()
{
    if (!exampleAllowed())
        return;
    // The earlier run holds its own pointer to this token, so it stops even after demoTask is
    // replaced, and two runs never mix their words.
    if (demoTask)
        demoTask->cancel();
    beginOverlayAnswer(std::nullopt);
    setTutorialDemo(true);
    setAnswerCollapsed(false);
    setBusy(true);
    setPrompt(QString());
    insertTutorialInteraction(QStringLiteral("example"));
    // Only spaces split the text, so line breaks stay inside a piece: "decision.\n\n**The" is
    // typed in one go and the paragraphs survive.
    const QStringList pieces
        = t(streamedExampleEnglish(), streamedExampleArabic()).split(u' ', Qt::KeepEmptyParts);
    demoTask = std::make_shared<CancellationToken>();
    typeTutorialExample(m_lifetime.guard(), &m_clock, pieces, demoTask);
    showOverlay(false);
}

// The parameters are values because the coroutine goes on after its caller returns; a reference
// could dangle after the first sleep.
QCoro::Task<> AppModel::typeTutorialExample(OwnerGuard<AppModel> owner, Clock *clock,
                                            QStringList pieces,
                                            std::shared_ptr<CancellationToken> cancellation)
{
    for (const QString &piece : pieces) {
        // The sleep itself is not cut short: a cancelled run wakes once more, finds the token set
        // and ends before it touches the answer.
        if (cancellation->cancelled())
            co_return;
        if (!owner.with([&](AppModel &self) { self.setAnswer(self.answer() + piece + u' '); }))
            co_return;
        co_await clock->sleep(wordPause);
    }
    // A cancelled run leaves the busy flag alone, as it may by then belong to the answer that
    // replaced it.
    if (!cancellation->cancelled())
        owner.with([](AppModel &self) { self.setBusy(false); });
}
