// "Export current view PNG…" after the picture was taken: the save dialog,
// the two files, the question before the diagnostics are replaced and the
// failures the user is told about.

#include "shell/ViewExport.h"

#include "model/FileDialogPort.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers the save dialog as the test says; counts how often it opened.
class ScriptedDialogs final : public FileDialogPort {
public:
    // Left empty, it stands for a user who cancels the dialog.
    std::optional<SaveLocation> location;
    // Gets one entry per opened dialog, so its size doubles as the count of openings.
    QStringList suggested;

    std::optional<SaveLocation> chooseSaveLocation(const QString &fileName) override
    {
        suggested.append(fileName);
        return location;
    }
    std::optional<QString> choosePlainTextFile() override { return std::nullopt; }
};

// A missing or unreadable file gives empty bytes, which parse to an object with no members, so the
// checks for twelve members fail on it.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A fatal assertion needs a void function and leaves only this helper; the calling test
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Each test gets a new temporary folder and a small picture, sets the scripted answers, and calls
// run. What the export asked, and when it read the diagnostics, is left in the members for
// checking.
class ViewExportTest : public ::testing::Test {
protected:
    ViewExportTest() : picture(40, 30, QImage::Format_ARGB32)
    {
        picture.fill(Qt::darkCyan);
        // One odd pixel off the centre makes a flipped, shifted or blank image compare as
        // different.
        picture.setPixel(3, 4, qRgb(255, 0, 0));
    }

    std::expected<void, QString> run()
    {
        const ViewExport::Prompts prompts { dialogs, [this](const QString &path) {
                                               questions << path;
                                               return replace;
                                           } };
        // The diagnostics are passed as a function, not a value, so the test can note how many
        // dialogs had opened by the time they were read.
        return ViewExport::run(picture, prompts, [this] {
            diagnosticsRead = dialogs.suggested.size();
            ViewDiagnostics diagnostics;
            diagnostics.os = QStringLiteral("test system");
            return diagnostics;
        });
    }

    QString file(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    QImage picture;
    ScriptedDialogs dialogs;
    // Since the default answer is yes, an unexpected question would not stop an export; tests that
    // expect none check the questions list.
    bool replace = true;
    QStringList questions;
    // How many dialogs had opened when the diagnostics were read.
    std::optional<qsizetype> diagnosticsRead;
};

} // namespace

TEST_F(ViewExportTest, cancellingTheDialogWritesNothing)
{
    // Cancelling counts as success, so the caller has no error to show.
    EXPECT_TRUE(run());
    EXPECT_EQ(dialogs.suggested, QStringList { QStringLiteral("Tesrano-view.png") });
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
    // Still empty, so the diagnostics were not even gathered for a cancelled export.
    EXPECT_FALSE(diagnosticsRead);
}

TEST_F(ViewExportTest, writesTheImageAndItsDiagnosticsBesideIt)
{
    // In these tests the second value is true just where something named shot.png is already in
    // the folder.
    dialogs.location = SaveLocation { file("shot.png"), false };
    EXPECT_TRUE(run());

    QImage written(file("shot.png"), "PNG");
    // The PNG reader may choose another pixel format, so the image is converted back before the
    // comparison.
    EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32), picture);
    const QJsonObject json = QJsonDocument::fromJson(contents(file("shot.json"))).object();
    EXPECT_EQ(json.size(), 12);
    EXPECT_EQ(json[QStringLiteral("os")].toString(), QStringLiteral("test system"));
    // Read after the dialog closed, not before it opened.
    EXPECT_EQ(diagnosticsRead, 1);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList({ QStringLiteral("shot.json"), QStringLiteral("shot.png") }));
}

TEST_F(ViewExportTest, asksBeforeReplacingDiagnosticsTheDialogDidNotConfirm)
{
    writeFile(file("shot.png"), "older image");
    writeFile(file("shot.json"), "older diagnostics");
    dialogs.location = SaveLocation { file("shot.png"), true };

    replace = false;
    // Refusing is not an error either, and it keeps both files as they were. The question must
    // therefore come before the image is written, or the old picture would be lost beside
    // diagnostics that no longer match it.
    EXPECT_TRUE(run());
    // Exactly one question, about the JSON file; the image is not asked about again.
    EXPECT_EQ(questions, QStringList { file("shot.json") });
    EXPECT_EQ(contents(file("shot.json")), QByteArray("older diagnostics"));
    EXPECT_EQ(contents(file("shot.png")), QByteArray("older image"));

    replace = true;
    EXPECT_TRUE(run());
    EXPECT_EQ(QJsonDocument::fromJson(contents(file("shot.json"))).object().size(), 12);
    // The older bytes are not a PNG, so an image that loads proves the file was replaced.
    EXPECT_FALSE(QImage(file("shot.png"), "PNG").isNull());
}

TEST_F(ViewExportTest, aFailedImageWriteStillWritesTheDiagnosticsAndIsReported)
{
    // A folder where the image should go cannot be replaced by a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("shot.png")));
    dialogs.location = SaveLocation { file("shot.png"), true };

    const auto written = run();
    // Fatal because reading the error of a result that holds a value is undefined behaviour.
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().contains(file("shot.png")));
    // Only the file that failed is named, so the user is not told that the diagnostics are missing
    // too.
    EXPECT_FALSE(written.error().contains(file("shot.json")));
    EXPECT_EQ(QJsonDocument::fromJson(contents(file("shot.json"))).object().size(), 12);
}

TEST_F(ViewExportTest, aFolderThatIsGoneReportsBothFiles)
{
    // The subfolder is never created, so neither file can be written, and one message has to name
    // both paths.
    dialogs.location = SaveLocation { file("gone/shot.png"), false };

    const auto written = run();
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().contains(file("gone/shot.png")));
    EXPECT_TRUE(written.error().contains(file("gone/shot.json")));
}

TEST(ViewExportPaths, theDiagnosticsTakeTheImagesBaseName)
{
    EXPECT_EQ(ViewExport::diagnosticsPath(QStringLiteral("/tmp/a/Tesrano-view.png")),
              QStringLiteral("/tmp/a/Tesrano-view.json"));
    EXPECT_EQ(ViewExport::diagnosticsPath(QStringLiteral("/tmp/a/shot")),
              QStringLiteral("/tmp/a/shot.json"));
    // Only the last extension is replaced: cutting at the first dot would turn v1.2.png into
    // v1.json. A name without an extension, as above, just gains one.
    EXPECT_EQ(ViewExport::diagnosticsPath(QStringLiteral("/tmp/a/v1.2.png")),
              QStringLiteral("/tmp/a/v1.2.json"));
}
