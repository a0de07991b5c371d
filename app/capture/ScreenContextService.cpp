/*
 * Keeps the last fetched content with the source list built from it, and turns the selection into
 * a capture filter. loadSources() fills both; when it fails, the content is dropped but the list
 * stays. The selection is held as an id and looked up on each use, so it carries over a reload as
 * long as the new list still has that id.
 */
#include "ScreenContextService.h"

#include "CaptureSourceList.h"
#include "ShareableContentFetch.h"
#include "SourceExclusion.h"
#include "X11Connection.h"

#include <algorithm>

ScreenContextService::ScreenContextService(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_permission(QStringLiteral("Not requested"))
{
}

ScreenContextService::~ScreenContextService()
{
    if (m_expiry)
        m_expiry->cancelled = true;
}

void ScreenContextService::setSelectedID(const QString &id)
{
    m_selectedID = id;
    Q_EMIT selectedIDChanged();
}

std::optional<CaptureSource> ScreenContextService::selected() const
{
    // An id that is not in the list yields nothing, which filter() reports as selectSource.
    const auto found = std::ranges::find(m_sources, m_selectedID, &CaptureSource::id);
    if (found == m_sources.end())
        return std::nullopt;
    return *found;
}

bool ScreenContextService::captureAuthorized() const
{
    // Content already fetched is enough; the X server is tried only when there is none.
    return m_content.has_value() || X11Connection::reachable();
}

void ScreenContextService::setPermission(const QString &text)
{
    m_permission = text;
    Q_EMIT permissionChanged();
}

void ScreenContextService::setSources(std::vector<CaptureSource> sources)
{
    m_sources = std::move(sources);
    Q_EMIT sourcesChanged();
}

QCoro::Task<std::expected<void, CaptureFailure>>
ScreenContextService::loadSources(bool requestPermission)
{
    // Ends before the permission text changes or anything is fetched.
    if (!requestPermission && !captureAuthorized())
        co_return std::unexpected(CaptureFailure(CaptureError::setupRequired));
    setPermission(QStringLiteral("Requesting"));
    auto fetched = co_await fetchShareableContent();
    if (!fetched) {
        // Without content, computerAudioFilter() fails with sourceGone and captureAuthorized() has
        // to try the X server again.
        m_content.reset();
        setPermission(QStringLiteral("Denied or needs recheck"));
        co_return std::unexpected(CaptureFailure(fetched.error()));
    }
    m_content = std::move(*fetched);
    // Reads m_content, so the content must be stored first.
    setSources(captureSources(*m_content));
    setPermission(QStringLiteral("Selected-content access available; capture not yet tested"));
    co_return {};
}

QCoro::Task<std::expected<void, CaptureFailure>>
ScreenContextService::prepareComputerAudio(bool requestPermission)
{
    co_return co_await loadSources(requestPermission);
}

std::vector<ShareableApplication> ScreenContextService::ownApplications() const
{
    // Stays empty without content, and a display filter then excludes no application.
    std::vector<ShareableApplication> own;
    if (m_content)
        std::ranges::copy_if(m_content->applications, std::back_inserter(own), isOwnApplication);
    return own;
}

std::expected<ContentFilter, CaptureError> ScreenContextService::computerAudioFilter() const
{
    if (!m_content || m_content->displays.empty())
        return std::unexpected(CaptureError::sourceGone);
    // Takes the first display whatever is selected; the check above keeps front() off an empty
    // list.
    return ContentFilter { ContentFilter::DisplayWithout { m_content->displays.front(),
                                                           ownApplications() } };
}

std::expected<ContentFilter, CaptureError> ScreenContextService::filter() const
{
    const auto source = selected();
    if (!source)
        return std::unexpected(CaptureError::selectSource);
    if (const auto *window = std::get_if<ShareableWindow>(&source->record))
        return ContentFilter { ContentFilter::Window { *window } };
    if (const auto *display = std::get_if<ShareableDisplay>(&source->record))
        return ContentFilter { ContentFilter::DisplayWithout { *display, ownApplications() } };
    // Windows and displays are handled by now; std::get throws if the record holds anything but
    // ApplicationOnDisplay.
    const auto &application = std::get<ApplicationOnDisplay>(source->record);
    return ContentFilter { ContentFilter::ApplicationOnly { application.display,
                                                            application.application } };
}
