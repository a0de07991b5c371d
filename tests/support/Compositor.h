#pragma once

#include <QProcess>
#include <QString>

#include <expected>

// A compositing manager (Debian's picom, with its plain X Render backend and
// no configuration of the user's) on the test's X display, for a desktop test
// that opts in. It ends with the test, or earlier with `stop`.
class Compositor {
public:
    Compositor() = default;
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;
    ~Compositor();

    // Starts it and waits until it owns the display's _NET_WM_CM_S0
    // selection, the sign applications watch for. The error says why not.
    [[nodiscard]] std::expected<void, QString> start();
    // Ends it and waits until the selection is free again.
    void stop();

    // Whether any compositing manager owns the selection now.
    static bool running();

private:
    QProcess m_process;
};
