// Plays the app in the end-to-end sign-in test. The first start signs in
// through the system browser against the backend in TESRANO_TEST_BACKEND,
// keeping its items under the keychain service TESRANO_TEST_KEYCHAIN, takes
// the callback that a later start hands over the channel TESRANO_TEST_CHANNEL,
// prints the sign-in's last message and exits 0 once signed in. A later start
// hands its URLs over and exits 0.

#include "async/VirtualClock.h"
#include "backend/AuthService.h"
#include "backend/BrowserSignIn.h"
#include "backend/PendingLogin.h"
#include "shell/InstanceChannel.h"
#include "shell/LaunchArguments.h"
#include "shell/SchemeLink.h"

#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TesranoTests"));
    QGuiApplication::setApplicationName(QStringLiteral("TesranoSignInInstance"));
    QTextStream out(stdout);

    InstanceChannel channel(qEnvironmentVariable("TESRANO_TEST_CHANNEL"));
    const auto claim = channel.claim(LaunchArguments::urls(QGuiApplication::arguments()));
    if (claim.role == InstanceRole::handedOff)
        return 0;
    if (claim.role != InstanceRole::primary) {
        out << "channel: " << claim.problem << Qt::endl;
        return 2;
    }

    QSettings().setValue(QStringLiteral("gateway.base"),
                         qEnvironmentVariable("TESRANO_TEST_BACKEND"));
    AuthService auth(Keychain(qEnvironmentVariable("TESRANO_TEST_KEYCHAIN")), false, {});
    // The browser's expiry plays no part here; a virtual clock lets its wait
    // end before the program does, so nothing is left waiting at exit.
    VirtualClock clock;
    BrowserSignIn signIn(auth, clock);

    QObject::connect(&channel, &InstanceChannel::urlsReceived, &signIn,
                     [&signIn](const QStringList &urls) {
                         const auto link = SchemeLink::fromUrls(urls);
                         if (!link || link->path != SchemeLinkPath::authCallback)
                             return;
                         auto completing = signIn.callback(link->url);
                         Q_UNUSED(completing);
                     });
    QObject::connect(&auth, &AuthService::busyChanged, &app, [&] {
        if (auth.busy())
            return;
        out << auth.message().value_or(QString()) << Qt::endl;
        clock.advance(PendingLogin::lifetimeSeconds);
        QCoreApplication::exit(auth.credentials() ? 0 : 1);
    });
    QTimer::singleShot(30'000, &app, [] { QCoreApplication::exit(3); });

    signIn.signIn(std::nullopt, std::nullopt);
    return QGuiApplication::exec();
}
