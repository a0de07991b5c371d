/*
 * Checks keyboard use of the window as a person meets it: what Tab reaches, when a focus ring
 * shows, and what the arrow keys choose. The reach test compares two sets, the controls that can
 * be clicked and the widgets Tab stopped on, and reports each control missing from the second.
 * Ring tests read drawn pixels against the theme's background, so they depend on the scheme being
 * set first. Focus belongs to the application's active window, which is why the tests that send
 * keys activate theirs and wait before sending any. The last test measures the layout of the
 * session controls in both directions.
 */
#include "FocusRingProbe.h"
#include "WindowFixture.h"

#include "kit/SessionControls.h"
#include "kit/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <set>

namespace {

// A choice of a group that Tab passes over, as it does an unchosen radio
// button: the arrow keys reach it from the chosen one.
bool unchosenOfAGroup(QWidget *widget)
{
    const auto *button = qobject_cast<QAbstractButton *>(widget);
    // Requires an exclusive group: in a group that allows several checked buttons, an unchecked
    // one has to be reachable by Tab itself.
    return button && button->group() && button->group()->exclusive() && !button->isChecked();
}

// What a person can click on the page: buttons, drop-downs and fields that
// show.
std::set<QWidget *> clickable(QWidget *root)
{
    std::set<QWidget *> found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget)
            || qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget);
        // Hidden and disabled controls are left out because Tab skips them too; keeping them would
        // report failures for controls nobody can use.
        if (control && widget->isVisible() && widget->isEnabled() && !unchosenOfAGroup(widget))
            found.insert(widget);
    }
    return found;
}

// Presses Tab until the focus comes round again; what it stopped on.
std::set<QWidget *> tabRound(QWidget *root)
{
    std::set<QWidget *> reached;
    QWidget *first = nullptr;
    // The limit ends the walk when the focus never returns to its first stop, for example when it
    // is caught between two later widgets. The controls beyond such a trap are then missing from
    // the result.
    for (int press = 0; press < 200; ++press) {
        // Before anything has the focus the key goes to the root, which lets the window pick its
        // first stop.
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : root;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == first)
            break;
        // The first stop is remembered after the first press, not before it, so the walk may begin
        // from wherever the focus happened to be.
        if (!first)
            first = now;
        reached.insert(now);
    }
    return reached;
}

class KeyboardFocus : public testing::TestWithParam<const char *> { };

// One window serves all five pages, so each round also starts from the focus the page before it
// left behind.
TEST_P(KeyboardFocus, TabReachesEveryControlOfEachPageAndEachSelfDrawnButtonShowsItsRing)
{
    WindowFixture window;
    window.model->setAppearance(QString::fromLatin1(GetParam()));
    window.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view.get()));
    const QColor desktop = Theme::of(window.view.get()).background;
    for (const WorkspacePage page :
         { WorkspacePage::prepare, WorkspacePage::sessions, WorkspacePage::sources,
           WorkspacePage::shortcuts, WorkspacePage::account }) {
        window.model->setPage(toString(page));
        window.settle();
        SCOPED_TRACE(toString(page).toStdString());
        const std::set<QWidget *> reached = tabRound(window.view.get());
        // Collected after the walk, from the whole window, so the navigation and the session
        // controls are checked again on each page.
        for (QWidget *control : clickable(window.view.get())) {
            const std::string name = control->objectName().toStdString() + " ("
                + control->metaObject()->className() + ")";
            EXPECT_TRUE(reached.contains(control)) << name;
            // Stock controls draw their focus through the style.
            if (qobject_cast<QAbstractButton *>(control) && !control->inherits("QPushButton")
                && !control->inherits("QCheckBox")) {
                // inherits() goes by the class name and takes in subclasses, so a button derived
                // from QPushButton or QCheckBox is not measured here either.
                EXPECT_TRUE(showsFocusRing(control, desktop)) << name;
            }
        }
    }
    window.model->setPage(QStringLiteral("prepare"));
    window.settle();
    // Focus is given with the Tab reason, since a ring is expected for focus that came from the
    // keyboard.
    window.find<QWidget>(QStringLiteral("window.nav.sources"))->setFocus(Qt::TabFocusReason);
    window.picture(QStringLiteral("focus-page-button-%1").arg(QString::fromLatin1(GetParam())));
    window.find<QWidget>(QStringLiteral("sessionControls.first"))->setFocus(Qt::TabFocusReason);
    window.picture(QStringLiteral("focus-action-button-%1").arg(QString::fromLatin1(GetParam())));
}

