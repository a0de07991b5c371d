/*
 * Lists the screen sources, keeps the choice as an id and turns it into capture filters.
 * loadSources() fills m_content and, from it, m_sources; selected() looks the id up in m_sources
 * and filter() builds on the result, so a load must have succeeded before filter() can find a
 * source. computerAudioFilter() works from m_content and ignores the choice. The permission text
 * is updated as a load proceeds.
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
    // The expiry coroutine holds the same Expiry object and may wake after this service is gone;
    // the flag makes it return without doing anything.
    if (m_expiry)
        m_expiry->cancelled = true;
}

void ScreenContextService::setSelectedID(const QString &id)
{
    // The id is not checked against m_sources; an unknown one shows up later as nullopt from
    // selected().
    m_selectedID = id;
    Q_EMIT selectedIDChanged();
}

std::optional<CaptureSource> ScreenContextService::selected() const
{
    // The lookup is repeated on each call, so a choice survives a reload as long as its id is
    // listed again, and comes with the fresh record.
    const auto found = std::ranges::find(m_sources, m_selectedID, &CaptureSource::id);
    if (found == m_sources.end())
        return std::nullopt;
    return *found;
}

bool ScreenContextService::captureAuthorized() const
{
    return true;
}

PlatformError ScreenContextService::noX11Display()
{
    // The fields are constant, so prepareComputerAudio() can recognise this failure by comparing
    // it with a new copy.
    return { QStringLiteral("org.x.xcb"), XCB_CONN_ERROR,
             QStringLiteral("No X11 display: windows, displays and screenshots are off. "
                            "Listening records the microphone and all computer audio.") };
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

QCoro::Task<std::expected<void, CaptureFailure>> ScreenContextService::loadSources(bool)
{
    if (!X11Connection::reachable()) {
        // A failed load drops m_content but leaves m_sources as last listed.
        m_content.reset();
        setPermission(noX11Display().message);
        co_return std::unexpected(CaptureFailure(noX11Display()));
    }
    setPermission(QStringLiteral("Requesting"));
    auto fetched = co_await fetchShareableContent();
    if (!fetched) {
        m_content.reset();
        setPermission(QStringLiteral("Denied or needs recheck"));
        co_return std::unexpected(CaptureFailure(fetched.error()));
    }
    m_content = std::move(*fetched);
    // m_content must be set first: the source list is built from it.
    setSources(captureSources(*m_content));
    setPermission(QStringLiteral("Selected-content access available; capture not yet tested"));
    co_return {};
}

QCoro::Task<std::expected<void, CaptureFailure>>
ScreenContextService::prepareComputerAudio(bool requestPermission)
{
    const auto loaded = co_await loadSources(requestPermission);
    // All computer audio needs no screen: without X11 it is recorded all the
    // same, only no window, display or app can be chosen.
    if (!loaded && loaded.error() == CaptureFailure(noX11Display()))
        co_return {};
    co_return loaded;
}

std::vector<ShareableApplication> ScreenContextService::ownApplications() const
{
    std::vector<ShareableApplication> own;
    // Without loaded content the list stays empty, and a filter built with it names no programs to
    // leave out.
    if (m_content)
        std::ranges::copy_if(m_content->applications, std::back_inserter(own), isOwnApplication);
    return own;
}

std::expected<ContentFilter, CaptureError> ScreenContextService::computerAudioFilter() const
{
    // Every program but this app, which no display is needed for.
    if (!m_content && !X11Connection::reachable())
        return ContentFilter { ContentFilter::DisplayWithout { ShareableDisplay {}, {} } };
    // Reached without content when an X11 display answers but no load has succeeded; front() below
    // also needs a non-empty list.
    if (!m_content || m_content->displays.empty())
        return std::unexpected(CaptureError::sourceGone);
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
    // A display leaves out this app's programs by name of record, while the window and application
    // filters name what to include instead.
    if (const auto *display = std::get_if<ShareableDisplay>(&source->record))
        return ContentFilter { ContentFilter::DisplayWithout { *display, ownApplications() } };
    const auto &application = std::get<ApplicationOnDisplay>(source->record);
    return ContentFilter { ContentFilter::ApplicationOnly { application.display,
                                                            application.application } };
}
