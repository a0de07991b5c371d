#pragma once

#include "shell/LaunchInputs.h"
#include "shell/StatusMenuModel.h"
#include "shell/TerminateGate.h"
#include "shell/ViewDiagnostics.h"
#include "shell/X11TaskbarPresence.h"

#include "model/ScreenLock.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppModel;
class QAction;
class AssistantPanel;
class Clock;
class MainWindow;
class ProductionServices;
class PulseDeviceObserver;
class QMessageBox;
class QSessionManager;
class QSettings;
class StatusTray;
class SystemSleepObserver;
class TrayAvailability;

// Who asked the app to quit.
enum class QuitOrigin {
    // The user, through a menu, the tray or a key.
    user,
    // A signal or the desktop's session manager.
    outside,
};

// The application itself: builds the model, the main window, the status
// item and the menus once at launch, and answers what comes from outside
// the app's own windows: sleep and lock, audio device changes, links of the
// app's scheme, a second start, and every request to quit.
class Shell final : public QObject {
    Q_OBJECT

public:
    Shell(LaunchInputs inputs, Clock &clock, QSettings &settings, ProductionServices &services,
          QObject *parent = nullptr);
    ~Shell() override;

    // Builds the running app; a second call does nothing.
    void launch();

    AppModel *model() const { return m_model.get(); }
    MainWindow *window() const { return m_window.get(); }

    // Brings the main window forward without changing its page.
    void showLibrary();
    // Links handed to the app (none for a plain second start). Those that
    // arrive before the launch has finished wait for it.
    void openUrls(const QStringList &urls);
    // A second start without links, or a click on the app's icon.
    void reopen();
    // Quits through the terminate rule; a request under way is kept. What
    // the quit would lose is asked about in a box only when the user chose
    // to quit: a signal or the session manager has no one at the screen to
    // wait for, so it goes to standard error.
    void requestQuit(QuitOrigin origin = QuitOrigin::user);
    // A request to quit has its answer: the app is going.
    bool quitAnswered() const { return m_quitAnswered; }
    // The session manager asks to save, at a checkpoint or as a logout
    // begins: the running session's record is saved and listening goes on.
    void commitData(QSessionManager &manager);

    // The observers' entries; audioChanged may be called on any thread.
    void sleeping();
    // Tells the model whether `source` says the screen is locked.
    void lockChanged(ScreenLockSource source, bool locked);
    void audioChanged();

protected:
    // A click in the main window while locked: the user is here.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshMenu();
    void exportCurrentView();
    ViewDiagnostics viewDiagnostics() const;
    void runStatusAction(StatusMenuAction action);
    void actOnStatus(StatusMenuAction action);
    void followAppearance();
    void installHooks();
    // Puts the status item up or takes it down as the desktop's tray comes
    // and goes, and with it what closing the main window does.
    void useTray(bool available);
    void trayChanged(bool available);
    void installMenus();
    void watchSystem();
    void route(const QStringList &urls);
    static QCoro::Task<> saveInterrupted(QPointer<Shell> self);
    static QCoro::Task<> saveUnsaved(QPointer<Shell> self);
    // Says what quitting now loses, before the app goes.
    void tellQuitLoss();
    static QCoro::Task<> runPreview(QPointer<Shell> self, QString directory);

    const LaunchInputs m_inputs;
    Clock &m_clock;
    QSettings &m_settings;
    ProductionServices &m_services;
    QIcon m_brand;
    X11TaskbarPresence m_taskbar;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<MainWindow> m_window;
    // Owned by the model's overlay controller.
    QPointer<AssistantPanel> m_panel;
    std::unique_ptr<TrayAvailability> m_trayAvailability;
    std::unique_ptr<StatusTray> m_tray;
    std::unique_ptr<SystemSleepObserver> m_sleep;
    std::unique_ptr<PulseDeviceObserver> m_devices;
    std::unique_ptr<TerminateGate> m_gate;
    // Menu items whose keys work in every window of the app (owned by the menu).
    QList<QAction *> m_appWideActions;
    bool m_launched = false;
    bool m_quitAnswered = false;
    // Some request to quit came from outside: nothing waits on a click.
    bool m_quitFromOutside = false;
    // The box telling what quitting loses, while it is open.
    QPointer<QMessageBox> m_lossBox;
    QList<QStringList> m_pendingLinks;
};
