/*
 * Builds the application model and joins its parts: it creates the services, routes their
 * callbacks back into the model and passes the engines' change signals on as its own. After
 * construction the methods here mostly hand a call to the engine that does the work, adding model
 * state such as the phase or the file dialogs where the engine needs it. Service callbacks arrive
 * through a lifetime guard. Edits and deletions of records reach RecordSaving before the library,
 * because the library's access to the store also retries pending saves.
 */
#include "AppModel.h"

#include "Preferences.h"

#include "ExampleSession.h"

#include "async/Clock.h"

// Members are initialised in the order of their declaration, so the account and the library are
// built before m_saving, which their callbacks use. Those callbacks must therefore not run until
// the engines are constructed.
AppModel::AppModel(AppModelEnvironment environment, bool preview, QObject *parent)
    : QObject(parent), m_clock(environment.clock), m_settings(environment.settings),
      m_services(environment.services), m_taskbar(environment.taskbar), m_preview(preview),
      m_lifetime(*this),
      m_account(*this, environment.services, preview,
                { [this](const QString &owner) { m_saving.savePendingRecords(owner); },
                  [this](const QString &owner) { m_saving.abandonPendingRecords(owner); },
                  [this](const QString &owner) { m_saving.keepPendingRecordsOf(owner); } }),
      // Every store operation of the library is also a chance for records
      // whose save failed.
      m_library(*this,
                [this] {
                    // The retry runs before the store is handed over, so the library's own
                    // operation comes after it. The returned store is null while none is open.
                    m_saving.retryPendingSaves();
                    return m_account.store();
                }),
      m_audioSetup(*this, environment.settings, preview), m_assistance(*this),
      m_saving(*this, environment.clock),
      m_liveSession(*this, m_saving, environment.clock, environment.services)
{
    connect(&m_assistance, &Assistance::automaticStatusChanged, this,
            &AppModel::automaticStatusChanged);
    connect(&m_assistance, &Assistance::automaticAnswerStreamingChanged, this,
            &AppModel::automaticAnswerStreamingChanged);
    connect(&m_saving, &RecordSaving::currentChanged, this, &AppModel::currentChanged);
    // The status menu tells whether the last session is saved.
    connect(&m_saving, &RecordSaving::unsavedRecordsChanged, this, [this] {
        // Observers hear of the change before the menu is rebuilt, and the hook may still be unset
        // because the shell installs it later.
        emit unsavedRecordsChanged();
        if (updateMenu)
            updateMenu();
    });
    // Initial values are stored directly: no on-change action runs and
    // nothing is written back.
    readPreferences();
    m_screen = m_services.makeScreenContext();
    m_capture = m_services.makeAudioCapture();
    m_shortcuts = m_services.makeShortcuts();
    m_auth = m_services.makeAuth(!m_preview);

    // The callbacks below capture this guard instead of the bare model pointer, so a late call
    // does not touch a destroyed model.
    const OwnerGuard<AppModel> owner = m_lifetime.guard();
    // Makes one handler per track, since the failure itself arrives without one; both handlers end
    // in handleCaptureFailure.
    const auto failureOf = [owner](Track track) {
        return [owner, track](AudioSourceFailure failure) {
            owner.with(
                [&](AppModel &self) { self.handleCaptureFailure(track, std::move(failure)); });
        };
    };
    m_capture->onFailure = failureOf(Track::system);
    m_capture->onMicrophoneFailure = failureOf(Track::microphone);
    m_liveSession.startIntake();
    m_shortcuts->action = [owner](ShortcutAction action, bool fast) {
        owner.with([&](AppModel &self) { self.handle(action, fast); });
    };
    // The account passed along is ignored; the callback only tells switchAccount that a change
    // took place.
    m_auth->onAccountChange = [owner](std::optional<QString>) {
        owner.with([](AppModel &self) { self.switchAccount(); });
    };
    m_auth->onPublishedChange
        = [owner] { owner.with([](AppModel &self) { emit self.accountStateChanged(); }); };
    m_shortcuts->onPublishedChange
        = [owner] { owner.with([](AppModel &self) { emit self.shortcutsChanged(); }); };

    // A preview gets one example record, set directly without a signal, and returns before audio
    // readiness is settled or a store is asked for.
    if (m_preview) {
        m_records = { ExampleSession::record(QDateTime::currentDateTimeUtc()) };
        return;
    }
    // These two steps come last, so whatever they set off finds the services created and their
    // callbacks in place.
    m_audioSetup.settleReadiness();
    m_account.openAfterStartUp();
}

// The body runs before any member is destroyed, so the guards stop working while the engines and
// services still exist. The members then go in reverse order of declaration, starting with
// m_liveSession.
AppModel::~AppModel()
{
    // Callbacks and background work that outlive this point find the model
    // gone and do nothing.
    m_lifetime.end();
}

void AppModel::installOverlay(std::unique_ptr<OverlayPort> overlay)
{
    // The model owns the controller. Installing another one destroys the previous one, and
    // pointers obtained from overlay() before that are then invalid.
    m_overlay = std::move(overlay);
}

