#pragma once

#include "guide/GuideFields.h"
#include "guide/GuideTexts.h"
#include "guide/rehearsal/DemoToolbarState.h"

#include <QString>

// The rehearsal's composer for a step: the question field open on steps 2
// and 3, the Return control that asks on step 2, the drag surface of step 4
// and the dashed outline that points at an unfinished focus or move task.
struct DemoComposerState {
    QString placeholder;
    QString fieldLabel;
    // Neither focusable nor editable when false.
    bool fieldEnabled = false;
    // The Return control, built like the toolbar's controls.
    DemoControlState answer;
    // The decorative back arrow while the answer page is open.
    bool arrow = false;
    bool dragSurface = false;
    QString dragLabel;
    bool outlined = false;
};

DemoComposerState demoComposerState(const GuideFields &fields, int step, const Translate &t);
