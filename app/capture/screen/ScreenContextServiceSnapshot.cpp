// The screenshot side of ScreenContextService: capture(), clear() and the
// expiry of the held screenshot.
#include "ScreenContextService.h"

#include "PngEncoding.h"
#include "ScreenGrabber.h"
#include "ScreenshotSize.h"
#include "X11Connection.h"
#include "async/Clock.h"

namespace {

constexpr double screenshotLifetime = 300;

} // namespace

QCoro::Task<std::expected<void, CaptureFailure>> ScreenContextService::capture()
{
    // A capture that fails leaves the screenshot already held where it is:
    // only a new screenshot replaces it.
    if (!X11Connection::reachable())
        co_return std::unexpected(CaptureFailure(noX11Display()));
    const auto chosen = filter();
    if (!chosen)
        co_return std::unexpected(CaptureFailure(chosen.error()));
    const QRectF points = chosen->contentRect();
    if (!(points.width() > 0) || !(points.height() > 0))
        co_return std::unexpected(CaptureFailure(CaptureError::emptyImage));
    const QSize pixels = screenshotPixelSize(points.size(), chosen->pointPixelScale());

    const QUuid id = QUuid::createUuid();
    m_captureUnderWay = id;
    const QString sourceName = selected()->name;

    // Arguments of a coroutine are passed as named values: g++ 12 destroys a
    // temporary passed by value to a coroutine twice.
    auto image = co_await grabScreenshot(*chosen, pixels);
    if (m_captureUnderWay != id)
        co_return {};
    m_captureUnderWay.reset();
    if (!image)
        co_return std::unexpected(image.error());
    auto png = encodePng(*image);
    if (!png)
        co_return std::unexpected(CaptureFailure(CaptureError::emptyImage));
    store(std::move(*image), std::move(*png), sourceName, id);
    co_return {};
}

void ScreenContextService::store(QImage image, QByteArray png, QString sourceName, QUuid id)
{
    if (m_expiry)
        m_expiry->cancelled = true;
    m_contextID = id;
    m_imageData = std::move(png);
    m_snapshot = std::move(image);
    m_snapshotTime = QDateTime::currentDateTimeUtc();
    m_snapshotSource = std::move(sourceName);
    m_expiry = std::make_shared<Expiry>();
    expire(this, &m_clock, m_expiry, id);
    Q_EMIT snapshotChanged();
    Q_EMIT snapshotTimeChanged();
    Q_EMIT snapshotSourceChanged();
    setPermission(QStringLiteral("Capture verified for selected source"));
}

void ScreenContextService::clear()
{
    m_captureUnderWay.reset();
    dropScreenshot();
}

void ScreenContextService::dropScreenshot()
{
    if (m_expiry) {
        m_expiry->cancelled = true;
        m_expiry.reset();
    }
    m_snapshot.reset();
    m_snapshotTime.reset();
    m_imageData.reset();
    m_contextID.reset();
    m_snapshotSource.clear();
    Q_EMIT snapshotChanged();
    Q_EMIT snapshotTimeChanged();
    Q_EMIT snapshotSourceChanged();
}

QCoro::Task<> ScreenContextService::expire(QPointer<ScreenContextService> service, Clock *clock,
                                           std::shared_ptr<Expiry> expiry, QUuid id)
{
    co_await clock->sleep(screenshotLifetime);
    if (expiry->cancelled)
        co_return;
    // A capture under way goes on: it may replace this screenshot.
    if (service && service->m_contextID == id)
        service->dropScreenshot();
}
