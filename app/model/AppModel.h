#pragma once

#include "AccountStore.h"
#include "AppServiceFactory.h"
#include "Assistance.h"
#include "AudioSetup.h"
#include "AudioSetupAction.h"
#include "FileDialogPort.h"
#include "LiveSession.h"
#include "LiveSpeechPort.h"
#include "OverlayPort.h"
#include "OverlayTurn.h"
#include "RecordSaving.h"
#include "ScreenLock.h"
#include "SessionLibrary.h"
#include "ShortcutAction.h"
#include "TaskbarPresencePort.h"

#include "AssistantPresentation.h"
#include "CandidateProfile.h"
#include "InterviewNotes.h"
#include "ListeningReadiness.h"
#include "SessionPhase.h"
#include "SessionRecord.h"
#include "Track.h"

#include "async/OwnerLifetime.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class Clock;
class QSettings;

// What the model is built from: its clock, its preferences, the makers of
// its services and the application's taskbar presence. All outlive the model.
struct AppModelEnvironment {
    Clock &clock;
    QSettings &settings;
    AppServiceFactory &services;
    TaskbarPresencePort &taskbar;
};

// The one application object. Lives on the main thread; views observe its
// state through the getters and change signals and call its operations. Every
// assignment of an observable property notifies, also when the value is
// unchanged, and runs the property's on-change action.
class AppModel : public QObject {
    Q_OBJECT

public:
    using AudioSetupAction = ::AudioSetupAction;
    using OverlayTurn = ::OverlayTurn;

    explicit AppModel(AppModelEnvironment environment, bool preview = false,
                      QObject *parent = nullptr);
    ~AppModel() override;

    // Interface, setup and guide state.
    QString locale() const { return m_locale; }
    void setLocale(QString value);
    QString page() const { return m_page; }
    void setPage(QString value);
    QString appearance() const { return m_appearance; }
    void setAppearance(QString value);
    AssistantPresentation presentation() const { return m_presentation; }
    void setPresentation(AssistantPresentation value);
    QString overlayDetails() const { return m_overlayDetails; }
    void setOverlayDetails(QString value);
    bool answerCollapsed() const { return m_answerCollapsed; }
    void setAnswerCollapsed(bool value);
    bool tutorialDemo() const { return m_tutorialDemo; }
    void setTutorialDemo(bool value);
    bool preparingListening() const { return m_preparingListening; }
    void setPreparingListening(bool value);
    bool answerCheckInProgress() const { return m_answerCheckInProgress; }
    void setAnswerCheckInProgress(bool value);
    QString listeningMessage() const { return m_listeningMessage; }
    void setListeningMessage(QString value);
    bool permissionSetupVisible() const { return m_permissionSetupVisible; }
    void setPermissionSetupVisible(bool value);
    ListeningReadiness audioReadiness() const { return m_audioReadiness; }
    void setAudioReadiness(ListeningReadiness value);
    bool setupConsent() const { return m_setupConsent; }
    void setSetupConsent(bool value);
    std::optional<AudioSetupAction> setupAction() const { return m_setupAction; }
    void setSetupAction(std::optional<AudioSetupAction> value);
    bool setupNeedsReopen() const { return m_setupNeedsReopen; }
    void setSetupNeedsReopen(bool value);
    std::optional<AudioSetupAction> setupSettingsTarget() const { return m_setupSettingsTarget; }
    void setSetupSettingsTarget(std::optional<AudioSetupAction> value);
    bool setupBusy() const { return m_setupBusy; }
    void setSetupBusy(bool value);
    QString setupMessage() const { return m_setupMessage; }
    void setSetupMessage(QString value);
    bool recoveringComputerAudio() const { return m_recoveringComputerAudio; }
    void setRecoveringComputerAudio(bool value);
    qint64 tutorialStep() const { return m_tutorialStep; }
    void setTutorialStep(qint64 value);
    bool tutorialVisible() const { return m_tutorialVisible; }
    void setTutorialVisible(bool value);
    QSet<QString> tutorialInteractions() const { return m_tutorialInteractions; }
    void setTutorialInteractions(QSet<QString> value);
    void insertTutorialInteraction(const QString &member);

