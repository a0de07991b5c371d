#pragma once

#include "guide/GuideTexts.h"

#include "model/AudioSetupAction.h"

#include "ListeningReadiness.h"
#include "SessionPhase.h"

#include <QList>
#include <QString>

#include <optional>

// What the model holds of the audio setup.
struct PermissionInputs {
    ListeningReadiness readiness;
    bool consent = false;
    bool busy = false;
    std::optional<AudioSetupAction> running;
    QString message;
    std::optional<AudioSetupAction> settingsTarget;
    bool needsReopen = false;
    SessionPhase phase = SessionPhase::idle;
};

// The card's mark at its trailing edge.
enum class CardIndicator { spinner, ready, open };

QString toString(CardIndicator indicator);
std::optional<CardIndicator> cardIndicatorFromString(const QString &text);

// One setup card: what it shows and the action it runs.
struct PermissionCardState {
    AudioSetupAction action = AudioSetupAction::microphone;
    QString symbol;
    QString title;
    QString detail;
    QString status;
    bool ready = false;
    bool enabled = true;
    CardIndicator indicator = CardIndicator::open;
};

// The microphone, computer-audio and check cards, in that order.
QList<PermissionCardState> permissionCards(const PermissionInputs &inputs, const Translate &t);

// The consent checkbox, the setup message and the link to the sound settings.
struct PermissionControlsState {
    QString consentLabel;
    bool consent = false;
    bool consentEnabled = true;
    // Empty: neither the message nor the link shows.
    QString message;
    bool settingsLinkVisible = false;
    QString settingsLabel;
};

PermissionControlsState permissionControls(const PermissionInputs &inputs, const Translate &t);
