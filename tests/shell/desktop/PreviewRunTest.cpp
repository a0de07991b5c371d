// The preview run of the real tesrano: "--render-previews DIR" writes the
// nine images of the interface and quits, leaving the user's settings as
// they were. The images are kept in the build's artifacts/preview/.

#include "BuildPaths.h"
#include "DesktopFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSettings>

namespace {

// Starts the app with the preview flag and judges the run from outside, by its exit code, the
// folder listing, the decoded images and the settings file. The parameterised test reads the
// settings before and after a run, while two plain tests cover a folder that cannot be made and a
// flag with no folder. This list must stay in name order, since it is compared whole with a sorted
// listing.
const QStringList nineImages
    = { QStringLiteral("answer-followup.png"),   QStringLiteral("answer-structured.png"),
        QStringLiteral("listening-preview.png"), QStringLiteral("notes-example.png"),
        QStringLiteral("onboarding-ar.png"),     QStringLiteral("onboarding-en.png"),
        QStringLiteral("overlay-example.png"),   QStringLiteral("paused-preview.png"),
        QStringLiteral("prepare-en.png") };

// Compares each pixel with the top left one and stops at the first difference. The image must not
// be null, so the caller asserts that first.
bool singleColour(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

class PreviewRunTest : public DesktopFixture {
protected:
    // Reads the settings file into a map, so that one comparison finds added, removed and changed
    // keys. A change of "appearance" goes unnoticed, as that key is left out.
    std::map<QString, QVariant> storedSettings()
    {
        QSettings settings(path(QStringLiteral("config/Tesrano/Tesrano.conf")),
                           QSettings::IniFormat);
        std::map<QString, QVariant> values;
        for (const QString &key : settings.allKeys())
            if (key != QStringLiteral("appearance"))
                values[key] = settings.value(key);
        return values;
    }

    // Runs the app to its end; false when it did not end within 20 s.
    bool renderInto(const QString &directory, int *exitCode)
    {
        QProcess *app = startApp({ QStringLiteral("--render-previews"), directory });
        QElapsedTimer timer;
        timer.start();
        const bool ended = settle([&] { return app->state() == QProcess::NotRunning; }, 20000);
        *exitCode = app->exitStatus() == QProcess::NormalExit ? app->exitCode() : -1;
        // The exit code means something only when this returns true, so callers assert the result
        // before they look at it. A crash gives -1.
        return ended && timer.elapsed() < 20000;
    }

    static QImage load(const QDir &folder, const QString &name)
    {
        QImageReader reader(folder.filePath(name));
        // The format comes from the file's content, not its name: text stored as "prepare-en.png"
        // gives a null image here.
        if (reader.format() != "png")
            return {};
        return reader.read();
    }
};

struct OutputFolder {
    const char *name;
    // Made inside the home folder before the run; absent when the run must make it.
    const char *existing;
    const char *target;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside OutputFolder.
void PrintTo(const OutputFolder &folder, std::ostream *out)
{
    *out << folder.name;
}

// The parameter is added here and not in the base, so that plain TEST_F tests can use
// PreviewRunTest too.
class PreviewOutputTest : public PreviewRunTest,
                          public ::testing::WithParamInterface<OutputFolder> { };

} // namespace

TEST_P(PreviewOutputTest, writesTheNineImagesOfTheScriptAndQuits)
{
    // A settled user: the run must leave all of this as it was.
    finishGuideAndAudioSetup();
    writeSettings({ { QStringLiteral("locale"), QStringLiteral("fr") },
                    { QStringLiteral("page"), QStringLiteral("shortcuts") } });
    // Taken after the settings are written and before the app starts, or the comparison at the end
    // would prove nothing.
    const std::map<QString, QVariant> before = storedSettings();
    const QString target = path(QString::fromLatin1(GetParam().target));
    if (GetParam().existing) {
        ASSERT_TRUE(QDir().mkpath(target));
        // Bears the name of an expected image but holds plain text, so a run that left it in place
        // would fail at the PNG check below. The file is closed, and its text flushed, at the end
        // of this block.
        QFile stale(QDir(target).filePath(QStringLiteral("prepare-en.png")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an image of an earlier run");
    }

    int exitCode = -1;
    ASSERT_TRUE(renderInto(target, &exitCode)) << "the run did not end within 20 s";
    EXPECT_EQ(exitCode, 0);

    const QDir folder(target);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name), nineImages);
    const QDir artifacts(build_paths::artifact(QStringLiteral("preview")));
    QDir().mkpath(artifacts.path());
    std::map<QString, QImage> images;
    for (const QString &name : nineImages) {
        images[name] = load(folder, name);
        ASSERT_FALSE(images[name].isNull()) << name.toStdString() << " is no PNG";
        EXPECT_FALSE(singleColour(images[name])) << name.toStdString() << " is of one colour";
        // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
        QFile::remove(artifacts.filePath(name));
        QFile::copy(folder.filePath(name), artifacts.filePath(name));
    }

    // The three size groups hold four, three and two names, which covers all nine; a new image
    // needs a place in one of them.
    for (const char *name :
         { "onboarding-en.png", "prepare-en.png", "onboarding-ar.png", "notes-example.png" })
        EXPECT_EQ(images[QString::fromLatin1(name)].size(), QSize(1120, 690)) << name;
    for (const char *name :
         { "overlay-example.png", "answer-structured.png", "answer-followup.png" })
        EXPECT_EQ(images[QString::fromLatin1(name)].size(), QSize(600, 432)) << name;
    for (const char *name : { "listening-preview.png", "paused-preview.png" })
        EXPECT_EQ(images[QString::fromLatin1(name)].size(), QSize(600, 136)) << name;

    // Each pair compared here has equal sizes, so only differing pixels can make these pass.
    EXPECT_NE(images[QStringLiteral("onboarding-en.png")],
              images[QStringLiteral("onboarding-ar.png")]);
    EXPECT_NE(images[QStringLiteral("answer-structured.png")],
              images[QStringLiteral("answer-followup.png")]);
    EXPECT_NE(images[QStringLiteral("listening-preview.png")],
              images[QStringLiteral("paused-preview.png")]);

    EXPECT_EQ(storedSettings(), before);
}

// The name of each row becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Folders, PreviewOutputTest,
                         ::testing::Values(OutputFolder { "aMissingFolderIsMadeWithItsParents",
                                                          nullptr, "out/previews/today" },
                                           OutputFolder {
                                               "anExistingFolderIsReusedAndItsImagesReplaced",
                                               "out", "out" }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PreviewRunTest, aFolderThatCannotBeWrittenStillEndsTheRunWithNoImages)
{
    // A path below a plain file cannot be made, not even by root.
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString target = path(QStringLiteral("plain/previews"));

    int exitCode = -1;
    ASSERT_TRUE(renderInto(target, &exitCode)) << "the run did not end within 20 s";
    // The exit code is 0 here as well, so it does not tell a caller whether images were written.
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(PreviewRunTest, aTrailingFlagWithoutAFolderLeavesTheAppRunning)
{
    QProcess *app = startApp({ QStringLiteral("--render-previews") });
    // Waiting for the window first makes sure that the pause below measures a running app, not a
    // slow start.
    const bool main = settle([&] { return mainWindow(app->processId()).has_value(); }, 15000);
    ASSERT_TRUE(main);
    // Longer than a whole preview run would take.
    settle([] { return false; }, 5000);
    EXPECT_EQ(app->state(), QProcess::Running);
}
