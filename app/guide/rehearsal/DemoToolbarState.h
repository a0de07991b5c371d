#pragma once

#include "guide/GuideFields.h"
#include "guide/GuideTexts.h"

#include <QList>
#include <QString>

#include <optional>

// The square controls of the rehearsal's toolbar.
enum class DemoControl { eye, start, pause, stop };

QString toString(DemoControl control);
std::optional<DemoControl> demoControlFromString(const QString &text);

struct DemoControlState {
    DemoControl control = DemoControl::eye;
    QString symbol;
    // The tooltip and accessible name; not drawn.
    QString label;
    // The control the step asks for.
    bool highlighted = false;
    bool enabled = false;
};

// The rehearsal's toolbar for a step: on step 7 the brand and the transcript
// button alone, else the eye, the listen group, the timer and the history
// label.
struct DemoToolbarState {
    bool notes = false;
    QString transcriptLabel;
    // The eye, then the start control, or the pause and stop controls while
    // the demo listens.
    QList<DemoControlState> controls;
    // Shown only while the demo listens.
    std::optional<QString> timer;
    QString history;
};

// Whole minutes and seconds, "%02d:%02d", never wrapped into hours.
QString demoTimerText(qint64 elapsed);

DemoToolbarState demoToolbarState(const GuideFields &fields, int step, bool exclusionRequested,
                                  const Translate &t);
