/*
 * Drives the account page through a real window whose sign-in service is a fake, and checks both
 * directions of the binding. A test changes the fake or the model, lets the window settle and
 * reads the widgets, or works a widget and reads the fake or the model. Changes to the fake's
 * fields reach the page once publish() has run, while changes to the model need only a settle.
 * Widgets are looked up by object name, so those names are part of what the tests rely on.
 */
#include "WindowFixture.h"

#include "EventLoopWaits.h"

#include "window/AccountPage.h"

#include "kit/ActionButton.h"
#include "kit/Tag.h"
#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AccountPageTest : public testing::Test {
protected:
    // The page is chosen before a test looks at its widgets, because isVisible() is false for a
    // widget on a page that is not shown.
    AccountPageTest()
    {
        window.model->setPage(QStringLiteral("account"));
        window.settle();
    }

    FakeAuth &auth() const { return *window.fixture.services.auth; }
    template<typename T = QWidget> T *find(const char *name) const
    {
        return window.find<T>(QString::fromLatin1(name));
    }
    // Setting the fake's fields tells nobody. This announces them and waits until the page has
    // taken them up, so expectations belong after it.
    void publish()
    {
        auth().publish();
        window.settle();
    }

    WindowFixture window;
};

TEST_F(AccountPageTest, theSignInRowFollowsTheService)
{
    auto *origin = find<QLineEdit>("account.origin");
    auto *signIn = find<ActionButton>("account.signIn");
    auto *tag = find<Tag>("account.tag");
    auto *signOut = find<ActionButton>("account.signOut");

    // Signed out: the origin can be typed and sign-in starts in the browser.
    EXPECT_TRUE(origin->isEnabled());
    EXPECT_TRUE(signIn->isVisible());
    EXPECT_TRUE(signIn->isEnabled());
    EXPECT_EQ(signIn->text(), QStringLiteral("Continue in browser"));
    EXPECT_FALSE(tag->isVisible());
    EXPECT_FALSE(signOut->isVisible());
    // Typed key by key into the field, so the address has to reach the service through the page's
    // own handling of edits.
    QTest::keyClicks(origin, QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(auth().baseURL(), QStringLiteral("http://127.0.0.1:8080"));
    QTest::mouseClick(signIn, Qt::LeftButton);
    EXPECT_EQ(auth().signIns.size(), 1u);

    // Waiting for the browser: one disabled button, the origin locked.
    auth().signingIn = true;
    // The fields set above count from here on; the same widget pointers are read again, so the
    // page must update its row in place.
    publish();
    EXPECT_FALSE(origin->isEnabled());
    EXPECT_FALSE(signIn->isEnabled());
    EXPECT_EQ(signIn->text(), QStringLiteral("Waiting for browser…"));

    // Signed in with a real account, then with a synthetic one.
    auth().signingIn = false;
    auth().credentialsPresent = true;
    auth().realAccount = true;
    auth().shownMessage = QStringLiteral("Signed in. Select sources before starting.");
    publish();
    EXPECT_FALSE(origin->isEnabled());
    EXPECT_FALSE(signIn->isVisible());
    EXPECT_TRUE(signOut->isVisible());
    EXPECT_EQ(tag->text(), QStringLiteral("SIGNED IN"));
    EXPECT_EQ(tag->color(), Theme::of(tag).accent);
    auto *message = find<ThemedLabel>("account.message");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Signed in. Select sources before starting."));
    EXPECT_EQ(message->role(), ThemedLabel::Role::warning);

    // Only the kind of account changes in the service here. The tag has to take new words and a
    // new colour, while the message, which comes from the service, stays in English under the
    // Arabic locale.
    auth().realAccount = false;
    window.model->setLocale(QStringLiteral("ar"));
    publish();
    EXPECT_EQ(tag->text(), QStringLiteral("حساب اختبار اصطناعي"));
    EXPECT_EQ(tag->color(), Theme::of(tag).warning);
    EXPECT_EQ(message->text(), QStringLiteral("Signed in. Select sources before starting."))
        << "the service's message is shown as written";
    EXPECT_EQ(window.view->layoutDirection(), Qt::RightToLeft);
    // An address reads from left to right in either language, so the field must not follow the
    // mirrored view.
    EXPECT_EQ(origin->layoutDirection(), Qt::LeftToRight);

    QTest::mouseClick(signOut, Qt::LeftButton);
    // The logout is waited for, as it need not have happened by the time the click returns.
    EXPECT_TRUE(settle([&] { return auth().logouts == 1; }));
}

TEST_F(AccountPageTest, theSignOutButtonIsSaidAsItIsWrittenAndTakesNoKey)
{
    auth().credentialsPresent = true;
    publish();
    auto *signOut = find<ActionButton>("account.signOut");
    for (const auto &[locale, label] :
         { std::pair { "en", "Sign out & clear local account data" },
           std::pair { "ar", "تسجيل الخروج ومسح بيانات الحساب المحلية" } }) {
        window.model->setLocale(QString::fromLatin1(locale));
        window.picture(QStringLiteral("account-signed-in-") + QString::fromLatin1(locale));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(signOut)->text(QAccessible::Name),
                  QString::fromUtf8(label))
            << locale;
        // A "&" read as a mnemonic would also have taken Alt+Space.
        EXPECT_TRUE(signOut->shortcut().isEmpty()) << signOut->shortcut().toString().toStdString();
        // Measures the button against the whole label, ampersand included. Were "&" taken as a
        // mnemonic mark, it would not be drawn and the hint would come out narrower than this sum.
        EXPECT_EQ(signOut->sizeHint().width(),
                  signOut->fontMetrics().horizontalAdvance(QString::fromUtf8(label))
                      + 2 * ActionButton::horizontalPadding)
            << "the label is drawn as said";
    }
}

