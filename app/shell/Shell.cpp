#include "shell/Shell.h"

#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayView.h"
#include "overlay/toolbar/StatusLine.h"
#include "shell/MainWindow.h"
#include "shell/PreviewRun.h"
#include "shell/ProductionServices.h"
#include "shell/ShortcutLaunchNote.h"
#include "shell/StatusTray.h"
#include "shell/TrayAvailability.h"
#include "window/MainView.h"
#include "window/QtFileDialogs.h"

#include "async/Clock.h"
#include "capture/audio/PulseDeviceObserver.h"
#include "kit/InterfaceDirection.h"
#include "kit/Theme.h"
#include "model/AppModel.h"
#include "model/adapters/SystemSleepObserver.h"

#include "OverlayLayout.h"

#include <QApplication>
#include <QFile>

namespace {

QString mainTitle(bool onboardingPreview)
{
    return onboardingPreview ? QStringLiteral("Tesrano — Onboarding Preview")
                             : QStringLiteral("Tesrano — AI Interview Assistant");
}

// The brand mark built into the program; null when it is missing or cannot
// be drawn, which leaves the platform's default icon.
QIcon brandIcon()
{
    const QString path = QStringLiteral(":/brand/com.tesrano.desktop.svg");
    if (!QFile::exists(path))
        return {};
    const QIcon icon(path);
    return icon.pixmap(64).isNull() ? QIcon() : icon;
}

} // namespace