    // Session, answer and panel state.
    CandidateProfile profile() const { return m_profile; }
    void setProfile(CandidateProfile value);
    QString mode() const { return m_mode; }
    void setMode(QString value);
    bool automaticHelp() const { return m_automaticHelp; }
    void setAutomaticHelp(bool value);
    // Automatic help's status and its streaming suggestion, which Assistance
    // owns; their change signals here pass its own on.
    QString automaticStatus() const { return m_assistance.automaticStatus(); }
    bool microphone() const { return m_microphone; }
    void setMicrophone(bool value);
    bool systemAudio() const { return m_systemAudio; }
    void setSystemAudio(bool value);
    bool acknowledged() const { return m_acknowledged; }
    void setAcknowledged(bool value);
    SessionPhase phase() const { return m_phase; }
    void setPhase(SessionPhase value);
    std::map<Track, double> meters() const { return m_meters; }
    void setMeters(std::map<Track, double> value);
    std::map<Track, qint64> frames() const { return m_frames; }
    void setFrames(std::map<Track, qint64> value);
    QList<SessionRecord> records() const { return m_records; }
    void setRecords(QList<SessionRecord> value);
    // What the store could not read when it listed the library.
    UnreadCounts unreadStored() const { return m_unreadStored; }
    void setUnreadStored(UnreadCounts value);
    // Records whose last save failed or that no store has taken yet; they
    // stay listed, and are saved again until a save succeeds.
    QSet<QUuid> unsavedRecords() const { return m_saving.unsavedRecords(); }
    // The running record. RecordSaving owns it and the unsaved records, and
    // their change signals here pass its own on.
    std::optional<SessionRecord> current() const { return m_saving.current(); }
    void setCurrent(std::optional<SessionRecord> value);
    std::optional<QUuid> selectedRecord() const { return m_selectedRecord; }
    void setSelectedRecord(std::optional<QUuid> value);
    QString search() const { return m_search; }
    void setSearch(QString value);
    QString prompt() const { return m_prompt; }
    void setPrompt(QString value);
    QList<OverlayTurn> overlayConversation() const { return m_overlayConversation; }
    void setOverlayConversation(QList<OverlayTurn> value);
    QString answerQuestion() const { return m_answerQuestion; }
    void setAnswerQuestion(QString value);
    QUuid answerTurnID() const { return m_answerTurnID; }
    void setAnswerTurnID(QUuid value);
    QString answer() const { return m_answer; }
    void setAnswer(QString value);
    // Appends a streamed piece in place, so a long answer is never copied
    // whole; notifies as setAnswer does.
    void appendAnswer(const QString &piece);
    bool busy() const { return m_busy; }
    void setBusy(bool value);
    std::optional<QString> error() const { return m_error; }
    void setError(std::optional<QString> value);
    std::optional<QString> notice() const { return m_notice; }
    void setNotice(std::optional<QString> value);
    double elapsed() const { return m_elapsed; }
    void setElapsed(double value);
    bool showDock() const { return m_showDock; }
    void setShowDock(bool value);
    // Whether a tray icon offers the way back to a hidden main window; the
    // shell follows the desktop's tray as it comes and goes.
    bool trayAvailable() const { return m_trayAvailable; }
    void setTrayAvailable(bool value);
    bool automaticAnswerStreaming() const { return m_assistance.automaticAnswerStreaming(); }

    // What the sound server calls the device the microphone records, or the
    // one the next start would take; empty when the server offers no
    // microphone, absent while not known.
    std::optional<QString> microphoneDevice() const { return m_microphoneDevice; }
    // Asks the capture for it afresh; the answer notifies.
    void refreshMicrophoneDevice();
    // Pauses a session that takes audio because an audio device changed or
    // went away, with the device notice, which names the microphone a resume
    // would take once the capture has answered.
    void tellAudioChanged();
    // An audio device came, changed or went, as the desktop or the capture
    // tells it: a session that takes audio pauses and tells it; otherwise
    // only the microphone named on the Sources page is asked for afresh.
    void audioDeviceChanged();

    // The services the model owns, fixed for its life.
    AuthPort &auth() const { return *m_auth; }
    ScreenContextPort &screen() const { return *m_screen; }
    AudioCapturePort &capture() const { return *m_capture; }
    ShortcutPort &shortcuts() const { return *m_shortcuts; }

