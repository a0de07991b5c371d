/*
 * Routes changes of the model's properties through setters, where assign receives the member, the
 * new value and the signal to use. The first group then writes a preference or updates dependent
 * state, reading the member because the parameter may have been moved from. The second group
 * mostly stops after assign; setCurrent hands its record to m_saving instead, and appendAnswer
 * extends the text in place. Preview mode holds back the preference writes except that of the
 * appearance.
 */
#include "AppModel.h"

#include "Preferences.h"

// Properties with an on-change action. Each action runs after the value is
// stored and the observers are told, on every assignment, equal or not.

void AppModel::setLocale(QString value)
{
    assign(m_locale, std::move(value), &AppModel::localeChanged);
    // Uses m_locale, as value has been moved from by now.
    if (!m_preview)
        Preferences(m_settings).setText(Preferences::locale, m_locale);
}

void AppModel::setAppearance(QString value)
{
    // The appearance is the one preference that preview mode still writes.
    assign(m_appearance, std::move(value), &AppModel::appearanceChanged);
    Preferences(m_settings).setText(Preferences::appearance, m_appearance);
}

void AppModel::setPermissionSetupVisible(bool value)
{
    assign(m_permissionSetupVisible, value, &AppModel::permissionSetupVisibleChanged);
    // The setup is the guide's step 1: a hidden guide reopens there.
    if (m_permissionSetupVisible && !m_tutorialVisible) {
        // The step is set first, so observers of the visibility already find step 1. Outside
        // preview both calls also write their preferences. A guide that is already visible keeps
        // its step, and hiding the setup does not hide the guide.
        setTutorialStep(1);
        setTutorialVisible(true);
    }
}

void AppModel::setSetupConsent(bool value)
{
    assign(m_setupConsent, value, &AppModel::setupConsentChanged);
    // A withdrawn consent is written just as a given one is.
    if (!m_preview)
        Preferences(m_settings).setFlag(Preferences::listeningConsent, m_setupConsent);
}

void AppModel::setTutorialStep(qint64 value)
{
    assign(m_tutorialStep, value, &AppModel::tutorialStepChanged);
    // Written at every step, so the stored number follows the guide while it runs.
    if (!m_preview)
        Preferences(m_settings).setInteger(Preferences::tutorialStep, m_tutorialStep);
}

void AppModel::setTutorialVisible(bool value)
{
    assign(m_tutorialVisible, value, &AppModel::tutorialVisibleChanged);
    // The stored flag follows visibility alone: hiding the guide clears it, whatever step was
    // reached.
    if (!m_preview)
        Preferences(m_settings).setFlag(Preferences::tutorialInProgress, m_tutorialVisible);
}

void AppModel::setAutomaticHelp(bool value)
{
    assign(m_automaticHelp, value, &AppModel::automaticHelpChanged);
    // The backend's drop of the running check goes on without us.
    cancelAutomaticHelp();
    // Told last, when the new value is stored and the running check has been cancelled. This
    // happens on switching on as well as off.
    m_assistance.automaticHelpSwitched(m_automaticHelp);
}

void AppModel::setShowDock(bool value)
{
    assign(m_showDock, value, &AppModel::showDockChanged);
    // The dock presence is worked out again here and in setTrayAvailable, so it follows a change
    // of either property.
    updateDockPresence();
}

void AppModel::setTrayAvailable(bool value)
{
    assign(m_trayAvailable, value, &AppModel::trayAvailableChanged);
    updateDockPresence();
}

void AppModel::insertTutorialInteraction(const QString &member)
{
    // Works on a copy and passes it to the setter, so that the change takes the same path as a
    // whole new set. Adding "screen" twice leaves one entry, but the setter still runs.
    QSet<QString> members = m_tutorialInteractions;
    members.insert(member);
    setTutorialInteractions(std::move(members));
}

// Plain observable properties.

void AppModel::setPage(QString value)
{
    // The name is not checked here; callers pass fixed strings such as "sources".
    assign(m_page, std::move(value), &AppModel::pageChanged);
}

void AppModel::setPresentation(AssistantPresentation value)
{
    assign(m_presentation, value, &AppModel::presentationChanged);
}

void AppModel::setOverlayDetails(QString value)
{
    assign(m_overlayDetails, std::move(value), &AppModel::overlayDetailsChanged);
}

void AppModel::setAnswerCollapsed(bool value)
{
    assign(m_answerCollapsed, value, &AppModel::answerCollapsedChanged);
}

void AppModel::setTutorialDemo(bool value)
{
    assign(m_tutorialDemo, value, &AppModel::tutorialDemoChanged);
}

void AppModel::setPreparingListening(bool value)
{
    assign(m_preparingListening, value, &AppModel::preparingListeningChanged);
}

void AppModel::setAnswerCheckInProgress(bool value)
{
    assign(m_answerCheckInProgress, value, &AppModel::answerCheckInProgressChanged);
}

void AppModel::setListeningMessage(QString value)
{
    assign(m_listeningMessage, std::move(value), &AppModel::listeningMessageChanged);
}

void AppModel::setAudioReadiness(ListeningReadiness value)
{
    assign(m_audioReadiness, std::move(value), &AppModel::audioReadinessChanged);
}

