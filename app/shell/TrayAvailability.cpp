#include "shell/TrayAvailability.h"

#include "shell/SessionBusTray.h"
#include "shell/X11SystemTray.h"

#include <QSystemTrayIcon>

TrayAvailability::TrayAvailability(QObject *parent)
    : QObject(parent), m_available(QSystemTrayIcon::isSystemTrayAvailable())
{
    const std::optional<bool> x11Tray = X11SystemTray::present();
    // Off X11, or with Qt's icon on a tray of the session bus, nothing that
    // Qt would use can come or go. Qt chose the session bus when it saw a
    // host there, even with an X11 tray beside it, whose going then takes
    // nothing away.
    if (!x11Tray || (m_available && (!*x11Tray || SessionBusTray::hostRegistered())))
        return;
    connect(&m_timer, &QTimer::timeout, this, &TrayAvailability::check);
    m_timer.start(checkIntervalMs);
}

void TrayAvailability::check()
{
    const bool available = X11SystemTray::present().value_or(false);
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT changed(available);
}
