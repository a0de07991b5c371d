/*
 * Tests the main window from both sides: clicks on widgets must change the model, and changes to
 * the model must show in the widgets. Widgets are mostly looked up by object name, so those names
 * are part of what the tests rely on. A new WindowFixture is built for each case that needs a
 * fresh start, so no page, banner or locale carries over between tests. Where a model change
 * alters the layout, settle() runs before positions are read.
 */
#include "CaseName.h"
#include "ContrastRatio.h"
#include "FakeServices.h"
#include "WindowFixture.h"

#include "guide/OnboardingView.h"
#include "kit/Brand.h"
#include "kit/Card.h"
#include "window/Banner.h"
#include "window/PageButton.h"
#include "window/SymbolButton.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

PageButton *pageButton(const WindowFixture &window, WorkspacePage page)
{
    // The name is joined from toString(page), so those strings and the buttons' object names have
    // to stay in step.
    return window.find<PageButton>(QStringLiteral("window.nav.") + toString(page));
}

// Returns a list, not one page, so a test can tell no selection or a double one from the single
// one it expects. The order is that of allWorkspacePages.
std::vector<WorkspacePage> selectedButtons(const WindowFixture &window)
{
    std::vector<WorkspacePage> selected;
    for (const auto page : allWorkspacePages)
        if (pageButton(window, page)->selected())
            selected.push_back(page);
    return selected;
}

// A widget's own x() is relative to its parent, so widgets in different containers can only be
// compared after mapping. The widget must be a descendant of the view, as mapTo requires.
QPoint inView(const WindowFixture &window, const QWidget *widget)
{
    return widget->mapTo(window.view.get(), QPoint(0, 0));
}

TEST(MainView, pageButtonsSwitchPagesBuildingEachAnewOverTheSameModel)
{
    WindowFixture window;
    EXPECT_EQ(window.view->page(), WorkspacePage::prepare);
    EXPECT_EQ(selectedButtons(window), std::vector { WorkspacePage::prepare });
    CandidateProfile profile;
    profile.role = QStringLiteral("Designer");
    window.model->setProfile(profile);

    // The QPointer turns null when the page is destroyed. No deferred deletes are flushed after
    // the click, so the old page must be gone by the time it returns.
    QPointer<QWidget> prepare = window.view->pageWidget();
    QTest::mouseClick(pageButton(window, WorkspacePage::sources), Qt::LeftButton);
    EXPECT_EQ(window.model->page(), QStringLiteral("sources"));
    EXPECT_TRUE(prepare.isNull());
    EXPECT_EQ(window.view->pageWidget()->objectName(), QStringLiteral("window.page.sources"));
    EXPECT_EQ(selectedButtons(window), std::vector { WorkspacePage::sources });

    QTest::mouseClick(pageButton(window, WorkspacePage::prepare), Qt::LeftButton);
    // The role was set on the model, not typed into the page, so the rebuilt page can show it only
    // by reading the model.
    EXPECT_EQ(window.find<QLineEdit>(QStringLiteral("prepare.role"))->text(),
              QStringLiteral("Designer"));

    // Pressing the current page's button keeps its page and leaves the guide.
    QPointer<QWidget> same = window.view->pageWidget();
    QTest::mouseClick(pageButton(window, WorkspacePage::prepare), Qt::LeftButton);
    EXPECT_EQ(window.view->pageWidget(), same.data());
    // Out of the guide, the same page comes back built anew.
    window.model->setTutorialVisible(true);
    // Unlike a mouse press, click() does not depend on the button being on screen, so it works
    // while the guide is up.
    pageButton(window, WorkspacePage::prepare)->click();
    EXPECT_FALSE(window.model->tutorialVisible());
    EXPECT_TRUE(same.isNull());
    EXPECT_EQ(window.view->pageWidget()->objectName(), QStringLiteral("window.page.prepare"));
}

TEST(MainView, anUnknownPageShowsPrepareWithNoButtonSelected)
{
    WindowFixture window;
    // Starting from another page makes the fall back to prepare a real change; from the default
    // page, the page checks would pass even if the unknown name were ignored.
    window.model->setPage(QStringLiteral("sources"));
    window.model->setPage(QStringLiteral("library"));
    EXPECT_EQ(window.view->page(), WorkspacePage::prepare);
    EXPECT_EQ(window.view->pageWidget()->objectName(), QStringLiteral("window.page.prepare"));
    // The page shown is prepare, yet its button is not selected, so the selection cannot be taken
    // from page() alone.
    EXPECT_TRUE(selectedButtons(window).empty());
    // The pages still to come stand in under their names.
    window.model->setPage(QStringLiteral("account"));
    EXPECT_EQ(window.view->pageWidget()->objectName(), QStringLiteral("window.page.account"));
}

