/*
 * Renders a fixed script of app states to image files. For each step, renderPreviews changes the
 * model, waits, then lets frame adjust the chosen view and save grab and write it. The model and
 * the views are held through QPointer, since they can be destroyed while the coroutine is
 * suspended.
 */
#include "shell/PreviewRun.h"

#include "shell/PreviewStep.h"
#include "shell/ViewGrab.h"

#include "async/Clock.h"
#include "model/AppModel.h"
#include "overlay/answer/AnswerArea.h"

#include <QDir>
#include <QFile>

namespace {

// Has to run before save, so that the picture shows the earlier turn's end; any other frame leaves
// the view as it is.
void frame(QWidget *view, PreviewFrame frame)
{
    if (!view || frame != PreviewFrame::previousTurnEnd)
        return;
    if (auto *area = view->findChild<AnswerArea *>())
        area->showPreviousTurnEnd();
}

void save(QWidget *view, const QString &path)
{
    if (!view)
        return;
    const QImage image = grabView(*view);
    if (image.isNull())
        return;
    // A plain write that replaces an image of an earlier run; a failure
    // only means this image is missing.
    (void)image.save(path, "PNG");
}

} // namespace

QCoro::Task<> renderPreviews(Clock &clock, QPointer<AppModel> model, PreviewViews views,
                             QString directory)
{
    const QDir output(directory);
    (void)output.mkpath(QStringLiteral("."));
    for (const PreviewStep &step : PreviewStep::script()) {
        // Checked on each pass, because the model may have gone during the wait of the one before.
        if (!model)
            co_return;
        step.apply(*model);
        co_await clock.sleep(step.waitSeconds);
        // Read after the wait, so a view destroyed meanwhile is null here and its picture is
        // skipped.
        QWidget *view = step.view == PreviewView::mainContent ? views.mainContent.data()
                                                              : views.panelContent.data();
        frame(view, step.frame);
        save(view, output.filePath(step.file));
    }
}
