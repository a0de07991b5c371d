// The installed desktop entry: valid for the desktop's own checker, and it
// names what the desktop needs to hand the app its links and find its icon.

#include "BuildPaths.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

TEST(DesktopEntryTest, entryIsValidAndRegistersTheAppsScheme)
{
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"),
                   { build_paths::source(QStringLiteral("data/com.tesrano.desktop.desktop")) });
    ASSERT_TRUE(validate.waitForFinished(10000)) << "desktop-file-validate is missing";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    // Desktop entries are not INI files: ";" ends list values here.
    QFile file(build_paths::source(QStringLiteral("data/com.tesrano.desktop.desktop")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<QString, QString> entry;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            entry[line.left(equals)] = line.mid(equals + 1);
    }
    EXPECT_EQ(entry[QStringLiteral("Exec")], QStringLiteral("tesrano -- %u"));
    EXPECT_EQ(entry[QStringLiteral("MimeType")],
              QStringLiteral("x-scheme-handler/com.tesrano.desktop;"));
    EXPECT_EQ(entry[QStringLiteral("Icon")], QStringLiteral("com.tesrano.desktop"));
    // The instance part of the windows' WM_CLASS.
    EXPECT_EQ(entry[QStringLiteral("StartupWMClass")], QStringLiteral("tesrano"));
}
