/*
 * Connects the guide's widgets and the application model to the rules in GuideRules. Actions alter
 * m_fields or ask the model for a step change, and changed() tells the widgets to read the state
 * again; a step change comes back through stepMaybeChanged(), which resets the fields for the new
 * step. The demo timer and the answer stream are coroutines that hold a guard and a run number
 * instead of the controller, and check both after a sleep before they touch a field. Whatever
 * changes listening, paused or m_shown must be followed by syncDemoTimer().
 */
#include "guide/GuideController.h"

#include "guide/GuideRules.h"

#include "async/Clock.h"
#include "model/AppModel.h"

#include <algorithm>

namespace {

// The pause between two pieces of the example answer, and the demo timer's
// tick.
constexpr double piecePause = 0.035;
constexpr double timerTick = 1;

} // namespace

GuideController::GuideController(AppModel &model, bool reduceMotion, QObject *parent)
    : QObject(parent), m_model(model), m_reduceMotion(reduceMotion),
      m_lastStep(GuideRules::step(model.tutorialStep())), m_lifetime(*this)
{
    connect(&m_model, &AppModel::tutorialStepChanged, this, &GuideController::stepMaybeChanged);
}

GuideController::~GuideController()
{
    // The lifetime ends first: the coroutines and the shortcut callback reach the controller only
    // through its guards.
    m_lifetime.end();
    if (m_shown)
        m_model.onTutorialShortcut = nullptr;
}

int GuideController::step() const
{
    return GuideRules::step(m_model.tutorialStep());
}

QString GuideController::t(const QString &english, const QString &arabic) const
{
    return m_model.t(english, arabic);
}

GuideState GuideController::state() const
{
    const GuideInputs inputs { m_model.tutorialStep(),
                               { m_model.audioReadiness().canListen(), m_model.setupConsent(),
                                 m_model.setupBusy() } };
    return guideState(m_fields, inputs, [this](const QString &english, const QString &arabic) {
        return t(english, arabic);
    });
}

PermissionInputs GuideController::permissionInputs() const
{
    return { m_model.audioReadiness(),   m_model.setupConsent(), m_model.setupBusy(),
             m_model.setupAction(),      m_model.setupMessage(), m_model.setupSettingsTarget(),
             m_model.setupNeedsReopen(), m_model.phase() };
}

DemoToolbarState GuideController::toolbarState() const
{
    return demoToolbarState(
        m_fields, step(), m_model.presentation().exclusionRequested(),
        [this](const QString &english, const QString &arabic) { return t(english, arabic); });
}

DemoComposerState GuideController::composerState() const
{
    return demoComposerState(
        m_fields, step(),
        [this](const QString &english, const QString &arabic) { return t(english, arabic); });
}

void GuideController::pressDemoControl(DemoControl control)
{
    // Checked against the same state the toolbar shows, so demoToolbarState alone decides which
    // control works on which step.
    const DemoToolbarState toolbar = toolbarState();
    const bool enabled = std::ranges::any_of(toolbar.controls, [control](const auto &shown) {
        return shown.control == control && shown.enabled;
    });
    if (!enabled)
        return;
    switch (control) {
    case DemoControl::eye:
        // The one control of the rehearsal that changes real state.
        m_model.toggleCaptureExclusion();
        m_fields.sharingTried = true;
        break;
    case DemoControl::start:
        m_fields.listening = true;
        m_fields.paused = false;
        break;
    case DemoControl::pause:
        m_fields.paused = !m_fields.paused;
        break;
    case DemoControl::stop:
        m_fields.listening = false;
        m_fields.stopped = true;
        break;
    }
    syncDemoTimer();
    emit changed();
}

void GuideController::toggleTranscript()
{
    if (step() != 7)
        return;
    m_fields.transcript = !m_fields.transcript;
    emit changed();
}

