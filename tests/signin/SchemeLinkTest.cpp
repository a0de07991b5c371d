// Which links of the app's URL scheme reach the sign-in, and how.

#include "shell/SchemeLink.h"

#include "CaseName.h"
#include "shell/LaunchArguments.h"

#include <gtest/gtest.h>

namespace {

// Feeds lists of links to the parser and checks which become a sign-in step, with the provider and
// email taken from the query, and which are ignored. In a row, an absent path means that no link
// may come out, while an absent provider or email means that the link is routed without it. The
// last test covers the step before, picking the links out of the command line.
struct LinkCase {
    const char *name;
    QStringList urls;
    std::optional<SchemeLinkPath> path;
    std::optional<QString> provider = std::nullopt;
    std::optional<QString> email = std::nullopt;
};

// Test names show the row's name rather than its bytes.
void PrintTo(const LinkCase &row, std::ostream *out)
{
    *out << row.name;
}

class SchemeLinkTest : public ::testing::TestWithParam<LinkCase> { };

QString callback()
{
    return QStringLiteral("com.tesrano.desktop:/auth/callback?code=abc&state=def");
}

} // namespace

TEST_P(SchemeLinkTest, linkIsRoutedOrIgnored)
{
    const LinkCase &row = GetParam();
    const auto link = SchemeLink::fromUrls(row.urls);
    // Stops on a mismatch, so that below a link and an expected path are either both there or both
    // absent.
    ASSERT_EQ(link.has_value(), row.path.has_value());
    if (!link)
        return;
    EXPECT_EQ(link->path, *row.path);
    // The link is kept as it arrived, escapes included, even where the email was decoded from it.
    EXPECT_EQ(link->url, row.urls.first());
    EXPECT_EQ(link->provider, row.provider);
    EXPECT_EQ(link->email, row.email);
}

// Matching is exact. The provider "Google" is dropped for its capital, though the link still
// counts, and a scheme in capitals is ignored altogether. With two slashes, "auth" becomes the
// host and only "/callback" is left as the path.
INSTANTIATE_TEST_SUITE_P(
    Links, SchemeLinkTest,
    ::testing::Values(
        LinkCase { "start_with_google_and_email",
                   { QStringLiteral(
                       "com.tesrano.desktop:/auth/start?provider=google&email=ada%40example.com") },
                   SchemeLinkPath::authStart,
                   QStringLiteral("google"),
                   QStringLiteral("ada@example.com") },
        LinkCase { "start_with_another_provider_has_none",
                   { QStringLiteral("com.tesrano.desktop:/auth/start?provider=Google") },
                   SchemeLinkPath::authStart },
        LinkCase { "start_without_query",
                   { QStringLiteral("com.tesrano.desktop:/auth/start") },
                   SchemeLinkPath::authStart },
        LinkCase {
            "callback_goes_whole_to_the_sign_in", { callback() }, SchemeLinkPath::authCallback },
        LinkCase { "only_the_first_link_counts",
                   { QStringLiteral("https://example.com/"), callback() },
                   std::nullopt },
        LinkCase { "another_scheme_is_ignored",
                   { QStringLiteral("com.tesrano.other:/auth/callback") },
                   std::nullopt },
        LinkCase { "scheme_in_another_case_is_ignored",
                   { QStringLiteral("COM.TESRANO.DESKTOP:/auth/callback") },
                   std::nullopt },
        LinkCase { "link_with_a_host_is_ignored",
                   { QStringLiteral("com.tesrano.desktop://auth/callback") },
                   std::nullopt },
        LinkCase { "link_with_a_user_is_ignored",
                   { QStringLiteral("com.tesrano.desktop://me@host/auth/start") },
                   std::nullopt },
        LinkCase { "another_path_is_ignored",
                   { QStringLiteral("com.tesrano.desktop:/auth/other") },
                   std::nullopt },
        LinkCase { "no_link_is_ignored", {}, std::nullopt }),
    CaseName());

TEST(LaunchArguments, urlsAreWhatFollowsTheSeparator)
{
    EXPECT_EQ(
        LaunchArguments::urls({ QStringLiteral("tesrano"), QStringLiteral("--"), callback() }),
        QStringList { callback() });
    // After the separator even something that looks like an option is passed on unchanged.
    EXPECT_EQ(LaunchArguments::urls(
                  { QStringLiteral("tesrano"), QStringLiteral("--"), QStringLiteral("--help") }),
              QStringList { QStringLiteral("--help") });
    // Without a separator a link is not picked up, even if it is the only argument.
    EXPECT_EQ(LaunchArguments::urls({ QStringLiteral("tesrano"), callback() }), QStringList());
}
