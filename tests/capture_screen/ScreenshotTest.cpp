/*
 * Runs ScreenContextService against a live X server and compares the captured pixels with the
 * colours of windows opened for the purpose. A test opens windows through TestDesktop, loads the
 * sources, chooses one by its id (w: for a window, d: for a display, a: for an application) and
 * waits for the capture. Windows are raised before a capture where the stacking order decides what
 * shows. Expiry runs on a virtual clock, so those tests need no real waiting.
 */
#include "ScreenTestSupport.h"
#include "TestDesktop.h"

#include "async/VirtualClock.h"
#include "capture/screen/ScreenContextService.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// Written on the test windows as _NET_WM_PID; no such processes are started. Two different values
// make the windows count as two applications, and the first also forms the source id a:3900301.
constexpr quint32 paintPid = 3900301;
constexpr quint32 otherPid = 3900302;
constexpr quint32 red = 0xD02020;
constexpr quint32 blue = 0x2040D0;
constexpr quint32 yellow = 0xE0D020;

class ScreenshotTest : public testing::Test {
protected:
    // Destroys the service while the clock still lives, then moves time on, so that a timer left
    // behind by the service would fire here, within the test that caused it.
    void TearDown() override
    {
        service.reset();
        clock.advance(1000);
    }

    std::expected<void, CaptureFailure> capture() { return QCoro::waitFor(service->capture()); }

    // Lists the sources and chooses the given one.
    void choose(const QString &id)
    {
        // The list has to be loaded before an id can be found in it. A failed ASSERT leaves this
        // helper but not the calling test, which then carries on.
        ASSERT_TRUE(QCoro::waitFor(service->loadSources()));
        service->setSelectedID(id);
        ASSERT_TRUE(service->selected()) << qPrintable(id);
    }

