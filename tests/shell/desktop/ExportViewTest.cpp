// "Export current view PNG…" of the real tesrano: Ctrl+Shift+E in the main
// window, the save dialog answered as a user would, then the picture and
// its diagnostics on disk.

#include "DesktopFixture.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class ExportViewTest : public DesktopFixture { };

} // namespace

TEST_F(ExportViewTest, theShortcutSavesTheMainWindowsContentAndItsDiagnostics)
{
    // A first start: the main window is in front, showing the guide.
    QProcess *app = startApp();
    // Empty until the window is found, which is why each poll tests it before dereferencing.
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] {
        main = mainWindow(app->processId());
        return main && viewable(*main);
    }));
    // xdotool sends keys without naming a window, so the shortcut reaches the app only if its main
    // window already holds the keyboard.
    ASSERT_TRUE(giveKeyboardTo(*main));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+shift+e") });

    std::optional<QString> dialog;
    ASSERT_TRUE(settle([&] {
        dialog = window(app->processId(), QStringLiteral("Save As"));
        return dialog && viewable(*dialog);
    })) << "no save dialog";
    snapshot(QStringLiteral("shell-export-dialog"));
    ASSERT_TRUE(takesKeyboard(*dialog)) << "the dialog did not take the keyboard";
    const QString target = path(QStringLiteral("shot.png"));
    // Selects the name the dialog suggests, so that the typed path replaces it instead of being
    // added to it.
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+a") });
    run(QStringLiteral("xdotool"), { QStringLiteral("type"), target });
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") });

    const QString diagnosticsPath = path(QStringLiteral("shot.json"));
    // The diagnostics file is the only one waited for: the picture is read straight afterwards, so
    // it has to be complete by the time shot.json exists.
    ASSERT_TRUE(settle([&] { return QFile::exists(diagnosticsPath); }))
        << "nothing written, the dialog " << (viewable(*dialog) ? "still open" : "closed")
        << ", the picture " << (QFile::exists(target) ? "saved" : "not saved");
    // A missing or unreadable picture loads as a null image of size 0 by 0, which fails the size
    // check.
    const QImage image(target, "PNG");
    EXPECT_EQ(image.size(), QSize(1120, 690));

    QFile file(diagnosticsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    // An exact count: a key added to or dropped from the diagnostics has to be matched here.
    // Unparsable text gives an empty object, hence 0.
    EXPECT_EQ(json.size(), 12);
    EXPECT_EQ(json[QStringLiteral("listeningPhase")].toString(), QStringLiteral("idle"));
    EXPECT_EQ(json[QStringLiteral("screens")].toArray().size(), 1);
    EXPECT_TRUE(
        json[QStringLiteral("screens")][0][QStringLiteral("visibleFrame")].toString().endsWith(
            QStringLiteral("{1920, 1080}}")));
    // Compared as a JSON value because toBool() would also give false for a missing key.
    EXPECT_EQ(json[QStringLiteral("secureInput")], QJsonValue(false));
    // toInt() gives 0 for a missing key, so 1 also shows that the key is there.
    EXPECT_EQ(json[QStringLiteral("nativeSharingType")].toInt(), 1);
    EXPECT_EQ(json[QStringLiteral("exclusion")].toString(), QStringLiteral("off"));
}