    // The panel's controller, installed by the shell after construction.
    // Only the model puts the panel on screen, so the screen lock below is
    // the one thing that keeps it away.
    const OverlayPort *overlay() const { return m_overlay.get(); }
    void installOverlay(std::unique_ptr<OverlayPort> overlay);
    // Shows the panel, with the keyboard when `focus`; nothing while the
    // screen is locked.
    void showOverlay(bool focus);
    // Forgets the panel's saved places and puts it at its default place,
    // without showing it.
    void resetOverlayPlace();

    // A call's transcript and answers never show over a locked screen: a
    // lock pauses a session that takes audio and puts the panel away; while
    // locked nothing shows the panel, nothing resumes the session and the
    // global keys act on nothing; the end of the last lock brings the panel
    // back as it was. Each source ends only its own lock. Notifies only when
    // the screen becomes locked or no longer is, not on every report.
    bool screenLocked() const { return m_screenLock.held(); }
    void setScreenLocked(ScreenLockSource source, bool locked);
    // The user acts in the app (the status item, a second start, the main
    // window): `act` runs now when no lock holds. Otherwise the system is
    // asked through `askScreenLocked`; when it does not say the screen is
    // locked, or cannot tell, the locks end and `act` runs; while it says
    // so, `act` never runs.
    void whenPresent(std::function<void()> act);

    // Hooks of the shell and the guide; each call is skipped while absent.
    std::function<void(ShortcutAction)> onTutorialShortcut;
    std::function<void()> closeWorkspace;
    std::function<void(bool)> onCaptureExclusionChange;
    std::function<void()> openLibrary;
    std::function<void()> updateMenu;
    // Asks the system whether the screen is locked and hands the answer to
    // the callback, true only when something says it is.
    std::function<void(std::function<void(bool locked)>)> askScreenLocked;

    // Shortcut dispatch and window commands.
    void handle(ShortcutAction action, bool fast);
    void openWorkspace(const QString &page);
    void openSharingDetails();
    void toggleCaptureExclusion();
    void updateDockPresence();

    // Derived values and interface texts, computed on every read.
    QString t(const QString &english, const QString &arabic) const;
    // The notice of a session paused because an audio device changed or went
    // away; English only.
    static QString audioChangedNotice();
    // The line that names the microphone's device, or says there is none;
    // empty while that is not known.
    QString microphoneLine() const;
    QString restoreShortcut() const;
    double overlayHeight() const;
    bool showLiveTranscript() const;
    bool isRightToLeft() const;
    TrackSet sourceSet() const;
    QString statusText() const;
    // The Library's line on saved sessions and transcript entries that could
    // not be read; absent when everything was read.
    std::optional<QString> libraryNotice() const;
    // The tag of a listed record that is not saved yet.
    QString unsavedTag() const;

    // Session and assistance operations that shortcuts and the audio intake
    // reach.
    virtual void ask();
    virtual void pause();
    virtual void resume();
    virtual void stop();
    virtual void practice();
    virtual void cancelAnswer();
    virtual void answerNow();

    // Answers: panel turns, manual answers and automatic help.
    void beginOverlayAnswer(std::optional<QString> question);
    void submitComposer();
    QString automaticHelpStatus() const;
    // Assistance operations that state changes and the live session reach;
    // tests replace the virtual ones to see the calls.
    // Returns the task that tells the backend to drop a running check, if any;
    // callers may drop it without waiting.
    virtual std::optional<QCoro::Task<>> cancelAutomaticHelp();
    virtual void checkAutomaticHelp(bool requested = false);
    // Ends an answer-now wait and its task.
    void cancelPendingAnswer();
    // Stores `current` with its elapsed time when a record and a store exist.
    void persistCurrent();
    // The answers, as far as they are under way.
    Assistance &assistance() { return m_assistance; }
    const Assistance &assistance() const { return m_assistance; }
    // The guide's typed example answer, cancelled when a real answer begins.
    std::shared_ptr<CancellationToken> demoTask;

