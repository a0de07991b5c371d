/*
 * Handles sleep, which pauses a session directly, and two screen operations that run as
 * coroutines. Each coroutine takes a guard before its wait and tests it afterwards, before
 * touching a member.
 */
#include "AppModel.h"

// The pause on sleep or screen lock, loading the screen sources for the
// Sources page, and the screenshot taken as answer context.

void AppModel::sleepOrLock()
{
    if (m_listeningSetup)
        *m_listeningSetup = true;
    setPreparingListening(false);
    // The setup flags above are handled in every phase; the pause and its notice apply only to a
    // session that is starting or accepting audio.
    if (!(acceptsAudio(m_phase) || m_phase == SessionPhase::starting))
        return;
    pause();
    setNotice(t(QStringLiteral("Paused for sleep or screen lock. Resume when ready."),
                QStringLiteral("تم الإيقاف مؤقتًا بسبب السكون أو قفل الشاشة. استأنف عندما تكون "
                               "مستعدًا.")));
}

void AppModel::chooseSources()
{
    loadSourcesForPage();
}

QCoro::Task<> AppModel::loadSourcesForPage()
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    auto loading = m_screen->loadSources(false);
    const auto loaded = co_await std::move(loading);
    // Asked of the local guard, since the model may have gone during the wait.
    if (!guard.alive())
        co_return;
    if (!loaded) {
        setError(loaded.error().description());
        co_return;
    }
    setPage(QStringLiteral("sources"));
    if (openLibrary)
        openLibrary();
}

void AppModel::snapshot()
{
    takeSnapshot();
}

QCoro::Task<> AppModel::takeSnapshot()
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    auto capturing = m_screen->capture();
    const auto captured = co_await std::move(capturing);
    if (!guard.alive())
        co_return;
    if (!captured) {
        setError(captured.error().description());
        co_return;
    }
    // Recorded only once a capture has succeeded.
    insertTutorialInteraction(QStringLiteral("screen"));
    if (m_overlay)
        m_overlay->show(false);
}