void GuideController::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    // The model keeps this callback, so it captures a guard and not the bare controller.
    const OwnerGuard<GuideController> owner = m_lifetime.guard();
    m_model.onTutorialShortcut = [owner](ShortcutAction action) {
        owner.with([action](GuideController &self) { self.handleShortcut(action); });
    };
    m_lastStep = step();
    // A guide created on step 6 had no step change to run resetForStep, so its demo session starts
    // here.
    if (m_lastStep == 6)
        m_fields.listening = true;
    if (GuideRules::keyboardInComposer(m_lastStep))
        m_fields.composerFocused = true;
    syncDemoTimer();
    // Writes only when a question was submitted and its answer is still empty, so an answer cut
    // short by disappear() is not continued.
    startAnswerStream();
    refreshAudioOnSetupStep();
    emit changed();
}

void GuideController::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_model.onTutorialShortcut = nullptr;
    // Needs m_shown already false, since that is what makes syncDemoTimer() stop the timer.
    stopTimedWork();
    emit changed();
}

void GuideController::stopTimedWork()
{
    syncDemoTimer();
    ++m_streamRun;
    // A stream ended early keeps what it wrote.
    m_fields.streaming = false;
}

void GuideController::syncDemoTimer()
{
    const bool counting = m_shown && m_fields.listening && !m_fields.paused;
    if (counting == m_timerRunning)
        return;
    m_timerRunning = counting;
    // Raised on stopping as well as on starting. Pausing turns run 3 into 4 and resuming makes it
    // 5; the task of run 3, still asleep, then ends at its wake instead of counting beside the new
    // one.
    ++m_timerRun;
    if (counting)
        runDemoTimer(m_lifetime.guard(), m_timerRun);
}

void GuideController::applicationActivated()
{
    if (m_shown && step() == 1)
        m_model.refreshAudioSetupAccess();
}

void GuideController::refreshAudioOnSetupStep()
{
    if (step() == 1)
        m_model.refreshAudioSetupAccess();
}

void GuideController::stepMaybeChanged()
{
    const int now = step();
    // Stored values that clamp to the same step, such as -1 and 0, are no change and reset
    // nothing.
    if (now == m_lastStep)
        return;
    m_lastStep = now;
    // The reset may start or stop listening, so the timer is brought in line after it.
    GuideRules::resetForStep(m_fields, now);
    syncDemoTimer();
    if (m_shown)
        refreshAudioOnSetupStep();
    emit changed();
}

void GuideController::primary()
{
    const GuideState current = state();
    if (current.welcome || !current.ready)
        return;
    if (current.primaryCompletes) {
        m_model.completeTutorial();
        return;
    }
    // Moves on even when the setup refused to finish: the guide asks again
    // when it ends.
    if (current.step == 1)
        m_model.finishAudioSetup();
    m_model.setTutorialStep(m_model.tutorialStep() + 1);
}

void GuideController::back()
{
    if (step() >= 1)
        m_model.setTutorialStep(m_model.tutorialStep() - 1);
}

void GuideController::secondary()
{
    switch (state().secondary) {
    case GuideSecondary::explore:
        m_model.setTutorialStep(2);
        break;
    case GuideSecondary::skip:
        m_model.completeTutorial();
        break;
    case GuideSecondary::none:
        break;
    }
}

void GuideController::handleShortcut(ShortcutAction action)
{
    // Only a submitted question gives answerRequest a new id; comparing it tells an ask from the
    // other handled shortcuts, which must not restart the stream.
    const QUuid request = m_fields.answerRequest;
    if (!GuideRules::handleShortcut(
            m_fields, step(), action,
            GuideTexts::exampleQuestion([this](const QString &english, const QString &arabic) {
                return t(english, arabic);
            })))
        return;
    syncDemoTimer();
    if (m_fields.answerRequest != request)
        startAnswerStream();
    emit changed();
}

void GuideController::submit()
{
    // Same path as the ask shortcut, so the stream restarts and an empty question falls back to
    // the example.
    handleShortcut(ShortcutAction::ask);
}

