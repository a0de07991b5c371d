// Which origin the sign-in page must come from, and the page addresses that
// are refused.

#include "backend/SignInWebOrigin.h"

#include "CaseName.h"
#include "backend/GatewayOrigin.h"

#include <gtest/gtest.h>

namespace {

// Checks sign-in page addresses against an expected origin and a validated gateway, and then how
// that expected origin is chosen. A row names the gateway, the origin, the page and the verdict.
// Scheme, host and port must agree, the origin itself must be bare, and a plain http origin passes
// only if it is the gateway's own. The last test covers the choice: a configured origin comes
// first, then the built-in one for the built-in gateway, then the gateway's own address.
struct OriginCase {
    const char *name;
    const char *gateway;
    const char *expectedOrigin;
    const char *page;
    bool accepted;
};

// Test names show the row's name rather than its bytes.
void PrintTo(const OriginCase &row, std::ostream *out)
{
    *out << row.name;
}

class SignInWebOriginTest : public ::testing::TestWithParam<OriginCase> { };

} // namespace

TEST_P(SignInWebOriginTest, pageIsCheckedAgainstTheExpectedOrigin)
{
    const OriginCase &row = GetParam();
    const auto base = GatewayOrigin::validate(QString::fromUtf8(row.gateway));
    // A gateway that does not validate is a mistake in the row, so the test stops before
    // dereferencing it.
    ASSERT_TRUE(base);
    const auto checked = SignInWebOrigin::check(QString::fromUtf8(row.page),
                                                QString::fromUtf8(row.expectedOrigin), *base);
    EXPECT_EQ(checked.has_value(), row.accepted);
    // Every refusal gives the same message, whether the page or the expected origin is at fault.
    if (!checked) {
        EXPECT_EQ(checked.error().message,
                  QStringLiteral("The sign-in URL does not match the configured gateway."));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SignInWebOriginTest,
    ::testing::Values(
        OriginCase { "page_on_the_origin_with_any_path_is_accepted", "https://api.example.com",
                     "https://id.example.com", "https://id.example.com/desktop/login?t=1#top",
                     true },
        OriginCase { "origin_with_a_slash_path_is_accepted", "https://api.example.com",
                     "https://id.example.com/", "https://id.example.com/login", true },
        OriginCase { "origin_with_a_longer_path_is_refused", "https://api.example.com",
                     "https://id.example.com/app", "https://id.example.com/app/login", false },
        OriginCase { "origin_with_a_query_is_refused", "https://api.example.com",
                     "https://id.example.com/?a=1", "https://id.example.com/login", false },
        OriginCase { "origin_with_a_fragment_is_refused", "https://api.example.com",
                     "https://id.example.com/#a", "https://id.example.com/login", false },
        OriginCase { "origin_with_a_user_is_refused", "https://api.example.com",
                     "https://me@id.example.com", "https://me@id.example.com/login", false },
        OriginCase { "page_on_another_host_is_refused", "https://api.example.com",
                     "https://id.example.com", "https://id.example.net/login", false },
        OriginCase { "page_on_a_sub_domain_is_refused", "https://api.example.com",
                     "https://example.com", "https://id.example.com/login", false },
        OriginCase { "page_on_another_scheme_is_refused", "https://api.example.com",
                     "https://id.example.com", "http://id.example.com/login", false },
        OriginCase { "page_on_another_port_is_refused", "https://api.example.com",
                     "https://id.example.com", "https://id.example.com:8443/login", false },
        OriginCase { "explicit_default_port_against_none_is_refused", "https://api.example.com",
                     "https://id.example.com", "https://id.example.com:443/login", false },
        OriginCase { "no_port_against_an_explicit_one_is_refused", "https://api.example.com",
                     "https://id.example.com:443", "https://id.example.com/login", false },
        OriginCase { "page_with_a_user_is_refused", "https://api.example.com",
                     "https://id.example.com", "https://someone@id.example.com/login", false },
        OriginCase { "page_with_a_password_is_refused", "https://api.example.com",
                     "https://id.example.com", "https://:secret@id.example.com/login", false },
        OriginCase { "local_plain_gateway_accepts_its_own_origin", "http://127.0.0.1:8080",
                     "http://127.0.0.1:8080", "http://127.0.0.1:8080/signin?transaction=T", true },
        OriginCase { "local_plain_gateway_refuses_another_port", "http://127.0.0.1:8080",
                     "http://127.0.0.1:8080", "http://127.0.0.1:9090/signin", false },
        OriginCase { "plain_origin_other_than_the_gateway_is_refused", "http://127.0.0.1:8080",
                     "http://localhost:8080", "http://localhost:8080/signin", false },
        OriginCase { "malformed_page_is_refused", "https://api.example.com",
                     "https://id.example.com", "https://id.example.com:port/", false },
        OriginCase { "page_without_a_scheme_is_refused", "https://api.example.com",
                     "https://id.example.com", "//id.example.com/login", false }),
    CaseName());

// The three cases go from the strongest source to the weakest. The configured origin wins even
// when the gateway is the built-in one.
TEST(SignInWebOrigin, expectedOriginFollowsTheSettingThenTheBuiltInBackend)
{
    const QUrl builtInBase(GatewayOrigin::builtIn());
    const QUrl otherBase(QStringLiteral("https://gateway.example.org"));
    const QString configured = QStringLiteral("https://login.example.org");
    EXPECT_EQ(SignInWebOrigin::expected(configured, builtInBase, builtInBase.toString()),
              configured);
    // Without a setting, the built-in gateway leads to the built-in web origin, which is a value
    // of its own and not derived from the address passed in.
    EXPECT_EQ(SignInWebOrigin::expected(std::nullopt, builtInBase, builtInBase.toString()),
              SignInWebOrigin::builtIn());
    // For another gateway the built-in web origin must not be used: its pages are expected on the
    // gateway itself, in the form given as the last argument.
    EXPECT_EQ(SignInWebOrigin::expected(std::nullopt, otherBase,
                                        QStringLiteral("https://gateway.example.org")),
              QStringLiteral("https://gateway.example.org"));
}