void AppModel::setSetupAction(std::optional<AudioSetupAction> value)
{
    assign(m_setupAction, std::move(value), &AppModel::setupActionChanged);
}

void AppModel::setSetupNeedsReopen(bool value)
{
    assign(m_setupNeedsReopen, value, &AppModel::setupNeedsReopenChanged);
}

void AppModel::setSetupSettingsTarget(std::optional<AudioSetupAction> value)
{
    assign(m_setupSettingsTarget, std::move(value), &AppModel::setupSettingsTargetChanged);
}

void AppModel::setSetupBusy(bool value)
{
    assign(m_setupBusy, value, &AppModel::setupBusyChanged);
}

void AppModel::setSetupMessage(QString value)
{
    assign(m_setupMessage, std::move(value), &AppModel::setupMessageChanged);
}

void AppModel::setRecoveringComputerAudio(bool value)
{
    assign(m_recoveringComputerAudio, value, &AppModel::recoveringComputerAudioChanged);
}

void AppModel::setTutorialInteractions(QSet<QString> value)
{
    // Replaces the whole set; use insertTutorialInteraction to add one member and keep the rest.
    assign(m_tutorialInteractions, std::move(value), &AppModel::tutorialInteractionsChanged);
}

void AppModel::setProfile(CandidateProfile value)
{
    assign(m_profile, std::move(value), &AppModel::profileChanged);
}

void AppModel::setMode(QString value)
{
    // Other methods compare this text exactly, as ask does with "live", so a different spelling or
    // case would miss their branches.
    assign(m_mode, std::move(value), &AppModel::modeChanged);
}

void AppModel::setMicrophone(bool value)
{
    assign(m_microphone, value, &AppModel::microphoneChanged);
}

void AppModel::setSystemAudio(bool value)
{
    assign(m_systemAudio, value, &AppModel::systemAudioChanged);
}

void AppModel::setAcknowledged(bool value)
{
    assign(m_acknowledged, value, &AppModel::acknowledgedChanged);
}

void AppModel::setPhase(SessionPhase value)
{
    // No transition is checked here. ask, practice and sleepOrLock branch on the phase, so the
    // caller must pass one that fits the session's real state.
    assign(m_phase, value, &AppModel::phaseChanged);
}

void AppModel::setMeters(std::map<Track, double> value)
{
    // The map is replaced as a whole: a track absent from the new value loses its entry.
    assign(m_meters, std::move(value), &AppModel::metersChanged);
}

void AppModel::setFrames(std::map<Track, qint64> value)
{
    assign(m_frames, std::move(value), &AppModel::framesChanged);
}

void AppModel::setRecords(QList<SessionRecord> value)
{
    // Takes the full list. To change one record, editRecord copies the list, replaces the entry
    // with the same ID and passes the result here.
    assign(m_records, std::move(value), &AppModel::recordsChanged);
}

void AppModel::setUnreadStored(UnreadCounts value)
{
    assign(m_unreadStored, value, &AppModel::unreadStoredChanged);
}

void AppModel::setCurrent(std::optional<SessionRecord> value)
{
    // The one setter that does not call assign itself. Finished answers and new practice sessions
    // come through here too, so m_saving receives each of those records.
    m_saving.setCurrent(std::move(value));
}

void AppModel::setSelectedRecord(std::optional<QUuid> value)
{
    assign(m_selectedRecord, std::move(value), &AppModel::selectedRecordChanged);
}

void AppModel::setSearch(QString value)
{
    assign(m_search, std::move(value), &AppModel::searchChanged);
}

void AppModel::setPrompt(QString value)
{
    // requestAnswer passes an empty string once the context has been built from the old prompt.
    assign(m_prompt, std::move(value), &AppModel::promptChanged);
}

void AppModel::setOverlayConversation(QList<OverlayTurn> value)
{
    assign(m_overlayConversation, std::move(value), &AppModel::overlayConversationChanged);
}

void AppModel::setAnswerQuestion(QString value)
{
    assign(m_answerQuestion, std::move(value), &AppModel::answerQuestionChanged);
}

void AppModel::setAnswerTurnID(QUuid value)
{
    assign(m_answerTurnID, value, &AppModel::answerTurnIDChanged);
}

void AppModel::setAnswer(QString value)
{
    // Replaces the whole text, as when the incomplete mark is added; streamed pieces do not come
    // this way.
    assign(m_answer, std::move(value), &AppModel::answerChanged);
}

void AppModel::appendAnswer(const QString &piece)
{
    // Grows the string in place, which spares a long answer a full copy for each piece. The signal
    // follows the append, so its receivers read the new text, and it is sent for an empty piece
    // too.
    m_answer.append(piece);
    emit answerChanged();
}

void AppModel::setBusy(bool value)
{
    // A plain flag, not a count: one false ends the busy state however many times true was set
    // before.
    assign(m_busy, value, &AppModel::busyChanged);
}

void AppModel::setError(std::optional<QString> value)
{
    // An empty optional removes the error, as requestAnswer does when it starts a new request.
    assign(m_error, std::move(value), &AppModel::errorChanged);
}

void AppModel::setNotice(std::optional<QString> value)
{
    assign(m_notice, std::move(value), &AppModel::noticeChanged);
}

void AppModel::setElapsed(double value)
{
    assign(m_elapsed, value, &AppModel::elapsedChanged);
}
