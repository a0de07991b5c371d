// What a batch of links handed to the app does: only the first link counts,
// only the app's own scheme written exactly, with no host, and only its two
// paths; a start link never disturbs a sign-in under way.

#include "shell/LinkRoute.h"

#include <gtest/gtest.h>

namespace {

// The last two fields default to absent, so a row that ends after its effect still asserts that no
// provider and no address came out of the link.
struct RouteCase {
    const char *name;
    QStringList urls;
    // True while a sign-in is under way. It turns a start link from raiseAndSignIn into raise, but
    // leaves a callback link as completeSignIn.
    bool busy;
    LinkEffect effect;
    std::optional<QString> provider = std::nullopt;
    std::optional<QString> email = std::nullopt;
};

// Gives GoogleTest the row's name to print in place of the struct's bytes.
void PrintTo(const RouteCase &row, std::ostream *out)
{
    *out << row.name;
}

class LinkRouteTest : public ::testing::TestWithParam<RouteCase> { };

// Adds nothing after the colon, so the caller decides whether a host follows: "/auth/start" has
// none, while "//h/auth/start" names the host h.
QString link(const QString &rest)
{
    return QStringLiteral("com.tesrano.desktop:") + rest;
}

// Builds an address of exactly the given length. The domain part takes 12 characters, so 254 gives
// 242 letters before it; a length below 12 cannot be met.
QString longAddress(int length)
{
    const QString domain = QStringLiteral("@example.com");
    return QString(length - domain.size(), QLatin1Char('a')) + domain;
}

} // namespace

TEST_P(LinkRouteTest, linkHasItsEffect)
{
    const RouteCase &row = GetParam();
    const LinkRoute route = LinkRoute::of(row.urls, row.busy);
    // Writes the effect by name on failure, where the enum alone would show up as a number.
    EXPECT_EQ(route.effect, row.effect) << toString(route.effect).toStdString();
    EXPECT_EQ(route.provider, row.provider);
    EXPECT_EQ(route.email, row.email);
    // The url is compared only here because a callback must reach the sign-in unchanged, query
    // included. Rows with this effect hold at least one link, which first() needs; the empty batch
    // expects ignore and does not come this far.
    if (row.effect == LinkEffect::completeSignIn) {
        EXPECT_EQ(route.url, row.urls.first());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LinkRouteTest,
    ::testing::Values(
        RouteCase { "start_with_google_and_address",
                    { link(QStringLiteral("/auth/start?provider=google&email=ada%40example.com")) },
                    false,
                    LinkEffect::raiseAndSignIn,
                    QStringLiteral("google"),
                    QStringLiteral("ada@example.com") },
        RouteCase { "start_takes_the_first_value_of_each_name",
                    { link(QStringLiteral("/auth/start?email=first%2Bx%40a.org&email=second%40b.org"
                                          "&provider=google&provider=other")) },
                    false,
                    LinkEffect::raiseAndSignIn,
                    QStringLiteral("google"),
                    QStringLiteral("first+x@a.org") },
        RouteCase { "start_with_another_provider_signs_in_without_one",
                    { link(QStringLiteral("/auth/start?provider=github")) },
                    false,
                    LinkEffect::raiseAndSignIn },
        RouteCase { "start_without_query",
                    { link(QStringLiteral("/auth/start")) },
                    false,
                    LinkEffect::raiseAndSignIn },
        RouteCase { "start_while_a_sign_in_is_under_way_only_raises",
                    { link(QStringLiteral("/auth/start?provider=google")) },
                    true,
                    LinkEffect::raise },
        RouteCase { "address_of_the_longest_allowed_length_is_kept",
                    { link(QStringLiteral("/auth/start?email=") + longAddress(254)) },
                    false,
                    LinkEffect::raiseAndSignIn,
                    std::nullopt,
                    longAddress(254) },
        RouteCase { "longer_address_is_dropped",
                    { link(QStringLiteral("/auth/start?email=") + longAddress(255)) },
                    false,
                    LinkEffect::raiseAndSignIn },
        RouteCase { "callback_goes_to_the_sign_in",
                    { link(QStringLiteral("/auth/callback?code=c&state=s")) },
                    false,
                    LinkEffect::completeSignIn },
        RouteCase { "callback_while_a_sign_in_is_under_way_goes_to_the_sign_in",
                    { link(QStringLiteral("/auth/callback?code=forged&state=forged")) },
                    true,
                    LinkEffect::completeSignIn },
        RouteCase { "scheme_in_capitals_is_ignored",
                    { QStringLiteral("COM.TESRANO.DESKTOP:/auth/start") },
                    false,
                    LinkEffect::ignore },
        RouteCase { "link_with_a_host_is_ignored",
                    { link(QStringLiteral("//h/auth/start")) },
                    false,
                    LinkEffect::ignore },
        RouteCase { "path_with_a_trailing_slash_is_ignored",
                    { link(QStringLiteral("/auth/start/")) },
                    false,
                    LinkEffect::ignore },
        RouteCase { "another_path_is_ignored",
                    { link(QStringLiteral("/auth/other")) },
                    false,
                    LinkEffect::ignore },
        RouteCase { "a_start_link_after_the_first_is_not_looked_at",
                    { QStringLiteral("https://example.com/"), link(QStringLiteral("/auth/start")) },
                    false,
                    LinkEffect::ignore },
        RouteCase { "empty_batch_is_ignored", {}, false, LinkEffect::ignore }),
    [](const ::testing::TestParamInfo<RouteCase> &info) { return std::string(info.param.name); });
