/*
 * Checks how the app model ties its data to the account: which store it opens at launch, what a
 * sign-in or sign-out clears, and how the profile is saved, deleted and filled from a file. Tests
 * seed the fake services first, then make the model, then act on it and look at both the model and
 * the fake stores. Much of the work finishes later, so settle waits for something to happen, while
 * idle gives time for something that must not happen.
 */
#include "AssistFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Answers the open dialog with the path the test set last, and the save dialog with no location.
class OpenDialog final : public FileDialogPort {
public:
    std::optional<QString> path;
    std::optional<SaveLocation> chooseSaveLocation(const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> choosePlainTextFile() override { return path; }
};

CandidateProfile profileOf(QString role)
{
    CandidateProfile profile;
    profile.role = std::move(role);
    profile.experience = QStringLiteral("Ten years");
    return profile;
}

// Ends in the user id that signIn reports, so the store owner and the reported account belong
// together.
const QString accountOwner = QStringLiteral("http://127.0.0.1:1:user-1");
const QString localOwner = QStringLiteral("local-device");

} // namespace

class AccountTest : public AssistTest {
protected:
    std::shared_ptr<FakeStoreContents> storeOf(const QString &owner)
    {
        // A reference into the map, so contents created here are what later calls for the same
        // owner find. A test can thus seed a store before the model opens it and inspect it
        // afterwards.
        auto &contents = fixture->services.stores[owner];
        if (!contents)
            contents = std::make_shared<FakeStoreContents>();
        return contents;
    }
    // The sign-in flow's report of a completed sign-in.
    void signIn()
    {
        // Set before the report, so whatever the callback runs already finds the new owner.
        fixture->services.auth->owner = accountOwner;
        fixture->services.auth->onAccountChange(QStringLiteral("user-1"));
    }
    bool switched(const AppModel &model)
    {
        // Moves the fixture's clock at each check, so waits timed by that clock can run out while
        // settle polls.
        return settle([&] {
            fixture->clock.advance(0.05);
            return !model.account().changingAccount();
        });
    }
};

TEST_F(AccountTest, LaunchOpensTheStoreOfTheAccount)
{
    struct Row {
        std::string name;
        std::optional<QString> owner;
        QString opened;
    };
    const std::vector<Row> rows {
        { "signed out opens the local store", std::nullopt, localOwner },
        { "signed in opens the account's store", accountOwner, accountOwner },
    };
    for (const Row &row : rows) {
        // A new fixture for each row keeps the stores and the list of opened ones from carrying
        // over. It has to come before storeOf, which writes into it.
        fixture = std::make_unique<ModelFixture>();
        fixture->services.accountOwner = row.owner;
        const SessionRecord kept = recordWith({});
        storeOf(row.opened)->records = { kept };
        storeOf(row.opened)->profile = profileOf(QStringLiteral("Engineer"));
        AppModel &model = makeModel();
        // Compares the whole list, so opening a second store would fail as well as opening the
        // wrong one.
        EXPECT_EQ(fixture->services.storesOpened, std::vector<QString> { row.opened }) << row.name;
        ASSERT_EQ(model.records().size(), 1) << row.name;
        EXPECT_EQ(model.records().first().id, kept.id) << row.name;
        EXPECT_EQ(model.profile().role, QStringLiteral("Engineer")) << row.name;
        model.setProfile(CandidateProfile());
        // The model goes before the next row replaces the fixture whose services it was given. The
        // local reference hides the member, hence this->.
        this->model.reset();
    }
}