    void chooseWindow(quint32 window) { choose(QStringLiteral("w:%1").arg(window)); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Without stored
    // data the result is a null image, so the caller's size check fails too.
    QImage storedPng() const
    {
        EXPECT_TRUE(service->imageData());
        return QImage::fromData(service->imageData().value_or(QByteArray()), "PNG");
    }

    // True while even one of the four parts is left, so expecting false proves that all of them
    // were cleared together.
    bool holdsScreenshot() const
    {
        return service->snapshot() || service->imageData() || service->snapshotTime()
            || !service->snapshotSource().isEmpty();
    }

    quint32 paintedWindow(quint32 colour = red, QPoint position = { 1300, 100 },
                          QSize size = { 320, 240 })
    {
        return desktop.open(
            { QStringLiteral("Canvas"), size, position, paintPid, "paint", "Paint", colour });
    }

    // Declared before the service because members are initialised in this order and the service is
    // built with the clock.
    VirtualClock clock;
    std::unique_ptr<ScreenContextService> service = std::make_unique<ScreenContextService>(clock);
    TestDesktop desktop;
};

TEST_F(ScreenshotTest, aWindowIsCapturedAtItsOwnSizeAsPng)
{
    const quint32 window = paintedWindow();
    chooseWindow(window);
    desktop.raise(window);

    ASSERT_TRUE(capture());

    const QImage png = storedPng();
    ASSERT_EQ(png.size(), QSize(320, 240));
    EXPECT_TRUE(sameColour(png.pixel(160, 120), red));
    // A pixel close to the corner shows that the image starts at the window's own origin.
    EXPECT_TRUE(sameColour(png.pixel(2, 2), red));
    ASSERT_TRUE(service->snapshot());
    EXPECT_EQ(service->snapshot()->size(), QSize(320, 240));
    EXPECT_TRUE(service->snapshotTime());
    EXPECT_TRUE(service->contextID());
    EXPECT_EQ(service->snapshotSource(), QStringLiteral("Paint · Canvas"));
    EXPECT_EQ(service->permission(), QStringLiteral("Capture verified for selected source"));
}

TEST_F(ScreenshotTest, aDisplayIsScaledToAtMost1600PixelsAndLeavesThisApplicationOut)
{
    const quint32 window = paintedWindow(red, { 1300, 100 }, { 320, 240 });
    PlainWindow own(Qt::green);
    own.setTitle(QStringLiteral("Assistant panel"));
    own.setGeometry(200, 600, 300, 200);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(100);
    // Qt made this window, so TestDesktop has to be told to list it.
    desktop.list(quint32(own.winId()));
    choose(QStringLiteral("d:1"));
    desktop.raise(window);

    ASSERT_TRUE(capture());

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // A 1920 x 1080 screen gives 1600 / 1920 = 0.833 and an image of 1600 x 900; the probe at
    // (1460, 220) is then read at (1216, 183).
    const double scale = std::min(1.0, 1600.0 / std::max(screen.width(), screen.height()));
    const QImage png = storedPng();
    ASSERT_EQ(png.size(), QSize(int(screen.width() * scale), int(screen.height() * scale)));
    const auto at = [&](int x, int y) { return png.pixel(int(x * scale), int(y * scale)); };
    EXPECT_TRUE(sameColour(at(1460, 220), red)) << "the other program's window shows";
    EXPECT_TRUE(sameColour(at(350, 700), 0x000000)) << "this application's window is blanked";
}

TEST_F(ScreenshotTest, anApplicationIsCapturedAloneOnItsDisplay)
{
    paintedWindow(blue, { 1200, 300 }, { 300, 200 });
    paintedWindow(blue, { 1200, 600 }, { 300, 200 });
    // The cover spans x 1400 to 1600 and y 250 to 450, so it overlaps the first blue window, and
    // (1450, 350) lies in both. Black is expected there: the covered part is neither yellow nor
    // filled in with blue.
    const quint32 cover = desktop.open({ QStringLiteral("Cover"),
                                         { 200, 200 },
                                         { 1400, 250 },
                                         otherPid,
                                         "cover",
                                         "Cover",
                                         yellow });
    desktop.raise(cover);
    choose(QStringLiteral("a:%1").arg(paintPid));

    ASSERT_TRUE(capture());

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const double scale = std::min(1.0, 1600.0 / std::max(screen.width(), screen.height()));
    const QImage png = storedPng();
    const auto at = [&](int x, int y) { return png.pixel(int(x * scale), int(y * scale)); };
    EXPECT_TRUE(sameColour(at(1250, 400), blue)) << "the application's first window";
    EXPECT_TRUE(sameColour(at(1300, 700), blue)) << "its second window";
    EXPECT_TRUE(sameColour(at(1450, 350), 0x000000))
        << "another program's window on top is left out";
    EXPECT_TRUE(sameColour(at(600, 500), 0x000000)) << "the rest of the display is left out";
}

TEST_F(ScreenshotTest, thisApplicationsWindowOverAChosenWindowIsBlanked)
{
    const quint32 window = paintedWindow(red, { 1300, 100 }, { 320, 240 });
    PlainWindow own(Qt::green);
    own.setTitle(QStringLiteral("Assistant panel"));
    // Covers the top left 100 x 100 pixels of the chosen window, so (50, 50) falls inside it and
    // (250, 200) outside. This test does not enter it in the client list, yet it must be blanked.
    own.setGeometry(1300, 100, 100, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(100);
    chooseWindow(window);
    desktop.raise(window);
    own.raise();
    QTest::qWait(100);

    ASSERT_TRUE(capture());

    const QImage png = storedPng();
    ASSERT_EQ(png.size(), QSize(320, 240));
    EXPECT_TRUE(sameColour(png.pixel(50, 50), 0x000000));
    EXPECT_TRUE(sameColour(png.pixel(250, 200), red));
}

TEST_F(ScreenshotTest, failuresLeaveTheRightStateBehind)
{
    const quint32 window = paintedWindow();
    chooseWindow(window);
    ASSERT_TRUE(capture());

    const auto held = service->contextID();

    service->setSelectedID(QString());
    const auto unchosen = capture();
    ASSERT_FALSE(unchosen);
    EXPECT_EQ(unchosen.error(), CaptureFailure(CaptureError::selectSource));
    EXPECT_TRUE(service->snapshot()) << "a failed capture keeps the earlier screenshot";
    EXPECT_EQ(service->contextID(), held);

    service->setSelectedID(QStringLiteral("w:%1").arg(window));
    ASSERT_TRUE(capture());
    {
        // The braces end its life before the test does, so DISPLAY is restored for the tests that
        // follow. The connection TestDesktop opened earlier is not affected.
        UnreachableDisplay unreachable;
        EXPECT_FALSE(QCoro::waitFor(service->loadSources(true)));
        const auto unreached = capture();
        ASSERT_FALSE(unreached);
        EXPECT_EQ(unreached.error(), CaptureFailure(ScreenContextService::noX11Display()));
        EXPECT_TRUE(service->snapshot()) << "without X11 the earlier screenshot stays";
    }
}

TEST_F(ScreenshotTest, aWindowThatClosedCannotBeReadAndTheHeldScreenshotStays)
{
    const quint32 earlier = paintedWindow(blue, { 1300, 400 });
    chooseWindow(earlier);
    ASSERT_TRUE(capture());
    const auto held = service->contextID();

    const quint32 window = paintedWindow();
    chooseWindow(window);
    // Closed after it was chosen, so the service still has it selected and the failure comes from
    // the capture itself.
    desktop.close(window);

    const auto result = capture();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), CaptureFailure(CaptureError::emptyImage));
    ASSERT_TRUE(service->snapshot());
    EXPECT_TRUE(sameColour(service->snapshot()->pixel(10, 10), blue));
    EXPECT_EQ(service->contextID(), held);
    EXPECT_EQ(service->snapshotSource(), QStringLiteral("Paint · Canvas"));

