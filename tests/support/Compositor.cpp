/*
 * Keeps picom running as a child process and asks the X server whether the compositing selection
 * has an owner. start launches the program and polls present until the selection is held, picom
 * ends or 20 seconds pass. present connects to the display of the test's own environment, so the
 * environment given to start has to name the same display.
 */
#include "Compositor.h"

#include "DesktopProcess.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

Compositor::~Compositor()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        // Collects the process after a kill; it returns at once if the process has already ended.
        m_process.waitForFinished(1000);
    }
}

std::expected<void, QString> Compositor::start(const QProcessEnvironment &environment)
{
    // Has to come before start, because the modifier runs in the child as it is launched.
    endWithTest(m_process);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("picom"),
                    { QStringLiteral("--backend"), QStringLiteral("xrender"),
                      QStringLiteral("--config"), QStringLiteral("/dev/null") });
    if (!m_process.waitForStarted())
        return std::unexpected(QStringLiteral("picom is missing: scripts/install-deps"));
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (present())
            return {};
        // Serves as the pause between two polls and ends the wait early when picom exits.
        if (m_process.waitForFinished(50))
            break;
    }
    return std::unexpected(QStringLiteral("picom did not take the compositing selection: ")
                           + QString::fromLocal8Bit(m_process.readAll()));
}

bool Compositor::present()
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    const auto disconnect = [](xcb_connection_t *c) { xcb_disconnect(c); };
    // xcb_connect returns an object even when it fails, and that too must be disconnected, so
    // ownership is taken before the error check.
    const std::unique_ptr<xcb_connection_t, decltype(disconnect)> owned(connection, disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    // Each screen has its own selection: screen 0 gives _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
            nullptr),
        &free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
