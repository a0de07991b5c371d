/*
 * Turns the session phase, the status text and the presentation state into a plain description of
 * the tray's title, tooltip and rows, without touching any widget. The tray draws that
 * description, and a chosen row comes back as its action. Actions also have text names, and the
 * lookup from text reuses the same naming function, so the two directions can't drift apart.
 */
#include "shell/StatusMenuModel.h"

#include <array>

namespace {

// The lookup from text searches only this list, so a new action must be added here as well as in
// toString, and the array size raised from 9.
constexpr std::array<StatusMenuAction, 9> allActions {
    StatusMenuAction::toggleCaptureExclusion,
    StatusMenuAction::showAssistant,
    StatusMenuAction::showLibrary,
    StatusMenuAction::start,
    StatusMenuAction::pause,
    StatusMenuAction::stop,
    StatusMenuAction::settings,
    StatusMenuAction::resetPanel,
    StatusMenuAction::quit,
};

// The other fields keep their defaults: the row is enabled and not checkable.
StatusMenuRow actionRow(QString title, StatusMenuAction action)
{
    StatusMenuRow row;
    row.title = std::move(title);
    row.action = action;
    return row;
}

} // namespace

QString toString(StatusMenuAction action)
{
    switch (action) {
    case StatusMenuAction::toggleCaptureExclusion:
        return QStringLiteral("toggleCaptureExclusion");
    case StatusMenuAction::showAssistant:
        return QStringLiteral("showAssistant");
    case StatusMenuAction::showLibrary:
        return QStringLiteral("showLibrary");
    case StatusMenuAction::start:
        return QStringLiteral("start");
    case StatusMenuAction::pause:
        return QStringLiteral("pause");
    case StatusMenuAction::stop:
        return QStringLiteral("stop");
    case StatusMenuAction::settings:
        return QStringLiteral("settings");
    case StatusMenuAction::resetPanel:
        return QStringLiteral("resetPanel");
    case StatusMenuAction::quit:
        return QStringLiteral("quit");
    }
    return {};
}

// The match is exact and case-sensitive: "quit" is found, while "Quit" or an empty text gives
// nullopt.
std::optional<StatusMenuAction> statusMenuActionFromString(const QString &text)
{
    for (const StatusMenuAction action : allActions) {
        if (toString(action) == text)
            return action;
    }
    return std::nullopt;
}

StatusMenuModel StatusMenuModel::of(SessionPhase phase, const QString &statusText,
                                    const AssistantPresentation &presentation)
{
    StatusMenuModel menu;
    menu.recording = acceptsAudio(phase);
    menu.title = menu.recording ? QStringLiteral("● Tesrano") : QStringLiteral("Tesrano");
    menu.tooltip = statusText;

    StatusMenuRow status;
    status.title = statusText;
    // The status row only informs: it is disabled and carries no action.
    status.enabled = false;
    StatusMenuRow separator;
    separator.separator = true;
    // This is what was requested, not proof that it took effect, which is why the checked row's
    // title adds "unverified".
    const bool excluded = presentation.exclusionRequested();
    StatusMenuRow exclusion
        = actionRow(excluded ? QStringLiteral("Exclude from screen sharing · unverified")
                             : QStringLiteral("Exclude from screen sharing"),
                    StatusMenuAction::toggleCaptureExclusion);
    exclusion.checkable = true;
    exclusion.checked = excluded;

    // The number and order of rows must be the same for every state, because StatusTray::refresh
    // pairs them with its menu entries by position. The status text is always at index 0 and the
    // separator at index 1.
    menu.rows = {
        status,
        separator,
        exclusion,
        actionRow(QStringLiteral("Show Assistant"), StatusMenuAction::showAssistant),
        actionRow(QStringLiteral("Prepare / history"), StatusMenuAction::showLibrary),
        actionRow(QStringLiteral("Start listening"), StatusMenuAction::start),
        actionRow(QStringLiteral("Pause / resume"), StatusMenuAction::pause),
        actionRow(QStringLiteral("Stop & save"), StatusMenuAction::stop),
        actionRow(QStringLiteral("Settings"), StatusMenuAction::settings),
        actionRow(QStringLiteral("Reset panel position"), StatusMenuAction::resetPanel),
        actionRow(QStringLiteral("Quit Tesrano"), StatusMenuAction::quit),
    };
    return menu;
}
