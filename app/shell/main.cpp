// The tesrano program: one running instance per user; a later start hands
// its links to it and exits, or gives up with status 1 when that instance
// does not answer. It never becomes a second app on the same store and
// keyring.

#include "shell/GraphicalSession.h"
#include "shell/InstanceChannel.h"
#include "shell/InstanceMessage.h"
#include "shell/LaunchArguments.h"
#include "shell/LaunchInputs.h"
#include "shell/ProductionServices.h"
#include "shell/QuitEvents.h"
#include "shell/QuitSignals.h"
#include "shell/Shell.h"

#include "async/SystemClock.h"
#include "kit/InterfaceFonts.h"
#include "kit/ScrollAreaAccessibility.h"
#include "store/Keychain.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSessionManager>
#include <QSettings>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The keyring service of this run: the local stand-in of scripts/run keeps
// its sign-in apart from the user's real one.
Keychain keychain()
{
    const QString service = qEnvironmentVariable("TESRANO_KEYCHAIN_SERVICE");
    return service.isEmpty() ? Keychain() : Keychain(service);
}

// The global shortcuts, the panel's place above other windows and the window
// list all speak X11, so where the user chose no platform the app takes the
// X11 one, through XWayland in a Wayland session, and Wayland itself only
// where no X11 display answers. Given as an argument rather than through the
// environment, so the programs the app starts (the browser of a sign-in)
// keep the platform of their own choosing; a -platform the user typed comes
// later and wins.
std::vector<char *> withPlatform(int argc, char **argv)
{
    static char option[] = "-platform";
    static char platforms[] = "xcb;wayland";
    std::vector<char *> arguments(argv, argv + argc);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        arguments.insert(arguments.begin() + std::min(argc, 1), { option, platforms });
    arguments.push_back(nullptr);
    return arguments;
}

// Prints what a start that only prints asks for and gives its exit status;
// nothing for a start that runs the app.
std::optional<int> answerOnly(const LaunchInputs &inputs)
{
    switch (inputs.command) {
    case LaunchCommand::run:
        return std::nullopt;
    case LaunchCommand::help:
    case LaunchCommand::version:
        QTextStream(stdout) << inputs.message;
        return 0;
    case LaunchCommand::refuse:
        QTextStream(stderr) << inputs.message << Qt::endl;
        return 2;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication::setOrganizationName(QStringLiteral("Tesrano"));
    QApplication::setApplicationName(QStringLiteral("Tesrano"));
    QApplication::setApplicationVersion(QStringLiteral(TESRANO_VERSION));

    // Over ssh or on a text console the application object cannot be made:
    // what only prints is answered by Qt's core alone, and a start says what
    // it lacks. Qt's own options mean something only to the application
    // object, so with a display the command line is read once it has taken
    // them out.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    if (!GraphicalSession::reachable(given, QProcessEnvironment::systemEnvironment())) {
        const QCoreApplication core(argc, argv);
        if (const std::optional<int> status = answerOnly(LaunchInputs::read(
                QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment())))
            return *status;
        QTextStream(stderr) << GraphicalSession::missing() << Qt::endl;
        return 1;
    }

    std::vector<char *> arguments = withPlatform(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    QApplication app(count, arguments.data());
    QApplication::setDesktopFileName(QStringLiteral("com.tesrano.desktop"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The views paint with the app's own palette, which only Fusion follows everywhere.
    QApplication::setStyle(QStringLiteral("Fusion"));
    useInterfaceFonts();
    installScrollAreaAccessibility();

    const LaunchInputs inputs
        = LaunchInputs::read(QApplication::arguments(), QProcessEnvironment::systemEnvironment());
    if (const std::optional<int> status = answerOnly(inputs))
        return *status;
    QTextStream err(stderr);

    // Links are never written to the terminal: a callback link carries the
    // sign-in's code.
    const InstanceMessage::Fit links
        = InstanceMessage::fit(LaunchArguments::links(QApplication::arguments()));
    for (const InstanceMessage::Dropped &dropped : links.dropped)
        err << InstanceMessage::dropNotice(dropped) << Qt::endl;
    const QStringList urls = links.carried;
    InstanceChannel channel;
    const InstanceChannel::Claim claim = channel.claim(urls);
    switch (claim.role) {
    case InstanceRole::handedOff:
        return links.dropped.isEmpty() ? 0 : 1;
    case InstanceRole::turnedAway:
        err << "tesrano: tesrano is already running but did not take this start: " << claim.problem
            << (urls.isEmpty() ? "" : " The links of this start were dropped.") << Qt::endl;
        return 1;
    case InstanceRole::alone:
        err << "tesrano: later starts cannot reach this one: " << claim.problem << Qt::endl;
        break;
    case InstanceRole::primary:
        break;
    }

    // A backend chosen for this start (scripts/run --gateway) becomes the
    // configured one, as if typed into the origin field.
    const QString gateway = qEnvironmentVariable("TESRANO_GATEWAY");
    if (!gateway.isEmpty())
        QSettings().setValue(QStringLiteral("gateway.base"), gateway);

    SystemClock clock;
    QSettings settings;
    int exitCode = 0;
    {
        ProductionServices services(clock, keychain(), settings);
        Shell shell(inputs, clock, settings, services);
        QuitSignals quitSignals;
        QObject::connect(&quitSignals, &QuitSignals::quitRequested, &shell,
                         [&shell] { shell.requestQuit(QuitOrigin::outside); });
        QuitEvents quitEvents;
        QObject::connect(&quitEvents, &QuitEvents::quitRequested, &shell,
                         [&shell] { shell.requestQuit(QuitOrigin::outside); });
        QObject::connect(&channel, &InstanceChannel::urlsReceived, &shell, &Shell::openUrls);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &shell, &Shell::commitData,
                         Qt::DirectConnection);

        shell.launch();
        if (!urls.isEmpty())
            shell.openUrls(urls);
        exitCode = QApplication::exec();
    }
    // Waits of the app's coroutines still pending now end, and each of them
    // finds its owner gone.
    clock.endWaits();
    return exitCode;
}
