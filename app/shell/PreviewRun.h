#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AppModel;
class Clock;

// The views a preview run renders.
struct PreviewViews {
    QPointer<QWidget> mainContent;
    QPointer<QWidget> panelContent;
};

// Puts the model through the preview script and writes one PNG per step
// into `directory`, made with its parents when missing. Every failure only
// leaves its image out and the run goes on; it ends early only when the
// model goes away during a wait.
QCoro::Task<> renderPreviews(Clock &clock, QPointer<AppModel> model, PreviewViews views,
                             QString directory);
