// Where the keyboard goes when the Save As the panel opened closes: back to
// the panel's composer, where it was, whether the picture was saved or the
// dialog cancelled, with the main window open or put away, on the window
// managers users have. Letters typed next are read back from the composer as
// a screen reader reads them.

#include "BuildPaths.h"
#include "DesktopFixture.h"

#include <QFile>

#include <ostream>
#include <string>
#include <tuple>

namespace {

enum class Desktop { openbox, xfwm4 };
enum class Ending { saved, cancelled };
enum class MainWindow { open, putAway };

using Row = std::tuple<Desktop, Ending, MainWindow>;

std::string rowText(const Row &row)
{
    static const char *const desktops[] = { "Openbox", "Xfwm4" };
    static const char *const endings[] = { "saved", "cancelled" };
    static const char *const windows[] = { "WithTheMainWindowOpen", "WithTheMainWindowPutAway" };
    return std::string(endings[int(std::get<Ending>(row))])
        + windows[int(std::get<MainWindow>(row))] + "Under" + desktops[int(std::get<Desktop>(row))];
}

void PrintTo(const Row &row, std::ostream *out)
{
    *out << rowText(row);
}

class PanelDialogKeyboardTest : public DesktopFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        if (std::get<Desktop>(GetParam()) == Desktop::xfwm4)
            useWindowManager(TestWindowManager::xfwm4);
    }

    void key(const QString &keys)
    {
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), keys });
    }

    void type(const QString &text)
    {
        run(QStringLiteral("xdotool"), { QStringLiteral("type"), text });
    }

    // The panel's question field as a screen reader reads it.
    QString composer(qint64 pid)
    {
        return run(QStringLiteral("/usr/bin/python3"),
                   { build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py")),
                     QStringLiteral("value"), QString::number(pid), QStringLiteral("Question") });
    }
};

TEST_P(PanelDialogKeyboardTest, theKeyboardGoesBackToTheComposerWhenTheSaveAsCloses)
{
    extraEnvironment[QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")] = QStringLiteral("1");
    const QString panel = startWithPanel();
    ASSERT_FALSE(panel.isEmpty());
    const qint64 pid
        = run(QStringLiteral("xdotool"), { QStringLiteral("getwindowpid"), panel }).toLongLong();
    const std::optional<QString> main = mainWindow(pid);
    ASSERT_TRUE(main);
    if (std::get<MainWindow>(GetParam()) == MainWindow::open) {
        // Brought up from its taskbar entry before the user goes to the panel.
        ASSERT_TRUE(giveKeyboardTo(*main));
        ASSERT_TRUE(settle([&] { return viewable(*main); }));
    }

    ASSERT_TRUE(settle([&] {
        key(QStringLiteral("ctrl+alt+space"));
        return settle([&] { return keyboardWindow() == panel; }, 2000);
    })) << "the panel did not take the keyboard";
    type(QStringLiteral("ab"));
    ASSERT_TRUE(settle([&] { return composer(pid) == QStringLiteral("ab"); }, 5000))
        << "the composer did not have the keyboard: " << composer(pid).toStdString();

    key(QStringLiteral("ctrl+shift+e"));
    std::optional<QString> dialog;
    ASSERT_TRUE(settle([&] {
        dialog = window(pid, QStringLiteral("Save As"));
        return dialog && viewable(*dialog);
    })) << "no save dialog";
    ASSERT_TRUE(takesKeyboard(*dialog)) << "the dialog did not take the keyboard";
    const QString target = path(QStringLiteral("panel.png"));
    if (std::get<Ending>(GetParam()) == Ending::saved) {
        key(QStringLiteral("ctrl+a"));
        type(target);
        key(QStringLiteral("Return"));
    } else {
        key(QStringLiteral("Escape"));
    }
    ASSERT_TRUE(settle([&] { return !viewable(*dialog); })) << "the dialog did not close";
    if (std::get<Ending>(GetParam()) == Ending::saved)
        EXPECT_TRUE(settle([&] { return QFile::exists(target); })) << "nothing saved";
    else
        EXPECT_FALSE(QFile::exists(target));

    // A user types on at once; the window manager's own moves of the focus
    // after the dialog went are over within this.
    settle([] { return false; }, 700);
    type(QStringLiteral("cd"));
    EXPECT_TRUE(settle([&] { return composer(pid) == QStringLiteral("abcd"); }, 5000))
        << "the letters went elsewhere; the composer holds \"" << composer(pid).toStdString()
        << "\", the keyboard is on " << keyboardWindow().toStdString() << ", the panel is "
        << panel.toStdString();
    EXPECT_EQ(keyboardWindow().toStdString(), panel.toStdString());
    snapshot(QStringLiteral("panel-dialog-keyboard-")
             + QString::fromStdString(rowText(GetParam())));
}

std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return rowText(info.param);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PanelDialogKeyboardTest,
                         ::testing::Combine(::testing::Values(Desktop::openbox, Desktop::xfwm4),
                                            ::testing::Values(Ending::saved, Ending::cancelled),
                                            ::testing::Values(MainWindow::open,
                                                              MainWindow::putAway)),
                         rowName);

} // namespace
