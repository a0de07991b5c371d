/*
 * Takes one band through a whole life: exclusion not requested, requested, read in Arabic, closed
 * by its button, then given an empty request. Each step feeds the band a state built by
 * sharingDetailsState and reads the widgets back. The steps share one root, one band and one tag
 * pointer, so their order matters, and the tag must survive each later sync. Two grabs of the root
 * are saved as pictures.
 */
#include "overlay/toolbar/SharingDetailsBand.h"
#include "BuildPaths.h"

#include "kit/Tag.h"
#include "kit/Theme.h"

#include "EventLoopWaits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

TEST(SharingDetailsBand, FollowsTheRequestAndClosesWithGotIt)
{
    const Translate english = [](const QString &text, const QString &) { return text; };
    const Translate arabic = [](const QString &, const QString &text) { return text; };
    QWidget root;
    Theme::apply(&root, ColorScheme::dark);
    // The panel's narrowest width.
    root.resize(480, SharingDetailsState::height);
    auto *band = new SharingDetailsBand(&root);
    band->resize(root.size());
    root.show();
    int closes = 0;
    band->onClose = [&] { ++closes; };

    band->sync(sharingDetailsState(QStringLiteral("sharing"), false, english));
    auto *tag = band->findChild<Tag *>(QStringLiteral("overlay.details.tag"));
    EXPECT_EQ(tag->text(), QStringLiteral("Off"));
    EXPECT_EQ(tag->color(), Theme::of(band).warning);

    band->sync(sharingDetailsState(QStringLiteral("sharing"), true, english));
    EXPECT_EQ(tag->text(), QStringLiteral("Visible to sharing"));
    EXPECT_EQ(tag->color(), Theme::of(band).warning);
    EXPECT_EQ(band->height(), 176);
    // The band is 176 high here, so no label may reach below 158; a wrapped text that needs more
    // room fails with its own words in the message.
    for (QLabel *label : band->findChildren<QLabel *>())
        EXPECT_LE(label->geometry().bottom(), band->height() - 18)
            << "cut off: " << label->text().toStdString();
    idle(30);
    // Saving a pixmap does not create folders, so the folder has to exist first.
    QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
    EXPECT_TRUE(
        root.grab().save(build_paths::artifact(QStringLiteral("sharing_details_band.png"))));

    // Set on the root alone: Qt hands the direction down to children that have set none of their
    // own.
    root.setLayoutDirection(Qt::RightToLeft);
    band->sync(sharingDetailsState(QStringLiteral("sharing"), true, arabic));
    idle(30);
    EXPECT_LT(tag->geometry().center().x(), band->width() / 2)
        << "the tag stands at the left in Arabic";
    EXPECT_TRUE(
        root.grab().save(build_paths::artifact(QStringLiteral("sharing_details_band_ar.png"))));

    QTest::mouseClick(band->findChild<QPushButton *>(QStringLiteral("overlay.details.close")),
                      Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    // The request is still on, yet the empty first argument is enough to hide the band.
    band->sync(sharingDetailsState(QString(), true, english));
    EXPECT_FALSE(band->isVisible());
}

} // namespace
