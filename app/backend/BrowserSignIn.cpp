// Starting and cancelling a browser sign-in; the callback that finishes it is
// in BrowserSignInCallback.cpp.

#include "backend/BrowserSignIn.h"

#include "PKCE.h"
#include "async/Clock.h"
#include "backend/AuthService.h"
#include "backend/InstallationIdentifier.h"
#include "backend/SignInStart.h"
#include "backend/SignInWebOrigin.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QSettings>

// Texts are built outside the coroutines: this compiler cannot expand
// QStringLiteral inside a coroutine body.
namespace {

QString signOutFirstMessage()
{
    return QStringLiteral("Sign out before changing account or gateway.");
}

QString randomMessage()
{
    return QStringLiteral("The system's secure random source failed. Try again.");
}

QString browserMessage()
{
    return QStringLiteral("The browser could not open. Try again.");
}

QString cancelledMessage()
{
    return QStringLiteral("Sign-in cancelled. You can try again.");
}

QString startPath()
{
    return QStringLiteral("/v1/auth/desktop/start");
}

QString baseSetting()
{
    return QStringLiteral("gateway.base");
}

// Only a value held as a string counts; a missing setting or one of another type gives no value.
std::optional<QString> configuredWebOrigin()
{
    const QVariant value = QSettings().value(QStringLiteral("gateway.authWebOrigin"));
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// Sends the challenge derived from the verifier, not the verifier itself, which goes out only with
// the code exchange. A missing provider or email becomes an empty string, so every key is present.
QJsonObject startBody(const PendingLogin &record, const std::optional<QString> &provider,
                      const std::optional<QString> &email)
{
    return QJsonObject {
        { QStringLiteral("challenge"), PKCE::challenge(record.verifier) },
        { QStringLiteral("state"), record.state },
        { QStringLiteral("installation"), record.installation },
        { QStringLiteral("redirect"), record.redirect },
        { QStringLiteral("provider"), provider.value_or(QString()) },
        { QStringLiteral("email"), email.value_or(QString()) },
    };
}

} // namespace

BrowserSignIn::BrowserSignIn(AuthService &auth, Clock &clock, OpenURL openURL, QObject *parent)
    : QObject(parent), m_auth(&auth), m_clock(clock), m_openURL(std::move(openURL))
{
    // Logout forgets the attempt; it deletes the pending record itself.
    auth.abandonBrowserSignIn = [this] {
        // With no attempt set, suspended steps that compare theirs through current() stop when
        // they resume.
        m_attempt.reset();
        closeBrowser();
    };
}

BrowserSignIn::~BrowserSignIn()
{
    // The service may have been destroyed first, which leaves this pointer null.
    if (m_auth)
        m_auth->abandonBrowserSignIn = nullptr;
}

BrowserSignIn::OpenURL BrowserSignIn::systemBrowser()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QString BrowserSignIn::callbackScheme()
{
    return QStringLiteral("com.tesrano.desktop");
}

void BrowserSignIn::signIn(std::optional<QString> provider, std::optional<QString> email)
{
    if (!m_auth)
        return;
    // Refused before anything changes, so the busy state stays as it was.
    if (m_auth->credentials()) {
        m_auth->setMessage(signOutFirstMessage());
        return;
    }
    closeBrowser();
    // A fresh identifier supersedes an earlier attempt: its steps no longer match and end without
    // touching the message or busy state.
    m_attempt = QUuid::createUuid();
    m_auth->setBusy(true);
    m_auth->setMessage(std::nullopt);
    // A QCoro task starts at once and runs on after its handle is dropped, so the coroutines
    // themselves must check that this object still exists.
    auto starting = start(*m_attempt, std::move(provider), std::move(email));
    Q_UNUSED(starting);
}

void BrowserSignIn::cancelSignIn()
{
    // Cleared before the service is checked, so a running start cannot open the browser
    // afterwards.
    m_attempt.reset();
    closeBrowser();
    if (!m_auth)
        return;
    auto removing = removePending();
    Q_UNUSED(removing);
    m_auth->setMessage(std::nullopt);
    m_auth->setBusy(false);
}

void BrowserSignIn::closeBrowser()
{
    // The page lives in the user's own browser, which the app cannot close;
    // forgetting it means its end no longer counts.
    m_browserOpen = false;
}

QCoro::Task<> BrowserSignIn::start(QUuid attempt, std::optional<QString> provider,
                                   std::optional<QString> email)
{
    QPointer<BrowserSignIn> self(this);
    const auto started = co_await startSteps(attempt, std::move(provider), std::move(email));
    // Success leaves busy set, because the sign-in now waits for the callback or the timeout. The
    // test of self comes first, since the members may be read only while this object lives.
    if (!self || !m_auth || !current(attempt) || started)
        co_return;
    m_auth->setMessage(started.error());
    m_auth->setBusy(false);
}

QCoro::Task<std::expected<void, QString>> BrowserSignIn::startSteps(QUuid attempt,
                                                                    std::optional<QString> provider,
                                                                    std::optional<QString> email)
{
    QPointer<BrowserSignIn> self(this);
    const auto base = m_auth->validBase();
    if (!base)
        co_return std::unexpected(base.error().description());
    // A copy, because the service's base URL may change during the awaits below; the record and
    // the origin check must both use the one this attempt began with.
    const QString baseURL = m_auth->baseURL();
    QSettings().setValue(baseSetting(), baseURL);

    // Copied into the coroutine, so it stays usable even if the service goes away during an await.
    const Keychain keychain = m_auth->keychain();
    const auto installation = co_await InstallationIdentifier::obtain(keychain);
    // An empty success tells start() that there is nothing to report.
    if (!self || !m_auth)
        co_return {};
    if (!installation)
        co_return std::unexpected(installation.error().description());
    const auto state = PKCE::random();
    // If the first draw failed, its error is carried over, so the one test below covers both
    // values and reading the state is sound.
    const auto verifier = state ? PKCE::random() : state;
    if (!verifier)
        co_return std::unexpected(randomMessage());

    // The transaction stays empty until the backend's reply supplies it. The expiry counts from
    // here, before the request is sent.
    PendingLogin record { QString(),
                          *installation,
                          *state,
                          *verifier,
                          PendingLogin::redirectAddress(),
                          baseURL,
                          m_auth->now().addSecs(PendingLogin::lifetimeSeconds) };
    // Sent without authentication, since signIn() proceeds only when there are no credentials.
    const auto reply = co_await m_auth->request(startPath(), startBody(record, provider, email),
                                                std::nullopt, false);
    if (!self || !m_auth || !current(attempt))
        co_return {};
    if (!reply)
        co_return std::unexpected(reply.error().description());
    const auto startReply = SignInStart::fromJson(reply->value);
    if (!startReply)
        co_return std::unexpected(startReply.error());

    record.transaction = startReply->transaction;
    // Written before the browser opens, because callback() reads the record from the keychain and
    // would find nothing to check the redirect against.
    const auto written = co_await keychain.write(record.toJson(), PendingLogin::account());
    if (!self || !m_auth || !current(attempt))
        co_return {};
    if (!written)
        co_return std::unexpected(written.error().description());

    // The page address comes from the backend's reply, so it is checked against the expected
    // origin and only the checked result is opened.
    const QString expected = SignInWebOrigin::expected(configuredWebOrigin(), *base, baseURL);
    const auto page = SignInWebOrigin::check(startReply->browserURL, expected, *base);
    if (!page)
        co_return std::unexpected(page.error().description());
    if (!m_openURL(*page))
        co_return std::unexpected(browserMessage());
    // Set before the watcher starts, which acts only while this flag holds. The watcher runs
    // detached, so the start returns without waiting for it.
    m_browserOpen = true;
    auto watching = watchBrowser(attempt);
    Q_UNUSED(watching);
    co_return {};
}

QCoro::Task<> BrowserSignIn::watchBrowser(QUuid attempt)
{
    QPointer<BrowserSignIn> self(this);
    // The wait begins after the record was made. If the lifetime were 600 seconds and the steps
    // between took 2, the record would expire at 600 and the watcher wake at 602, so it does not
    // cut off a callback that is still valid.
    co_await m_clock.sleep(PendingLogin::lifetimeSeconds);
    // The flag is needed besides the attempt: end() clears the flag but leaves the attempt set, so
    // a finished sign-in would otherwise be reported as cancelled.
    if (!self || !m_auth || !current(attempt) || !m_browserOpen)
        co_return;
    // No callback came while the pending record was valid: the user gave up
    // in the browser, as far as the app can tell.
    end(cancelledMessage());
    co_await removePending();
}

QCoro::Task<> BrowserSignIn::removePending()
{
    if (!m_auth)
        co_return;
    const Keychain keychain = m_auth->keychain();
    // A record that outlives a cancelled sign-in is void after its expiry.
    const auto removed = co_await keychain.remove(PendingLogin::account());
    Q_UNUSED(removed);
}
