#pragma once

class AppModel;
class AssistantPanel;
class OverlayController;
class QSettings;

// The assistant panel as the application shell gets it.
struct AssistantOverlay {
    OverlayController &controller;
    AssistantPanel &panel;
};

// Builds the panel, its view and its controller, and installs the controller
// into `model`, which owns both from then on; the panel is not shown. Call it
// once, after the main window, then set `controller.onInteraction`. A preview
// run never writes the panel's saved frames. The preference
// "overlay.reduceTransparency" (default off) makes the glass opaque.
AssistantOverlay installAssistantOverlay(AppModel &model, QSettings &settings, bool preview);
