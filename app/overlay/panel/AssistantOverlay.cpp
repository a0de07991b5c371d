/*
 * Builds the panel, hands it to a new controller and hands that to the model, keeping plain
 * references to both for the caller.
 */
#include "overlay/panel/AssistantOverlay.h"

#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayView.h"

#include "model/AppModel.h"

#include <QSettings>

AssistantOverlay installAssistantOverlay(AppModel &model, QSettings &settings, bool preview)
{
    auto window = std::make_unique<AssistantPanel>(model);
    // Taken before the move below empties the pointer; the panel itself stays where it is.
    AssistantPanel &panel = *window;
    panel.view().setReduceTransparency(
        settings.value(QStringLiteral("overlay.reduceTransparency"), false).toBool());
    auto controller
        = std::make_unique<OverlayController>(std::move(window), settings, &model, preview);
    OverlayController &installed = *controller;
    panel.view().resizeToContent = [&installed] { installed.resizeToContent(); };
    model.installOverlay(std::move(controller));
    return { installed, panel };
}
