/*
 * Runs tint2 as the desktop's tray and checks over X11 what it holds. start() writes a cut-down
 * copy of the stock configuration into a temporary folder, launches tint2 with it and polls until
 * the tray selection has an owner. The checks open a fresh X connection for each call, so they see
 * the display as it is then and keep no state between calls. holdsIconOf() relies on the process
 * ids that windows carry to tell the tray's windows from the icons inside them.
 */
#include "TrayHost.h"

#include "DesktopProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// One connection of its own, so the checks never depend on the test's
// application object.
class Display {
public:
    // xcb_connect() never returns null; a failed connection comes back in an error state, which
    // usable() reports and which still has to be disconnected. Check usable() before any of the
    // queries below.
    Display() : m_connection(xcb_connect(nullptr, &m_screen)) { }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool usable() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t *connection() const { return m_connection; }
    int screen() const { return m_screen; }

    xcb_window_t root() const
    {
        // The setup lists the screens one after another, so the walk takes m_screen steps to reach
        // the one DISPLAY names; for screen 0 it takes none.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screen; ++i)
            xcb_screen_next(&it);
        return it.data->root;
    }

    xcb_atom_t atom(const QByteArray &name) const
    {
        // xcb replies are allocated with malloc and belong to the caller, hence free() as the
        // deleter here and below. The 0 passed to xcb_intern_atom() creates the atom if it does
        // not exist, so NONE comes back only when the request fails.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(
                m_connection,
                xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> reply(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr),
            &free);
        // A window can close between being listed and being asked about; it then simply has no
        // children.
        if (!reply)
            return {};
        const xcb_window_t *first = xcb_query_tree_children(reply.get());
        // Copied out, because the array lies inside the reply that is freed on return.
        return { first, first + xcb_query_tree_children_length(reply.get()) };
    }

    std::optional<quint32> cardinal(xcb_window_t window, xcb_atom_t property) const
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1),
                nullptr),
            &free);
        // A window without the property answers with format 0, and one of another type with no
        // value, so both end here. The request reads one 32-bit unit, which is the 4 bytes checked
        // for.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    }

    xcb_window_t trayOwner() const
    {
        // Each screen has a tray selection of its own, "_NET_SYSTEM_TRAY_S0" for screen 0. Whoever
        // owns it is the tray.
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(m_screen));
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> reply(
            xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, selection), nullptr),
            &free);
        return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

private:
    // Must stay declared before m_connection: members are initialised in this order, and
    // xcb_connect() writes the screen number here. The other way round, the 0 would overwrite it.
    int m_screen = 0;
    xcb_connection_t *m_connection;
};

// tint2's stock look with its other items and its reserved screen edge
// taken out: the tray alone, so the work area the app lays out in stays
// the whole screen.
QString trayOnlyConfiguration(const QString &folder)
{
    QFile stock(QStringLiteral("/etc/xdg/tint2/tint2rc"));
    if (!stock.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(stock.readAll());
    // (?m) lets ^ and $ match at each line, so "panel_items = TSC" becomes "panel_items = S" and
    // the lines around it stay. A setting the stock file lacks is not added.
    text.replace(QRegularExpression(QStringLiteral("(?m)^panel_items\\s*=.*$")),
                 QStringLiteral("panel_items = S"));
    text.replace(QRegularExpression(QStringLiteral("(?m)^strut_policy\\s*=.*$")),
                 QStringLiteral("strut_policy = none"));
    const QString path = folder + QStringLiteral("/tint2rc");
    QFile written(path);
    // The file is flushed and closed when this function returns, so tint2, started afterwards,
    // reads it whole.
    if (!written.open(QIODevice::WriteOnly) || written.write(text.toUtf8()) < 0)
        return {};
    return path;
}

} // namespace

TrayHost::~TrayHost()
{
    stop();
}

std::expected<void, QString> TrayHost::start(const QProcessEnvironment &environment)
{
    if (!m_folder.isValid())
        return std::unexpected(QStringLiteral("no folder for the tray's configuration"));
    const QString configuration = trayOnlyConfiguration(m_folder.path());
    if (configuration.isEmpty())
        return std::unexpected(QStringLiteral("no tint2 configuration: scripts/install-deps"));
    // This and the settings below have to come before start(), as they shape how the process is
    // launched. Merged channels put tint2's error output into the failure message at the end.
    endWithTest(m_process);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("tint2"), { QStringLiteral("-c"), configuration });
    if (!m_process.waitForStarted())
        return std::unexpected(QStringLiteral("tint2 is missing: scripts/install-deps"));
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (trayPresent())
            return {};
        // Serves as the pause between two checks and also notices an early exit, so a tint2 that
        // dies at once is reported without waiting out the 20 s.
        if (m_process.waitForFinished(50))
            break;
    }
    return std::unexpected(QStringLiteral("tint2 did not take the tray: ")
                           + QString::fromLocal8Bit(m_process.readAll()));
}

void TrayHost::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // tint2 gets 5 s to leave by itself before it is killed; the last wait collects the ended
    // process.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool TrayHost::trayPresent()
{
    const Display display;
    return display.usable() && display.trayOwner() != XCB_WINDOW_NONE;
}

bool TrayHost::holdsIconOf(qint64 pid) const
{
    const Display display;
    if (!display.usable())
        return false;
    const xcb_atom_t pidAtom = display.atom("_NET_WM_PID");
    if (m_process.state() != QProcess::Running || pidAtom == XCB_ATOM_NONE)
        return false;
    // The tray's windows carry its process id (a window manager may frame
    // them); the icons it embeds sit below them and carry their programs'.
    const std::optional<quint32> trayPid = quint32(m_process.processId());
    // Windows still to be searched, each with whether it is the tray's or lies below one of its
    // windows. Say tint2 is process 500 and the app 700: a frame without an id is pushed as false,
    // the panel with 500 below it as true, and a child of the panel with 700 is the icon looked
    // for.
    std::vector<std::pair<xcb_window_t, bool>> pending { { display.root(), false } };
    while (!pending.empty()) {
        const auto [window, inTray] = pending.back();
        pending.pop_back();
        for (const xcb_window_t child : display.children(window)) {
            const std::optional<quint32> owner = display.cardinal(child, pidAtom);
            if (inTray && owner == quint32(pid))
                return true;
            // Once set, the mark passes to everything below, so icons nested deeper are found too.
            // A window without an id never equals trayPid, which always holds a value.
            pending.push_back({ child, inTray || owner == trayPid });
        }
    }
    return false;
}
