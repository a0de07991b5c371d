#pragma once

#include <QSizeF>
#include <QString>
#include <QUuid>

// What the guide remembers while it is on screen. Starts afresh whenever the
// guide is created; only the step itself lives on, in the model.
struct GuideFields {
    // What the user typed into the rehearsal's composer.
    QString question;
    // The example answer streamed so far.
    QString answer;
    // The question the example answer belongs to.
    QString submittedQuestion;
    // A question was submitted on step 2; never cleared while the guide lives.
    bool answered = false;
    // The latest example request; a new one restarts the answer stream.
    QUuid answerRequest = QUuid::createUuid();
    bool streaming = false;
    // Step 3 is done: the composer took the focus.
    bool focused = false;
    // Step 4 is done: the rehearsal panel was moved.
    bool moved = false;
    // The demo session.
    bool listening = false;
    bool paused = false;
    bool stopped = false;
    // The example notes also show the example conversation.
    bool transcript = false;
    // Step 8 is done: the eye control was used.
    bool sharingTried = false;
    // Whole seconds the demo session listened, not paused.
    qint64 elapsed = 0;
    // Resting offset of the rehearsal panel, kept inside the move box.
    QSizeF position { 0, 0 };
    // Offset of a drag while it lasts.
    QSizeF translation { 0, 0 };
    bool composerFocused = false;
};