    // The held screenshot still expires on its own time.
    clock.advance(300);
    EXPECT_FALSE(holdsScreenshot());
}

TEST_F(ScreenshotTest, onlyTheLatestCaptureStoresItsScreenshot)
{
    const quint32 redWindow = paintedWindow(red, { 1300, 100 });
    const quint32 blueWindow = paintedWindow(blue, { 1300, 400 });
    chooseWindow(redWindow);
    std::vector<QRgb> stored;
    QObject::connect(service.get(), &ScreenContextService::snapshotChanged, service.get(), [&] {
        if (service->snapshot())
            stored.push_back(service->snapshot()->pixel(10, 10));
    });

    // The task is kept instead of awaited, so that clear() can overtake the capture before its
    // result is stored.
    auto cleared = service->capture();
    service->clear();
    EXPECT_TRUE(QCoro::waitFor(cleared)) << "a capture overtaken by clear() ends without error";
    EXPECT_FALSE(holdsScreenshot());
    EXPECT_TRUE(stored.empty());

    auto first = service->capture();
    service->setSelectedID(QStringLiteral("w:%1").arg(blueWindow));
    auto second = service->capture();
    // The later capture is awaited first; the earlier one ends after it and still must not replace
    // blue with red.
    EXPECT_TRUE(QCoro::waitFor(second));
    EXPECT_TRUE(QCoro::waitFor(first)) << "the overtaken capture ends without error";
    ASSERT_EQ(stored.size(), 1u) << "only the latest capture stores";
    EXPECT_TRUE(sameColour(stored.front(), blue));
    EXPECT_TRUE(sameColour(service->snapshot()->pixel(10, 10), blue));
}

TEST_F(ScreenshotTest, aScreenshotExpires300SecondsAfterItWasStored)
{
    chooseWindow(paintedWindow());

    ASSERT_TRUE(capture());
    // The second screenshot is stored at 200 and so expires at 500. The steps below reach 350,
    // past the first one's end at 300, then 499 and finally 500.
    clock.advance(200);
    ASSERT_TRUE(capture()) << "a new screenshot starts a new period";
    const auto newer = service->contextID();
    clock.advance(150);
    EXPECT_TRUE(service->snapshot()) << "the first expiry does not clear the newer screenshot";
    EXPECT_EQ(service->contextID(), newer);
    clock.advance(149);
    EXPECT_TRUE(service->snapshot());
    clock.advance(1);
    EXPECT_FALSE(holdsScreenshot());
    EXPECT_EQ(service->permission(), QStringLiteral("Capture verified for selected source"))
        << "clearing keeps the permission text";
}

TEST_F(ScreenshotTest, suspendedTimeCountsTowardsTheExpiry)
{
    chooseWindow(paintedWindow());
    ASSERT_TRUE(capture());

    // No advance follows: the time spent suspended has to end the screenshot by itself.
    clock.suspend(300);

    EXPECT_FALSE(holdsScreenshot());
}

} // namespace
