/*
 * Handles requests from outside the audio flow: calling off a preparation, pausing for sleep, and
 * two screen tasks. The screen tasks are started without waiting, so their callers return at once;
 * each reports failure through the model's error and checks the owner guard after its await.
 */
#include "LiveSession.h"

#include "AppModel.h"

// The end of the listen control's preparation, the pause on sleep or screen
// lock, loading the screen sources for the Sources page, and the screenshot
// taken as answer context.

void LiveSession::cancelListeningPreparation()
{
    if (m_listeningSetup)
        *m_listeningSetup = true;
    m_model.setPreparingListening(false);
}

void LiveSession::sleepOrLock()
{
    // Comes before the phase test, so a preparation is called off even when no session is running
    // yet.
    cancelListeningPreparation();
    if (!(acceptsAudio(m_model.phase()) || m_model.phase() == SessionPhase::starting))
        return;
    m_model.pause();
    // With no track named, the first audio heard from any track after resuming clears this notice.
    tellAudioStopped(
        m_model.t(QStringLiteral("Paused for sleep or screen lock. Resume when ready."),
                  QStringLiteral("تم الإيقاف مؤقتًا بسبب السكون أو قفل الشاشة. استأنف عندما تكون "
                                 "مستعدًا.")),
        std::nullopt);
}

void LiveSession::chooseSources()
{
    loadSourcesForPage();
}

QCoro::Task<> LiveSession::loadSourcesForPage()
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    auto loading = m_model.screen().loadSources(false);
    const auto loaded = co_await std::move(loading);
    if (!guard.alive())
        co_return;
    if (!loaded) {
        m_model.setError(loaded.error().description());
        co_return;
    }
    // Set only after a successful load, and before the window is asked to open, so a failure
    // leaves the user on the present page.
    m_model.setPage(QStringLiteral("sources"));
    if (m_model.openLibrary)
        m_model.openLibrary();
}

void LiveSession::snapshot()
{
    takeSnapshot();
}

QCoro::Task<> LiveSession::takeSnapshot()
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    auto capturing = m_model.screen().capture();
    const auto captured = co_await std::move(capturing);
    if (!guard.alive())
        co_return;
    if (!captured) {
        m_model.setError(captured.error().description());
        co_return;
    }
    // Reached only with a successful capture; a failed one leaves the tutorial and the overlay
    // untouched.
    m_model.insertTutorialInteraction(QStringLiteral("screen"));
    m_model.showOverlay(false);
}