TEST_F(AccountPageTest, preferencesWriteTheModel)
{
    auto *appearance = find<QComboBox>("account.appearance");
    EXPECT_EQ(appearance->currentData().toString(), QStringLiteral("dark"));
    appearance->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it by hand.
    emit appearance->activated(1);
    EXPECT_EQ(window.model->appearance(), QStringLiteral("light"));

    // Taskbar presence is its own setting, open also while exclusion is asked.
    window.model->setTrayAvailable(true);
    window.settle();
    auto *taskbar = find<QCheckBox>("account.taskbar");
    EXPECT_TRUE(taskbar->isChecked());
    window.model->toggleCaptureExclusion();
    window.settle();
    EXPECT_TRUE(taskbar->isEnabled());
    taskbar->click();
    EXPECT_FALSE(window.model->showDock());
    // The fake taskbar records the requests in order; the last one is the state the window asked
    // for.
    EXPECT_EQ(window.fixture.taskbar.presence.back(), false) << "the entry goes as the box says";

    find<ActionButton>("account.replayTutorial")->click();
    EXPECT_TRUE(window.model->tutorialVisible());
    EXPECT_EQ(window.model->tutorialStep(), 0);
}

TEST_F(AccountPageTest, withoutATrayTheTaskbarToggleSaysTheEntryStays)
{
    auto *taskbar = find<QCheckBox>("account.taskbar");
    auto *note = find<ThemedLabel>("account.taskbarNote");
    window.model->setShowDock(false);
    window.settle();
    // Runs without a tray, with one, and without again, so that both the arrival and the loss of a
    // tray are seen by a page already open.
    for (const bool tray : { false, true, false }) {
        window.model->setTrayAvailable(tray);
        window.settle();
        EXPECT_EQ(taskbar->isEnabled(), tray);
        EXPECT_FALSE(taskbar->isChecked()) << "the toggle keeps its value";
        // The setting is off throughout, so presence is decided by the tray alone: false gives an
        // entry, true gives none.
        EXPECT_EQ(window.fixture.taskbar.presence.back(), !tray)
            << "without a tray the entry stays whatever the toggle says";
        // The note stays up in both states and changes its words, which the next check tells apart
        // by their beginning.
        EXPECT_EQ(note->isVisible(), true);
        EXPECT_EQ(note->text().startsWith(QStringLiteral("This desktop has no tray")), !tray)
            << note->text().toStdString();
        // The toggle and the note under it agree: exclusion plays no part.
        EXPECT_FALSE(taskbar->text().contains(QStringLiteral("exclusion")))
            << taskbar->text().toStdString();
    }
    window.model->setLocale(QStringLiteral("ar"));
    window.settle();
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("لا توجد علبة نظام")));
}

} // namespace
