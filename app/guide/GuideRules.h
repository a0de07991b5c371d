#pragma once

#include "guide/GuideFields.h"

#include "model/ShortcutAction.h"

#include <QSizeF>
#include <QString>

// The guide's rules over its fields, without widgets or time.
namespace GuideRules {

inline constexpr int count = 10;
inline constexpr int lastStep = count - 1;
// How far one arrow press moves the rehearsal panel.
inline constexpr double moveStep = 20;

// The step every decision uses: the stored step kept within 0 to 9.
int step(qint64 stored);

// The rehearsal shows its answer or notes page open.
bool expanded(const GuideFields &fields, int step);

// What the audio setup needs of the model on step 1.
struct AudioGate {
    bool canListen = false;
    bool consent = false;
    bool busy = false;
};

// Whether the step's task is done, so Continue may be pressed.
bool ready(const GuideFields &fields, int step, AudioGate audio);

// The nearest point of the move box: width -24 to 24, height -65 to 85.
QSizeF clamp(QSizeF offset);

// A drag on step 4 moves the panel for the step's task once its whole
// travel |dx| + |dy| reaches this.
inline constexpr double movedDistance = 8;

// A drag under way: the panel shows at its position plus the drag's travel
// kept within the box.
void dragChanged(GuideFields &fields, QSizeF travel);
// The drag ended with its whole travel: the position takes it within the
// box, and the task counts the travel before the box absorbed any.
void dragEnded(GuideFields &fields, QSizeF travel);

// What entering step `step` resets. The keyboard leaves the replica's
// composer, except on the step that asks for Return there.
void resetForStep(GuideFields &fields, int step);

// Whether step `step` asks for a key that works in the replica's composer,
// so that the keyboard waits there from the step's start.
bool keyboardInComposer(int step);

// Asks the example question on step 2; refused on other steps and while an
// answer streams. A blank question becomes `exampleQuestion`. Returns whether
// a new request was made.
bool submit(GuideFields &fields, int step, const QString &exampleQuestion);

// A global shortcut action turned into guide progress. Returns whether the
// fields changed.
bool handleShortcut(GuideFields &fields, int step, ShortcutAction action,
                    const QString &exampleQuestion);

// One second of the demo timer.
bool tick(GuideFields &fields);

// The pieces an example answer is streamed in: cut at every single space,
// empty pieces kept, line breaks left inside their piece.
QStringList pieces(const QString &text);

} // namespace GuideRules
