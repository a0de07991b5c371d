/*
 * Connects the window menus and the tray menu to the shell and the model. Each menu callback holds
 * a QPointer to the shell and tests it before acting, so one that fires after the shell is gone
 * does nothing. A tray choice arrives in runStatusAction, passes through the model's whenPresent
 * and ends in actOnStatus, where it becomes a call on the model or the shell. refreshMenu feeds
 * the tray with rows computed from the model's current state.
 */
#include "shell/Shell.h"

#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/StatusTray.h"

#include "model/AppModel.h"

#include <QMessageBox>

void Shell::installMenus()
{
    const QPointer<Shell> self(this);
    MainMenu::Actions actions;
    actions.about = [self] {
        if (!self)
            return;
        QMessageBox about(QMessageBox::NoIcon, QStringLiteral("About Tesrano"),
                          QStringLiteral("Tesrano %1\nAI Interview Assistant")
                              .arg(QCoreApplication::applicationVersion()),
                          QMessageBox::Ok, self->m_window.get());
        // Plain text keeps the line break of the message and shows the version string literally,
        // never as markup.
        about.setTextFormat(Qt::PlainText);
        about.setIconPixmap(self->m_brand.pixmap(64));
        about.exec();
    };
    // The inner callback tests the shell and the model again, because either may be gone by the
    // time whenPresent runs it.
    actions.showAssistant = [self] {
        if (self && self->m_model)
            self->m_model->whenPresent([self] {
                if (self && self->m_model)
                    self->m_model->showOverlay(false);
            });
    };
    actions.replayGuide = [self] {
        if (self && self->m_model)
            self->m_model->startTutorial();
    };
    actions.focusAssistant = [self] {
        if (self && self->m_model)
            self->m_model->handle(ShortcutAction::toggle, false);
    };
    actions.exportCurrentView = [self] {
        if (self)
            self->exportCurrentView();
    };
    actions.quit = [self] {
        if (self)
            self->requestQuit();
    };
    // The window is dereferenced unchecked, so it must exist before the menus are installed.
    m_appWideActions = MainMenu::install(*m_window, std::move(actions));
}

void Shell::refreshMenu()
{
    if (!m_model || !m_tray)
        return;
    const StatusMenuModel menu
        = StatusMenuModel::of(m_model->phase(), m_model->statusText(), m_model->presentation());
    // An empty menu marks the first call. The signals are connected only then: connecting again on
    // every refresh would make one click act several times.
    if (m_tray->menu().isEmpty()) {
        connect(m_tray.get(), &StatusTray::actionChosen, this, &Shell::runStatusAction);
        connect(m_tray.get(), &StatusTray::activated, this, &Shell::reopen);
        m_tray->show(menu);
        return;
    }
    m_tray->refresh(menu);
}

void Shell::runStatusAction(StatusMenuAction action)
{
    if (!m_model)
        return;
    // Any program on the session bus may send the menu's events: while the
    // system says the screen is locked none of them acts. A lock it does not
    // confirm, as a locker run for logind's Lock that leaves the locked hint
    // alone, is over: the user is back.
    m_model->whenPresent([self = QPointer<Shell>(this), action] {
        if (self)
            self->actOnStatus(action);
    });
}

void Shell::actOnStatus(StatusMenuAction action)
{
    if (!m_model)
        return;
    // There is no default branch, so a compiler can still warn when a new action has no case here.
    switch (action) {
    case StatusMenuAction::toggleCaptureExclusion:
        m_model->toggleCaptureExclusion();
        return;
    case StatusMenuAction::showAssistant:
        m_model->showOverlay(false);
        return;
    case StatusMenuAction::showLibrary:
        showLibrary();
        return;
    case StatusMenuAction::start:
        m_model->toggleListening();
        return;
    // One row serves both directions: a paused session resumes, and in every other phase the
    // choice is passed on as a pause.
    case StatusMenuAction::pause:
        if (m_model->phase() == SessionPhase::paused)
            m_model->resume();
        else
            m_model->pause();
        return;
    case StatusMenuAction::stop:
        m_model->stop();
        return;
    // The tutorial is put away and the page chosen first, so both are settled before showLibrary
    // runs.
    case StatusMenuAction::settings:
        m_model->setTutorialVisible(false);
        m_model->setPage(QStringLiteral("account"));
        showLibrary();
        return;
    case StatusMenuAction::resetPanel:
        m_model->resetOverlayPlace();
        m_model->showOverlay(false);
        return;
    case StatusMenuAction::quit:
        requestQuit();
        return;
    }
}
