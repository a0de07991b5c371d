/*
 * Presents the screen service to the model in the port's own types. Loading, preparing and
 * capturing are awaited and their failures converted; sources, filters and the snapshot are read
 * from the service's current state. The filters made here carry a ContentFilter inside a std::any,
 * the type the audio capture adapter unpacks. Five change signals are merged into one callback, so
 * the model reads the state again to learn what changed.
 */
#include "ScreenContextAdapter.h"

#include "ServiceFailures.h"

namespace {

std::expected<void, ServiceFailure> converted(const std::expected<void, CaptureFailure> &result)
{
    if (!result)
        return std::unexpected(serviceFailure(result.error()));
    return {};
}

std::expected<SourceFilter, ServiceFailure>
converted(const std::expected<ContentFilter, CaptureError> &made, const QString &name)
{
    // The service gives a bare CaptureError here, so it is wrapped in a CaptureFailure to reach
    // the same conversion as the awaited calls.
    if (!made)
        return std::unexpected(serviceFailure(CaptureFailure(made.error())));
    // Storing anything but a ContentFilter would still compile, but the audio side would then
    // refuse the filter.
    return SourceFilter { name, *made };
}

} // namespace

ScreenContextAdapter::ScreenContextAdapter(Clock &clock) : m_service(clock)
{
    const auto published = [this] {
        if (onPublishedChange)
            onPublishedChange();
    };
    // One list works because the five signals have the same type. The service is the context, so
    // no call arrives after it is destroyed.
    for (const auto signal :
         { &ScreenContextService::sourcesChanged, &ScreenContextService::selectedIDChanged,
           &ScreenContextService::snapshotChanged, &ScreenContextService::snapshotSourceChanged,
           &ScreenContextService::permissionChanged })
        QObject::connect(&m_service, signal, &m_service, published);
}

QList<ScreenContextPort::Source> ScreenContextAdapter::sources() const
{
    QList<Source> listed;
    for (const auto &source : m_service.sources())
        listed.append({ source.id, source.name });
    return listed;
}

QCoro::Task<std::expected<void, ServiceFailure>>
ScreenContextAdapter::loadSources(bool requestPermission)
{
    auto loading = m_service.loadSources(requestPermission);
    const auto loaded = co_await std::move(loading);
    co_return converted(loaded);
}

QCoro::Task<std::expected<void, ServiceFailure>>
ScreenContextAdapter::prepareComputerAudio(bool requestPermission)
{
    auto preparing = m_service.prepareComputerAudio(requestPermission);
    const auto prepared = co_await std::move(preparing);
    co_return converted(prepared);
}

std::expected<SourceFilter, ServiceFailure> ScreenContextAdapter::computerAudioFilter() const
{
    // The name is a fixed word, independent of the user's selection; filter() below uses the
    // selected ID.
    return converted(m_service.computerAudioFilter(), QStringLiteral("display"));
}

std::expected<SourceFilter, ServiceFailure> ScreenContextAdapter::filter() const
{
    return converted(m_service.filter(), m_service.selectedID());
}

QCoro::Task<std::expected<void, ServiceFailure>> ScreenContextAdapter::capture()
{
    auto capturing = m_service.capture();
    const auto captured = co_await std::move(capturing);
    co_return converted(captured);
}

bool ScreenContextAdapter::snapshotHeld() const
{
    // Looks at the snapshot alone, so it can be true while completeSnapshot() still returns
    // nothing.
    return m_service.snapshot().has_value();
}

std::optional<HeldScreenshot> ScreenContextAdapter::completeSnapshot() const
{
    const auto &png = m_service.imageData();
    const auto capturedAt = m_service.snapshotTime();
    const auto contextID = m_service.contextID();
    // Image, time and context ID are needed together; with an image and a time but no ID the
    // result is nullopt. Nothing suspends between the three reads, so they describe the same
    // moment.
    if (!png || !capturedAt || !contextID)
        return std::nullopt;
    HeldScreenshot held;
    held.png = *png;
    held.capturedAt = *capturedAt;
    held.contextID = *contextID;
    return held;
}
