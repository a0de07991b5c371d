/*
 * Runs ScreenContextService against windows that the tests open on a real X display, and checks
 * what it lists, what it leaves out and which filters it gives. A test opens its windows through
 * TestDesktop, calls load() to fetch them, and then looks sources up by id or chooses one with
 * setSelectedID(). Windows opened or closed after a load show up only after the next one.
 * UnreachableDisplay stands for a missing X server as long as it is in scope.
 */
#include "ScreenTestSupport.h"
#include "TestDesktop.h"

#include "async/VirtualClock.h"
#include "capture/screen/ScreenContextService.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace {

// Process numbers of made-up programs; no real process is asked about them.
constexpr quint32 notesPid = 3900101;
constexpr quint32 squarePid = 3900102;
constexpr quint32 viewerPid = 3900103;

// Turns success into an empty value, so that a filter given where an error is expected fails the
// comparison instead of reading an error that is not there.
std::optional<CaptureError> failureOf(const std::expected<ContentFilter, CaptureError> &filter)
{
    return filter ? std::nullopt : std::optional(filter.error());
}

class ScreenSourcesTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Ended by hand, because the members would go in reverse order and take the desktop first;
        // here the service goes while the desktop and its clock still exist, and before time moves
        // on.
        service.reset();
        clock.advance(1000);
    }

    std::expected<void, CaptureFailure> load(bool requestPermission = false)
    {
        // Runs the event loop until the coroutine is done, so the list can be read as soon as this
        // returns.
        return QCoro::waitFor(service->loadSources(requestPermission));
    }

    // The listed sources among those the test made, and all applications and
    // displays, in the order listed.
    std::vector<QString> ids() const
    {
        std::vector<QString> ids;
        for (const CaptureSource &source : service->sources())
            ids.push_back(source.id);
        return ids;
    }

    // Gives a copy, which stays valid when a later load replaces the list.
    std::optional<CaptureSource> source(const QString &id) const
    {
        const auto found = std::ranges::find(service->sources(), id, &CaptureSource::id);
        return found == service->sources().end() ? std::nullopt : std::optional(*found);
    }

    // Ids are a letter for the kind and a number: the X window, the process, or for displays,
    // written out as "d:1", the place counted from 1.
    static QString windowID(quint32 window) { return QStringLiteral("w:%1").arg(window); }
    static QString applicationID(quint32 pid) { return QStringLiteral("a:%1").arg(pid); }

    // Declared before the service, which is built with it.
    VirtualClock clock;
    std::unique_ptr<ScreenContextService> service = std::make_unique<ScreenContextService>(clock);
    TestDesktop desktop;
};

