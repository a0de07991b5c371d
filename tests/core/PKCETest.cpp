/*
 * Exercises the values and checks of a PKCE sign-in: the random strings, the challenge derived
 * from a verifier, and the validation of the callback URL that brings the code back. The random
 * source can be passed in, which makes failure and exact encoding testable. Callback validation
 * runs in a fixed order of expiry, URL shape and code length, then state, and several cases break
 * two rules at once to pin which error is reported. The current time is a parameter too, so no
 * test depends on the clock.
 */
#include "PKCE.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace {

const QString redirect = QStringLiteral("com.tesrano.desktop:/auth/callback");
const QString state = QStringLiteral("Wf3sQ1uVv0pR8kL2mN4bX7cZ9dE6gH5jT0yA1iO3qU8");
// Exactly 43 characters, the only code length the callback accepts. The cases below shorten or
// extend it by one to test both sides.
const QString code43 = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-_ABCDE");
const QDateTime expires = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// The query is appended without any encoding, so cases can pass raw percent escapes and broken
// ones straight to the parser.
QString callbackUrl(const QString &query)
{
    return redirect + u'?' + query;
}

QString codeAndState(const QString &code, const QString &stateValue)
{
    return QStringLiteral("code=") + code + QStringLiteral("&state=") + stateValue;
}

} // namespace

TEST(PKCE, randomValuesAreFreshBase64UrlOf32Bytes)
{
    // 32 bytes are 256 bits. At 6 bits a character that takes 42 full characters plus one for the
    // last 4 bits, so 43 without padding.
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    QSet<QString> seen;
    for (int i = 0; i < 16; ++i) {
        const auto value = PKCE::random();
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(alphabet.match(*value).hasMatch()) << value->toStdString();
        seen.insert(*value);
    }
    // The set drops duplicates, so a size of 16 means that no two calls returned the same value.
    EXPECT_EQ(seen.size(), 16);
}

TEST(PKCE, failingRandomSourceIsReported)
{
    // The source reports failure by returning false. The buffer must then not be encoded, since
    // its contents were never filled with random data.
    const auto value = PKCE::random([](std::span<std::byte>) { return false; });
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error(), AuthenticationError::randomFailed);
}

TEST(PKCE, randomEncodesEveryByteOfTheSource)
{
    const auto value = PKCE::random([](std::span<std::byte> bytes) {
        // Three 0xfb bytes split into the 6-bit values 62, 63, 47 and 59, which are "-_v7" in the
        // URL alphabet. Ten such groups use 30 bytes, and the last two bytes give "-_s". A skipped
        // or truncated byte would change the text.
        std::fill(bytes.begin(), bytes.end(), std::byte { 0xfb });
        return true;
    });
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, QStringLiteral("-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s"));
}