    // The session library.
    QList<SessionRecord> filteredRecords() const;
    void generateNotes(SessionRecord record);
    void updateRecord(SessionRecord record);
    void deleteRecord(QUuid id);
    void exportRecord(const SessionRecord &record, const QString &format);
    // The user's edit of a record: replaces it in the library at once and
    // stores it once the edits pause, so quick edits of one record are
    // written once, latest value last.
    void editRecord(SessionRecord record);
    // Stores every edit still waiting for its pause, as a view closes.
    void flushRecordEdits();
    // The main window's file choosers, installed with the window.
    void installFileDialogs(std::unique_ptr<FileDialogPort> dialogs);

    // Store, account and preparation profile.
    void saveProfile();
    void deleteProfile();
    void importExperience();
    void beginWelcomeSignIn(std::optional<QString> provider, std::optional<QString> email);
    void signOut();
    // The account and its store, as far as it is open.
    AccountStore &account() { return m_account; }
    const AccountStore &account() const { return m_account; }

    // Live session: lifecycle, sleep pause, sources, screenshots.
    void start(bool computerAudio = false);
    // The session under way, as far as it is.
    LiveSession &liveSession() { return m_liveSession; }
    const LiveSession &liveSession() const { return m_liveSession; }
    // The running record and its saves, and the records no store took yet.
    RecordSaving &recordSaving() { return m_saving; }
    const RecordSaving &recordSaving() const { return m_saving; }
    void toggleListening();
    void sleepOrLock();
    void chooseSources();
    void snapshot();

    // Live session: audio setup and permission check.
    void recheckAudioPermissions();
    QCoro::Task<> refreshAudioSetupAccess();
    bool ensureAudioReady();
    void prepareAudioPermissions(AudioSetupAction action = AudioSetupAction::all);
    void finishAudioSetup();
    void openAudioPermissionSettings(std::optional<AudioSetupAction> target = std::nullopt);
    void openAudioDetails();

    // The guide's operations.
    void startTutorial();
    void completeTutorial();
    void showExample();
    void exampleNotes();
    void beginTutorialStep();
    void streamTutorialExample();
    // The clock the guide's demo waits on.
    Clock &clock() const { return m_clock; }

signals:
    void localeChanged();
    void microphoneDeviceChanged();
    // The sign-in service's account, busy state, message or origin changed.
    void accountStateChanged();
    // The shortcut service's labels, conflicts or unavailable keys changed.
    void shortcutsChanged();
    void pageChanged();
    void appearanceChanged();
    void presentationChanged();
    void overlayDetailsChanged();
    void answerCollapsedChanged();
    void tutorialDemoChanged();
    void preparingListeningChanged();
    void answerCheckInProgressChanged();
    void listeningMessageChanged();
    void permissionSetupVisibleChanged();
    void audioReadinessChanged();
    void setupConsentChanged();
    void setupActionChanged();
    void setupNeedsReopenChanged();
    void setupSettingsTargetChanged();
    void setupBusyChanged();
    void setupMessageChanged();
    void recoveringComputerAudioChanged();
    void tutorialStepChanged();
    void tutorialVisibleChanged();
    void tutorialInteractionsChanged();
    void profileChanged();
    void modeChanged();
    void automaticHelpChanged();
    void automaticStatusChanged();
    void microphoneChanged();
    void systemAudioChanged();
    void acknowledgedChanged();
    void phaseChanged();
    void metersChanged();
    void framesChanged();
    void recordsChanged();
    void unreadStoredChanged();
    void unsavedRecordsChanged();
    void currentChanged();
    void selectedRecordChanged();
    void searchChanged();
    void promptChanged();
    void overlayConversationChanged();
    void answerQuestionChanged();
    void answerTurnIDChanged();
    void answerChanged();
    void busyChanged();
    void errorChanged();
    void noticeChanged();
    void elapsedChanged();
    void showDockChanged();
    void trayAvailableChanged();
    void automaticAnswerStreamingChanged();
    void screenLockedChanged();

protected:
    // Operations that the capture and the sign-in service reach.
    // Both tracks' failures come in here, each with its track.
    virtual void handleCaptureFailure(Track track, AudioSourceFailure failure);
    virtual void switchAccount();

private:
    template<typename T> void assign(T &field, T value, void (AppModel::*changed)())
    {
        field = std::move(value);
        emit(this->*changed)();
    }

