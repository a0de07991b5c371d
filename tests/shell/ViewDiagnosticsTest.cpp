// The diagnostics written beside an exported view.

#include "shell/ViewDiagnostics.h"

#include "CaseName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every test starts from this one filled-in value, changes what it needs, and serializes it with
// toJson. Most checks read the result back through a JSON parser, but the order and layout of the
// keys are checked on the raw text, because parsing would hide them. The sharing cases vary the
// requested exclusion and the applied window sharing separately, since each feeds its own member
// of the output. Fields not set here keep their defaults, and the secureInput check depends on
// that.
ViewDiagnostics sample()
{
    ViewDiagnostics diagnostics;
    diagnostics.os = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    diagnostics.panelFrame = QRect(1296, 24, 600, 432);
    diagnostics.localPanelVisible = true;
    diagnostics.alpha = 0.5;
    diagnostics.activationPolicy = ViewDiagnostics::ActivationPolicy::accessory;
    // UTC keeps the expected text independent of the machine's time zone. The 890 milliseconds
    // show that the fraction is cut off and not rounded: the output ends in 07, not 08.
    diagnostics.timestamp = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    diagnostics.listeningPhase = SessionPhase::paused;
    diagnostics.shortcutConflicts = { QStringLiteral("Ctrl+Alt+Space is taken") };
    // The second screen has a negative y, so the frame format is also tried with a sign.
    diagnostics.screens = { { QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1050) },
                            { QStringLiteral("DP-2"), QRect(1920, -200, 1280, 1024) } };
    return diagnostics;
}

// Text that is not valid JSON gives an empty object, so the member checks fail instead of
// crashing.
QJsonObject parsed(const ViewDiagnostics &diagnostics)
{
    return QJsonDocument::fromJson(diagnostics.toJson()).object();
}

// Holds what was asked for and what the window got as separate inputs, followed by the text and
// number expected for them.
struct SharingCase {
    const char *name;
    bool exclusionRequested;
    WindowSharingType applied;
    const char *exclusion;
    int nativeSharingType;
};

class ViewDiagnosticsSharing : public ::testing::TestWithParam<SharingCase> { };

} // namespace

TEST(ViewDiagnosticsTest, writesTheTwelveMembersSortedAndPrettyPrinted)
{
    const QByteArray json = sample().toJson();
    // Qt indents by four spaces per level, so a quote right after exactly four spaces marks a
    // top-level key; the keys inside the screens are deeper and do not match. The multiline option
    // lets the caret match at each line start.
    const QRegularExpression topLevelKey(QStringLiteral("^    \"(\\w+)\":"),
                                         QRegularExpression::MultilineOption);
    QStringList keys;
    for (auto it = topLevelKey.globalMatch(QString::fromUtf8(json)); it.hasNext();)
        keys << it.next().captured(1);
    EXPECT_EQ(
        keys,
        QStringList({ QStringLiteral("activationPolicy"), QStringLiteral("alpha"),
                      QStringLiteral("exclusion"), QStringLiteral("listeningPhase"),
                      QStringLiteral("localPanelVisible"), QStringLiteral("nativeSharingType"),
                      QStringLiteral("os"), QStringLiteral("panelFrame"), QStringLiteral("screens"),
                      QStringLiteral("secureInput"), QStringLiteral("shortcutConflicts"),
                      QStringLiteral("timestamp") }));

    const QJsonObject object = parsed(sample());
    // Counts again on the parsed object, where a key written twice would collapse into one.
    EXPECT_EQ(object.size(), 12);
    EXPECT_EQ(object[QStringLiteral("os")].toString(),
              QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    // Rectangles are written as one string, origin first and then size, not as nested JSON.
    EXPECT_EQ(object[QStringLiteral("panelFrame")].toString(),
              QStringLiteral("{{1296, 24}, {600, 432}}"));
    EXPECT_EQ(object[QStringLiteral("localPanelVisible")], QJsonValue(true));
    EXPECT_EQ(object[QStringLiteral("alpha")].toDouble(), 0.5);
    // The policy is written as a number, whereas the phase below is written by name.
    EXPECT_EQ(object[QStringLiteral("activationPolicy")].toInt(), 1);
    EXPECT_EQ(object[QStringLiteral("timestamp")].toString(),
              QStringLiteral("2026-03-04T05:06:07Z"));
    EXPECT_EQ(object[QStringLiteral("listeningPhase")].toString(), QStringLiteral("paused"));
    EXPECT_EQ(object[QStringLiteral("shortcutConflicts")].toArray(),
              QJsonArray({ QStringLiteral("Ctrl+Alt+Space is taken") }));
    EXPECT_EQ(object[QStringLiteral("secureInput")], QJsonValue(false));
}

TEST(ViewDiagnosticsTest, listsOneObjectPerScreenInOrder)
{
    const QJsonArray screens = parsed(sample())[QStringLiteral("screens")].toArray();
    ASSERT_EQ(screens.size(), 2);
    // Comparing the whole object also rules out extra members in a screen's entry.
    EXPECT_EQ(screens[0].toObject(),
              QJsonObject({ { QStringLiteral("name"), QStringLiteral("HDMI-1") },
                            { QStringLiteral("visibleFrame"),
                              QStringLiteral("{{0, 0}, {1920, 1050}}") } }));
    EXPECT_EQ(screens[1].toObject()[QStringLiteral("visibleFrame")].toString(),
              QStringLiteral("{{1920, -200}, {1280, 1024}}"));

    ViewDiagnostics none = sample();
    none.screens.clear();
    none.shortcutConflicts.clear();
    // Empty lists must still be written as empty arrays; a member left out would read as undefined
    // and fail the comparison.
    EXPECT_EQ(parsed(none)[QStringLiteral("screens")], QJsonValue(QJsonArray()));
    EXPECT_EQ(parsed(none)[QStringLiteral("shortcutConflicts")], QJsonValue(QJsonArray()));
}

TEST_P(ViewDiagnosticsSharing, neverClaimsThePanelIsHiddenFromCapture)
{
    ViewDiagnostics diagnostics = sample();
    // The exclusion text follows from the request alone, while the sharing number below follows
    // from what was applied.
    diagnostics.exclusion = AssistantPresentation(GetParam().exclusionRequested).exclusion();
    diagnostics.panelSharing = GetParam().applied;
    const QJsonObject object = parsed(diagnostics);
    EXPECT_EQ(object[QStringLiteral("exclusion")].toString(),
              QString::fromLatin1(GetParam().exclusion));
    EXPECT_EQ(object[QStringLiteral("nativeSharingType")].toInt(), GetParam().nativeSharingType);
}

// In the first case the window was set to none, yet the number reported is 1, the same as for
// readOnly, and the text says unverified. Only readWrite gives a different number, 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewDiagnosticsSharing,
    ::testing::Values(
        SharingCase { "requestedAndAppliedStaysReadableToOtherPrograms", true,
                      WindowSharingType::none, "requestedUnverified", 1 },
        SharingCase { "notRequestedIsReadOnly", false, WindowSharingType::readOnly, "off", 1 },
        SharingCase { "readWriteIsReportedAsItIs", false, WindowSharingType::readWrite, "off", 2 }),
    CaseName());
