#pragma once

#include <QObject>

// Turns the request to quit that reaches the app as an event, the session
// manager's Die at the end of a logout, into a signal, so it quits through
// the same rule as the menus: left to Qt, it would end the event loop without
// stopping a running session.
class QuitEvents : public QObject {
    Q_OBJECT

public:
    // Watches the application object, which must exist.
    explicit QuitEvents(QObject *parent = nullptr);
    ~QuitEvents() override;

Q_SIGNALS:
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