Shell::Shell(LaunchInputs inputs, Clock &clock, QSettings &settings, ProductionServices &services,
             QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_clock(clock), m_settings(settings),
      m_services(services)
{
}

Shell::~Shell()
{
    // The model's hooks point here, and the main view reads the model to its
    // end: the window goes first, then the model, then the tray.
    m_devices.reset();
    m_sleep.reset();
    m_gate.reset();
    m_window.reset();
    m_model.reset();
}

void Shell::launch()
{
    if (m_model)
        return;

    m_brand = brandIcon();
    if (!m_brand.isNull())
        QApplication::setWindowIcon(m_brand);

    m_model = std::make_unique<AppModel>(
        AppModelEnvironment { m_clock, m_settings, m_services, m_taskbar }, m_inputs.preview);
    followInterfaceDirection(*m_model);
    followAppearance();
    if (m_inputs.onboardingPreview) {
        m_model->setLocale(QStringLiteral("en"));
        m_model->setTutorialStep(0);
        m_model->setTutorialVisible(true);
    }

    m_window = std::make_unique<MainWindow>(mainTitle(m_inputs.onboardingPreview));
    m_window->setCentralWidget(new MainView(*m_model, m_window.get()));
    m_model->installFileDialogs(std::make_unique<QtFileDialogs>(m_window.get()));
    m_taskbar.attach(m_window.get());
    installMenus();
    m_window->placeAtStart();
    // A window that is put away at the end of the launch is never shown
    // first: without a tray it must start minimised, which only a window not
    // yet on screen can do reliably.
    const LaunchFace face
        = launchFace(m_model->tutorialVisible(), m_model->permissionSetupVisible());
    if (face == LaunchFace::workspace)
        m_window->bringForward();

    AssistantOverlay overlay = installAssistantOverlay(*m_model, m_settings, m_inputs.preview);
    m_panel = &overlay.panel;
    m_panel->addActions(m_appWideActions);
    if (!m_inputs.preview) {
        // The note is measured on the narrowest panel, so it shows whole at
        // any width the panel takes.
        new ShortcutLaunchNote(
            *m_model,
            [panel = m_panel](const QString &note) {
                return !panel
                    || panel->view().statusLine()->fits(
                        note, static_cast<int>(OverlayLayout::minimumWidth));
            },
            m_model.get());
    }
    const QPointer<AppModel> model(m_model.get());
    overlay.controller.onInteraction = [model](const QString &interaction) {
        if (model)
            model->insertTutorialInteraction(interaction);
    };
    installHooks();

    m_trayAvailability = std::make_unique<TrayAvailability>();
    connect(m_trayAvailability.get(), &TrayAvailability::changed, this, &Shell::trayChanged);
    useTray(m_trayAvailability->available());
    m_model->updateDockPresence();
    watchSystem();

    if (face == LaunchFace::panel) {
        m_window->orderOut();
        m_model->showOverlay(false);
    }

    m_launched = true;
    const QList<QStringList> pending = std::exchange(m_pendingLinks, {});
    for (const QStringList &urls : pending)
        route(urls);

    if (m_inputs.previewOutput)
        (void)runPreview(this, *m_inputs.previewOutput);
}

QCoro::Task<> Shell::runPreview(QPointer<Shell> self, QString directory)
{
    if (!self)
        co_return;
    Clock &clock = self->m_clock;
    // Lets the windows of the launch settle before the first image.
    co_await clock.sleep(0.5);
    if (!self)
        co_return;
    const PreviewViews views { self->m_window->centralWidget(),
                               self->m_panel ? &self->m_panel->view() : nullptr };
    co_await renderPreviews(clock, self->m_model.get(), views, std::move(directory));
    // The script ends idle, so the terminate rule lets the app quit at once;
    // no one waits at the screen for a box.
    if (self)
        self->requestQuit(QuitOrigin::outside);
}

void Shell::showLibrary()
{
    if (m_window)
        m_window->bringForward();
}

void Shell::useTray(bool available)
{
    if (!available)
        m_tray.reset();
    else if (!m_tray)
        m_tray = std::make_unique<StatusTray>(m_brand);
    m_window->setTrayAvailable(available);
    m_model->setTrayAvailable(available);
    refreshMenu();
}

void Shell::trayChanged(bool available)
{
    useTray(available);
    // A window put away behind a tray that has gone comes back within
    // reach: minimised, with its taskbar entry.
    if (!available && !m_window->isVisible())
        m_window->orderOut();
}

void Shell::followAppearance()
{
    // Windows of their own (menus, the menu bar's window, combo drop-downs,
    // file dialogs, tooltips) take the application's palette, not their
    // parent's: it follows the scheme the views draw in.
    const auto apply = [model = m_model.get()] {
        Theme::applyToApplication(colorSchemeForAppearance(model->appearance()));
    };
    connect(m_model.get(), &AppModel::appearanceChanged, this, apply);
    apply();
}

void Shell::installHooks()
{
    const QPointer<Shell> self(this);
    m_model->closeWorkspace = [self] {
        if (self && self->m_window)
            self->m_window->orderOut();
    };
    m_model->openLibrary = [self] {
        if (self)
            self->showLibrary();
    };
    m_model->updateMenu = [self] {
        if (self)
            self->refreshMenu();
    };
    m_model->askScreenLocked = [self](std::function<void(bool)> answer) {
        if (self && self->m_sleep)
            self->m_sleep->askLocked(std::move(answer));
        else
            answer(false);
    };
}

void Shell::watchSystem()
{
    m_sleep = std::make_unique<SystemSleepObserver>();
    const QPointer<Shell> self(this);
    m_sleep->onSleepOrLock = [self] {
        if (self)
            self->sleeping();
    };
    m_sleep->onLockChanged = [self](ScreenLockSource source, bool locked) {
        if (self)
            self->lockChanged(source, locked);
    };
    qApp->installEventFilter(this);
    // Stopped first when the shell goes, so it never calls a shell that is
    // gone.
    m_devices = std::make_unique<PulseDeviceObserver>([this] { audioChanged(); });
    if (!m_devices->start())
        m_devices.reset();
    else
        connect(m_model.get(), &AppModel::phaseChanged, this, [this] {
            // The watch goes before the model, which may still end a session.
            if (m_devices)
                m_devices->watchClosely(acceptsAudio(m_model->phase()));
        });

    m_gate = std::make_unique<TerminateGate>(
        m_clock,
        TerminateGate::Session {
            [self] { return self && self->m_model && isActive(self->m_model->phase()); },
            [self] {
                if (self && self->m_model)
                    self->m_model->stop();
            },
            [self] { return saveInterrupted(self); },
            [self] {
                return self && self->m_model
                    && self->m_model->recordSaving().quitLoss().has_value();
            },
            [self] { return saveUnsaved(self); } });
}