TEST(PKCE, challengeMatchesTheRfc7636Example)
{
    // The hash is taken over the verifier's characters, not over the bytes they encode. The
    // SHA-256 digest is 32 bytes, so the challenge is 43 characters as well.
    EXPECT_EQ(PKCE::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(PKCE, callbackCheck)
{
    // One minute before expiry, so the cases using it can fail only for a reason in the URL.
    const QDateTime valid = expires.addSecs(-60);
    struct Case {
        const char *name;
        QString url;
        QDateTime now;
        std::expected<QString, AuthenticationError> result;
    };
    using enum AuthenticationError;
    const auto fails = [](AuthenticationError error) { return std::unexpected(error); };
    // Time must be strictly before the expiry, and an invalid time counts as expired. The URL must
    // match the redirect exactly, without a fragment, and hold one code and one state and nothing
    // else. Length is measured after decoding: 42 characters plus "%2D" are 45 raw but 43 decoded,
    // so they pass. A code without a value fails as invalidCallback because its length is wrong,
    // while a state that is present but empty is a well-formed callback with the wrong state.
    const std::vector<Case> cases {
        { "matching callback yields the code", callbackUrl(codeAndState(code43, state)), valid,
          code43 },
        { "item order does not matter",
          callbackUrl(QStringLiteral("state=") + state + QStringLiteral("&code=") + code43), valid,
          code43 },
        { "code is percent-decoded before its length is checked",
          callbackUrl(codeAndState(code43.first(42) + QStringLiteral("%2D"), state)), valid,
          code43.first(42) + u'-' },
        { "now at the expiry time is too late", callbackUrl(codeAndState(code43, state)), expires,
          fails(expired) },
        { "expiry is checked before the url", QStringLiteral("not a url"), expires.addSecs(1),
          fails(expired) },
        { "unreadable now is too late", callbackUrl(codeAndState(code43, state)), QDateTime(),
          fails(expired) },
        { "scheme in other letter case",
          QStringLiteral("COM.tesrano.desktop:/auth/callback?") + codeAndState(code43, state),
          valid, fails(invalidCallback) },
        { "other scheme", QStringLiteral("https:/auth/callback?") + codeAndState(code43, state),
          valid, fails(invalidCallback) },
        { "host form where the redirect has none",
          QStringLiteral("com.tesrano.desktop://auth/callback?") + codeAndState(code43, state),
          valid, fails(invalidCallback) },
        { "empty host where the redirect has none",
          QStringLiteral("com.tesrano.desktop:///auth/callback?") + codeAndState(code43, state),
          valid, fails(invalidCallback) },
        { "other path",
          QStringLiteral("com.tesrano.desktop:/auth/start?") + codeAndState(code43, state), valid,
          fails(invalidCallback) },
        { "path in other letter case",
          QStringLiteral("com.tesrano.desktop:/auth/Callback?") + codeAndState(code43, state),
          valid, fails(invalidCallback) },
        { "empty fragment", callbackUrl(codeAndState(code43, state)) + u'#', valid,
          fails(invalidCallback) },
        { "fragment", callbackUrl(codeAndState(code43, state)) + QStringLiteral("#x"), valid,
          fails(invalidCallback) },
        { "malformed url", callbackUrl(codeAndState(code43, state) + QStringLiteral("%zz")), valid,
          fails(invalidCallback) },
        { "no query", redirect, valid, fails(invalidCallback) },
        { "third query item", callbackUrl(codeAndState(code43, state) + QStringLiteral("&lang=en")),
          valid, fails(invalidCallback) },
        { "code twice",
          callbackUrl(QStringLiteral("code=") + code43 + u'&' + codeAndState(code43, state)), valid,
          fails(invalidCallback) },
        { "code twice and no state",
          callbackUrl(QStringLiteral("code=") + code43 + QStringLiteral("&code=") + code43), valid,
          fails(invalidCallback) },
        { "state missing", callbackUrl(QStringLiteral("code=") + code43), valid,
          fails(invalidCallback) },
        { "item names compared case-sensitively",
          callbackUrl(QStringLiteral("Code=") + code43 + QStringLiteral("&state=") + state), valid,
          fails(invalidCallback) },
        { "code of 42 characters with a wrong state too",
          callbackUrl(codeAndState(code43.first(42), QStringLiteral("other"))), valid,
          fails(invalidCallback) },
        { "code of 44 characters", callbackUrl(codeAndState(code43 + u'A', state)), valid,
          fails(invalidCallback) },
        { "code without a value", callbackUrl(QStringLiteral("code&state=") + state), valid,
          fails(invalidCallback) },
        { "state differing in letter case", callbackUrl(codeAndState(code43, state.toLower())),
          valid, fails(wrongState) },
        { "state without a value",
          callbackUrl(QStringLiteral("code=") + code43 + QStringLiteral("&state")), valid,
          fails(wrongState) },
        { "empty state", callbackUrl(codeAndState(code43, QString())), valid, fails(wrongState) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = PKCE::callback(c.url, redirect, state, expires, c.now);
        // Has to be an ASSERT: the branches below read the value or the error of both sides, which
        // is valid only when both succeeded or both failed. A mismatch ends the whole test, so
        // later cases do not run.
        ASSERT_EQ(result.has_value(), c.result.has_value());
        if (result)
            EXPECT_EQ(*result, *c.result);
        else
            EXPECT_EQ(toString(result.error()), toString(c.result.error()));
    }
}

TEST(PKCE, malformedRegisteredRedirectRejectsEveryCallback)
{
    // The callback URL is the one accepted in the table above and the time is one second before
    // expiry, so the broken escape in the registered redirect is the only cause left.
    const auto result = PKCE::callback(callbackUrl(codeAndState(code43, state)),
                                       QStringLiteral("com.tesrano.desktop:/auth/%zz"), state,
                                       expires, expires.addSecs(-1));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), AuthenticationError::invalidCallback);
}