TEST_P(KeyboardFocus, AWindowOpenedOrClickedShowsNoRingUntilTheKeyboardMovesTheFocus)
{
    WindowFixture window;
    window.model->setAppearance(QString::fromLatin1(GetParam()));
    window.model->setPage(QStringLiteral("prepare"));
    window.settle();
    // Opened as a click on the tray or the launcher opens it.
    window.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view.get()));
    window.settle();
    const QColor desktop = Theme::of(window.view.get()).background;
    QWidget *opened = QApplication::focusWidget();
    ASSERT_NE(opened, nullptr);
    // Width plus height is half the button's outline. For a button of 100 by 40 it is 140: fewer
    // than 35 ring pixels count as no ring, and 140 or more as a ring.
    const int ring = opened->width() + opened->height();
    const QString scheme = QString::fromLatin1(GetParam());
    window.picture(QStringLiteral("focus-opened-%1").arg(scheme));
    EXPECT_LT(ringPixelsAsFocused(opened, desktop), ring / 4) << opened->objectName().toStdString();

    // Tab and Shift+Tab bring it back: now the ring shows.
    QTest::keyClick(opened, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), opened);
    // Sent to the widget that now has the focus; the step back must land on the first widget
    // again, so that the same button is measured with and without its ring.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), opened);
    window.picture(QStringLiteral("focus-tabbed-%1").arg(scheme));
    EXPECT_GE(ringPixelsAsFocused(opened, desktop), ring) << opened->objectName().toStdString();

    // A click on another page's button moves the focus with the mouse: no ring.
    auto *sources = window.find<QWidget>(QStringLiteral("window.nav.sources"));
    ASSERT_NE(sources, nullptr);
    QTest::mouseClick(sources, Qt::LeftButton, {}, sources->rect().center());
    window.settle();
    QWidget *clicked = QApplication::focusWidget();
    ASSERT_NE(clicked, nullptr);
    window.picture(QStringLiteral("focus-clicked-%1").arg(scheme));
    // The limit is worked out anew, as the clicked button has a size of its own.
    EXPECT_LT(ringPixelsAsFocused(clicked, desktop), (clicked->width() + clicked->height()) / 4)
        << clicked->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemes, KeyboardFocus, testing::Values("dark", "light"),
                         [](const auto &info) { return std::string(info.param); });

// Tab stops only on the checked button of the group, so the other kinds have to be reached from it
// with the arrow keys, which move the focus and the choice together.
TEST(PreparePageKeys, TheArrowKeysChooseTheSessionKindThatTabReaches)
{
    WindowFixture window;
    window.model->setPage(QStringLiteral("prepare"));
    window.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view.get()));
    window.settle();
    auto *chosen = window.find<QAbstractButton>(QStringLiteral("prepare.mode.capture-check"));
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(chosen->isChecked());
    chosen->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chosen, Qt::Key_Right);
    QWidget *next = QApplication::focusWidget();
    ASSERT_NE(next, chosen) << "the arrow key leaves the focus where it was";
    ASSERT_TRUE(next->objectName().startsWith(QStringLiteral("prepare.mode.")));
    EXPECT_TRUE(static_cast<QAbstractButton *>(next)->isChecked());
    // The rest of the object name after the prefix is the mode's identifier, so the model can be
    // compared with whichever button came next.
    EXPECT_EQ(window.model->mode(), next->objectName().mid(QStringLiteral("prepare.mode.").size()));
}

TEST(SessionControlsRow, TheElapsedTimeStandsAtTheRowsEnd)
{
    for (const char *locale : { "en", "ar" }) {
        WindowFixture window;
        window.model->setLocale(QString::fromLatin1(locale));
        window.model->setPhase(SessionPhase::listening);
        window.settle();
        auto *controls = window.find<SessionControls>(QStringLiteral("sessionControls"));
        auto *time = window.find<QWidget>(QStringLiteral("sessionControls.time"));
        ASSERT_TRUE(controls && time);
        // The width check allows for 20 pixels of margin on each side of the card and one pixel of
        // rounding.
        const QWidget *card = controls->parentWidget();
        // The row spans its card's inner width, the time at its trailing end.
        EXPECT_GE(controls->width(), card->width() - 2 * 20 - 1) << locale;
        // In Arabic the row's end is its left edge, so x is near 0. Otherwise right() is compared:
        // for a row 400 wide the last pixel is 399, and 398 still passes.
        if (QString::fromLatin1(locale) == QStringLiteral("ar"))
            EXPECT_LE(time->x(), 1) << locale;
        else
            EXPECT_GE(time->geometry().right(), controls->width() - 2) << locale;
        window.picture(QStringLiteral("session-controls-%1").arg(QString::fromLatin1(locale)));
    }
}

} // namespace
