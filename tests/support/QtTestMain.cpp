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

#include <QStandardPaths>

int main(int argc, char **argv)
{
    // Settings and data of a test run never touch the user's own.
    QStandardPaths::setTestModeEnabled(true);
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("TesranoTests"));
    Application::setApplicationName(QStringLiteral("TesranoTests"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
