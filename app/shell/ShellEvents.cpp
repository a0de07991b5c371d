#include "shell/Shell.h"

#include "shell/LinkRoute.h"
#include "shell/MainWindow.h"
#include "shell/ProductionServices.h"

#include "backend/AuthService.h"
#include "backend/BrowserSignIn.h"
#include "model/AppModel.h"
#include "model/OverlayPort.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QTextStream>
#include <QWindow>

#include <utility>

void Shell::sleeping()
{
    if (m_model)
        m_model->sleepOrLock();
}

void Shell::lockChanged(ScreenLockSource source, bool locked)
{
    if (m_model)
        m_model->setScreenLocked(source, locked);
}

bool Shell::eventFilter(QObject *watched, QEvent *event)
{
    // A locker covers the screen, so a click that reaches the main window is
    // the user at the desktop, and a lock the system no longer confirms is
    // over. Keys are no sign: some lockers let them through.
    if (event->type() == QEvent::MouseButtonPress && m_model && m_model->screenLocked() && m_window
        && watched == m_window->windowHandle())
        m_model->whenPresent([] {});
    return QObject::eventFilter(watched, event);
}

void Shell::audioChanged()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_model)
                m_model->audioDeviceChanged();
        },
        Qt::QueuedConnection);
}

void Shell::openUrls(const QStringList &urls)
{
    if (!m_launched) {
        m_pendingLinks.append(urls);
        return;
    }
    route(urls);
}

void Shell::route(const QStringList &urls)
{
    if (urls.isEmpty()) {
        reopen();
        return;
    }
    const AuthService *auth = m_services.authService();
    const LinkRoute link = LinkRoute::of(urls, auth && auth->busy());
    switch (link.effect) {
    case LinkEffect::ignore:
        return;
    case LinkEffect::raise:
        showLibrary();
        return;
    case LinkEffect::raiseAndSignIn:
        showLibrary();
        m_model->beginWelcomeSignIn(link.provider, link.email);
        return;
    case LinkEffect::completeSignIn:
        if (BrowserSignIn *signIn = m_services.signIn()) {
            auto completing = signIn->callback(link.url);
            Q_UNUSED(completing);
        }
        return;
    }
}

void Shell::reopen()
{
    if (!m_model)
        return;
    // Nothing of a call comes up over a locked screen, not even the library;
    // the user who reopens may be back at a desktop whose locker never said
    // it ended, which the system tells.
    m_model->whenPresent([self = QPointer<Shell>(this)] {
        if (!self || !self->m_model)
            return;
        AppModel &model = *self->m_model;
        if (!model.tutorialVisible())
            model.showOverlay(true);
        // A panel that could not come up never leaves the user without a
        // window.
        if (model.tutorialVisible() || !model.overlay()->panelVisible())
            self->showLibrary();
    });
}

void Shell::requestQuit(QuitOrigin origin)
{
    if (origin == QuitOrigin::outside) {
        m_quitFromOutside = true;
        // A box already open for the user's own quit is closed; what it says
        // goes to standard error as the quit goes on.
        if (m_lossBox) {
            m_lossBox->done(QMessageBox::Ok);
            return;
        }
    }
    if (!m_gate) {
        // Before the launch no session runs: the quit is answered at once.
        // The event loop may not run yet, and an exit asked outside it is
        // lost, so the exit waits in the loop's queue.
        m_quitAnswered = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return;
    }
    const QPointer<Shell> self(this);
    m_gate->request([self](TerminateOutcome) {
        if (self) {
            self->m_quitAnswered = true;
            self->tellQuitLoss();
        }
        QCoreApplication::exit(0);
    });
}

void Shell::commitData(QSessionManager &manager)
{
    Q_UNUSED(manager);
    // A checkpoint, or the first step of a logout that the user may still
    // cancel: the session goes on, with its record kept as it stands, whole
    // as a pause keeps it (the journal of a listening session holds only
    // what is final). The app quits only when the manager ends the desktop
    // session.
    if (m_model && isActive(m_model->phase()))
        m_model->recordSaving().saveRunning(m_model->elapsed(), false);
}

QCoro::Task<> Shell::saveInterrupted(QPointer<Shell> self)
{
    if (!self || !self->m_model)
        co_return;
    // A failed save is counted as a loss, which the quit tells.
    auto saving = self->m_model->recordSaving().saveInterrupted();
    co_await std::move(saving);
}

QCoro::Task<> Shell::saveUnsaved(QPointer<Shell> self)
{
    if (!self || !self->m_model)
        co_return;
    auto saving = self->m_model->recordSaving().saveBeforeQuit();
    co_await std::move(saving);
}

void Shell::tellQuitLoss()
{
    if (!m_model)
        return;
    const std::optional<QString> loss = m_model->recordSaving().quitLoss();
    if (!loss)
        return;
    if (!m_quitFromOutside) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tesrano"), *loss, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("quit.unsaved"));
        box.setTextFormat(Qt::PlainText);
        m_lossBox = &box;
        box.exec();
        if (!m_quitFromOutside)
            return;
    }
    QTextStream(stderr) << "tesrano: " << *loss << Qt::endl;
}
