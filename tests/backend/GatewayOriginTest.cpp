#include "backend/GatewayOrigin.h"

#include <gtest/gtest.h>

namespace {

const QString shape = QStringLiteral("Enter the gateway origin without a path or credentials.");
const QString https = QStringLiteral("HTTPS is required. Debug builds also support localhost.");

struct OriginCase {
    const char *name;
    const char *origin;
    // Empty: accepted.
    QString error;
};

} // namespace

TEST(GatewayOrigin, validation)
{
    const std::vector<OriginCase> cases {
        { "https origin is accepted", "https://api.example.com", {} },
        { "a trailing slash alone is accepted", "https://api.example.com/", {} },
        { "https with a port is accepted", "https://api.example.com:8443", {} },
        { "plain http on localhost is accepted", "http://localhost", {} },
        { "plain http on 127.0.0.1 with a port is accepted", "http://127.0.0.1:8787", {} },
        { "a path segment is refused", "https://api.example.com/v1", shape },
        { "a path on local http is refused", "http://localhost/v1", shape },
        { "a query is refused", "https://api.example.com?x=1", shape },
        { "a fragment is refused", "https://api.example.com#top", shape },
        { "a user name is refused", "https://user@api.example.com", shape },
        { "a password is refused", "https://user:secret@api.example.com", shape },
        { "an origin without a host is refused", "https://", shape },
        { "an origin with an empty host and a port is refused", "https://:443", shape },
        { "text that is no URL is refused", "api.example.com", shape },
        { "empty text is refused", "", shape },
        { "plain http on another host is refused", "http://api.example.com", https },
        { "plain http on a look-alike of localhost is refused", "http://localhost.example.com",
          https },
        { "plain http on another loopback address is refused", "http://127.0.0.2", https },
        { "another scheme is refused", "ftp://localhost", https },
        { "a socket scheme is refused", "wss://api.example.com", https },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = GatewayOrigin::validate(QString::fromUtf8(c.origin));
        if (c.error.isEmpty()) {
            ASSERT_TRUE(result) << result.error().message.toStdString();
            EXPECT_EQ(result->toString(), QString::fromUtf8(c.origin))
                << "the origin is returned unchanged";
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message, c.error);
            EXPECT_FALSE(result.error().code);
        }
    }
}

TEST(GatewayOrigin, endpointHasOneSlashWithOrWithoutTrailingSlash)
{
    for (const char *origin : { "https://api.example.com", "https://api.example.com/" }) {
        const QUrl url = GatewayOrigin::endpoint(QUrl(QString::fromUtf8(origin)),
                                                 QStringLiteral("/v1/live/ticket"));
        EXPECT_EQ(url.toString(), QStringLiteral("https://api.example.com/v1/live/ticket"))
            << origin;
    }
}
