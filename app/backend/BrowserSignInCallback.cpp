// Finishing a browser sign-in: the check of the callback URL against the
// pending record, the code exchange and the account change.

#include "backend/AuthService.h"
#include "backend/BrowserSignIn.h"
#include "backend/DeviceCredentials.h"

#include "PKCE.h"

#include <QJsonObject>

namespace {

struct CheckedCallback {
    PendingLogin record;
    QString code;
};

// Why a callback was refused. A refusal that any local program can cause
// with a made-up URL (no record yet, a malformed URL, a wrong state) is
// `possiblyStray`: it must not end a sign-in that is under way.
struct Refusal {
    bool possiblyStray = false;
};

[[nodiscard]] std::expected<CheckedCallback, Refusal>
check(const std::expected<std::optional<KeychainValue>, KeychainError> &stored, const QString &url,
      const QString &baseURL, const QDateTime &now)
{
    if (!stored)
        return std::unexpected(Refusal {});
    if (!*stored)
        return std::unexpected(Refusal { true });
    const auto record = PendingLogin::fromJson((*stored)->bytes);
    if (!record || record->base != baseURL)
        return std::unexpected(Refusal {});
    const auto code = PKCE::callback(url, record->redirect, record->state, record->expiry, now);
    if (!code)
        return std::unexpected(Refusal { code.error() != AuthenticationError::expired });
    return CheckedCallback { *record, *code };
}

QString notCompletedMessage()
{
    return QStringLiteral("Sign-in was not completed. Restart from the app.");
}

QString signedInMessage(bool fixture)
{
    if (fixture)
        return QStringLiteral(
            "Signed in to a synthetic test account. Real providers are disabled.");
    return QStringLiteral("Signed in. Select sources before starting.");
}

QString exchangePath()
{
    return QStringLiteral("/v1/auth/desktop/exchange");
}

QJsonObject exchangeBody(const CheckedCallback &checked)
{
    const PendingLogin &record = checked.record;
    return QJsonObject {
        { QStringLiteral("transaction"), record.transaction },
        { QStringLiteral("installation"), record.installation },
        { QStringLiteral("code"), checked.code },
        { QStringLiteral("verifier"), record.verifier },
        { QStringLiteral("state"), record.state },
        { QStringLiteral("redirect"), record.redirect },
    };
}

} // namespace

QCoro::Task<> BrowserSignIn::callback(QString url)
{
    QPointer<BrowserSignIn> self(this);
    if (!m_auth)
        co_return;
    const Keychain keychain = m_auth->keychain();
    const auto stored = co_await keychain.read(PendingLogin::account());
    if (!self || !m_auth)
        co_return;
    const auto checked = check(stored, url, m_auth->baseURL(), m_auth->now());
    if (!checked) {
        const bool underWay = m_attempt && m_auth->busy();
        if (!(checked.error().possiblyStray && underWay))
            end(notCompletedMessage());
        co_return;
    }
    // A browser or the desktop may deliver the same redirect twice; the
    // second exchange would only fail on the used code and overwrite the
    // first one's outcome.
    if (m_exchanging == checked->record.state)
        co_return;
    m_exchanging = checked->record.state;
    const auto reply
        = co_await m_auth->request(exchangePath(), exchangeBody(*checked), std::nullopt, false);
    if (!self || !m_auth)
        co_return;
    const auto credentials = reply
        ? DeviceCredentials::fromJson(reply->value)
        : std::expected<DeviceCredentials, QString>(std::unexpected(QString()));
    if (!credentials) {
        m_exchanging.reset();
        end(notCompletedMessage());
        co_return;
    }
    const auto saved = co_await m_auth->save(*credentials);
    if (!self || !m_auth)
        co_return;
    if (!saved) {
        m_exchanging.reset();
        end(notCompletedMessage());
        co_return;
    }
    // The credentials are saved and published, so the account has changed
    // whether or not the record goes away; a record left behind is void once
    // its code has been used.
    const auto removed = co_await keychain.remove(PendingLogin::account());
    Q_UNUSED(removed);
    if (!self || !m_auth)
        co_return;
    m_exchanging.reset();
    end(signedInMessage(credentials->fixture));
    if (m_auth->onAccountChange)
        m_auth->onAccountChange(credentials->userID);
}

void BrowserSignIn::end(const QString &message)
{
    // Whatever the outcome, the browser has come back: its page is done. The
    // message comes first, so whoever watches `busy` reads the final one.
    m_browserOpen = false;
    m_auth->setMessage(message);
    m_auth->setBusy(false);
}