void AppModel::readPreferences()
{
    // Both texts come with a default, "en" and "dark", matching the initial values of the fields.
    const Preferences preferences(m_settings);
    m_locale = preferences.text(Preferences::locale, QStringLiteral("en"));
    m_appearance = preferences.text(Preferences::appearance, QStringLiteral("dark"));
    m_presentation = AssistantPresentation(preferences.flag(Preferences::captureExclusion));
    m_tutorialStep = preferences.integer(Preferences::tutorialStep);
    // A guide that was never finished shows again; a finished one only while
    // a replay was left in progress.
    m_tutorialVisible = !preferences.flag(Preferences::tutorialComplete)
        || preferences.flag(Preferences::tutorialInProgress);
}

QList<SessionRecord> AppModel::filteredRecords() const
{
    return m_library.filteredRecords();
}

void AppModel::generateNotes(SessionRecord record)
{
    m_library.generateNotes(std::move(record));
}

void AppModel::updateRecord(SessionRecord record)
{
    // The kept copy is updated first, because the library may ask for the store and so trigger a
    // retry, which should save the edited record. It also has to read the record before the next
    // line moves it away.
    m_saving.pendingRecordEdited(record);
    m_library.updateRecord(std::move(record));
}

// The phase counts as well as the id: a record that is still current after its session has ended
// is dropped from the pending ones like any other, and only an active session exempts it.
void AppModel::deleteRecord(QUuid id)
{
    // Dropped before the library's store work, which would save it first.
    // The running record is never kept, and its deletion is refused.
    if (!(m_saving.current() && m_saving.current()->id == id && isActive(m_phase)))
        m_saving.pendingRecordDeleted(id);
    m_library.deleteRecord(id);
}

void AppModel::editRecord(SessionRecord record)
{
    // As in updateRecord, the kept copy takes the edit before the record is moved into the
    // library, where the write to the store may wait for a pause in the edits.
    m_saving.pendingRecordEdited(record);
    m_library.editRecord(std::move(record));
}

void AppModel::flushRecordEdits()
{
    m_library.flushRecordEdits();
}

void AppModel::exportRecord(const SessionRecord &record, const QString &format)
{
    // The dialogs pointer is null until installFileDialogs has run; it is lent for the call and
    // stays owned by the model.
    m_library.exportRecord(record, format, m_fileDialogs.get());
}

void AppModel::installFileDialogs(std::unique_ptr<FileDialogPort> dialogs)
{
    m_fileDialogs = std::move(dialogs);
}

void AppModel::ask()
{
    m_assistance.ask();
}

void AppModel::practice()
{
    m_assistance.practice();
}

void AppModel::cancelAnswer()
{
    m_assistance.cancelAnswer();
}

void AppModel::answerNow()
{
    m_assistance.answerNow();
}

void AppModel::beginOverlayAnswer(std::optional<QString> question)
{
    m_assistance.beginOverlayAnswer(std::move(question));
}

void AppModel::submitComposer()
{
    m_assistance.submitComposer();
}

QString AppModel::automaticHelpStatus() const
{
    return m_assistance.automaticHelpStatus();
}

std::optional<QCoro::Task<>> AppModel::cancelAutomaticHelp()
{
    return m_assistance.cancelAutomaticHelp();
}

void AppModel::checkAutomaticHelp(bool requested)
{
    m_assistance.checkAutomaticHelp(requested);
}

void AppModel::cancelPendingAnswer()
{
    m_assistance.cancelPendingAnswer();
}

void AppModel::recheckAudioPermissions()
{
    m_audioSetup.recheckAudioPermissions();
}

QCoro::Task<> AppModel::refreshAudioSetupAccess()
{
    // Returns the engine's task as it is, without awaiting it here, so the caller decides whether
    // to wait.
    return m_audioSetup.refreshAudioSetupAccess();
}

bool AppModel::ensureAudioReady()
{
    return m_audioSetup.ensureAudioReady();
}

void AppModel::prepareAudioPermissions(AudioSetupAction action)
{
    m_audioSetup.prepareAudioPermissions(action);
}

void AppModel::finishAudioSetup()
{
    m_audioSetup.finishAudioSetup();
}

void AppModel::openAudioPermissionSettings(std::optional<AudioSetupAction> target)
{
    m_audioSetup.openAudioPermissionSettings(target);
}

void AppModel::openAudioDetails()
{
    // Takes the same path as toggleListening and so acts on the live session.
    toggleListening();
}

void AppModel::start(bool computerAudio)
{
    m_liveSession.start(computerAudio);
}

void AppModel::toggleListening()
{
    m_liveSession.toggleListening();
}

void AppModel::pause()
{
    m_liveSession.pause();
}

void AppModel::resume()
{
    m_liveSession.resume();
}

void AppModel::stop()
{
    m_liveSession.stop();
}

void AppModel::sleepOrLock()
{
    m_liveSession.sleepOrLock();
}

void AppModel::chooseSources()
{
    m_liveSession.chooseSources();
}

void AppModel::snapshot()
{
    m_liveSession.snapshot();
}

void AppModel::persistCurrent()
{
    // The record belongs to RecordSaving while the elapsed time and the phase belong to the model,
    // so both are passed in with their values at the moment of the call.
    m_saving.saveRunning(m_elapsed, acceptsAudio(m_phase));
}

void AppModel::handleCaptureFailure(Track track, AudioSourceFailure failure)
{
    // Both capture callbacks set in the constructor end here, and the track tells the live session
    // which source failed.
    m_liveSession.handleCaptureFailure(track, std::move(failure));
}
