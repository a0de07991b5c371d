/*
 * Runs the shortcuts page against the real ShortcutService, with only the key grabbing and the
 * keyboard layout replaced by small fakes. A test types into a field, clicks a button and reads
 * the result back from the labels and conflict lines, so the path from page to service and back is
 * covered. The first fixture keeps one key refused from the start; the second takes its backend,
 * session kind and language from a table and checks the line that says where the shortcuts act.
 * Settings live in a temporary folder, so tests share no stored keys.
 */
#include "WindowFixture.h"

#include "overlay/shortcuts/ShortcutService.h"
#include "window/ShortcutsPage.h"

#include "kit/ThemedLabel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// Grabs every key but those another program holds.
class HotKeysHeldElsewhere : public HotKeyBackend {
public:
    explicit HotKeysHeldElsewhere(std::set<quint32> held) : m_held(std::move(held)) { }
    // A grab leaves no trace in this fake, so there is nothing to release and grabbing the same
    // code again gets the same answer.
    void releaseAll() override { }
    // The answer depends on the code alone. A held one gets 10 instead of granted, which the
    // service reports as "unavailable" on a conflict line.
    int grab(quint32 code, bool, int) override { return m_held.contains(code) ? 10 : granted; }

private:
    std::set<quint32> m_held;
};

// The letter keys of a US layout by their logical positions.
class UsLayout : public KeyLabeler {
public:
    QString keyText(quint32 code) const override
    {
        // The position in the string is the code: 12 gives "q" and 35, the last one, gives "p".
        // The blank at 10 only keeps the later keys in their places and is answered with an empty
        // string, as is any code from 36 up, spaceKey included.
        static const QString us = QStringLiteral("asdfhgzxcv bqweryt123465=97-80]ou[ip");
        return code < static_cast<quint32>(us.size()) && code != 10 ? QString(us.at(code))
                                                                    : QString();
    }
};

// "Show assistant" has this key by default, so holding it gives the fixture below exactly one
// conflict to start with.
constexpr quint32 spaceKey = 49;

// The order of the members matters. The settings need the folder's path, and the service inside
// the window works on the settings by reference, so the window is built last and destroyed first.
// The folder goes last, when nothing uses its file any more.
class ShortcutsPageTest : public testing::Test {
protected:
    ShortcutsPageTest()
        : settings(folder.filePath(QStringLiteral("shortcuts.ini")), QSettings::IniFormat),
          window(options())
    {
        open();
    }

    // Runs before the window member exists, so it must not touch it. The lambdas only keep this
    // pointer and build the service when the window's factory asks for it. The final false means
    // that this is not a Wayland session.
    WindowOptions options()
    {
        WindowOptions options;
        options.services = [this](FakeServiceFactory &services) {
            services.realShortcuts = [this] {
                return std::make_unique<ShortcutService>(
                    settings, std::make_unique<HotKeysHeldElsewhere>(std::set { spaceKey }),
                    std::make_unique<UsLayout>(), false);
            };
        };
        return options;
    }
    // Also used to come back to the page after leaving it. The helpers below look their widgets up
    // on every call, so a test holds no pointer to a page that has been left.
    void open()
    {
        window.model->setPage(QStringLiteral("shortcuts"));
        window.settle();
    }
    QLineEdit *field(const char *action) const
    {
        return window.find<QLineEdit>(QStringLiteral("shortcuts.%1.key").arg(action));
    }
    QString label(const char *action) const
    {
        return window.find<ThemedLabel>(QStringLiteral("shortcuts.%1.label").arg(action))->text();
    }
    // Reports no success or refusal itself: an accepted key shows in label(), a refused one in
    // conflictLines().
    void set(const char *action) const
    {
        QTest::mouseClick(window.find<QPushButton>(QStringLiteral("shortcuts.%1.set").arg(action)),
                          Qt::LeftButton);
        window.settle();
    }
    // Hidden labels are passed over, so the result is what the user can read, and it is empty
    // while the page itself is not visible.
    QStringList conflictLines() const
    {
        QStringList lines;
        for (auto *line :
             window.view->findChildren<ThemedLabel *>(QStringLiteral("shortcuts.conflict")))
            if (line->isVisible())
                lines.append(line->text());
        return lines;
    }

