/*
 * Builds a window's menu bar out of the callbacks it is given. Both menus are filled through
 * addItem, which wires each entry to its function or disables it when there is none. The
 * application menu runs the caller's callbacks, while the Edit menu's entries act on the widget
 * that has the focus when they are triggered.
 */
#include "shell/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction *addItem(QMenu *menu, const QString &objectName, const QString &title,
                 std::function<void()> run, const QKeySequence &keys = {})
{
    QAction *action = menu->addAction(title);
    action->setObjectName(objectName);
    // The default context would take the keys only while the menu's own window is active.
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // The action is also the connection's context, so the callback goes away with it. An empty
    // function would throw std::bad_function_call when called, so its item is disabled instead.
    if (run)
        QObject::connect(action, &QAction::triggered, action, std::move(run));
    else
        action->setEnabled(false);
    return action;
}

// Edit commands go to whichever widget has the keyboard, as text fields
// offer them as slots.
std::function<void()> toFocusedWidget(const char *slot)
{
    // Captures the pointer, not a copy of the text, so slot must live as long as the menu item;
    // the callers pass string literals. The focus is looked up at each trigger, and nothing
    // happens when no widget has it. A focused widget without that slot makes invokeMethod return
    // false, which is ignored.
    return [slot] {
        if (QWidget *focused = QApplication::focusWidget())
            QMetaObject::invokeMethod(focused, slot);
    };
}

} // namespace

namespace MainMenu {

QList<QAction *> install(QMainWindow &window, Actions actions)
{
    QMenuBar *bar = window.menuBar();
    QMenu *application = bar->addMenu(QStringLiteral("Tesrano"));
    application->setObjectName(QStringLiteral("menu.application"));
    addItem(application, QStringLiteral("menu.about"), QStringLiteral("About Tesrano"),
            std::move(actions.about));
    addItem(application, QStringLiteral("menu.showAssistant"), QStringLiteral("Show Assistant"),
            std::move(actions.showAssistant));
    addItem(application, QStringLiteral("menu.replayGuide"), QStringLiteral("Replay guide"),
            std::move(actions.replayGuide));
    addItem(application, QStringLiteral("menu.focusAssistant"), QStringLiteral("Focus Assistant"),
            std::move(actions.focusAssistant), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space));
    // Kept, like quit below, because install returns it to the caller.
    QAction *exportCurrentView
        = addItem(application, QStringLiteral("menu.exportCurrentView"),
                  QStringLiteral("Export current view PNG…"), std::move(actions.exportCurrentView),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    application->addSeparator();
    QAction *quit
        = addItem(application, QStringLiteral("menu.quit"), QStringLiteral("Quit Tesrano"),
                  std::move(actions.quit), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *edit = bar->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("menu.edit"));
    addItem(edit, QStringLiteral("menu.undo"), QStringLiteral("Undo"), toFocusedWidget("undo"),
            QKeySequence::Undo);
    addItem(edit, QStringLiteral("menu.cut"), QStringLiteral("Cut"), toFocusedWidget("cut"),
            QKeySequence::Cut);
    addItem(edit, QStringLiteral("menu.copy"), QStringLiteral("Copy"), toFocusedWidget("copy"),
            QKeySequence::Copy);
    addItem(edit, QStringLiteral("menu.paste"), QStringLiteral("Paste"), toFocusedWidget("paste"),
            QKeySequence::Paste);
    addItem(edit, QStringLiteral("menu.selectAll"), QStringLiteral("Select All"),
            toFocusedWidget("selectAll"), QKeySequence::SelectAll);
    return { exportCurrentView, quit };
}

} // namespace MainMenu
