/*
 * Checks the call scene and its participant tiles on real widgets: how media files are named and
 * cropped, how a tile goes from its still to moving video frames and back, and how a scene lays
 * out its two tiles in either reading direction. The table tests at the top need no window. The
 * media tests show a tile or a scene and then wait on the event loop, because frames arrive only
 * while it turns. The layout tests use Scene, which lays a call scene over a button so that
 * geometry and clicks can be read in one host.
 */
#include "BuildPaths.h"
#include "CaseName.h"

#include "guide/call/CallScene.h"
#include "guide/call/GuideMedia.h"
#include "guide/call/OnboardingVideo.h"
#include "guide/call/ParticipantTile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Initialised before main runs, so build_paths::source has to work without a QApplication.
const QString mediaFolder = build_paths::source(QStringLiteral("data/onboarding"));

// Stands in for a language setting: passed to sync(), it picks the first of the two texts offered
// for a label, while arabic() picks the second.
QString english(const QString &text, const QString &)
{
    return text;
}

QString arabic(const QString &, const QString &text)
{
    return text;
}

// Paints the widget with its children into a PNG named after `name`. mkpath also succeeds when the
// folder is already there, so each call can make it anew.
void picture(QWidget &widget, const QString &name)
{
    const QString folder = build_paths::artifact(QStringLiteral("guide"));
    QDir().mkpath(folder);
    widget.grab().toImage().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

struct FileNameCase {
    const char *name;
    QString key;
    QString still;
    QString video;
};

class ParticipantFiles : public testing::TestWithParam<FileNameCase> { };

TEST_P(ParticipantFiles, stillAndLoopNamesFollowTheKey)
{
    EXPECT_EQ(GuideMedia::stillFileName(GetParam().key), GetParam().still);
    EXPECT_EQ(GuideMedia::videoFileName(GetParam().key), GetParam().video);
}

// The third key differs from the first by one capital letter, and that alone turns .jpg into .png:
// the key is compared with case and goes unchanged into both file names.
INSTANTIATE_TEST_SUITE_P(
    Keys, ParticipantFiles,
    testing::Values(
        FileNameCase { "candidateStillIsJpeg", QStringLiteral("candidate"),
                       QStringLiteral("candidate.jpg"), QStringLiteral("candidate.mp4") },
        FileNameCase { "interviewerStillIsPng", QStringLiteral("interviewer"),
                       QStringLiteral("interviewer.png"), QStringLiteral("interviewer.mp4") },
        FileNameCase { "anyOtherKeyIsPng", QStringLiteral("Candidate"),
                       QStringLiteral("Candidate.png"), QStringLiteral("Candidate.mp4") }),
    CaseName());

// `source` is in the image's own pixels: the part of the image that is drawn over the whole
// target.
struct FillCase {
    const char *name;
    QSizeF image;
    QSizeF target;
    QRectF source;
};

class AspectFill : public testing::TestWithParam<FillCase> { };

TEST_P(AspectFill, coversTheTargetAndCutsTheOverflowEvenly)
{
    EXPECT_EQ(OnboardingVideo::fillSource(GetParam().image, GetParam().target), GetParam().source);
}

// The larger of the two scales wins, so no part of the target stays bare. For 300 x 150 it is
// max(300/480, 150/360) = 0.625, which uses 150/0.625 = 240 of the 360 rows and cuts 60 above and
// 60 below. For 180 x 180 it is 0.5, which uses 360 of the 480 columns and cuts 60 on each side. A
// target without width gives an empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AspectFill,
    testing::Values(
        FillCase { "sameAspectTakesAll", { 480, 360 }, { 240, 180 }, { 0, 0, 480, 360 } },
        FillCase { "widerTileCutsTopAndBottom", { 480, 360 }, { 300, 150 }, { 0, 60, 480, 240 } },
        FillCase { "tallerTileCutsTheSides", { 480, 360 }, { 180, 180 }, { 60, 0, 360, 360 } },
        FillCase { "largerTileScalesUp", { 480, 360 }, { 960, 720 }, { 0, 0, 480, 360 } },
        FillCase { "emptyTargetDrawsNothing", { 480, 360 }, { 0, 100 }, {} }),
    CaseName());

// A tile on its own at a size the call scene gives it.
struct Tile {
    // The tile is shown here because playback begins with showing, so a test can ask playing()
    // right after construction. 300 x 225 has the same 4:3 aspect as the 480 x 360 frames, so
    // nothing is cropped.
    explicit Tile(const QString &folder, bool reduceMotion = false)
        : tile(folder, QStringLiteral("candidate"), QStringLiteral("Lina"), reduceMotion)
    {
        tile.resize(300, 225);
        tile.show();
    }
    OnboardingVideo &media() const { return *tile.media(); }

    ParticipantTile tile;
};

