#pragma once

#include "guide/GuideTexts.h"

#include "model/ShortcutAction.h"
#include "model/ShortcutReach.h"

#include <QString>
#include <QStringList>

#include <map>

// The keys the guide names, as the shortcut service holds them now: what
// the key caps of steps 3 and 4 show, and the note a step adds for those of
// its keys another program holds and for shortcuts that do not act in every
// window, in the words of the panel's launch note.
struct GuideShortcuts {
    // Step 3's key cap: the shortcut that shows the assistant, or the one
    // that focuses its composer while another program holds the first.
    QString focusKey;
    // The key of each movement after its modifiers ("←", or the key the user
    // gave it); the arrow itself when the service has no label for it.
    std::map<ShortcutAction, QString> movementKeys;
    // Empty unless another program holds a key the step names, or the step
    // teaches the shortcuts where they do not act in every window.
    QString note;
};

// `labels`, `taken` and `reach` as the shortcut service gives them
// ("Ctrl+Alt+←").
GuideShortcuts guideShortcuts(int step, const std::map<ShortcutAction, QString> &labels,
                              const QStringList &taken, ShortcutReach reach, const Translate &t);
