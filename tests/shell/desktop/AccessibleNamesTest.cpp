// The real tesrano read over AT-SPI as a screen reader reads it: every control
// a person can reach on the five pages of the main window and in the panel,
// its tools menu and its language list included, has a name to say, and the
// check boxes work through the screen reader's Toggle action.

#include "BuildPaths.h"
#include "DesktopFixture.h"
#include "TrayHost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>

namespace {

struct Control {
    QString role;
    QString name;
    QString description;
    QString path;
    bool checked = false;
    bool pressed = false;
};

class AccessibleNamesTest : public DesktopFixture {
protected:
    void TearDown() override
    {
        // The walker ends at the end of its input.
        if (m_walker) {
            m_walker->closeWriteChannel();
            if (!m_walker->waitForFinished(5000))
                m_walker->kill();
            m_walker.reset();
        }
        DesktopFixture::TearDown();
    }

    QString walker() const
    {
        return build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py"));
    }

    static Control control(const QJsonObject &object)
    {
        return { object.value(QStringLiteral("role")).toString(),
                 object.value(QStringLiteral("name")).toString(),
                 object.value(QStringLiteral("description")).toString(),
                 object.value(QStringLiteral("path")).toString(),
                 object.value(QStringLiteral("checked")).toBool(),
                 object.value(QStringLiteral("pressed")).toBool() };
    }

    // Asks the one walker the test keeps for its app, started at the first
    // query: a walker started anew for each query spends most of its time
    // starting. A query is bounded as a program run is.
    QJsonValue ask(const QJsonArray &query)
    {
        if (!m_walker) {
            m_walker = std::make_unique<QProcess>();
            m_walker->setProcessEnvironment(environment());
            m_walker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            endWithTest(*m_walker);
            m_walker->start(QStringLiteral("/usr/bin/python3"),
                            { walker(), QStringLiteral("serve"), QString::number(m_pid) });
        }
        const QByteArray line = QJsonDocument(query).toJson(QJsonDocument::Compact);
        m_walker->write(line + '\n');
        settle([&] { return m_walker->canReadLine() || m_walker->state() == QProcess::NotRunning; },
               20000);
        if (!m_walker->canReadLine()) {
            ADD_FAILURE() << "the walker did not answer " << line.toStdString();
            m_walker.reset();
            return {};
        }
        return QJsonDocument::fromJson(m_walker->readLine())
            .object()
            .value(QStringLiteral("answer"));
    }

    QList<Control> controls()
    {
        QList<Control> found;
        for (const QJsonValue &object : ask({ QStringLiteral("walk") }).toArray())
            found.append(control(object.toObject()));
        return found;
    }

    // The first showing control with this name; a walk stops at it.
    std::optional<Control> first(const QString &name)
    {
        const QJsonValue found = ask({ QStringLiteral("first"), name });
        if (!found.isObject())
            return std::nullopt;
        return control(found.toObject());
    }

    // Presses the first showing control with this name through its action,
    // as a screen reader user does.
    bool press(const QString &name) { return ask({ QStringLiteral("press"), name }).toBool(); }
    // Toggles it through its Toggle action.
    bool toggle(const QString &name) { return ask({ QStringLiteral("toggle"), name }).toBool(); }

    // Whether the first showing control with this name reads as checked.
    std::optional<bool> checked(const QString &name)
    {
        const std::optional<Control> found = first(name);
        if (!found)
            return std::nullopt;
        return found->checked;
    }