// Pixels inside the tile that differ between two pictures of it.
int changedPixels(const QImage &before, const QImage &after)
{
    // Samples every second pixel of every second row, about a quarter of the picture. `after` is
    // read at the coordinates of `before`, so both must have the same size.
    int changed = 0;
    for (int y = 0; y < before.height(); y += 2)
        for (int x = 0; x < before.width(); x += 2)
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    return changed;
}

TEST(ParticipantMedia, showsTheStillThenVideoFramesThatMove)
{
    Tile tile(mediaFolder);
    EXPECT_TRUE(tile.media().hasStill());
    ASSERT_TRUE(tile.media().playing());
    // Playback starts at the beginning of the clip.
    EXPECT_EQ(tile.media().framesShown(), 0);
    // The still alone: the figure's skin in the middle, the backdrop above.
    const QImage still = tile.tile.grab().toImage();
    EXPECT_GT(qRed(still.pixel(150, 80)), 150);
    EXPECT_LT(qRed(still.pixel(150, 5)), 90);

    // Frames come at the clip's own pace; these waits are its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.media().hasFrame(); }, 5000));
    const QImage first = tile.tile.grab().toImage();
    // Each poll grabs the tile anew and compares it with the first frame; a picture that stands
    // still runs into the five-second limit and fails.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return changedPixels(first, tile.tile.grab().toImage()) > 100; }, 5000));
    EXPECT_TRUE(tile.media().playing());
    picture(tile.tile, QStringLiteral("participant-playing"));
}

TEST(ParticipantMedia, hidingReleasesTheDecoderAndShowingAgainStartsAnew)
{
    Tile tile(mediaFolder);
    ASSERT_TRUE(tile.media().playing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.media().hasFrame(); }, 5000));
    tile.tile.hide();
    // No wait comes between hiding and these checks: playback has to stop and the last frame has
    // to go before hide() returns.
    EXPECT_FALSE(tile.media().playing());
    EXPECT_FALSE(tile.media().hasFrame());

    tile.tile.show();
    ASSERT_TRUE(tile.media().playing());
    EXPECT_EQ(tile.media().framesShown(), 0);
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    // Qt drops an event filter when the filter object dies, so a counter may go before the widget
    // it watches.
    explicit PaintCounter(QWidget &widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on to the widget; true would swallow the paint that is being
        // counted.
        return false;
    }
    int paints = 0;
};

TEST(ParticipantMedia, aNewFrameRepaintsTheFrameAloneWithTheWindowInItsCorners)
{
    // The tile in a call window that draws itself, as the guide shows it.
    CallScene scene(mediaFolder, false);
    scene.sync(english);
    scene.setVideoHeight(225);
    scene.resize(630, scene.heightFor(225));
    scene.show();
    OnboardingVideo &media = *scene.candidate()->media();
    // Two frames and one more turn of the event loop let the paints caused by showing the window
    // pass, so the counters below start on a quiet window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return media.framesShown() >= 2; }, 5000));
    QApplication::processEvents();

    PaintCounter window(scene);
    PaintCounter tile(*scene.candidate());
    PaintCounter video(media);
    const qint64 shown = media.framesShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return media.framesShown() >= shown + 5; }, 5000));
    QApplication::processEvents();
    // Four paints are enough for five frames because Qt may merge pending updates into one paint.
    // The two zeros carry the rule: a new frame must not make the tile or the window paint again.
    EXPECT_GE(video.paints, 4);
    EXPECT_EQ(tile.paints, 0);
    EXPECT_EQ(window.paints, 0);

    // The frame fills the tile up to its rounding, and the window shows
    // beyond it.
    const QImage picture = scene.candidate()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(0, 0), CallScene::windowColor());
    EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1),
              CallScene::windowColor());
    EXPECT_NE(picture.pixelColor(picture.width() / 2, 2), CallScene::windowColor());
    EXPECT_NE(picture.pixelColor(2, picture.height() / 2), CallScene::windowColor());
}

TEST(ParticipantMedia, underReducedMotionTheStillStandsAlone)
{
    Tile tile(mediaFolder, true);
    EXPECT_TRUE(tile.media().hasStill());
    EXPECT_FALSE(tile.media().playing());
}

// Collects the warnings Qt and the app log while it lives (the media
// backend's own debug lines when it loads are not the app's reports).
struct LogCounter {
    // The message handler belongs to the whole process. The one found here is kept and put back by
    // the destructor, and in between nothing is passed on to it.
    LogCounter() { previous = qInstallMessageHandler(&LogCounter::count); }
    ~LogCounter() { qInstallMessageHandler(previous); }
    static void count(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            messages.append(text);
    }

    // Static because Qt takes a plain function as handler, which has no object to write to.
    // Nothing empties the list, so it outlives each counter.
    static inline QStringList messages;
    QtMessageHandler previous;
};

