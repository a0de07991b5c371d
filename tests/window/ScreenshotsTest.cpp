/*
 * Puts the workspace window into chosen states through its model and the fake services, and takes
 * named pictures of it for a person to look at. Each combination of settings gets a fresh
 * WindowFixture, so nothing set for one carries over into the next. Appearance and locale are set
 * first, the page and its content after them, and picture() captures whatever has been set up by
 * then. The first test also checks the size and background of its opening picture, while the
 * second has no expectations of its own.
 */
#include "WindowFixture.h"

#include "kit/Theme.h"

#include "ExampleSession.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// The workspace in each scheme, language and window size, for a look.
TEST(Screenshots, workspaceInBothSchemesLanguagesAndSizes)
{
    // Two sizes, two appearances, two locales and two pages make 16 windows with two pictures
    // each, 32 in all.
    for (const QSize size : { QSize(1120, 690), QSize(980, 620) })
        for (const char *appearance : { "dark", "light" })
            for (const char *locale : { "en", "ar" })
                for (const char *page : { "prepare", "sources" }) {
                    WindowFixture window(size);
                    window.model->setAppearance(QString::fromLatin1(appearance));
                    window.model->setLocale(QString::fromLatin1(locale));
                    window.model->setPage(QString::fromLatin1(page));
                    window.model->setSystemAudio(true);
                    // t() is called once, here, and its result is handed over as finished text, so
                    // the locale has to be set before.
                    window.model->setNotice(
                        window.model->t(QStringLiteral("Preparation saved on this computer."),
                                        QStringLiteral("تم حفظ التحضير على هذا الجهاز.")));
                    // Only the microphone gets a level, so the meter of the system audio switched
                    // on above reads zero.
                    window.model->setMeters({ { Track::microphone, 0.45 } });
                    window.model->setPhase(SessionPhase::listening);
                    // The arg() with three strings fills %1 to %3 in one pass, then each single
                    // arg() fills the lowest marker left, so the width must come before the
                    // height: prepare-dark-en-1120x690.
                    const QImage image = window.picture(QStringLiteral("%1-%2-%3-%4x%5")
                                                            .arg(QString::fromLatin1(page),
                                                                 QString::fromLatin1(appearance),
                                                                 QString::fromLatin1(locale))
                                                            .arg(size.width())
                                                            .arg(size.height()));
                    // Equal sizes also mean that one image pixel is one unit of the window, which
                    // the position below relies on: (560, 80) in the larger window.
                    EXPECT_EQ(image.size(), size);
                    // The window's background, between the header and the column,
                    // follows the appearance.
                    EXPECT_EQ(
                        image.pixelColor(size.width() / 2, 80),
                        Theme::forScheme(colorSchemeForAppearance(QString::fromLatin1(appearance)))
                            .background);
                    // And scrolled to its end, where the session controls and
                    // the sharing card are.
                    auto *bar = window.find<QScrollArea>(QStringLiteral("window.scroll"))
                                    ->verticalScrollBar();
                    // The range follows the height of the content, so the maximum is read only
                    // once the page is filled. Where everything fits, the bar cannot move and the
                    // second picture shows the same view.
                    bar->setValue(bar->maximum());
                    window.picture(QStringLiteral("%1-%2-%3-%4x%5-end")
                                       .arg(QString::fromLatin1(page),
                                            QString::fromLatin1(appearance),
                                            QString::fromLatin1(locale))
                                       .arg(size.width())
                                       .arg(size.height()));
                }
}

} // namespace

namespace {

// The library with the example open, and the account page in each sign-in
// state, in both schemes and languages, for a look.
TEST(Screenshots, libraryAndAccountInBothSchemesAndLanguages)
{
    // The name goes into the picture's name, the three flags into the fake's signingIn,
    // credentialsPresent and realAccount.
    struct AccountState {
        const char *name;
        bool busy;
        bool signedIn;
        bool real;
    };
    const std::array<AccountState, 4> accountStates { {
        { "signed-out", false, false, false },
        { "waiting", true, false, false },
        { "signed-in", false, true, true },
        { "synthetic", false, true, false },
    } };
    for (const char *appearance : { "dark", "light" })
        for (const char *locale : { "en", "ar" }) {
            const QString suffix
                = QString::fromLatin1(appearance) + QLatin1Char('-') + QString::fromLatin1(locale);
            WindowFixture window;
            window.model->setAppearance(QString::fromLatin1(appearance));
            window.model->setLocale(QString::fromLatin1(locale));
            SessionRecord example = ExampleSession::record(QDateTime::currentDateTimeUtc());
            // Corrected before the hand-over, since the list given to setRecords() holds a copy of
            // the example. first() needs at least one final segment in it.
            example.transcript.correct(example.transcript.finals().first().id,
                                       QStringLiteral("A corrected first line"));
            window.model->setRecords({ example });
            // The selection is by id, so the record is put into the list first.
            window.model->setSelectedRecord(example.id);
            window.model->setPage(QStringLiteral("sessions"));
            window.picture(QStringLiteral("library-example-") + suffix);
            auto *bar
                = window.find<QScrollArea>(QStringLiteral("window.scroll"))->verticalScrollBar();
            bar->setValue(bar->maximum());
            window.picture(QStringLiteral("library-example-") + suffix + QStringLiteral("-end"));

            window.model->setPage(QStringLiteral("account"));
            FakeAuth &auth = *window.fixture.services.auth;
            // The four states follow each other on one open page, so each pass writes every field
            // instead of relying on the fake's defaults.
            for (const AccountState &state : accountStates) {
                auth.signingIn = state.busy;
                auth.credentialsPresent = state.signedIn;
                auth.realAccount = state.real;
                auth.origin = QStringLiteral("https://gateway.example.com");
                auth.shownMessage = state.signedIn
                    ? std::optional(QStringLiteral("Signed in. Select sources before starting."))
                    : std::nullopt;
                // Published once, after all five fields, so the page is not told of a mix of two
                // states.
                auth.publish();
                window.picture(QStringLiteral("account-%1-").arg(QString::fromLatin1(state.name))
                               + suffix);
            }
            FakeShortcuts &shortcuts = *window.fixture.services.shortcuts;
            // Labels and conflict are in place before the page is opened, as no publish() follows
            // them.
            shortcuts.shownLabels = { { ShortcutAction::toggle, QStringLiteral("Ctrl+Alt+Space") },
                                      { ShortcutAction::ask, QStringLiteral("Ctrl+Alt+A") },
                                      { ShortcutAction::left, QStringLiteral("Ctrl+Alt+←") } };
            shortcuts.shownConflicts
                = { QStringLiteral("Show assistant: unavailable (10). Reassign below.") };
            window.model->setPage(QStringLiteral("shortcuts"));
            window.picture(QStringLiteral("shortcuts-") + suffix);
        }
}

} // namespace
