#pragma once

#include "AssistantPresentation.h"
#include "SessionPhase.h"

#include <QList>
#include <QString>

#include <optional>

// What a row of the status menu does when chosen.
enum class StatusMenuAction {
    toggleCaptureExclusion,
    showAssistant,
    showLibrary,
    start,
    pause,
    stop,
    settings,
    resetPanel,
    quit,
};

QString toString(StatusMenuAction action);
std::optional<StatusMenuAction> statusMenuActionFromString(const QString &text);

// One row of the status menu; a separator has no title and no action.
struct StatusMenuRow {
    QString title;
    std::optional<StatusMenuAction> action;
    bool separator = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;

    bool operator==(const StatusMenuRow &) const = default;
};

// The status item's title, tooltip and menu, computed from the model's
// phase, its status line and the capture-exclusion request. The menu's
// titles are English only; the status line follows the interface language.
struct StatusMenuModel {
    QString title;
    QString tooltip;
    // True while audio is taken in: the icon carries the recording dot.
    bool recording = false;
    QList<StatusMenuRow> rows;

    static StatusMenuModel of(SessionPhase phase, const QString &statusText,
                              const AssistantPresentation &presentation);
};