    QTemporaryDir folder;
    QSettings settings;
    WindowFixture window;
};

TEST_F(ShortcutsPageTest, aRefusedGrabShowsItsConflictInTheWarningColour)
{
    const QStringList lines = conflictLines();
    // Asserted rather than expected, because first() must not be called on an empty list.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Show assistant: unavailable")));
    EXPECT_EQ(window.find<ThemedLabel>(QStringLiteral("shortcuts.conflict"))->role(),
              ThemedLabel::Role::warning);
    EXPECT_EQ(label("ask"), QStringLiteral("Ctrl+Alt+A"));
    // Checked on a row without a conflict, whose field keeps the fixed width.
    EXPECT_EQ(field("ask")->width(), ShortcutsPage::fieldWidth);
}

TEST_F(ShortcutsPageTest, everyKeyLabelFitsItsFrameAndTheFramesLineUp)
{
    const auto labels = window.view->findChildren<ThemedLabel *>(
        QRegularExpression(QStringLiteral("^shortcuts\\..*\\.label$")));
    // The count shows that the pattern found a label for every action, and guards the calls to
    // first() below.
    ASSERT_EQ(labels.size(), qsizetype(allShortcutActions.size()));
    bool longest = false;
    for (const ThemedLabel *label : labels) {
        // Without the longest name among the rows, the fit check below could pass while that name
        // would be cut off.
        longest |= label->text() == QStringLiteral("Ctrl+Alt+Return");
        EXPECT_GE(label->width(), ShortcutsPage::labelWidth) << label->text().toStdString();
        EXPECT_EQ(label->width(), labels.first()->width()) << label->text().toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
        // A label's own x is relative to its parent, so the positions are mapped to the window
        // before they are compared.
        EXPECT_EQ(label->mapTo(window.view.get(), QPoint()).x(),
                  labels.first()->mapTo(window.view.get(), QPoint()).x());
    }
    EXPECT_TRUE(longest) << "no row shows the longest key name";
    window.picture(QStringLiteral("shortcuts-labels"));
}

