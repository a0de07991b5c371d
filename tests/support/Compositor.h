#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <expected>

// A compositing manager on the X desktop, as most desktops run one: picom
// with its XRender backend (no GPU needed), started when a test asks and
// ended with it. Translucent windows are blended over what lies behind them.
class Compositor {
public:
    Compositor() = default;
    ~Compositor();
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;

    // Starts picom and waits until it holds the display's compositing
    // selection, as the app looks for it.
    [[nodiscard]] std::expected<void, QString> start(const QProcessEnvironment &environment);

    // Whether some program holds the compositing selection of the display.
    static bool present();

private:
    QProcess m_process;
};
