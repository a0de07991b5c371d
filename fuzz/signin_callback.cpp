// The URL a browser or any local program hands the app as a sign-in
// callback: the check must accept only the expected redirect with one code
// and the expected state, and nothing once the attempt expired.

#include "FuzzInput.h"

#include "PKCE.h"

#include <QUrl>

namespace {

const QString redirect = QStringLiteral("com.tesrano.desktop:/auth/callback");
const QString state = QStringLiteral("Zt3kq0vLxH8yWm2cRfP9aJ4nBd6sEo1uGi7lYh5TwQ0");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString url = QString::fromUtf8(fuzzBytes(data, size));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const auto code = PKCE::callback(url, redirect, state, now.addSecs(600), now);
    if (code) {
        const QUrl parsed(url, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.scheme() != QStringLiteral("com.tesrano.desktop")
            || parsed.hasFragment() || !url.contains(state))
            fuzzFinding("a callback other than the redirect was accepted");
    }
    if (PKCE::callback(url, redirect, state, now, now))
        fuzzFinding("an expired attempt was accepted");
    return 0;
}