TEST(MainView, theGuideHidesTheWorkspaceAndItsBanners)
{
    struct Case {
        const char *name;
        bool tutorial;
        bool permissionSetup;
        bool guide;
    };
    // The last column is true when either flag is. One window runs all rows in order, so between
    // the second and third both flags are false for a moment.
    const std::vector<Case> cases {
        { "neither: workspace", false, false, false },
        { "tutorial: guide", true, false, true },
        { "permission setup: guide", false, true, true },
        { "both: guide", true, true, true },
    };
    WindowFixture window;
    // Without an error the banner would have nothing to show, and the first row would fail.
    window.model->setError(QStringLiteral("Secure storage is unavailable."));
    // The workspace is hidden, not rebuilt, so one pointer serves all rows, while the guide has to
    // be fetched again in each.
    auto *workspace = window.find(QStringLiteral("window.workspace"));
    for (const auto &c : cases) {
        window.model->setTutorialVisible(c.tutorial);
        window.model->setPermissionSetupVisible(c.permissionSetup);
        // The guide exists only while it shows.
        const auto *guide = window.view->guide();
        EXPECT_EQ(guide && guide->isVisible(), c.guide) << c.name;
        EXPECT_EQ(workspace->isVisible(), !c.guide) << c.name;
        EXPECT_EQ(window.find(QStringLiteral("window.error"))->isVisible(), !c.guide) << c.name;
    }
}

TEST(MainView, errorStandsAboveNoticeAndEachClosesAlone)
{
    WindowFixture window;
    auto *error = window.find<Banner>(QStringLiteral("window.error"));
    auto *notice = window.find<Banner>(QStringLiteral("window.notice"));
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(notice->isVisible());
    // 31 characters taken 12 times give 372, enough to need several lines.
    const QString longText = QStringLiteral("The store could not be opened. ").repeated(12);
    window.model->setError(longText);
    window.model->setNotice(QStringLiteral("<b>Preparation saved on this computer.</b>"));
    window.settle();
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(notice->isVisible());
    // QRect::bottom() is y + height - 1, hence the extra 1: an error at y 0 and 40 high has bottom
    // 39, so a notice at y 50 leaves 50 - 39 - 1 = 10.
    EXPECT_EQ(notice->y() - error->geometry().bottom() - 1, MainView::columnSpacing);
    // Outside text is never read as markup, and a long one wraps in full.
    EXPECT_EQ(notice->findChild<QLabel *>()->textFormat(), Qt::PlainText);
    // One and a half times in whole numbers: a notice 40 high gives 120 / 2 = 60, so the error
    // must be at least 61.
    EXPECT_GT(error->height(), 3 * notice->height() / 2);
    auto *close = error->closeButton();
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Dismiss"));
    // The button stays near the top of a tall banner: in one 90 high, its y must be below 30.
    EXPECT_LT(close->y(), error->height() / 3);
    window.picture(QStringLiteral("banners"));

    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(window.model->error(), std::nullopt);
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(window.model->notice(), QStringLiteral("<b>Preparation saved on this computer.</b>"));
    QTest::mouseClick(notice->closeButton(), Qt::LeftButton);
    EXPECT_EQ(window.model->notice(), std::nullopt);
    EXPECT_FALSE(notice->isVisible());
}

// The assistant button hands the user over to the panel: the workspace goes
// only once the panel shows in its place, so a panel that cannot show (none
// at all, or a screen the system says is still locked) never leaves the user
// without a window. A lock the system no longer confirms ends at the press.
struct AssistantButtonCase {
    std::string name;
    bool withPanel;
    bool locked;
    // The answer given when the model asks; rows that start unlocked never ask, so it has no
    // effect there.
    bool systemSaysLocked;
    bool shown;
};

class AssistantButton : public testing::TestWithParam<AssistantButtonCase> { };

TEST_P(AssistantButton, hidesTheWindowOnlyOnceThePanelShows)
{
    const AssistantButtonCase &row = GetParam();
    WindowFixture window;
    FakeOverlay *panel = nullptr;
    if (row.withPanel) {
        auto overlay = std::make_unique<FakeOverlay>();
        // Taken before the move, which leaves the unique_ptr empty.
        panel = overlay.get();
        window.model->installOverlay(std::move(overlay));
    }
    int closed = 0;
    int asked = 0;
    window.model->closeWorkspace = [&closed] { ++closed; };
    window.model->askScreenLocked = [&](std::function<void(bool)> answer) {
        ++asked;
        // Answers before returning, so the press is fully decided when mouseClick comes back and
        // the checks need not wait.
        answer(row.systemSaysLocked);
    };
    if (row.locked)
        window.model->setScreenLocked(ScreenLockSource::session, true);
    auto *assistant = window.find<SymbolButton>(QStringLiteral("window.showAssistant"));
    EXPECT_EQ(assistant->toolTip(), QStringLiteral("Show assistant"));

    QTest::mouseClick(assistant, Qt::LeftButton);

    // The system is asked once, and only if the model believes the screen is locked.
    EXPECT_EQ(asked, row.locked ? 1 : 0);
    EXPECT_EQ(panel && panel->visible, row.shown);
    EXPECT_EQ(closed, row.shown ? 1 : 0);
    // In the last row this is true && false, so the model must have dropped its lock.
    EXPECT_EQ(window.model->screenLocked(), row.locked && row.systemSaysLocked);
}