void GuideController::setQuestion(const QString &question)
{
    if (m_fields.question == question)
        return;
    m_fields.question = question;
    emit changed();
}

void GuideController::setComposerFocused(bool focused)
{
    if (m_fields.composerFocused == focused)
        return;
    m_fields.composerFocused = focused;
    // Losing the focus later does not undo the finished step.
    if (focused && step() == 3)
        m_fields.focused = true;
    emit changed();
}

void GuideController::dragChanged(QSizeF travel)
{
    if (step() != 4)
        return;
    GuideRules::dragChanged(m_fields, travel);
    emit changed();
}

void GuideController::dragEnded(QSizeF travel)
{
    if (step() != 4)
        return;
    GuideRules::dragEnded(m_fields, travel);
    emit changed();
}

void GuideController::dragCancelled()
{
    // Not tied to step 4, so a drag cut off by a step change can still be cleared. The resting
    // position and moved stay as they were.
    if (m_fields.translation.isNull())
        return;
    m_fields.translation = QSizeF(0, 0);
    emit changed();
}

void GuideController::startAnswerStream()
{
    ++m_streamRun;
    if (m_shown)
        streamExample(m_lifetime.guard(), m_streamRun);
}

QCoro::Task<> GuideController::runDemoTimer(OwnerGuard<GuideController> owner, std::uint64_t run)
{
    while (true) {
        const auto clock = owner.with([run](GuideController &self) -> Clock * {
            return self.m_timerRun == run ? &self.m_model.clock() : nullptr;
        });
        if (!clock || !*clock)
            co_return;
        co_await (*clock)->sleep(timerTick);
        // Checked again because the run may have ended during the sleep. Only a full tick counts:
        // a pause 0.6 seconds into one drops that part, and resuming begins a new second.
        owner.with([run](GuideController &self) {
            if (self.m_timerRun == run && GuideRules::tick(self.m_fields))
                emit self.changed();
        });
    }
}

QCoro::Task<> GuideController::streamExample(OwnerGuard<GuideController> owner, std::uint64_t run)
{
    // Taken once: a language switched while the answer streams does not
    // change the text being streamed.
    QStringList pieces;
    Clock *clock = nullptr;
    bool reduceMotion = false;
    owner.with([&](GuideController &self) {
        GuideFields &fields = self.m_fields;
        // Returning here leaves clock null, which ends the task below.
        if (self.m_streamRun != run || !fields.answered || !fields.answer.isEmpty())
            return;
        fields.streaming = true;
        pieces = GuideRules::pieces(
            GuideTexts::exampleAnswer([&self](const QString &english, const QString &arabic) {
                return self.t(english, arabic);
            }));
        clock = &self.m_model.clock();
        reduceMotion = self.m_reduceMotion;
        emit self.changed();
    });
    if (!clock)
        co_return;
    // Each piece is due at a fixed time from the start, so a late wake-up
    // shortens the next pause instead of pushing every later piece back.
    const double start = clock->continuousTime();
    int appended = 0;
    for (const QString &piece : pieces) {
        // The run is checked before each piece, since a new question clears the answer while this
        // task sleeps and an old piece must not land in it.
        const bool going = owner
                               .with([&](GuideController &self) {
                                   if (self.m_streamRun != run)
                                       return false;
                                   self.m_fields.answer += piece + u' ';
                                   if (!reduceMotion)
                                       emit self.changed();
                                   return true;
                               })
                               .value_or(false);
        if (!going)
            co_return;
        ++appended;
        // After the third piece the next is due 0.105 seconds from the start; if 0.08 have passed,
        // the sleep is 0.025. Reduced motion skips the sleeps, so the whole answer is written in
        // one go.
        if (!reduceMotion)
            co_await clock->sleep(start + appended * piecePause - clock->continuousTime());
    }
    owner.with([run](GuideController &self) {
        // An outdated stream must not clear the flag, as a newer stream may have set it.
        if (self.m_streamRun != run)
            return;
        self.m_fields.streaming = false;
        emit self.changed();
    });
}