TEST_F(ScreenSourcesTest, listsTitledWindowsLargerThan80PointsWithTheirOwners)
{
    struct Case {
        const char *behaviour;
        TestDesktop::Window window;
        bool listed;
    };
    // The window's values go by position, so a case that needs a late flag spells out all before
    // it. The eighth value false leaves the window unmapped, the ninth true makes it a desktop
    // window, and the tenth true sets the title the old way.
    const std::vector<Case> cases {
        { "a titled window of a known program is listed",
          { QStringLiteral("Meeting notes"), { 300, 200 }, {}, notesPid, "notes", "Notes" },
          true },
        { "80 points wide is too narrow",
          { QStringLiteral("Narrow"), { 80, 200 }, {}, notesPid, "notes", "Notes" },
          false },
        { "81 by 81 is just large enough",
          { QStringLiteral("Square"), { 81, 81 }, {}, squarePid, "sq", "Square" },
          true },
        { "an empty title is left out",
          { QString(), { 300, 200 }, {}, squarePid, "sq", "Square" },
          false },
        { "a window without a process has no owner",
          { QStringLiteral("Orphan"), { 300, 200 }, {}, {}, "orphan", "Orphan" },
          false },
        { "an unmapped window is not on screen",
          { QStringLiteral("Hidden"),
            { 300, 200 },
            {},
            notesPid,
            "notes",
            "Notes",
            0x808080,
            false },
          false },
        { "a desktop window is left out",
          { QStringLiteral("Desktop"),
            { 300, 200 },
            {},
            notesPid,
            "notes",
            "Notes",
            0x808080,
            true,
            true },
          false },
        { "a title set the old way is read",
          { QStringLiteral("Café menu"),
            { 300, 200 },
            {},
            notesPid,
            "notes",
            "Notes",
            0x808080,
            true,
            false,
            true },
          true },
    };
    // Kept in step with the cases: windows[i] is the window of cases[i], which the checks below
    // rely on.
    std::vector<quint32> windows;
    for (const Case &each : cases)
        windows.push_back(desktop.open(each.window));
    // Not added to the windows, so that the indices still match and the last entry is still the
    // last case.
    const quint32 gone
        = desktop.open({ QStringLiteral("Gone"), { 300, 200 }, {}, notesPid, "notes", "Notes" });
    desktop.vanish(gone);

    ASSERT_TRUE(load()) << "a stale entry of the client list does not fail the fetch";
    EXPECT_FALSE(source(windowID(gone)));

    // Gathers the ids in the order the windows were opened; three of the eight cases are listed.
    std::vector<QString> expected;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(source(windowID(windows[index])).has_value(), cases[index].listed)
            << cases[index].behaviour;
        if (cases[index].listed)
            expected.push_back(windowID(windows[index]));
    }
    // The list also holds applications and displays, and may hold windows of others, so only the
    // expected ids are compared for order. A window listed by mistake is caught in the loop above,
    // not here.
    std::vector<QString> listedOfOurs;
    std::ranges::copy_if(ids(), std::back_inserter(listedOfOurs),
                         [&](const QString &id) { return std::ranges::count(expected, id) > 0; });
    EXPECT_EQ(listedOfOurs, expected) << "windows keep the window manager's order";

    const auto notes = source(windowID(windows[0]));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->name, QStringLiteral("Notes · Meeting notes"));
    EXPECT_EQ(notes->kind(), CaptureSource::Kind::window);
    EXPECT_EQ(source(windowID(windows.back()))->name, QStringLiteral("Notes · Café menu"));
    EXPECT_EQ(service->permission(),
              QStringLiteral("Selected-content access available; capture not yet tested"));
}

TEST_F(ScreenSourcesTest, groupsWindowsIntoApplicationsAndListsWindowsThenApplicationsThenDisplays)
{
    // Viewer's windows are opened before Square's, which settles the order of the two applications
    // checked below.
    desktop.open({ QStringLiteral("First"), { 200, 150 }, {}, viewerPid, "viewer", "Viewer" });
    desktop.open({ QStringLiteral("Second"), { 200, 150 }, {}, viewerPid, "viewer", "Viewer" });
    desktop.open({ QStringLiteral("Sketch"), { 200, 150 }, {}, squarePid, "sq", "Square" });

    ASSERT_TRUE(load());

    const auto viewer = source(applicationID(viewerPid));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->name, QStringLiteral("App · Viewer"));
    EXPECT_EQ(viewer->kind(), CaptureSource::Kind::application);
    EXPECT_EQ(std::ranges::count(ids(), applicationID(viewerPid)), 1)
        << "two windows, one application";
    const auto &onDisplay = std::get<ApplicationOnDisplay>(viewer->record);
    EXPECT_EQ(onDisplay.display.displayID, 1u) << "captured on the first display";

    // Kept in one vector, because each call of ids() builds a new one and the iterators compared
    // below must belong to the same.
    const std::vector<QString> all = ids();
    // Gives windows 0, applications 1 and the rest 2, so the list is in order when these numbers
    // never fall, as in 0, 0, 1, 2.
    const auto rank = [](const QString &id) {
        return id.startsWith(u"w:") ? 0 : id.startsWith(u"a:") ? 1 : 2;
    };
    EXPECT_TRUE(std::ranges::is_sorted(all, {}, rank))
        << "windows, then applications, then displays";
    const auto viewerAt = std::ranges::find(all, applicationID(viewerPid));
    const auto squareAt = std::ranges::find(all, applicationID(squarePid));
    EXPECT_LT(viewerAt, squareAt) << "applications in the order their first window is listed";

    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    const auto display = source(QStringLiteral("d:1"));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->name,
              QStringLiteral("Display 1 · %1 × %2")
                  .arg(screens.front()->geometry().width())
                  .arg(screens.front()->geometry().height()));
    // Displays are counted from 1 and come last, so with two screens the list ends in "d:2".
    EXPECT_EQ(all.back(), QStringLiteral("d:%1").arg(screens.size()));
}

