/*
 * Hands content built by hand to captureSources() and checks the ids, the order and the names it
 * gives back. The small builders below fill in the fields the tests do not care about.
 */
#include "capture/screen/CaptureSourceList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The name fills all three text fields, so an empty name leaves the program with no text to be
// known by.
ShareableApplication program(qint64 pid, const QString &name)
{
    return { pid, name, name.toLower(), name };
}

ShareableWindow window(quint32 id, const QString &title, std::optional<ShareableApplication> owner)
{
    return { id, title, QSizeF(400, 300), QRect(0, 0, 400, 300), 1, std::move(owner) };
}

ShareableDisplay display(quint32 id, QSize size)
{
    return { id, QStringLiteral("screen-%1").arg(id), QRect(QPoint(), size), 1 };
}

std::vector<QString> idsOf(const std::vector<CaptureSource> &sources)
{
    std::vector<QString> ids;
    for (const CaptureSource &source : sources)
        ids.push_back(source.id);
    return ids;
}

// Several displays cannot be had from the test X server, so the rules of the
// list are pinned here on content built by hand.
TEST(CaptureSourceList, twoDisplaysComeLastNamedByTheirPosition)
{
    const ShareableApplication editor = program(4100, QStringLiteral("Editor"));
    ShareableContent content;
    content.windows = { window(7, QStringLiteral("Draft"), editor) };
    content.applications = { editor };
    // The ids are neither counted from 1 nor in rising order, so a list sorted or named by id
    // would fail: 9 comes first and is Display 1, 4 is Display 2.
    content.displays = { display(9, { 2560, 1440 }), display(4, { 1920, 1080 }) };

    const auto sources = captureSources(content);

    EXPECT_THAT(idsOf(sources), testing::ElementsAre(u"w:7", u"a:4100", u"d:9", u"d:4"));
    EXPECT_EQ(sources[2].name, QStringLiteral("Display 1 · 2560 × 1440"));
    EXPECT_EQ(sources[3].name, QStringLiteral("Display 2 · 1920 × 1080"));
    EXPECT_EQ(std::get<ApplicationOnDisplay>(sources[1].record).display.displayID, 9u)
        << "an application is captured on the display that came first";
}

TEST(CaptureSourceList, contentWithoutDisplaysYieldsOnlyWindows)
{
    const ShareableApplication editor = program(4100, QStringLiteral("Editor"));
    ShareableContent content;
    content.windows = { window(7, QStringLiteral("Draft"), editor) };
    // The program is there, but an application source also carries a display to capture it on, and
    // there is none.
    content.applications = { editor };

    EXPECT_THAT(idsOf(captureSources(content)), testing::ElementsAre(u"w:7"));
}

TEST(CaptureSourceList, aProgramWithoutAName)
{
    const ShareableApplication nameless = program(4200, QString());
    ShareableContent content;
    content.windows = { window(8, QStringLiteral("Untitled program"), nameless) };
    content.applications = { nameless };
    content.displays = { display(1, { 800, 600 }) };

    const auto sources = captureSources(content);

    EXPECT_THAT(idsOf(sources), testing::ElementsAre(u"w:8", u"d:1"))
        << "its window is listed, it is not";
    // A window is named by owner, separator and title; an empty owner leaves the separator in
    // front.
    EXPECT_EQ(sources.front().name, QStringLiteral(" · Untitled program"));
}

} // namespace
