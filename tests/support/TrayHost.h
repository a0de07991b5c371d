#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <expected>

// A tray on the X desktop, as a desktop's panel offers one: tint2 showing
// nothing but its system tray (XEmbed), started when a test asks, before
// the app or after it, and stopped when the test takes it away or ends.
class TrayHost {
public:
    TrayHost() = default;
    ~TrayHost();
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    // Starts tint2 and waits until it holds the display's system tray.
    [[nodiscard]] std::expected<void, QString> start(const QProcessEnvironment &environment);
    // Ends it; the tray goes with it.
    void stop();

    // Whether some program holds the system tray of the display now.
    static bool trayPresent();
    // Whether the tray holds an icon window of the process `pid`.
    bool holdsIconOf(qint64 pid) const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};
