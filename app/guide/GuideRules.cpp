/*
 * Holds the guide's step rules as functions over GuideFields, with no widget, model or clock. The
 * result of submit(), handleShortcut() or tick() tells the caller whether the action applied, and
 * so whether there is anything to announce. resetForStep() prepares the fields on entering a step,
 * and ready() says when the step lets the user move on.
 */
#include "guide/GuideRules.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace GuideRules {

int step(qint64 stored)
{
    return static_cast<int>(std::clamp<qint64>(stored, 0, lastStep));
}

bool expanded(const GuideFields &fields, int step)
{
    return (step == 2 && fields.answered) || step == 7;
}

bool ready(const GuideFields &fields, int step, AudioGate audio)
{
    switch (step) {
    case 1:
        return audio.canListen && audio.consent && !audio.busy;
    case 2:
        return fields.answered && !fields.streaming;
    case 3:
        return fields.focused;
    case 4:
        return fields.moved;
    case 5:
        return fields.listening;
    case 6:
        return fields.stopped;
    case 8:
        return fields.sharingTried;
    // Steps without a task of their own are ready at once.
    default:
        return true;
    }
}

QSizeF clamp(QSizeF offset)
{
    // The box is uneven: 24 to either side, 65 up and 85 down, so an offset of (30, -70) becomes
    // (24, -65).
    return { std::clamp(offset.width(), -24.0, 24.0), std::clamp(offset.height(), -65.0, 85.0) };
}

void dragChanged(GuideFields &fields, QSizeF travel)
{
    fields.translation = clamp(travel);
}

void dragEnded(GuideFields &fields, QSizeF travel)
{
    fields.position = clamp(fields.position + travel);
    // Distance is the sum of both axes, so travel (3, -4) counts as 7. It uses the pointer's
    // travel before clamping, so pushing against the edge of the box still counts.
    fields.moved
        = fields.moved || std::abs(travel.width()) + std::abs(travel.height()) >= movedDistance;
    fields.translation = QSizeF(0, 0);
}

bool keyboardInComposer(int step)
{
    return step == 2;
}

void resetForStep(GuideFields &fields, int step)
{
    fields.composerFocused = keyboardInComposer(step);
    fields.position = { 0, 0 };
    switch (step) {
    // Entering step 3, 4 or 5 clears its result, so coming back asks for the action again.
    case 3:
        fields.focused = false;
        break;
    case 4:
        fields.moved = false;
        break;
    case 5:
        fields.listening = false;
        fields.paused = false;
        fields.stopped = false;
        fields.elapsed = 0;
        break;
    case 6:
        // The demo session is running when step 6 opens, unless it was
        // already stopped there.
        if (!fields.stopped)
            fields.listening = true;
        break;
    case 7:
        fields.listening = false;
        break;
    default:
        break;
    }
}

bool submit(GuideFields &fields, int step, const QString &exampleQuestion)
{
    if (step != 2 || fields.streaming)
        return false;
    fields.submittedQuestion = fields.question.trimmed();
    // A question of blanks only is replaced by the example, so asking works with an empty
    // composer.
    if (fields.submittedQuestion.isEmpty())
        fields.submittedQuestion = exampleQuestion;
    fields.question.clear();
    // The answer must be empty and the id new: the controller starts a stream on a changed id and
    // writes only into an empty answer.
    fields.answer.clear();
    fields.answered = true;
    fields.answerRequest = QUuid::createUuid();
    return true;
}

namespace {

bool move(GuideFields &fields, int step, double dx, double dy)
{
    if (step != 4)
        return false;
    fields.position = clamp({ fields.position.width() + dx, fields.position.height() + dy });
    // One key press finishes the step, even when the clamp leaves the position unchanged.
    fields.moved = true;
    return true;
}

} // namespace

bool handleShortcut(GuideFields &fields, int step, ShortcutAction action,
                    const QString &exampleQuestion)
{
    switch (action) {
    case ShortcutAction::toggle:
    case ShortcutAction::focus:
        if (step != 3)
            return false;
        fields.composerFocused = true;
        fields.focused = true;
        return true;
    case ShortcutAction::ask:
        return submit(fields, step, exampleQuestion);
    case ShortcutAction::pause:
        if (step != 6 || !fields.listening)
            return false;
        fields.paused = !fields.paused;
        return true;
    case ShortcutAction::stop:
        if (step != 6)
            return false;
        fields.listening = false;
        fields.stopped = true;
        return true;
    case ShortcutAction::left:
        return move(fields, step, -moveStep, 0);
    case ShortcutAction::right:
        return move(fields, step, moveStep, 0);
    case ShortcutAction::up:
        return move(fields, step, 0, -moveStep);
    case ShortcutAction::down:
        return move(fields, step, 0, moveStep);
    }
    return false;
}

bool tick(GuideFields &fields)
{
    if (!fields.listening || fields.paused)
        return false;
    ++fields.elapsed;
    return true;
}

QStringList pieces(const QString &text)
{
    // Empty parts are kept so that double spaces survive: an "a" and a "b" two spaces apart give
    // three pieces, and the stream adds a space after each.
    return text.split(u' ', Qt::KeepEmptyParts);
}

} // namespace GuideRules