TEST_F(AccountTest, SwitchWaitsForTheSessionThenReplacesTheStore)
{
    // Both stores hold one record, so the count alone cannot tell them apart; the id checked at
    // the end does.
    storeOf(localOwner)->records = { recordWith({}) };
    storeOf(localOwner)->profile = profileOf(QStringLiteral("Local role"));
    const SessionRecord theirs = recordWith({});
    storeOf(accountOwner)->records = { theirs };
    fixture->services.microphoneAuthorized = true;
    fixture->services.captureAuthorized = true;
    fixture->storePreferences({ { QStringLiteral("audioSetup.v1.complete"), true },
                                { QStringLiteral("quickListeningConsent.v1"), true },
                                { QStringLiteral("onboarding.v2.complete"), true } });
    AppModel &model = makeModel();
    // A capture check runs a session without the backend.
    model.setMode(QStringLiteral("capture-check"));
    model.setAcknowledged(true);
    model.setMicrophone(true);
    model.setSystemAudio(true);
    model.start();
    idle(20);
    ASSERT_TRUE(isActive(model.phase()));
    model.setPrompt(QStringLiteral("typed"));
    model.setAnswer(QStringLiteral("shown"));
    model.setOverlayConversation({ OverlayTurn(QStringLiteral("q"), QStringLiteral("a")) });
    // The session's capture takes its time to stop, so the session stays active.
    fixture->services.capture->stopGate = closedGate();

    signIn();
    // Checked without waiting: the change is flagged and the old store let go before signIn
    // returns, so nothing can be saved to the wrong account in between.
    EXPECT_TRUE(model.account().changingAccount());
    EXPECT_EQ(model.account().store(), nullptr);
    // Half a second on the fixture's clock in ten steps, giving the switch many chances to go
    // ahead too early.
    for (int poll = 0; poll < 10; ++poll)
        fixture->clock.advance(0.05);
    idle(20);
    EXPECT_EQ(model.records().size(), 1) << "nothing is cleared while the session is active";
    EXPECT_EQ(storeOf(localOwner)->deletedAll, 0);

    // Lets the capture finish stopping, which ends the session the switch is waiting for.
    fixture->services.capture->stopGate->open();
    ASSERT_TRUE(switched(model));
    // The old account's store is wiped exactly once, records and profile alike, and the new one is
    // opened after it.
    EXPECT_EQ(storeOf(localOwner)->deletedAll, 1);
    EXPECT_TRUE(storeOf(localOwner)->records.isEmpty());
    EXPECT_FALSE(storeOf(localOwner)->profile.has_value());
    EXPECT_EQ(fixture->services.storesOpened, (std::vector<QString> { localOwner, accountOwner }));
    ASSERT_EQ(model.records().size(), 1);
    EXPECT_EQ(model.records().first().id, theirs.id);
    // The account's store has no profile, so the local role must not stay on screen, nor the
    // prompt, answer and conversation of the old session.
    EXPECT_EQ(model.profile().role, QString());
    EXPECT_EQ(model.prompt(), QString());
    EXPECT_EQ(model.answer(), QString());
    EXPECT_TRUE(model.overlayConversation().isEmpty());
    EXPECT_EQ(model.current(), std::nullopt);
    EXPECT_EQ(model.error(), std::nullopt);
}

TEST_F(AccountTest, SignOutClearsTheAccountAndOpensTheLocalStore)
{
    fixture->services.accountOwner = accountOwner;
    storeOf(accountOwner)->records = { recordWith({}) };
    // The wipe is made to fail, to show that a sign-out still completes and reports the reason.
    storeOf(accountOwner)->deleteAllFailure = QStringLiteral("folder busy");
    AppModel &model = makeModel();
    ASSERT_EQ(model.records().size(), 1);
    // Lines about the account's last session, left from before the sign-out.
    model.setNotice(QStringLiteral("Transcript saved. You can generate notes from the library."));
    model.setError(QStringLiteral("Notes could not be generated."));

    model.signOut();
    ASSERT_TRUE(switched(model));
    EXPECT_EQ(model.notice(), std::nullopt) << "the banner of a session the sign-out removed";
    EXPECT_EQ(fixture->services.auth->logouts, 1);
    EXPECT_EQ(fixture->services.storesOpened.back(), localOwner);
    // The local store is usable again despite the failed wipe, and the account's record is off the
    // screen.
    EXPECT_NE(model.account().store(), nullptr);
    EXPECT_TRUE(model.records().isEmpty());
    // Replaces the earlier error about notes; the store's own reason follows the fixed sentence.
    EXPECT_EQ(model.error(),
              QStringLiteral("Previous local account storage could not be cleared. folder busy"));
}

TEST_F(AccountTest, ProfileSaveAndDelete)
{
    // The store holds a profile that cannot be loaded, so the model starts with an empty one and
    // an error.
    storeOf(localOwner)->loadFailure = QStringLiteral("sealed file damaged");
    storeOf(localOwner)->profile = profileOf(QStringLiteral("Stored"));
    AppModel &model = makeModel();
    EXPECT_EQ(model.error(),
              QStringLiteral("Local storage could not be opened. sealed file damaged"));

    // The unreadable profile is not replaced by the empty one on screen.
    model.saveProfile();
    // There is no event to wait for, so this leaves time for a wrong save to show itself.
    idle(30);
    EXPECT_EQ(storeOf(localOwner)->profile->role, QStringLiteral("Stored"));
    EXPECT_EQ(model.notice(), std::nullopt);

    // A profile the user filled in is saved, as it is when the save runs.
    model.setProfile(profileOf(QStringLiteral("Typed")));
    model.saveProfile();
    model.setProfile(profileOf(QStringLiteral("Typed later")));
    ASSERT_TRUE(settle([&] { return model.notice().has_value(); }));
    EXPECT_EQ(storeOf(localOwner)->profile->role, QStringLiteral("Typed later"));
    EXPECT_EQ(model.notice(), QStringLiteral("Preparation saved on this computer."));

    model.deleteProfile();
    // The screen is cleared at once, while the stored copy goes later and needs settle.
    EXPECT_EQ(model.profile().role, QString());
    ASSERT_TRUE(settle([&] { return !storeOf(localOwner)->profile.has_value(); }));

    // Without a store the save is refused and a delete only clears the screen.
    fixture->services.storeFailure = QStringLiteral("keyring locked");
    signIn();
    // The switch also ends when the new store cannot be opened; the model is then left without
    // one.
    ASSERT_TRUE(switched(model));
    // Clears what the switch may have reported, so the next check sees the error of the save
    // alone.
    model.setError(std::nullopt);
    model.saveProfile();
    EXPECT_EQ(model.error(), QStringLiteral("Secure storage is unavailable."));
    model.setError(std::nullopt);
    model.setProfile(profileOf(QStringLiteral("On screen")));
    model.deleteProfile();
    idle(30);
    EXPECT_EQ(model.profile().role, QString());
    EXPECT_EQ(model.error(), std::nullopt);
}