TEST_F(ShortcutsPageTest, typedKeysSurviveSetAndResetWhenThePageIsLeft)
{
    // A lower-case letter is taken for the layout's key.
    QTest::keyClicks(field("ask"), QStringLiteral("q"));
    set("ask");
    EXPECT_EQ(label("ask"), QStringLiteral("Ctrl+Alt+Q"));
    EXPECT_EQ(field("ask")->text(), QStringLiteral("q"));

    // Another action's key is refused, and the refusal replaces earlier lines.
    QTest::keyClicks(field("pause"), QStringLiteral("s"));
    set("pause");
    // Comparing the whole list also shows that the "Show assistant" line from the start is gone.
    EXPECT_EQ(conflictLines(), QStringList { ShortcutService::takenKeyMessage });
    // A refusal changes neither the action's key nor the typed text, so the user can correct it in
    // place.
    EXPECT_EQ(label("pause"), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(field("pause")->text(), QStringLiteral("s"));
    set("stop");
    EXPECT_EQ(conflictLines(), QStringList { ShortcutService::emptyKeyMessage })
        << "an untouched field names no key";

    // Reset brings the default keys back and keeps what was typed.
    QTest::mouseClick(window.find<QWidget>(QStringLiteral("shortcuts.reset")), Qt::LeftButton);
    window.settle();
    EXPECT_EQ(label("ask"), QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(field("ask")->text(), QStringLiteral("q"));

    window.model->setPage(QStringLiteral("prepare"));
    window.settle();
    open();
    // Both fields had been filled, and "ask" still held its "q" just before the page was left, so
    // being empty now is the effect of leaving.
    EXPECT_EQ(field("ask")->text(), QString());
    EXPECT_EQ(field("pause")->text(), QString());
}

TEST_F(ShortcutsPageTest, typedKeysAreGoneWhenThePageComesBackFromTheGuide)
{
    // Typed but not set, so the label at the end must still show the default key.
    QTest::keyClicks(field("ask"), QStringLiteral("q"));
    window.model->startTutorial();
    window.settle();
    ASSERT_TRUE(window.view->guide());

    // The panel's tools menu leads back to this same page.
    window.model->openWorkspace(QStringLiteral("shortcuts"));
    window.settle();

    EXPECT_FALSE(window.view->guide());
    // The lines after this one use the pointer, so a missing field has to stop the test here.
    ASSERT_TRUE(field("ask"));
    EXPECT_TRUE(field("ask")->isVisible());
    EXPECT_EQ(field("ask")->text(), QString());
    EXPECT_EQ(label("ask"), QStringLiteral("Ctrl+Alt+A"));
}

TEST_F(ShortcutsPageTest, resetPanelPositionReachesThePanelOnceInstalled)
{
    auto *button = window.find<QWidget>(QStringLiteral("shortcuts.resetPanel"));
    // With no panel installed the click must do no harm, and it is not saved up either: after the
    // second click the panel has counted one reset, not two.
    QTest::mouseClick(button, Qt::LeftButton);
    auto overlay = std::make_unique<FakeOverlay>();
    // The reference is taken before the move, which leaves the pointer empty. The panel then
    // belongs to the model.
    FakeOverlay &panel = *overlay;
    window.model->installOverlay(std::move(overlay));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(panel.resets, 1);
    EXPECT_TRUE(panel.shows.empty()) << "the panel is not shown";
}

TEST_F(ShortcutsPageTest, arabicTranslatesThePageButNotTheKeys)
{
    // Changed while the page is open, so this covers translating it in place rather than opening
    // it in Arabic.
    window.model->setLocale(QStringLiteral("ar"));
    window.settle();
    EXPECT_EQ(window.find<ThemedLabel>(QStringLiteral("shortcuts.title"))->text(),
              QStringLiteral("اجعل التحكم طبيعيًا."));
    EXPECT_EQ(window.find<QPushButton>(QStringLiteral("shortcuts.ask.set"))->text(),
              QStringLiteral("تعيين"));
    EXPECT_EQ(field("ask")->placeholderText(), QStringLiteral("Key"));
    // The held key supplies the line that first() needs.
    EXPECT_TRUE(conflictLines().first().startsWith(QStringLiteral("Show assistant")));
}

} // namespace

namespace {

// No X11 display to grab on.
class NoDisplay : public HotKeyBackend {
public:
    void releaseAll() override { }
    // Refuses every code in the same way, which gives the 13 conflict lines the rows without a
    // display expect.
    int grab(quint32, bool, int) override { return noDisplay; }
};

// One row of the table: waylandSession is passed to the service, display picks the backend, and
// reach and conflicts are what the page must then show.
struct ReachCase {
    const char *name;
    bool waylandSession;
    bool display;
    const char *locale;
    // The line above the conflicts; none when it is hidden.
    QString reach;
    qsizetype conflicts;
};

// GoogleTest finds this overload through the namespace of ReachCase, so it has to stay beside the
// type. Failures then print the row's name instead of its bytes.
void PrintTo(const ReachCase &row, std::ostream *out)
{
    *out << row.name;
}

// The window is not a member here but a local of the test, so it is gone before the settings that
// its service refers to.
class ShortcutsPageReach : public testing::TestWithParam<ReachCase> {
protected:
    WindowOptions options()
    {
        WindowOptions options;
        options.services = [this](FakeServiceFactory &services) {
            services.realShortcuts = [this]() -> std::unique_ptr<ShortcutPort> {
                // Held by the base type because the branches make different classes. With a
                // display the set of held keys is empty, so every grab succeeds and no conflict is
                // expected.
                std::unique_ptr<HotKeyBackend> backend;
                if (GetParam().display)
                    backend = std::make_unique<HotKeysHeldElsewhere>(std::set<quint32> {});
                else
                    backend = std::make_unique<NoDisplay>();
                return std::make_unique<ShortcutService>(settings, std::move(backend),
                                                         std::make_unique<UsLayout>(),
                                                         GetParam().waylandSession);
            };
        };
        return options;
    }

    QTemporaryDir folder;
    QSettings settings { folder.filePath(QStringLiteral("shortcuts.ini")), QSettings::IniFormat };
};

TEST_P(ShortcutsPageReach, saysWhereTheShortcutsActAboveTheConflicts)
{
    const ReachCase &row = GetParam();
    WindowFixture window(options());
    window.model->setLocale(QString::fromLatin1(row.locale));
    window.model->setPage(QStringLiteral("shortcuts"));
    window.settle();
    auto *reach = window.find<ThemedLabel>(QStringLiteral("shortcuts.reach"));
    // Text left in a hidden label counts as none, which is how the "x11" row expects no line at
    // all.
    EXPECT_EQ(reach->isVisible() ? reach->text() : QString(), row.reach);
    EXPECT_EQ(reach->role(), ThemedLabel::Role::warning);
    const auto lines
        = window.view->findChildren<ThemedLabel *>(QStringLiteral("shortcuts.conflict"));
    // Unlike conflictLines(), this counts hidden labels too, so zero means that no such label
    // exists.
    EXPECT_EQ(lines.size(), row.conflicts);
    for (const ThemedLabel *line : lines)
        EXPECT_FALSE(line->text().contains(QStringLiteral("Reassign")))
            << "no other key would be grabbed without a display";
    if (!row.reach.isEmpty())
        window.picture(QStringLiteral("shortcuts-reach-%1").arg(QString::fromLatin1(row.name)));
}

// Both rows without a display expect the same message in their languages although one is a Wayland
// session and the other is not: a missing display outweighs the session kind. The Arabic row
// expects Latin names between U+2066 and U+2069, which keep them left to right inside the
// sentence. Row names become test names, where GoogleTest takes only letters, digits and
// underscores, and each must be unique.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShortcutsPageReach,
    testing::Values(
        ReachCase { "x11", false, true, "en", {}, 0 },
        ReachCase { "wayland", true, true, "en",
                    QStringLiteral("In a Wayland session these shortcuts act only while a Tesrano "
                                   "window or another X11 window has the keyboard, and a "
                                   "full-screen window of a Wayland program covers the panel."),
                    0 },
        ReachCase { "wayland_ar", true, true, "ar",
                    QStringLiteral("في جلسة \u2066Wayland\u2069 لا تعمل هذه الاختصارات إلا عندما "
                                   "تكون لوحة المفاتيح لدى نافذة من Tesrano أو نافذة "
                                   "\u2066X11\u2069 أخرى، ونافذة برنامج \u2066Wayland\u2069 بملء "
                                   "الشاشة تغطي اللوحة."),
                    0 },
        ReachCase { "wayland_de", true, true, "de",
                    QStringLiteral("In einer Wayland-Sitzung wirken diese Tastenkürzel nur, "
                                   "solange ein Fenster von Tesrano oder ein anderes X11-Fenster "
                                   "die Tastatur hat, und ein Vollbildfenster eines "
                                   "Wayland-Programms verdeckt das Panel."),
                    0 },
        ReachCase { "no_display", true, false, "en",
                    QStringLiteral("No X11 display: the global shortcuts are off. Start Tesrano "
                                   "on an X11 display (in a Wayland session, through XWayland) "
                                   "to use them."),
                    13 },
        ReachCase { "no_display_fr", false, false, "fr",
                    QStringLiteral("Pas d\u2019écran X11\u00A0: les raccourcis globaux sont "
                                   "désactivés. Lancez Tesrano sur un écran X11 (via XWayland "
                                   "dans une session Wayland) pour les utiliser."),
                    13 }),
    [](const testing::TestParamInfo<ReachCase> &info) { return std::string(info.param.name); });

} // namespace
