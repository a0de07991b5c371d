// A request to quit that comes before the app has launched, as the desktop's
// session manager or a signal may send it: nothing runs yet, so it is
// answered at once, and the app ends as soon as its event loop runs.

#include "shell/ProductionServices.h"
#include "shell/Shell.h"

#include "async/VirtualClock.h"
#include "store/Keychain.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ShellQuitTest, aQuitBeforeTheLaunchIsAnsweredAtOnceAndEndsTheEventLoopOnceItRuns)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QSettings settings(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    VirtualClock clock;
    ProductionServices services(clock, Keychain(QStringLiteral("com.tesrano.tests.shell.quit")),
                                settings);
    Shell shell(LaunchInputs {}, clock, settings, services);

    shell.requestQuit(QuitOrigin::outside);
    EXPECT_TRUE(shell.quitAnswered()) << "the session manager's request would wait for ever";

    // Only a lost quit meets this bound: it ends the loop with another status.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