TEST_F(AccountTest, ExperienceImportReadsSmallUtf8TextFilesOnly)
{
    AppModel &model = makeModel();
    auto owned = std::make_unique<OpenDialog>();
    // Stays valid after the move, because the object itself does not move; the model owns it from
    // then on.
    OpenDialog &dialog = *owned;
    model.installFileDialogs(std::move(owned));
    QTemporaryDir folder;
    // The file closes as the lambda returns, which flushes the bytes before the model reads the
    // path.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };

    struct Row {
        std::string name;
        QString path;
        std::optional<QString> imported;
    };
    // Each 'a' is one byte in UTF-8, so the first two rows sit at 100,000 and 100,001 bytes.
    const QByteArray limit(100'000, 'a');
    // The byte E9 opens a three-byte UTF-8 sequence. At the end of the file the sequence is merely
    // incomplete, which a decoder may hold back without an error; before a space it is plainly
    // invalid. Hence two rows.
    const std::vector<Row> rows {
        { "exactly the limit is imported", write(QStringLiteral("limit.txt"), limit),
          QString::fromLatin1(limit) },
        { "one byte more is refused", write(QStringLiteral("over.txt"), limit + 'a'),
          std::nullopt },
        { "UTF-8 cut off at the end is refused",
          write(QStringLiteral("cut.txt"), QByteArray("caf\xe9")), std::nullopt },
        { "invalid UTF-8 is refused",
          write(QStringLiteral("latin1.txt"), QByteArray("caf\xe9 au lait")), std::nullopt },
        { "a folder is refused", folder.path(), std::nullopt },
        { "UTF-8 text is imported", write(QStringLiteral("cv.txt"), QByteArray("خبرة ✓")),
          QStringLiteral("خبرة ✓") },
    };
    for (const Row &row : rows) {
        // Starts each row from the same profile with no messages, so what is checked comes from
        // this import. The role shows that only the experience is replaced.
        CandidateProfile before = profileOf(QStringLiteral("Role"));
        before.experience = QStringLiteral("old");
        model.setProfile(before);
        model.setError(std::nullopt);
        model.setNotice(std::nullopt);
        dialog.path = row.path;
        model.importExperience();
        EXPECT_EQ(model.profile().role, QStringLiteral("Role")) << row.name;
        if (row.imported) {
            EXPECT_EQ(model.profile().experience, *row.imported) << row.name;
            EXPECT_EQ(
                model.notice(),
                QStringLiteral("Review the imported text before saving. TXT only in this build."))
                << row.name;
            EXPECT_EQ(model.error(), std::nullopt) << row.name;
        } else {
            // A refused file leaves the old text alone and says so through the error.
            EXPECT_EQ(model.profile().experience, QStringLiteral("old")) << row.name;
            EXPECT_TRUE(model.error().has_value()) << row.name;
        }
    }
}

TEST_F(AccountTest, WelcomeSignIn)
{
    AppModel &model = makeModel();
    model.setTutorialStep(0);
    model.beginWelcomeSignIn(QStringLiteral("google"), std::nullopt);
    // With a backend and a working token there is nothing to sign in to, so the tutorial moves on
    // and no sign-in starts.
    ASSERT_TRUE(settle([&] { return model.tutorialStep() == 1; }));
    EXPECT_TRUE(fixture->services.auth->signIns.empty());

    fixture->services.auth->tokenFailure = QStringLiteral("expired");
    model.beginWelcomeSignIn(std::nullopt, std::nullopt);
    // With the token failing, the user gets a message instead; it is set later, hence the wait.
    ASSERT_TRUE(settle([&] { return fixture->services.auth->message().has_value(); }));
    EXPECT_EQ(
        fixture->services.auth->message(),
        QStringLiteral("Your session needs attention. Sign out in Settings, then try again."));

    // Without a backend the request goes straight to the sign-in flow, both arguments unchanged,
    // before the call returns.
    fixture->services.auth->backend = nullptr;
    model.beginWelcomeSignIn(QStringLiteral("apple"), QStringLiteral("a@b.c"));
    ASSERT_EQ(fixture->services.auth->signIns.size(), 1u);
    EXPECT_EQ(fixture->services.auth->signIns.front().first, QStringLiteral("apple"));
    EXPECT_EQ(fixture->services.auth->signIns.front().second, QStringLiteral("a@b.c"));
}
