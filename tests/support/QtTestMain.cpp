#include <gtest/gtest.h>

#if defined(TESRANO_TEST_WIDGETS)
#include <QApplication>
using Application = QApplication;
#elif defined(TESRANO_TEST_GUI)
#include <QGuiApplication>
using Application = QGuiApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    // Settings and data of a test run never touch the user's own.
    QStandardPaths::setTestModeEnabled(true);
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("TesranoTests"));
    // ctest runs test processes side by side: each gets settings of its own.
    Application::setApplicationName(
        QStringLiteral("TesranoTests-%1").arg(Application::applicationPid()));
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    QFile::remove(QSettings().fileName());
    return status;
}
