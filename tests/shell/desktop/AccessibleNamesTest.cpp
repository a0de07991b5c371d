// The real tesrano read over AT-SPI as a screen reader reads it: every control
// a person can reach on the five pages of the main window and in the panel,
// its tools menu and its language list included, has a name to say.

#include "BuildPaths.h"
#include "DesktopFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Control {
    QString role;
    QString name;
    QString description;
    QString path;
};

class AccessibleNamesTest : public DesktopFixture {
protected:
    QString walker() const
    {
        return build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py"));
    }

    QList<Control> controls()
    {
        QList<Control> found;
        const QString lines = run(QStringLiteral("/usr/bin/python3"),
                                  { walker(), QStringLiteral("walk"), QString::number(m_pid) });
        for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            found.append({ object.value(QStringLiteral("role")).toString(),
                           object.value(QStringLiteral("name")).toString(),
                           object.value(QStringLiteral("description")).toString(),
                           object.value(QStringLiteral("path")).toString() });
        }
        return found;
    }

    // Presses the first showing control with this name through its action,
    // as a screen reader user does.
    bool press(const QString &name)
    {
        int exitCode = -1;
        run(QStringLiteral("/usr/bin/python3"),
            { walker(), QStringLiteral("press"), QString::number(m_pid), name }, &exitCode);
        return exitCode == 0;
    }

    // The controls once a control of this name has appeared among them.
    QList<Control> controlsOnceShown(const QString &name, const QString &role = {})
    {
        QList<Control> found;
        settle(
            [&] {
                found = controls();
                return std::any_of(found.begin(), found.end(), [&](const Control &control) {
                    return control.name == name && (role.isEmpty() || control.role == role);
                });
            },
            15000);
        return found;
    }

    static void expectEveryOneNamed(const QList<Control> &found, const QString &where)
    {
        EXPECT_FALSE(found.isEmpty()) << where.toStdString() << ": nothing read";
        for (const Control &control : found)
            EXPECT_FALSE(control.name.trimmed().isEmpty())
                << where.toStdString() << ": a " << control.role.toStdString()
                << " without a name at " << control.path.toStdString() << " (description \""
                << control.description.toStdString() << "\")";
    }

    static bool holds(const QList<Control> &found, const QString &name, const QString &role = {})
    {
        return std::any_of(found.begin(), found.end(), [&](const Control &control) {
            return control.name == name && (role.isEmpty() || control.role == role);
        });
    }

    qint64 m_pid = 0;
};

} // namespace

TEST_F(AccessibleNamesTest, everyControlOfTheFivePagesAndThePanelHasANameToSay)
{
    finishGuideAndAudioSetup();
    extraEnvironment[QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")] = QStringLiteral("1");
    QProcess *app = startApp();
    m_pid = app->processId();
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] {
        main = mainWindow(m_pid);
        return main.has_value();
    }));
    run(QStringLiteral("xdotool"),
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), *main });
    ASSERT_TRUE(settle([&] { return viewable(*main); }));

    for (const char *page : { "Prepare", "Library", "Sources", "Shortcuts", "Account" }) {
        const QString button = QString::fromLatin1(page);
        ASSERT_TRUE(settle([&] { return press(button); })) << page << " cannot be pressed";
        // The page is made anew on each switch: let it lay itself out.
        settle([] { return false; }, 800);
        expectEveryOneNamed(controls(), button + QStringLiteral(" page"));
        snapshot(QStringLiteral("accessible-names-") + button.toLower());
    }

    ASSERT_TRUE(press(QStringLiteral("Show assistant")));
    const QString tools = QStringLiteral("Tools & panel controls");
    const QList<Control> panel = controlsOnceShown(tools);
    ASSERT_TRUE(holds(panel, tools)) << "the panel's tools button is not read";
    expectEveryOneNamed(panel, QStringLiteral("panel"));
    snapshot(QStringLiteral("accessible-names-panel"));

    // A screen reader user reaches the panel with its shortcut, which gives it
    // the keyboard: the tools menu opened from there closes with Escape.
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+alt+space") });

    // The tools menu is read while it is open, each entry by its text. The
    // main window's menu bar holds menu items too: these are the ones under
    // the tools button.
    const auto inToolsMenu = [&](const Control &control) {
        return control.role == "menu item" && control.path.contains(tools);
    };
    ASSERT_TRUE(press(tools));
    QList<Control> menu;
    ASSERT_TRUE(settle([&] {
        menu = controls();
        return std::any_of(menu.begin(), menu.end(), inToolsMenu);
    })) << "the tools menu is not on the accessibility bus";
    EXPECT_TRUE(holds(menu, QStringLiteral("Prepare interview"), QStringLiteral("menu item")));
    expectEveryOneNamed(menu, QStringLiteral("tools menu"));
    snapshot(QStringLiteral("accessible-names-tools-menu"));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Escape") });
    ASSERT_TRUE(settle([&] {
        const QList<Control> now = controls();
        return std::none_of(now.begin(), now.end(), inToolsMenu);
    })) << "the closed tools menu is still read";

    // So is the language list, its search field named by its placeholder.
    ASSERT_TRUE(press(QStringLiteral("Language")));
    const QString search = QStringLiteral("Search languages / Français / Deutsch");
    const QList<Control> languages = controlsOnceShown(search);
    EXPECT_TRUE(holds(languages, search)) << "the language list is not on the accessibility bus";
    expectEveryOneNamed(languages, QStringLiteral("language list"));
    snapshot(QStringLiteral("accessible-names-language-list"));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Escape") });
}
