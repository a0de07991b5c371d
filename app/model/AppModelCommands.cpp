/*
 * Shortcut actions and menu-like commands are turned into calls on the session, the overlay and
 * the stored settings, with the screen lock deciding what may appear. Code that brings the overlay
 * up asks presentableOverlay(), which yields null while the screen is locked. Lock reports and
 * answers to lock questions both end in followLock(), which compares the state before and after
 * and hides or restores the panel only on a real change.
 */
#include "AppModel.h"

#include "Preferences.h"

#include <utility>

void AppModel::handle(ShortcutAction action, bool fast)
{
    if (screenLocked())
        return;
    // While the guide shows, its rehearsal receives every action instead.
    if (m_tutorialVisible) {
        if (onTutorialShortcut)
            onTutorialShortcut(action);
        return;
    }
    const double step = fast ? 96 : 24;
    const auto move = [this](double dx, double dy) {
        if (m_overlay)
            m_overlay->move(dx, dy);
    };
    switch (action) {
    case ShortcutAction::toggle:
    case ShortcutAction::focus:
        showOverlay(true);
        break;
    case ShortcutAction::ask:
        ask();
        break;
    case ShortcutAction::pause:
        if (m_phase == SessionPhase::paused)
            resume();
        else
            pause();
        break;
    case ShortcutAction::stop:
        stop();
        break;
    case ShortcutAction::left:
        move(-step, 0);
        break;
    case ShortcutAction::right:
        move(step, 0);
        break;
    case ShortcutAction::up:
        // Vertical offsets grow upwards: up passes +24, or +96 when fast, and down passes the same
        // amount negated.
        move(0, step);
        break;
    case ShortcutAction::down:
        move(0, -step);
        break;
    }
}

void AppModel::openWorkspace(const QString &page)
{
    setPage(page);
    setTutorialVisible(false);
    if (openLibrary)
        openLibrary();
}

void AppModel::openSharingDetails()
{
    const QString sharing = QStringLiteral("sharing");
    // A second call closes the details again, since the value already being "sharing" sets it back
    // to empty.
    setOverlayDetails(m_overlayDetails == sharing ? QString() : sharing);
    insertTutorialInteraction(sharing);
    showOverlay(false);
}

void AppModel::toggleCaptureExclusion()
{
    const bool requested = !m_presentation.exclusionRequested();
    if (m_overlay)
        m_overlay->setCaptureExclusion(requested);
    if (onCaptureExclusionChange)
        onCaptureExclusionChange(requested);
    // The presentation is changed on a copy and handed over whole, so the change passes through
    // setPresentation().
    AssistantPresentation presentation = m_presentation;
    presentation.requestExclusion(requested);
    setPresentation(presentation);
    updateDockPresence();
    // A preview changes the running state but leaves the stored preference as it was.
    if (!m_preview)
        Preferences(m_settings).setFlag(Preferences::captureExclusion, requested);
    insertTutorialInteraction(QStringLiteral("sharing"));
    if (updateMenu)
        updateMenu();
}

void AppModel::updateDockPresence()
{
    // Noted before the taskbar entry changes, so that only a panel that was already showing is
    // brought to the front afterwards, without taking focus.
    const bool panelWasVisible = m_overlay && m_overlay->panelVisible();
    // The taskbar entry is the user's own setting: capture exclusion keeps
    // nothing out of other programs' captures here, so it takes no entry
    // away. Without a tray the entry is the only way back to the main
    // window, so it stays whatever the setting says.
    m_taskbar.setShownInTaskbar(m_showDock || !m_trayAvailable);
    OverlayPort *panel = presentableOverlay();
    if (panelWasVisible && panel)
        panel->orderFrontWithoutActivating();
}

OverlayPort *AppModel::presentableOverlay() const
{
    return screenLocked() ? nullptr : m_overlay.get();
}

void AppModel::showOverlay(bool focus)
{
    if (OverlayPort *panel = presentableOverlay())
        panel->show(focus);
}

void AppModel::resetOverlayPlace()
{
    if (m_overlay)
        m_overlay->resetDefault();
}

void AppModel::setScreenLocked(ScreenLockSource source, bool locked)
{
    // The old state has to be read before the update, because followLock() detects a change by
    // comparing the two.
    const bool wasLocked = screenLocked();
    m_screenLock.set(source, locked);
    followLock(wasLocked);
}

// Runs act at once when unlocked. Otherwise the system is asked first, and act runs only if the
// answer leaves the screen unlocked; if it stays locked, act is dropped rather than queued.
void AppModel::whenPresent(std::function<void()> act)
{
    if (!screenLocked()) {
        act();
        return;
    }
    auto answered = [owner = m_lifetime.guard(), question = m_screenLock.question(),
                     act = std::move(act)](bool systemLocked) {
        owner.with([&](AppModel &self) {
            const bool wasLocked = self.screenLocked();
            self.m_screenLock.answer(question, systemLocked);
            self.followLock(wasLocked);
        });
        // The lock is read again after the answer was applied, and a model that has gone counts as
        // locked, so act does not run without it.
        if (owner.with([](AppModel &self) { return !self.screenLocked(); }).value_or(false))
            act();
    };
    if (askScreenLocked)
        askScreenLocked(std::move(answered));
    else
        answered(false);
}

void AppModel::followLock(bool wasLocked)
{
    // A report that leaves the combined state as it was, such as a second source locking an
    // already locked screen, must not overwrite m_panelAwayWhileLocked with the hidden panel's
    // state.
    if (screenLocked() == wasLocked)
        return;
    emit screenLockedChanged();
    if (screenLocked()) {
        m_panelAwayWhileLocked = m_overlay && m_overlay->panelVisible();
        if (m_panelAwayWhileLocked)
            m_overlay->orderOut();
        sleepOrLock();
        return;
    }
    OverlayPort *panel = presentableOverlay();
    if (std::exchange(m_panelAwayWhileLocked, false) && panel)
        panel->orderFrontWithoutActivating();
}
