#include "Compositor.h"

#include "DesktopProcess.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template<typename Thing> using Owned = std::unique_ptr<Thing, decltype(&std::free)>;

// Polls until `holds` or 20 seconds have passed: the machine may be busy.
template<typename Holds> bool eventually(Holds holds)
{
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (holds())
            return true;
        QThread::msleep(50);
    }
    return holds();
}

} // namespace

Compositor::~Compositor()
{
    stop();
}

std::expected<void, QString> Compositor::start()
{
    if (running())
        return std::unexpected(QStringLiteral("another compositing manager already runs"));
    endWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("picom"),
                    { QStringLiteral("--backend"), QStringLiteral("xrender"),
                      QStringLiteral("--config"), QStringLiteral("/dev/null") });
    if (!m_process.waitForStarted())
        return std::unexpected(QStringLiteral("picom did not start: ") + m_process.errorString());
    if (!eventually([this] { return running() || m_process.state() == QProcess::NotRunning; })
        || !running())
        return std::unexpected(QStringLiteral("picom never took the compositing selection"));
    return {};
}

void Compositor::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    eventually([] { return !running(); });
}

bool Compositor::running()
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        return false;
    const char *name = "_NET_WM_CM_S0";
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    if (!atom)
        return false;
    const Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}
