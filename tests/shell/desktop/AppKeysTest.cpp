// The app's own keys, Ctrl+Q and Ctrl+Shift+E, pressed in the panel while
// the main window is put away (hidden behind a tray, or minimised without
// one), as a user does after Ctrl+Alt+Space: the export takes the panel,
// and quitting ends the app.

#include "DesktopFixture.h"
#include "TrayHost.h"

#include <QFile>
#include <QImage>

namespace {

class AppKeysTest : public DesktopFixture, public ::testing::WithParamInterface<bool> {
protected:
    void key(const QString &keys)
    {
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), keys });
    }

    // Ctrl+Alt+Space, until the panel holds the keyboard.
    bool focusPanel(const QString &panel)
    {
        return settle([&] {
            key(QStringLiteral("ctrl+alt+space"));
            return settle([&] { return keyboardWindow() == panel; }, 2000);
        });
    }

    TrayHost tray;
};

} // namespace

TEST_P(AppKeysTest, exportAndQuitWorkFromThePanel)
{
    const bool withTray = GetParam();
    if (withTray) {
        const auto up = tray.start(environment());
        ASSERT_TRUE(up) << up.error().toStdString();
    }
    finishGuideAndAudioSetup();
    QProcess *app = startApp();
    std::optional<QString> panel;
    ASSERT_TRUE(settle([&] {
        panel = panelWindow(app->processId());
        return panel && viewable(*panel);
    }));
    // Behind a tray the main window was never shown; without one it waits
    // minimised in the taskbar.
    const std::optional<QString> main = mainWindow(app->processId());
    EXPECT_FALSE(main && viewable(*main));
    if (!withTray) {
        ASSERT_TRUE(main);
        EXPECT_TRUE(settle([&] { return iconic(*main); }));
    }

    ASSERT_TRUE(focusPanel(*panel));
    key(QStringLiteral("ctrl+shift+e"));
    std::optional<QString> dialog;
    ASSERT_TRUE(settle([&] {
        dialog = window(app->processId(), QStringLiteral("Save As"));
        return dialog && viewable(*dialog);
    })) << "no save dialog";
    snapshot(withTray ? QStringLiteral("shell-panel-export-tray")
                      : QStringLiteral("shell-panel-export-no-tray"));
    ASSERT_TRUE(takesKeyboard(*dialog)) << "the dialog did not take the keyboard";
    const QString target = path(QStringLiteral("panel.png"));
    key(QStringLiteral("ctrl+a"));
    run(QStringLiteral("xdotool"), { QStringLiteral("type"), target });
    key(QStringLiteral("Return"));
    ASSERT_TRUE(settle([&] { return QFile::exists(path(QStringLiteral("panel.json"))); }));
    EXPECT_EQ(QImage(target, "PNG").size(), size(*panel)) << "the export is not the panel";

    ASSERT_TRUE(focusPanel(*panel));
    key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(settle([&] { return app->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, AppKeysTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "withATray" : "withoutATray";
                         });