    void readPreferences();
    // Puts the panel away as the first lock begins, or back as the last one
    // ends, and tells of the change.
    void followLock(bool wasLocked);
    // The panel's controller while the panel may come on screen: absent
    // while the screen is locked. Every way of putting the panel on screen
    // goes through here.
    OverlayPort *presentableOverlay() const;

    // The guide's operations. Examples are for the guide and the signed-out
    // library: never during a session or with a real account.
    bool exampleAllowed() const;
    static QCoro::Task<> askMicrophoneDevice(OwnerGuard<AppModel> owner, quint64 query);
    void setMicrophoneDevice(std::optional<QString> device);
    QString audioChangedNoticeNamingTheMicrophone() const;
    static QCoro::Task<> typeTutorialExample(OwnerGuard<AppModel> owner, Clock *clock,
                                             QStringList pieces,
                                             std::shared_ptr<CancellationToken> cancellation);

    Clock &m_clock;
    QSettings &m_settings;
    AppServiceFactory &m_services;
    TaskbarPresencePort &m_taskbar;
    const bool m_preview;
    // Callbacks and tasks reach the model through its guards: they find it
    // gone once it starts to go away.
    OwnerLifetime<AppModel> m_lifetime;

    // Published state: interface, setup and guide.
    QString m_locale = QStringLiteral("en");
    QString m_page = QStringLiteral("prepare");
    QString m_appearance = QStringLiteral("dark");
    AssistantPresentation m_presentation;
    QString m_overlayDetails;
    bool m_answerCollapsed = false;
    bool m_tutorialDemo = false;
    bool m_preparingListening = false;
    bool m_answerCheckInProgress = false;
    QString m_listeningMessage;
    bool m_permissionSetupVisible = false;
    ListeningReadiness m_audioReadiness;
    bool m_setupConsent = false;
    std::optional<AudioSetupAction> m_setupAction;
    bool m_setupNeedsReopen = false;
    std::optional<AudioSetupAction> m_setupSettingsTarget;
    bool m_setupBusy = false;
    QString m_setupMessage;
    bool m_recoveringComputerAudio = false;
    qint64 m_tutorialStep = 0;
    bool m_tutorialVisible = true;
    QSet<QString> m_tutorialInteractions;

    // Published state: session, answers and panel.
    CandidateProfile m_profile;
    QString m_mode = QStringLiteral("capture-check");
    bool m_automaticHelp = true;
    bool m_microphone = true;
    bool m_systemAudio = false;
    bool m_acknowledged = false;
    SessionPhase m_phase = SessionPhase::idle;
    std::map<Track, double> m_meters;
    std::map<Track, qint64> m_frames;
    QList<SessionRecord> m_records;
    UnreadCounts m_unreadStored;
    std::optional<QUuid> m_selectedRecord;
    QString m_search;
    QString m_prompt;
    QList<OverlayTurn> m_overlayConversation;
    QString m_answerQuestion;
    QUuid m_answerTurnID = QUuid::createUuid();
    QString m_answer;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    double m_elapsed = 0;
    bool m_showDock = true;
    bool m_trayAvailable = false;
    std::optional<QString> m_microphoneDevice;
    // The newest question for it: an older answer changes nothing.
    quint64 m_microphoneQuery = 0;

    // The services and the views' controllers.
    std::unique_ptr<ScreenContextPort> m_screen;
    std::unique_ptr<AudioCapturePort> m_capture;
    std::unique_ptr<ShortcutPort> m_shortcuts;
    std::unique_ptr<AuthPort> m_auth;
    std::unique_ptr<OverlayPort> m_overlay;
    std::unique_ptr<FileDialogPort> m_fileDialogs;
    ScreenLock m_screenLock;
    // The panel showed when the screen locked.
    bool m_panelAwayWhileLocked = false;

    // The engines, declared last: they go first, before the services they
    // reach.
    AccountStore m_account;
    SessionLibrary m_library;
    AudioSetup m_audioSetup;
    Assistance m_assistance;
    RecordSaving m_saving;
    LiveSession m_liveSession;
};
