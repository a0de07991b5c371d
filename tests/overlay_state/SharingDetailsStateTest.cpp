/*
 * Checks the state behind the sharing details: when it is shown, and which tag and explanation go
 * with the exclusion being requested or not. The wording is tested in both languages and for both
 * requests, since the text must say in each case that other tools can still see the panel.
 */
#include "overlay/toolbar/SharingDetailsState.h"

#include "EventLoopWaits.h"
#include "OverlayTranslations.h"

#include <gtest/gtest.h>

namespace {

TEST(SharingDetailsState, ShownOnlyForSharing)
{
    EXPECT_TRUE(sharingDetailsState(QStringLiteral("sharing"), false, english).shown);
    EXPECT_FALSE(sharingDetailsState(QString(), false, english).shown);
    // An unknown name is treated like an empty one and shows nothing.
    EXPECT_FALSE(sharingDetailsState(QStringLiteral("other"), false, english).shown);
}

TEST(SharingDetailsState, TagAndExplanationFollowTheRequestHonestly)
{
    const SharingDetailsState off = sharingDetailsState(QStringLiteral("sharing"), false, english);
    const SharingDetailsState on = sharingDetailsState(QStringLiteral("sharing"), true, english);
    EXPECT_EQ(off.title, QStringLiteral("Exclude from screen sharing"));
    EXPECT_EQ(off.tag, QStringLiteral("Off"));
    EXPECT_EQ(on.tag, QStringLiteral("Visible to sharing"));
    EXPECT_EQ(on.closeText, QStringLiteral("Got it"));
    EXPECT_NE(on.explanation, off.explanation);
    EXPECT_TRUE(on.explanation.contains(QStringLiteral("Tesrano")));
    // Four rounds, each request in each language, so a wording changed in just one of them is
    // still caught.
    for (const bool requested : { false, true }) {
        for (const Translate *t : { &english, &arabic }) {
            const SharingDetailsState state
                = sharingDetailsState(QStringLiteral("sharing"), requested, *t);
            // Joined so that one search covers the tag, the explanation and the note.
            const QString all = state.tag + state.explanation + state.note;
            // Either phrase will do, as a state holds one language; it has to stand in the
            // explanation itself, not in the tag or note.
            const bool saysVisible = state.explanation.contains(QStringLiteral("can still see"))
                || state.explanation.contains(
                    QStringLiteral("ما زال بإمكان أدوات المشاركة الأخرى رؤية"));
            EXPECT_TRUE(saysVisible) << all.toStdString();
            for (const QString &claim : { QStringLiteral("Unverified"), QStringLiteral("غير متحقق"),
                                          QStringLiteral("Mac"), QStringLiteral("hidden") })
                EXPECT_FALSE(all.contains(claim)) << claim.toStdString();
        }
    }
}

} // namespace
