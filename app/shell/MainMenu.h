#pragma once

#include <QList>

#include <functional>

class QAction;
class QMainWindow;

// The main window's menu bar: the application menu and the Edit menu.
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

// Builds the menu bar. Returns the items whose keys belong to the whole app
// (quit, export): a hidden window's menu bar takes no keys, so every other
// window that can hold the keyboard carries these items too.
QList<QAction *> install(QMainWindow &window, Actions actions);

} // namespace MainMenu
