#pragma once

#include <functional>

class QMainWindow;

// The main window's menu bar: the application menu and the Edit menu. Its
// key equivalents work in every window of the app.
namespace MainMenu {

struct Actions {
    std::function<void()> about;
    std::function<void()> showAssistant;
    std::function<void()> replayGuide;
    std::function<void()> focusAssistant;
    // Absent while the export cannot be made; its item is then disabled.
    std::function<void()> exportCurrentView;
    std::function<void()> quit;
};

void install(QMainWindow &window, Actions actions);

} // namespace MainMenu