INSTANTIATE_TEST_SUITE_P(
    MainView, AssistantButton,
    testing::Values(
        AssistantButtonCase { "the panel shows and the window goes", true, false, false, true },
        AssistantButtonCase { "without a panel the window stays", false, false, false, false },
        AssistantButtonCase { "a lock the system confirms keeps the window", true, true, true,
                              false },
        AssistantButtonCase { "a lock the system does not confirm ends", true, true, false, true }),
    CaseName());

TEST(MainView, columnIsCappedAndCentredAndWorksAtTheSmallestWindow)
{
    for (const QSize size : { QSize(1120, 690), QSize(980, 620) }) {
        WindowFixture window(size);
        auto *column = window.find(QStringLiteral("window.column"));
        EXPECT_EQ(column->width(), MainView::columnWidth);
        const int left = inView(window, column).x();
        // The left margin is measured in the view and the right one in the viewport, so this
        // relies on both starting at the same left edge. An odd number of spare pixels cannot be
        // split evenly, as in 101 and 100, hence the tolerance of 1 below.
        const int right
            = window.find<QScrollArea>(QStringLiteral("window.scroll"))->viewport()->width() - left
            - column->width();
        EXPECT_LE(std::abs(left - right), 1) << size.width();
        // The header fits: the last page button ends before the assistant.
        EXPECT_LT(inView(window, pageButton(window, WorkspacePage::account)).x()
                      + pageButton(window, WorkspacePage::account)->width(),
                  inView(window, window.find(QStringLiteral("window.showAssistant"))).x());
    }
}

TEST(MainView, aLongPageScrollsWithTheThinBarWithoutArrowButtons)
{
    WindowFixture window(QSize(980, 620));
    window.model->setPage(QStringLiteral("shortcuts"));
    window.settle();
    QScrollBar *bar
        = window.find<QScrollArea>(QStringLiteral("window.scroll"))->verticalScrollBar();
    // Stops here if the bar is hidden, as the points sampled below would then mean nothing.
    ASSERT_TRUE(bar->isVisible());
    EXPECT_LE(bar->width(), 8);
    const QImage picture = window.picture(QStringLiteral("page-scroll-bar"));
    const QPoint top = bar->mapTo(window.view.get(), QPoint(bar->width() / 2, 2));
    // Compares the bar's middle, 2 pixels down, with a point 12 to its left. At the widest allowed
    // 8, the middle is at 4, so the other point lies 8 pixels outside the bar. An arrow button
    // would stand out there; a ratio under 1.5 means the colours nearly match.
    EXPECT_LT(contrastRatio(picture.pixelColor(top), picture.pixelColor(top - QPoint(12, 0))), 1.5);
}

TEST(MainView, arabicMirrorsTheHeaderAndTheCards)
{
    WindowFixture window;
    auto *brand = window.view->findChild<Brand *>();
    auto *prepare = pageButton(window, WorkspacePage::prepare);
    auto *account = pageButton(window, WorkspacePage::account);
    auto *assistant = window.find(QStringLiteral("window.showAssistant"));
    // The left to right order is checked first, so the reversed one below is a real change.
    EXPECT_LT(inView(window, brand).x(), inView(window, prepare).x());

    // The header pointers are used again after the switch, so the header must be translated and
    // mirrored in place, not rebuilt.
    window.model->setLocale(QStringLiteral("ar"));
    window.settle();
    EXPECT_EQ(window.view->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(prepare->text(), QStringLiteral("التحضير"));
    EXPECT_EQ(assistant->toolTip(), QStringLiteral("إظهار المساعد"));
    EXPECT_GT(inView(window, brand).x(), inView(window, prepare).x());
    EXPECT_GT(inView(window, prepare).x(), inView(window, account).x());
    EXPECT_GT(inView(window, account).x(), inView(window, assistant).x());
    // A card's title stands at its right edge.
    auto *card = window.find<Card>(QStringLiteral("prepare.scene"));
    // The title is taken to be the card's first child widget, so adding another before it would
    // break this check.
    auto *title = card->findChildren<QWidget *>().first();
    // Compares centres: in a card 600 wide, a title at 400 and 180 wide has its centre at 490,
    // past 300. A title stretched over the whole card would fail.
    EXPECT_GT(title->x() + title->width() / 2, card->width() / 2);
}

} // namespace
