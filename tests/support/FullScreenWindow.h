#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRgb>
#include <QString>

#include <expected>

// Another program's window in front of everything, full screen, as a call
// in a browser or a player is: ffplay showing one plain colour, so that a
// pixel of the screen tells whether it is covered there. Ends with the test.
class FullScreenWindow {
public:
    static constexpr QRgb colour = 0xff30c050;

    FullScreenWindow() = default;
    ~FullScreenWindow();
    FullScreenWindow(const FullScreenWindow &) = delete;
    FullScreenWindow &operator=(const FullScreenWindow &) = delete;

    // Starts it and waits until the window manager shows it full screen;
    // gives its X window id, or why it did not come up.
    [[nodiscard]] std::expected<QString, QString> start(const QProcessEnvironment &environment);

private:
    QProcess m_process;
};
