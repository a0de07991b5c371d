#pragma once

#include <QObject>
#include <QTimer>

// Whether the desktop offers a tray now. A desktop's panel may start after
// the app (an app started with the session) or go away and come back; Qt
// announces neither, so the X11 system tray is looked for every few
// seconds. A tray on the session bus is another matter: Qt settles on one
// when it first asks and keeps it for the whole run.
class TrayAvailability final : public QObject {
    Q_OBJECT

public:
    static constexpr int checkIntervalMs = 2000;

    explicit TrayAvailability(QObject *parent = nullptr);

    bool available() const { return m_available; }

Q_SIGNALS:
    void changed(bool available);

private:
    void check();

    QTimer m_timer;
    bool m_available;
};
