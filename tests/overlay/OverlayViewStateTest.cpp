/*
 * Checks the calculations behind the overlay's look without opening a window: which rows a set of
 * inputs shows, how tall they are together, where they lie in a panel of a given height, and which
 * colours and opacities the glass and the controls use. OverlayViewState::from() turns plain
 * inputs into a state, from which the row cases read rows and height() and the placement cases
 * call placements(). streaming() and everything() feed both tables, so changing one of them
 * affects both.
 */
#include "CaseName.h"

#include "overlay/common/OverlayControlStyle.h"
#include "overlay/panel/OverlayGlass.h"
#include "overlay/panel/OverlayViewState.h"

#include <gtest/gtest.h>

namespace {

using enum OverlayRow;

// rows is compared in order, from top to bottom. height is the sum of the full row heights:
// composer 58, liveTranscript 130, answer 320, details 176, status 24 and toolbar 54.
struct RowsCase {
    std::string name;
    OverlayViewInputs inputs;
    QList<OverlayRow> rows;
    int height;
};

class Rows : public testing::TestWithParam<RowsCase> { };

TEST_P(Rows, FollowTheModelAndSumToTheHeight)
{
    const OverlayViewState state = OverlayViewState::from(GetParam().inputs);

    EXPECT_EQ(state.rows, GetParam().rows);
    EXPECT_EQ(state.height(), GetParam().height);
}

OverlayViewInputs streaming()
{
    OverlayViewInputs inputs;
    inputs.busy = true;
    return inputs;
}

// Both the text and busy would open the answer area by themselves, so answerCollapsed has to win
// over the two of them.
OverlayViewInputs collapsed()
{
    OverlayViewInputs inputs;
    inputs.answer = QStringLiteral("Part of an answer");
    inputs.busy = true;
    inputs.answerCollapsed = true;
    return inputs;
}

// Not busy, so the answer area appears because of the text alone; streaming() covers the opposite
// case.
OverlayViewInputs liveWithAnswer()
{
    OverlayViewInputs inputs;
    inputs.answer = QStringLiteral("An answer");
    inputs.showLiveTranscript = true;
    inputs.sessionActive = true;
    return inputs;
}

OverlayViewInputs everything()
{
    OverlayViewInputs inputs = liveWithAnswer();
    inputs.overlayDetails = QStringLiteral("sharing");
    return inputs;
}

INSTANTIATE_TEST_SUITE_P(
    View, Rows,
    testing::Values(RowsCase { "nothing to show is the composer over the toolbar",
                               {},
                               { composer, toolbar },
                               112 },
                    RowsCase { "a request without text already shows the answer area",
                               streaming(),
                               { composer, answer, toolbar },
                               432 },
                    RowsCase { "a collapsed answer hides its area while it streams",
                               collapsed(),
                               { composer, toolbar },
                               112 },
                    RowsCase { "details open",
                               { .overlayDetails = QStringLiteral("sharing") },
                               { composer, details, toolbar },
                               288 },
                    RowsCase { "active session shows the status line",
                               { .sessionActive = true },
                               { composer, status, toolbar },
                               136 },
                    RowsCase { "preparing to listen shows the status line",
                               { .preparingListening = true },
                               { composer, status, toolbar },
                               136 },
                    RowsCase { "a listening message shows the status line without a session",
                               { .listeningMessage = QStringLiteral("Microphone unavailable") },
                               { composer, status, toolbar },
                               136 },
                    RowsCase { "a transcript to show",
                               { .showLiveTranscript = true },
                               { composer, liveTranscript, toolbar },
                               242 },
                    RowsCase { "live session with an answer",
                               liveWithAnswer(),
                               { composer, liveTranscript, answer, status, toolbar },
                               586 },
                    RowsCase { "all six rows",
                               everything(),
                               { composer, liveTranscript, answer, details, status, toolbar },
                               762 }),
    CaseName());

struct SchemeCase {
    std::string name;
    QString appearance;
    bool light;
};

class Scheme : public testing::TestWithParam<SchemeCase> { };

// The match is exact and case-sensitive: an empty value or Light with a capital gives the dark
// look.
TEST_P(Scheme, IsLightOnlyForLight)
{
    EXPECT_EQ(OverlayViewState::from({ .appearance = GetParam().appearance }).light,
              GetParam().light);
}

INSTANTIATE_TEST_SUITE_P(View, Scheme,
                         testing::Values(SchemeCase { "light", "light", true },
                                         SchemeCase { "dark", "dark", false },
                                         SchemeCase { "empty", "", false },
                                         SchemeCase { "other letter case", "Light", false }),
                         CaseName());

// A placement is a row, its y and its height. panelHeight is separate from the inputs because a
// panel can be lower or taller than its rows.
struct PlacementCase {
    std::string name;
    OverlayViewInputs inputs;
    int panelHeight;
    QList<OverlayRowPlacement> placements;
};

class Placements : public testing::TestWithParam<PlacementCase> { };

TEST_P(Placements, StackTheRowsAndShrinkOnlyTheAnswerArea)
{
    EXPECT_EQ(OverlayViewState::from(GetParam().inputs).placements(GetParam().panelHeight),
              GetParam().placements);
}

// At 762 the rows fit exactly. At 700 there are 62 too few, and the answer alone gives them up,
// 320 - 62 = 258, so the toolbar still ends at 646 + 54 = 700. At 500 the streaming rows need just
// 432; the spare 68 stay below the toolbar and no row grows.
INSTANTIATE_TEST_SUITE_P(
    View, Placements,
    testing::Values(
        PlacementCase { "compact", {}, 112, { { composer, 0, 58 }, { toolbar, 58, 54 } } },
        PlacementCase { "all rows on a tall screen",
                        everything(),
                        762,
                        { { composer, 0, 58 },
                          { liveTranscript, 58, 130 },
                          { answer, 188, 320 },
                          { details, 508, 176 },
                          { status, 684, 24 },
                          { toolbar, 708, 54 } } },
        PlacementCase { "all rows on a low screen keep the toolbar inside",
                        everything(),
                        700,
                        { { composer, 0, 58 },
                          { liveTranscript, 58, 130 },
                          { answer, 188, 258 },
                          { details, 446, 176 },
                          { status, 622, 24 },
                          { toolbar, 646, 54 } } },
        PlacementCase { "a panel taller than its rows leaves the rows as they are",
                        streaming(),
                        500,
                        { { composer, 0, 58 }, { answer, 58, 320 }, { toolbar, 378, 54 } } }),
    CaseName());

struct TintCase {
    std::string name;
    OverlayGlass::Band band;
    bool light;
    bool reduceTransparency;
    QRgb rgb;
    double opacity;
};

class Tint : public testing::TestWithParam<TintCase> { };

TEST_P(Tint, IsTheBandsColourAtItsOpacity)
{
    const TintCase &row = GetParam();
    const QColor tint = OverlayGlass::tint(row.band, row.light, row.reduceTransparency);

    // QColor::rgb() sets the alpha byte to 255, so it is masked off before comparing with a plain
    // colour.
    EXPECT_EQ(tint.rgb() & 0xFFFFFF, row.rgb);
    // The tolerance leaves room for an opacity rounded to 8 bits: 0.62 * 255 is 158.1, and 158 /
    // 255 is 0.6196.
    EXPECT_NEAR(tint.alphaF(), row.opacity, 0.002);
}

// Reduced transparency sets the opacity to 1 and leaves the colour alone. Otherwise the opacity
// depends on the band and not on the scheme, while the colour depends on both.
INSTANTIATE_TEST_SUITE_P(
    Glass, Tint,
    testing::Values(
        TintCase { "light composer", OverlayGlass::Band::composer, true, false, 0xF2F2F2, 0.62 },
        TintCase { "light composer with reduced transparency", OverlayGlass::Band::composer, true,
                   true, 0xF2F2F2, 1 },
        TintCase { "dark composer", OverlayGlass::Band::composer, false, false, 0x747476, 0.62 },
        TintCase { "dark toolbar", OverlayGlass::Band::toolbar, false, false, 0x101112, 0.72 },
        TintCase { "light toolbar", OverlayGlass::Band::toolbar, true, false, 0xDADADA, 0.72 },
        TintCase { "dark answer", OverlayGlass::Band::answer, false, false, 0x222325, 0.58 },
        TintCase { "light answer", OverlayGlass::Band::answer, true, false, 0xE8E8E8, 0.58 },
        TintCase { "dark answer with reduced transparency", OverlayGlass::Band::answer, false, true,
                   0x222325, 1 }),
    CaseName());

// The loop runs over allBands, so a band added there must be known to both toString() and
// overlayGlassBandFromString(). A name in the wrong letter case gives no band rather than a
// default one.
TEST(Glass, BandNamesRoundTrip)
{
    for (const OverlayGlass::Band band : OverlayGlass::allBands)
        EXPECT_EQ(overlayGlassBandFromString(toString(band)), band);
    EXPECT_EQ(overlayGlassBandFromString(QStringLiteral("Answer")), std::nullopt);
}

// The first argument is pressed, the second hovered. With both set the result is 0.16 as it
// stands, not 0.16 + 0.09.
TEST(ControlStyle, PressedWinsOverHovered)
{
    EXPECT_EQ(OverlayControlStyle::fillOpacity(false, false), 0);
    EXPECT_EQ(OverlayControlStyle::fillOpacity(false, true), 0.09);
    EXPECT_EQ(OverlayControlStyle::fillOpacity(true, false), 0.16);
    EXPECT_EQ(OverlayControlStyle::fillOpacity(true, true), 0.16);
}

} // namespace
