#include "PanelAnswerStream.h"

#include "ModelFixture.h"

#include "model/AppModel.h"
#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "x11/Xcb.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Counts the repaints of the panel: Qt syncs a window's dirty widgets, paints
// and flushes them when the window's posted update request is handled.
class RepaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The panel of a model in preview mode, shown as the controller shows it,
// with a question asked and its answer about to stream.
struct Panel {
    Panel()
    {
        model->setTutorialVisible(false);
        overlay.emplace(installAssistantOverlay(*model, *fixture.settings, true));
        model->setAnswerQuestion(QStringLiteral("Tell me about a hard deadline."));
        model->setAnswerTurnID(QUuid(QStringLiteral("{6a0d2a4e-5d0b-4c57-9a8c-0d2f3e4b5a69}")));
        model->setBusy(true);
        overlay->controller.show(false);
        overlay->panel.installEventFilter(&repaints);
        settle();
    }
    ~Panel()
    {
        overlay.reset();
        model.reset();
        fixture.clock.advance(3600);
        settle();
    }
    // Lets the layouts and paints that posted events of their own run, then
    // waits for the X server to have taken what was flushed.
    void settle()
    {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
        free(xcb_get_input_focus_reply(Xcb::qtConnection(),
                                       xcb_get_input_focus(Xcb::qtConnection()), nullptr));
    }

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    std::optional<AssistantOverlay> overlay;
    RepaintCounter repaints;
};

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (const double value : values)
        sum += value;
    return values.empty() ? 0 : sum / double(values.size());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

DeltaCost streamIntoPanel(const QStringList &deltas, int rounds)
{
    Panel panel;
    const auto count = static_cast<int>(deltas.size());
    std::vector<double> start;
    std::vector<double> end;
    double all = 0;
    DeltaCost cost;
    for (int round = 0; round < rounds; ++round) {
        panel.model->setAnswer(QString());
        panel.settle();
        for (int i = 0; i < count; ++i) {
            const int repaintsBefore = panel.repaints.count;
            const double from = threadCpuMs();
            panel.model->appendAnswer(deltas.at(i));
            panel.settle();
            const double spent = threadCpuMs() - from;
            all += spent;
            if (panel.repaints.count > repaintsBefore)
                ++cost.repainted;
            ++cost.measured;
            if (i >= startFrom && i < startFrom + stretch)
                start.push_back(spent);
            if (i >= count - endBefore - stretch && i < count - endBefore)
                end.push_back(spent);
        }
    }
    cost.startMs = median(start);
    cost.endMs = median(end);
    cost.startMeanMs = mean(start);
    cost.endMeanMs = mean(end);
    cost.allMs = all / cost.measured;
    return cost;
}