    // Starts the app after the guide with its main window in front.
    void startWithMainWindow()
    {
        finishGuideAndAudioSetup();
        extraEnvironment[QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")] = QStringLiteral("1");
        m_app = startApp();
        m_pid = m_app->processId();
        std::optional<QString> main;
        ASSERT_TRUE(settle([&] {
            main = mainWindow(m_pid);
            return main.has_value();
        }));
        ASSERT_TRUE(giveKeyboardTo(*main));
        ASSERT_TRUE(settle([&] { return viewable(*main); }));
    }

    // A control that only this page of the main window shows, among the
    // first a walk of the page reaches.
    static QString ownControl(const QString &page)
    {
        static const std::map<QString, QString> controls {
            { QStringLiteral("Prepare"), QStringLiteral("Target role, e.g. Product designer") },
            { QStringLiteral("Library"), QStringLiteral("Search sessions, transcript, and notes") },
            { QStringLiteral("Sources"), QStringLiteral("Selected system audio & screen") },
            { QStringLiteral("Shortcuts"), QStringLiteral("Show assistant · Key") },
            { QStringLiteral("Account"), QStringLiteral("Replay tutorial") },
        };
        return controls.at(page);
    }

    // Shows a page of the main window, made anew from the model on each
    // switch. The press holds the page's button down for a moment; its
    // release switches the page whole, in one step, taking the page before
    // away. The page is read once its button is up and its own control shows.
    void showPage(const QString &page)
    {
        ASSERT_TRUE(settle([&] { return press(page); }))
            << page.toStdString() << " cannot be pressed";
        ASSERT_TRUE(settle([&] {
            const std::optional<Control> button = first(page);
            return button && !button->pressed;
        })) << page.toStdString()
            << " stays pressed";
        ASSERT_TRUE(settle([&] { return first(ownControl(page)).has_value(); }))
            << page.toStdString() << " does not show";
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

    QProcess *m_app = nullptr;
    qint64 m_pid = 0;
    std::unique_ptr<QProcess> m_walker;
};

} // namespace

TEST_F(AccessibleNamesTest, everyControlOfTheFivePagesAndThePanelHasANameToSay)
{
    ASSERT_NO_FATAL_FAILURE(startWithMainWindow());

    for (const char *page : { "Prepare", "Library", "Sources", "Shortcuts", "Account" }) {
        const QString button = QString::fromLatin1(page);
        ASSERT_NO_FATAL_FAILURE(showPage(button));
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

// A screen reader user toggles each check box through its Toggle action, as
// the reader offers it, never a click: what the box then shows is what the
// app does. The page is made anew from the model on a switch, so a box the
// model did not follow shows its old state once its page is back, and Start
// then runs the session the boxes chose.
TEST_F(AccessibleNamesTest, theToggleActionOfEveryCheckBoxChangesWhatItStandsFor)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(startWithMainWindow());
    // The taskbar entry can be turned off only with a tray to return through;
    // a tray that comes once the window shows leaves the window in front.
    TrayHost tray;
    const auto up = tray.start(environment());
    ASSERT_TRUE(up) << up.error().toStdString();
    ASSERT_TRUE(settle([&] { return tray.holdsIconOf(m_pid); })) << "no icon on the tray";

    const QString consent
        = QStringLiteral("I have appropriate permission and will follow the interview's rules.");
    // In order: the Sources page turns the microphone off and the computer
    // audio on, which the Prepare page then turns back.
    const struct {
        const char *page;
        QString box;
        bool before;
    } rows[] = {
        { "Sources", QStringLiteral("Microphone"), true },
        { "Sources", QStringLiteral("Selected system audio & screen"), false },
        { "Sources", QStringLiteral("Automatic interview help · Preview"), true },
        { "Account", QStringLiteral("Show taskbar icon"), true },
        { "Prepare", QStringLiteral("Live interview"), false },
        { "Prepare", QStringLiteral("Microphone"), false },
        { "Prepare", QStringLiteral("Selected system audio"), true },
        { "Prepare", consent, false },
    };
    for (const auto &row : rows) {
        const QString page = QString::fromLatin1(row.page);
        const std::string where = row.page + std::string(" / ") + row.box.toStdString();
        ASSERT_NO_FATAL_FAILURE(showPage(page));
        ASSERT_TRUE(settle([&] { return checked(row.box) == row.before; }, 5000))
            << where << " reads " << (checked(row.box) ? int(*checked(row.box)) : -1);
        ASSERT_TRUE(toggle(row.box)) << where << ": no Toggle action";
        EXPECT_TRUE(settle([&] { return checked(row.box) == !row.before; }, 5000)) << where;
        ASSERT_NO_FATAL_FAILURE(showPage(QStringLiteral("Library")));
        ASSERT_NO_FATAL_FAILURE(showPage(page));
        EXPECT_EQ(checked(row.box), !row.before) << where << ": the app did not follow the box";
    }
    snapshot(QStringLiteral("accessible-toggles-prepare"));

    // A live interview with the microphone, agreed to.
    ASSERT_TRUE(press(QStringLiteral("Start")));
    EXPECT_TRUE(settle(
        [&] {
            FakeLiveConnection *live = backend.lastLiveConnection();
            return live && !live->receivedOfType(QStringLiteral("audio")).isEmpty();
        },
        30000))
        << "Start opened no live session";
    snapshot(QStringLiteral("accessible-toggles-started"));
}

// A screen reader reads on while the user switches pages: it asks about the
// page going away and the one coming in while the switch is under way. The
// app answers, or says a control is gone, and never ends.
TEST_F(AccessibleNamesTest, readingWhileThePagesSwitchLeavesTheAppRunning)
{
    ASSERT_NO_FATAL_FAILURE(startWithMainWindow());
    for (int round = 0; round < 2; ++round) {
        for (const char *page : { "Prepare", "Library", "Sources", "Shortcuts", "Account" }) {
            ASSERT_TRUE(press(QString::fromLatin1(page))) << page;
            controls();
            ASSERT_EQ(m_app->state(), QProcess::Running)
                << "the app ended while " << page << " came in, round " << round;
        }
    }
}