TEST(ParticipantMedia, missingFilesLeaveTheirLayersOutQuietly)
{
    QTemporaryDir empty;
    {
        // Declared before the tile, so that warnings from the tile's construction are caught too.
        LogCounter log;
        Tile tile(empty.path());
        EXPECT_FALSE(tile.media().hasStill());
        EXPECT_FALSE(tile.media().playing());
        QApplication::processEvents();
        tile.tile.hide();
        EXPECT_EQ(LogCounter::messages, QStringList());
    }
    // A still without its loop: the still only.
    QTemporaryDir stillOnly;
    ASSERT_TRUE(QFile::copy(mediaFolder + QStringLiteral("/candidate.jpg"),
                            stillOnly.filePath(QStringLiteral("candidate.jpg"))));
    Tile tile(stillOnly.path());
    EXPECT_TRUE(tile.media().hasStill());
    EXPECT_FALSE(tile.media().playing());
    // A file that is not an image is no still.
    QTemporaryDir broken;
    QFile junk(broken.filePath(QStringLiteral("candidate.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    Tile unreadable(broken.path(), true);
    EXPECT_FALSE(unreadable.media().hasStill());
    // Nor is a file that is not a video a loop: nothing plays and nothing
    // keeps waking the app for it.
    QFile junkVideo(broken.filePath(QStringLiteral("candidate.mp4")));
    ASSERT_TRUE(junkVideo.open(QIODevice::WriteOnly));
    junkVideo.write(QByteArray(4096, 'x'));
    junkVideo.close();
    // Motion is allowed here, unlike for the tile above, so it is the file's content and not the
    // setting that keeps it from playing.
    Tile unplayable(broken.path());
    EXPECT_FALSE(unplayable.media().playing());
}

// The scene at the stage's usual size, in a host so that placement and
// clicks can be checked against what lies beneath.
struct Scene {
    // The button is made before the scene because later siblings lie on top. It fills the host, so
    // it is beneath the scene at every point.
    Scene(bool rightToLeft, double videoHeight, const Translate &t = english)
    {
        host.resize(700, 500);
        host.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        beneath = new QPushButton(&host);
        beneath->setGeometry(host.rect());
        scene = new CallScene(mediaFolder, true, &host);
        scene->sync(t);
        scene->setVideoHeight(videoHeight);
        scene->setGeometry(20, 20, 630, scene->heightFor(videoHeight));
        host.show();
        QApplication::processEvents();
    }

    // The host owns both children as their Qt parent and deletes them, so the pointers are good as
    // long as the Scene lives.
    QWidget host;
    QPushButton *beneath;
    CallScene *scene;
};

TEST(CallScene, tilesShareTheRowAndOnlyTheyGrowWithTheVideoHeight)
{
    Scene low(false, 150);
    Scene high(false, 250);
    for (const Scene *s : { &low, &high }) {
        // The 630 of width are shared as 10 + 300 + 10 + 300 + 10. QRect::right() is the last
        // pixel inside, hence the extra 1 below: the second tile runs from 320 to 619.
        EXPECT_EQ(s->scene->candidate()->width(), 300);
        EXPECT_EQ(s->scene->interviewer()->width(), 300);
        EXPECT_EQ(s->scene->candidate()->x(), 10);
        EXPECT_EQ(s->scene->interviewer()->geometry().right(), 630 - 10 - 1);
        EXPECT_EQ(s->scene->candidate()->y(), s->scene->titleBarHeight());
    }
    EXPECT_EQ(low.scene->candidate()->height(), 150);
    EXPECT_EQ(high.scene->candidate()->height(), 250);
    // The two bars keep their height whatever the video's is, so 250 against 150 makes the scene
    // exactly 100 higher.
    EXPECT_EQ(high.scene->height() - low.scene->height(), 100);
    EXPECT_EQ(low.scene->height(),
              low.scene->titleBarHeight() + 150 + 10 + low.scene->bottomBarHeight());
    picture(low.host, QStringLiteral("call-scene-en"));
}

TEST(CallScene, arabicMirrorsTheRowAndKeepsTheNames)
{
    Scene scene(true, 180, arabic);
    EXPECT_GT(scene.scene->candidate()->x(), scene.scene->interviewer()->x());
    EXPECT_EQ(scene.scene->accessibleName(), QStringLiteral("مكالمة فيديو توضيحية مع Lina وAlex"));
    EXPECT_EQ(scene.scene->candidate()->name(), QStringLiteral("Lina"));
    EXPECT_EQ(scene.scene->interviewer()->name(), QStringLiteral("Alex"));
    picture(scene.host, QStringLiteral("call-scene-ar"));
}

TEST(CallScene, isOneElementAndClicksReachWhatLiesBeneath)
{
    Scene scene(false, 180);
    EXPECT_EQ(scene.scene->accessibleName(),
              QStringLiteral("Example video call with Lina and Alex"));
    // childAt gives the widget that would take a click at that point. The point is 40 inside the
    // tile, so finding the button there means that scene and tile both let the mouse through.
    const QPoint onTile = scene.scene->candidate()->mapTo(&scene.host, QPoint(40, 40));
    EXPECT_EQ(scene.host.childAt(onTile), scene.beneath);
}

} // namespace