TEST_F(ScreenSourcesTest, neverListsThisApplicationOrPasswordManagers)
{
    struct Case {
        const char *behaviour;
        QByteArray instanceName;
        QByteArray className;
    };
    const std::vector<Case> cases {
        { "KeePassXC", "keepassxc", "KeePassXC" },
        { "Seahorse, the keyring", "seahorse", "Seahorse" },
        { "1Password", "1password", "1Password" },
        { "Bitwarden", "bitwarden", "Bitwarden" },
        { "a window that carries this application's class", "tesrano", "Tesrano" },
    };
    std::vector<quint32> windows;
    // Raised before each use: the first case gets 3900201 and the fifth, which carries this
    // application's class, 3900205.
    quint32 pid = 3900200;
    for (const Case &each : cases) {
        windows.push_back(desktop.open({ QStringLiteral("Vault"),
                                         { 300, 200 },
                                         {},
                                         ++pid,
                                         each.instanceName,
                                         each.className }));
    }
    // A window of the test process itself, with a title and a size that would otherwise get it
    // listed.
    PlainWindow own(Qt::green);
    own.setTitle(QStringLiteral("Assistant panel"));
    own.setGeometry(100, 700, 300, 200);
    own.show();
    // A window not yet on screen would be left out for that reason, and the check below would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    // Entered by hand for the same reason: it must be missing because of whose it is, not because
    // the list did not name it.
    desktop.list(quint32(own.winId()));

    ASSERT_TRUE(load());

    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_FALSE(source(windowID(windows[index]))) << cases[index].behaviour;
        // The program must be gone as well as its window, or it could still be chosen as an
        // application.
        EXPECT_FALSE(source(applicationID(3900201 + quint32(index)))) << cases[index].behaviour;
    }
    EXPECT_FALSE(source(windowID(quint32(own.winId())))) << "this application's own window";
    EXPECT_FALSE(source(applicationID(quint32(QCoreApplication::applicationPid()))));

    const auto audio = service->computerAudioFilter();
    ASSERT_TRUE(audio);
    const auto &display = std::get<ContentFilter::DisplayWithout>(audio->content);
    std::vector<qint64> excluded;
    for (const ShareableApplication &application : display.excluded)
        excluded.push_back(application.processID);
    // The password managers, 3900201 to 3900204, are hidden from the list but not left out of the
    // sound.
    EXPECT_THAT(excluded,
                testing::UnorderedElementsAre(QCoreApplication::applicationPid(), 3900205))
        << "the audio filter leaves out this process and the program of its window class";
}

TEST_F(ScreenSourcesTest, aChosenSourceStaysChosenWhileAReloadStillListsIt)
{
    const quint32 window
        = desktop.open({ QStringLiteral("Editor"), { 300, 200 }, {}, notesPid, "notes", "Notes" });
    ASSERT_TRUE(load());
    // Only the id is stored as the choice; selected() has to find it among the listed sources,
    // which is why a reload can keep or lose it.
    service->setSelectedID(windowID(window));
    ASSERT_TRUE(service->selected());

    ASSERT_TRUE(load());
    ASSERT_TRUE(service->selected()) << "same id after a reload";
    EXPECT_EQ(service->selected()->id, windowID(window));
    EXPECT_TRUE(service->filter());

    // With the window gone the stored id matches nothing, so there is no selected source and
    // filter() asks for a choice again.
    desktop.close(window);
    ASSERT_TRUE(load());
    EXPECT_FALSE(service->selected());
    EXPECT_EQ(failureOf(service->filter()), CaptureError::selectSource);
    EXPECT_EQ(service->selectedID(), windowID(window)) << "the choice itself is left alone";
}

TEST_F(ScreenSourcesTest, filtersFollowTheKindOfTheChosenSource)
{
    const quint32 window
        = desktop.open({ QStringLiteral("Editor"), { 300, 200 }, {}, notesPid, "notes", "Notes" });
    // The two filters fail for different reasons before a load: this one lacks a choice, the audio
    // one lacks fetched content, which it needs whatever is chosen.
    EXPECT_EQ(failureOf(service->filter()), CaptureError::selectSource) << "nothing chosen";
    EXPECT_EQ(failureOf(service->computerAudioFilter()), CaptureError::sourceGone)
        << "nothing fetched yet";
    ASSERT_TRUE(load());

    service->setSelectedID(windowID(window));
    const auto windowFilter = service->filter();
    ASSERT_TRUE(windowFilter);
    EXPECT_EQ(std::get<ContentFilter::Window>(windowFilter->content).window.windowID, window);
    // The rectangle follows the chosen source: the window's own size here, the whole screen for
    // the display below.
    EXPECT_EQ(windowFilter->contentRect().size(), QSizeF(300, 200));

    service->setSelectedID(applicationID(notesPid));
    const auto applicationFilter = service->filter();
    ASSERT_TRUE(applicationFilter);
    EXPECT_EQ(
        std::get<ContentFilter::ApplicationOnly>(applicationFilter->content).application.processID,
        notesPid);

    service->setSelectedID(QStringLiteral("d:1"));
    const auto displayFilter = service->filter();
    ASSERT_TRUE(displayFilter);
    EXPECT_EQ(displayFilter->contentRect().size(),
              QSizeF(QGuiApplication::screens().front()->geometry().size()));

    // Computer audio is not narrowed to a source; it is built on the first display, less the
    // programs it excludes.
    const auto audio = service->computerAudioFilter();
    ASSERT_TRUE(audio);
    EXPECT_EQ(std::get<ContentFilter::DisplayWithout>(audio->content).display.displayID, 1u);
}

