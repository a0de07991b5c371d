// The main window's pages in the real tesrano, reached as a keyboard user
// reaches them: the window brought back from the taskbar, then Tab and Space
// along the header's page buttons.

#include "DesktopFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <map>
#include <string_view>

namespace {

class WorkspacePagesTest : public DesktopFixture {
protected:
    QImage content(const QString &window)
    {
        return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
    }

    // Whether the window shows anything yet: a window mapped a moment ago may
    // still be one flat colour.
    static bool painted(const QImage &image)
    {
        for (int y = 0; y < image.height(); y += 16)
            for (int x = 0; x < image.width(); x += 16)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
        return false;
    }

    void press(const QString &key)
    {
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), key });
    }

    // The main window of a launch brought back from the taskbar, as a click
    // on its entry does, with the keyboard in it.
    std::optional<QString> raisedMainWindow()
    {
        QProcess *app = startApp();
        std::optional<QString> main;
        if (!settle([&] {
                main = mainWindow(app->processId());
                return main && iconic(*main);
            }))
            return std::nullopt;
        run(QStringLiteral("xdotool"),
            { QStringLiteral("windowactivate"), QStringLiteral("--sync"), *main });
        if (!settle([&] { return viewable(*main) && keyboardWindow() == *main; }))
            return std::nullopt;
        return main;
    }

    // The colour most of the window shows: the page's ground.
    static QColor ground(const QImage &image)
    {
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                ++counts[image.pixel(x, y)];
        return QColor(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                          return a.second < b.second;
                      })->first);
    }

    static int darkest(const QImage &image)
    {
        int lightness = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                lightness = std::min(lightness, image.pixelColor(x, y).lightness());
        return lightness;
    }
};

} // namespace

TEST_F(WorkspacePagesTest, tabAndSpaceOpenEachPageOfTheHeaderInTurn)
{
    finishGuideAndAudioSetup();
    const std::optional<QString> main = raisedMainWindow();
    ASSERT_TRUE(main);

    // The keyboard starts on the first page button, Prepare's, the page shown.
    QImage prepare;
    ASSERT_TRUE(settle([&] { return painted(prepare = content(*main)); }));
    settle([] { return false; }, 300);
    QList<QImage> pages { content(*main) };
    snapshot(QStringLiteral("window-pages-prepare"));
    for (const char *page : { "library", "sources", "shortcuts", "account" }) {
        press(QStringLiteral("Tab"));
        press(QStringLiteral("space"));
        QImage shown;
        EXPECT_TRUE(settle([&] {
            shown = content(*main);
            return painted(shown) && shown != pages.back();
        })) << page
            << " did not open";
        // One more look once the new page has laid itself out.
        settle([] { return false; }, 300);
        pages.append(content(*main));
        snapshot(QStringLiteral("window-pages-") + QString::fromLatin1(page));
    }
    for (qsizetype i = 0; i < pages.size(); ++i)
        for (qsizetype j = i + 1; j < pages.size(); ++j)
            EXPECT_NE(pages[i], pages[j]) << "pages " << i << " and " << j << " look the same";
    EXPECT_EQ(keyboardWindow(), *main);
}

TEST_F(WorkspacePagesTest, tabMovesAVisibleFocusRingAlongTheHeaderWithoutOpeningAPage)
{
    finishGuideAndAudioSetup();
    const std::optional<QString> main = raisedMainWindow();
    ASSERT_TRUE(main);
    QImage before;
    ASSERT_TRUE(settle([&] { return painted(before = content(*main)); }));
    settle([] { return false; }, 300);
    before = content(*main);
    // The menu bar along the top is as dark as the window below it, not the
    // light grey of a palette nobody set.
    const QColor menuBar = before.pixelColor(before.width() - 4, 4);
    EXPECT_LT(menuBar.lightness(), 60) << menuBar.name().toStdString();

    press(QStringLiteral("Tab"));
    QImage after;
    ASSERT_TRUE(settle([&] { return (after = content(*main)) != before; }))
        << "Tab left no visible trace";
    settle([] { return false; }, 300);
    after = content(*main);
    snapshot(QStringLiteral("window-focus-ring"));
    // Only the header changed: the ring left one page button for the next,
    // and no page opened.
    int lowest = -1;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                lowest = y;
    EXPECT_GE(lowest, 0);
    EXPECT_LT(lowest, 120);
}

// A launch in the light scheme paints every page light with dark text from
// the first paint, menu bar included: the scheme is applied when it changes,
// and a launch changes nothing.
TEST_F(WorkspacePagesTest, aLaunchInTheLightSchemeShowsEveryPageLightWithDarkText)
{
    finishGuideAndAudioSetup();
    writeSettings({ { QStringLiteral("appearance"), QStringLiteral("light") } });
    const std::optional<QString> main = raisedMainWindow();
    ASSERT_TRUE(main);
    QImage shown;
    ASSERT_TRUE(settle([&] { return painted(shown = content(*main)); }));
    for (const char *page : { "prepare", "library", "sources", "shortcuts", "account" }) {
        if (std::string_view(page) != "prepare") {
            const QImage before = content(*main);
            press(QStringLiteral("Tab"));
            press(QStringLiteral("space"));
            EXPECT_TRUE(settle([&] { return content(*main) != before; })) << page;
        }
        settle([] { return false; }, 300);
        shown = content(*main);
        snapshot(QStringLiteral("window-light-") + QString::fromLatin1(page));
        const QColor menuBar = shown.pixelColor(shown.width() - 4, 4);
        EXPECT_GT(menuBar.lightness(), 190) << page << " menu bar " << menuBar.name().toStdString();
        const QColor pageGround = ground(shown);
        EXPECT_GT(pageGround.lightness(), 190)
            << page << " ground " << pageGround.name().toStdString();
        EXPECT_LT(darkest(shown), 90) << page << " shows no dark text";
    }
}
