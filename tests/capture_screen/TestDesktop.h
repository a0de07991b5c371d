#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

#include <optional>
#include <vector>

// Plays the window manager's part for the windows a test makes: X clients of
// known titles, sizes, processes and colours, entered in the root's
// _NET_CLIENT_LIST, and removed again when the desktop goes away.
class TestDesktop {
public:
    struct Window {
        QString title;
        QSize size { 200, 150 };
        QPoint position { 1300, 100 };
        std::optional<quint32> processID;
        QByteArray instanceName;
        QByteArray className;
        quint32 colour = 0x808080; // 0xRRGGBB
        bool mapped = true;
        bool desktopType = false;
        // Set the title the old way only: WM_NAME in Latin-1.
        bool legacyTitle = false;
    };

    TestDesktop();
    ~TestDesktop();
    TestDesktop(const TestDesktop &) = delete;
    TestDesktop &operator=(const TestDesktop &) = delete;

    quint32 open(const Window &window);
    void close(quint32 window);
    // Destroys the window but leaves it in the client list, as when a client
    // dies before the window manager has caught up.
    void vanish(quint32 window);
    // Enters a window made elsewhere (by Qt) in the client list.
    void list(quint32 window);
    void raise(quint32 window);

private:
    xcb_atom_t atom(const char *name);
    void setClientList(const std::vector<quint32> &add, const std::vector<quint32> &remove);
    void sync();

    xcb_connection_t *m_connection;
    xcb_screen_t *m_screen = nullptr;
    std::vector<quint32> m_created;
    std::vector<quint32> m_listed;
};