// Where no X11 display answers, nothing is listed and the status says why,
// while computer audio still gets its filter: every program but this app.
TEST_F(ScreenSourcesTest, withoutAnX11DisplayNothingIsListedButComputerAudioIsReady)
{
    // Opened while the display still answers, so that its absence from the list comes from the
    // failed load alone.
    const quint32 window
        = desktop.open({ QStringLiteral("Editor"), { 300, 200 }, {}, notesPid, "notes", "Notes" });
    UnreachableDisplay unreachable;
    EXPECT_TRUE(service->captureAuthorized()) << "computer audio needs only the sound server";

    // Asking for permission must make no difference, as no permission can bring a missing display.
    for (const bool requestPermission : { false, true }) {
        const auto loaded = load(requestPermission);
        ASSERT_FALSE(loaded);
        const auto *platform = std::get_if<PlatformError>(&loaded.error());
        ASSERT_TRUE(platform);
        EXPECT_EQ(platform->domain, QStringLiteral("org.x.xcb"));
        EXPECT_TRUE(errorDescription(loaded.error()).startsWith(QStringLiteral("No X11 display")))
            << errorDescription(loaded.error()).toStdString();
        // The status shows the very text of the failure, not a general one.
        EXPECT_EQ(service->permission(), errorDescription(loaded.error()));
    }
    EXPECT_FALSE(source(windowID(window)));
    // An id of the right form is no choice as long as no listed source carries it.
    service->setSelectedID(QStringLiteral("d:1"));
    EXPECT_EQ(failureOf(service->filter()), CaptureError::selectSource);

    // Succeeds where load() fails, since sound can be recorded without a display.
    ASSERT_TRUE(QCoro::waitFor(service->prepareComputerAudio(true)));
    const auto audio = service->computerAudioFilter();
    ASSERT_TRUE(audio);
    const auto *everyProgram = std::get_if<ContentFilter::DisplayWithout>(&audio->content);
    ASSERT_TRUE(everyProgram);
    // Nothing was fetched, so there is no program to name; with a display the filter names this
    // process itself.
    EXPECT_TRUE(everyProgram->excluded.empty()) << "this app's own process is left out by itself";
}

TEST_F(ScreenSourcesTest, aFailedReloadKeepsTheListButDropsTheContent)
{
    const quint32 window
        = desktop.open({ QStringLiteral("Editor"), { 300, 200 }, {}, notesPid, "notes", "Notes" });
    ASSERT_TRUE(load());
    // Taken before the failure, to show that the old list stays whole and in order.
    const std::vector<QString> before = ids();
    ASSERT_TRUE(source(windowID(window)));
    {
        // Lasts only for this block; the display answers again below, so what is checked there is
        // what the failed load left behind.
        UnreachableDisplay unreachable;
        EXPECT_FALSE(load(true));
    }
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(service->permission(), ScreenContextService::noX11Display().message);
    // The list stays to be shown, but the content fetched with it is dropped, so the audio filter
    // fails as it does before a first load.
    EXPECT_EQ(failureOf(service->computerAudioFilter()), CaptureError::sourceGone);
}

TEST_F(ScreenSourcesTest, preparingComputerAudioLoadsTheSources)
{
    // No load() comes before this, so the display found below shows that preparing the audio
    // fetched the sources.
    ASSERT_TRUE(QCoro::waitFor(service->prepareComputerAudio(true)));
    EXPECT_TRUE(service->computerAudioFilter());
    EXPECT_TRUE(source(QStringLiteral("d:1")));
}

} // namespace
