/*
 * Opens, switches and closes down the session store of the current account, and carries the
 * candidate's profile between that store and the model. At start-up openStoreLater waits for the
 * credentials and then runs openStore; an account change goes through beginAccountSwitch first and
 * replaceStore after it. The work runs in coroutines that this object may not outlive, so they
 * hold an OwnerGuard and go through it after waiting. m_opening marks the opening that counts: a
 * result whose gate is no longer the one stored there is dropped.
 */
#include "AccountStore.h"

#include "AppModel.h"
#include "ExperienceFile.h"

#include "async/Clock.h"

#include <qcoro/qcorotimer.h>

#include <QDateTime>

#include <chrono>

namespace {

constexpr int retentionDays = 30;
// Pause between two looks at the phase while an active one holds up an account switch.
constexpr double phasePoll = 0.05;

QString storeFailure(const QString &description)
{
    return QStringLiteral("Local storage could not be opened. ") + description;
}

QString clearFailure(const QString &description)
{
    return QStringLiteral("Previous local account storage could not be cleared. ") + description;
}

} // namespace

AccountStore::AccountStore(AppModel &model, AppServiceFactory &services, bool preview,
                           KeptRecords kept)
    : m_model(model), m_services(services), m_preview(preview), m_kept(std::move(kept)),
      m_lifetime(*this)
{
}

AccountStore::~AccountStore()
{
    // Ended first, while the other members still exist.
    m_lifetime.end();
}

QString AccountStore::storeOwner() const
{
    // Without an account the records go under a fixed owner name, so there is an owner to open a
    // store for in either case.
    return m_model.auth().accountOwner().value_or(QStringLiteral("local-device"));
}

// The gate is set before the coroutine starts, so a reopenStore() call during start-up finds an
// opening under way and does not begin a second one.
void AccountStore::openAfterStartUp()
{
    // The opening counts as under way from here on.
    m_opening = std::make_shared<Gate>(Gate::Resumption::immediate);
    openStoreLater(m_lifetime.guard());
}

QCoro::Task<> AccountStore::openStoreLater(OwnerGuard<AccountStore> owner)
{
    // The outer optional is empty when the owner is gone, the inner pointer when no opening is
    // set. The copy is kept to recognise this opening again after the waits.
    const auto launch = owner.with([](AccountStore &self) { return self.m_opening; });
    if (!launch || !*launch)
        co_return;
    // Let the shell finish its own start-up first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The store to open is the one of the account the stored credentials
    // name.
    std::optional<QCoro::Task<>> loading;
    // The task is made inside the guarded call but awaited outside it, so the callback has
    // returned before anything suspends.
    owner.with(
        [&](AccountStore &self) { loading.emplace(self.m_model.auth().credentialsLoaded()); });
    if (!loading)
        co_return;
    co_await std::move(*loading);
    // An account change meanwhile opens the next store itself.
    std::optional<QCoro::Task<>> opening;
    if (!owner.with([&](AccountStore &self) {
            // beginAccountSwitch clears m_opening and a newer opening replaces it; either way the
            // gates differ and nothing is opened here.
            if (self.m_opening == *launch)
                opening.emplace(self.openStore(false));
        }))
        co_return;
    // openStore puts a gate of its own into m_opening, so the launch gate is opened separately
    // below, also when the account changed and there was nothing to await.
    if (opening)
        co_await std::move(*opening);
    (*launch)->open();
}

QCoro::Task<> AccountStore::openStore(bool retry)
{
    const OwnerGuard<AccountStore> guard = m_lifetime.guard();
    // Taken before the wait, because the account can change while the service works; the result
    // belongs to the owner it was asked for.
    const QString owner = storeOwner();
    const auto opening = std::make_shared<Gate>(Gate::Resumption::immediate);
    m_opening = opening;
    auto requested = m_services.openStore(owner);
    auto opened = co_await std::move(requested);
    // Opened ahead of the checks, so the gate is released for a failed or superseded opening too.
    opening->open();
    if (!guard.alive() || m_opening != opening)
        co_return;
    // Cleared on success and failure alike. After a failure this is what lets reopenStore() try
    // again.
    m_opening.reset();
    if (!opened) {
        m_model.setError(storeFailure(opened.error()));
        m_kept.storeFailed(owner);
        co_return;
    }
    m_store = std::move(opened->store);
    m_openOwner = owner;
    m_kept.storeOpened(owner);
    // A share of its own keeps the store alive through the waits below, even if replaceStore()
    // moves m_store away.
    const std::shared_ptr<SessionStorePort> store = m_store;

    auto listing = store->list(QDateTime::currentDateTimeUtc(), retentionDays);
    const auto listed = co_await std::move(listing);
    if (!guard.alive())
        co_return;
    if (!listed) {
        m_model.setError(storeFailure(listed.error()));
        co_return;
    }
    QList<SessionRecord> records = listed->records;
    m_model.setUnreadStored(listed->unread);
    if (retry) {
        // Records that ended while the store was closed are kept in view.
        for (const SessionRecord &shown : m_model.records()) {
            // Compared by id, so a record found in both lists appears once, in its stored form.
            if (std::none_of(records.cbegin(), records.cend(),
                             [&](const SessionRecord &record) { return record.id == shown.id; }))
                records.prepend(shown);
        }
    }
    m_model.setRecords(std::move(records));

    auto loading = store->loadProfile();
    const auto loaded = co_await std::move(loading);
    if (!guard.alive())
        co_return;
    // Remembered so that profileSavable() can refuse to write an empty profile over a stored one
    // that could not be read.
    m_profileUnreadable = !loaded;
    if (!loaded) {
        m_model.setError(storeFailure(loaded.error()));
        co_return;
    }
    // A preparation typed while the store was closed is not replaced.
    if (!retry || profileEmpty())
        m_model.setProfile(*loaded);
}

bool AccountStore::reopenStore()
{
    if (m_changingAccount)
        return false;
    if (!m_store && !m_opening)
        openStore(true);
    // True means that an opening is under way, not that the store is open. A store that is already
    // open gives false.
    return m_opening != nullptr;
}

void AccountStore::beginAccountSwitch()
{
    // From here until finishAccountSwitch() clears the flag, reopenStore() refuses to open
    // anything.
    m_changingAccount = true;
    // An opening still under way belongs to the previous account.
    m_opening.reset();
}

void AccountStore::replaceStore()
{
    // Moving leaves m_store null at once, so saveProfile() reports storage as unavailable until
    // the next store is open.
    finishAccountSwitch(m_lifetime.guard(), std::move(m_store));
}

QCoro::Task<> AccountStore::finishAccountSwitch(OwnerGuard<AccountStore> owner,
                                                std::shared_ptr<SessionStorePort> previous)
{
    while (true) {
        // A null clock means that the phase is no longer active, an empty optional that the owner
        // is gone. Both end the loop, and the guarded call after it tells them apart.
        const auto clock = owner.with([](AccountStore &self) -> Clock * {
            return isActive(self.m_model.phase()) ? &self.m_model.clock() : nullptr;
        });
        if (!clock || !*clock)
            break;
        auto wait = (*clock)->sleep(phasePoll);
        co_await std::move(wait);
    }
    // The previous account's store goes, and with it what was kept for it.
    if (!owner.with([](AccountStore &self) {
            self.resetAccountState();
            self.m_kept.accountChanged(self.storeOwner());
        }))
        co_return;

    // A failed deletion is reported but does not stop the next store from opening. There may be no
    // previous store, for example when its opening had failed.
    if (previous) {
        auto deleting = previous->deleteAll();
        const auto deleted = co_await std::move(deleting);
        if (!deleted && !owner.with([&](AccountStore &self) {
                self.m_model.setError(clearFailure(deleted.error()));
            }))
            co_return;
    }
    // Lets go of the old store before the next one is requested.
    previous.reset();

    std::optional<QCoro::Task<>> opening;
    owner.with([&](AccountStore &self) { opening.emplace(self.openStore(false)); });
    if (!opening)
        co_return;
    co_await std::move(*opening);
    // Cleared after the opening has ended, whether it succeeded or not, so a retry cannot run
    // alongside it.
    owner.with([](AccountStore &self) { self.m_changingAccount = false; });
}

void AccountStore::resetAccountState()
{
    // The banner and the error line speak of the previous account's sessions.
    m_model.setNotice(std::nullopt);
    m_model.setError(std::nullopt);
    m_model.setOverlayConversation({});
    m_model.setAnswerQuestion(QString());
    m_model.setRecords({});
    m_model.setUnreadStored({});
    m_model.setCurrent(std::nullopt);
    m_model.setProfile(CandidateProfile());
    // The next account must not be kept from saving by the previous one's unreadable profile.
    m_profileUnreadable = false;
    m_model.setAnswer(QString());
    m_model.setPrompt(QString());
    m_model.setSelectedRecord(std::nullopt);
}

void AccountStore::saveProfile()
{
    if (!m_store) {
        m_model.setError(m_model.t(QStringLiteral("Secure storage is unavailable."),
                                   QStringLiteral("التخزين الآمن غير متاح.")));
        return;
    }
    // The coroutine gets its own share of the store, so a switch in the meantime does not destroy
    // it during the save.
    saveProfileLater(m_lifetime.guard(), m_store);
}

QCoro::Task<> AccountStore::saveProfileLater(OwnerGuard<AccountStore> owner,
                                             std::shared_ptr<SessionStorePort> store)
{
    // Let the caller return first: the profile is taken as it is when this
    // runs.
    auto yield = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(yield);
    const auto profile = owner.with([](AccountStore &self) -> std::optional<CandidateProfile> {
        if (!self.profileSavable())
            return std::nullopt;
        return self.m_model.profile();
    });
    // Empty outside when the owner is gone, empty inside when profileSavable() refused and has
    // already set the error.
    if (!profile || !*profile)
        co_return;
    auto saving = store->saveProfile(std::move(**profile));
    const auto saved = co_await std::move(saving);
    owner.with([&](AccountStore &self) { self.profileSaved(saved); });
}

bool AccountStore::profileEmpty() const
{
    const CandidateProfile profile = m_model.profile();
    // The texts are not trimmed: a single space counts as content.
    return profile.role.isEmpty() && profile.jobDescription.isEmpty()
        && profile.experience.isEmpty();
}

bool AccountStore::profileSavable()
{
    // A profile with content may replace the unreadable one; just the empty one is held back.
    if (m_profileUnreadable && profileEmpty()) {
        m_model.setError(m_model.t(
            QStringLiteral("The stored preparation could not be read, so it was not replaced "
                           "by an empty one."),
            QStringLiteral("تعذّرت قراءة التحضير المحفوظ، لذلك لم يُستبدل بتحضير فارغ.")));
        return false;
    }
    return true;
}

void AccountStore::profileSaved(const std::expected<void, QString> &saved)
{
    if (!saved) {
        m_model.setError(saved.error());
        return;
    }
    // The stored profile is now the one just written, so the protection against an empty one is
    // lifted.
    m_profileUnreadable = false;
    m_model.setNotice(m_model.t(QStringLiteral("Preparation saved on this computer."),
                                QStringLiteral("تم حفظ التحضير على هذا الجهاز.")));
}

void AccountStore::deleteProfile()
{
    // The view is emptied at once, before the store answers. If the deletion fails, it stays empty
    // and the error line says why.
    m_model.setProfile(CandidateProfile());
    deleteProfileLater(m_lifetime.guard());
}

QCoro::Task<> AccountStore::deleteProfileLater(OwnerGuard<AccountStore> owner)
{
    // Folds a missing owner and a closed store into one null pointer; with either there is nothing
    // to delete, and no message is set.
    const auto store
        = owner.with([](AccountStore &self) { return self.m_store; }).value_or(nullptr);
    if (!store)
        co_return;
    auto deleting = store->deleteProfile();
    const auto deleted = co_await std::move(deleting);
    owner.with([&](AccountStore &self) {
        // With the stored profile gone there is nothing unreadable left to protect.
        if (deleted)
            self.m_profileUnreadable = false;
        else
            self.m_model.setError(deleted.error());
    });
}

void AccountStore::importExperience(FileDialogPort *dialogs)
{
    if (!dialogs)
        return;
    const std::optional<QString> path = dialogs->choosePlainTextFile();
    // No value or an empty path leaves the profile as it is, without a message.
    if (!path || path->isEmpty())
        return;
    const auto text = ExperienceFile::read(*path);
    if (!text) {
        m_model.setError(text.error());
        return;
    }
    // Replaces the experience and keeps the other fields. The change is in the model alone until
    // saveProfile() runs.
    CandidateProfile profile = m_model.profile();
    profile.experience = *text;
    m_model.setProfile(std::move(profile));
    m_model.setNotice(
        m_model.t(QStringLiteral("Review the imported text before saving. TXT only in this build."),
                  QStringLiteral("راجع النص المستورد قبل الحفظ. يدعم هذا الإصدار TXT فقط.")));
}

void AccountStore::beginWelcomeSignIn(std::optional<QString> provider, std::optional<QString> email)
{
    // A preview goes straight to the next step and never reaches the sign-in.
    if (m_preview) {
        m_model.setTutorialStep(1);
        return;
    }
    // Someone already signed in gets a token check in place of a new sign-in; provider and email
    // are not used then.
    if (m_model.auth().signedIn()) {
        refreshWelcomeToken(m_lifetime.guard());
        return;
    }
    m_model.auth().signIn(std::move(provider), std::move(email));
}

QCoro::Task<> AccountStore::refreshWelcomeToken(OwnerGuard<AccountStore> owner)
{
    std::optional<QCoro::Task<std::expected<void, QString>>> refreshing;
    owner.with([&](AccountStore &self) { refreshing.emplace(self.m_model.auth().token()); });
    if (!refreshing)
        co_return;
    const auto token = co_await std::move(*refreshing);
    // Only success or failure is passed on. The error's own text gives way to the fixed message in
    // welcomeTokenChecked().
    owner.with([&](AccountStore &self) { self.welcomeTokenChecked(static_cast<bool>(token)); });
}

void AccountStore::welcomeTokenChecked(bool usable)
{
    if (!usable) {
        m_model.auth().setMessage(
            QStringLiteral("Your session needs attention. Sign out in Settings, then try again."));
        return;
    }
    // The guide shows a stored step below 0 (a damaged settings file) as the
    // welcome screen, so it leaves that too.
    if (m_model.tutorialStep() <= 0)
        m_model.setTutorialStep(1);
}

void AccountStore::logout()
{
    logoutLater(m_lifetime.guard());
}

QCoro::Task<> AccountStore::logoutLater(OwnerGuard<AccountStore> owner)
{
    // Ends the sign-in through the auth object; the open store and the records in the model are
    // not touched by this coroutine.
    std::optional<QCoro::Task<>> logout;
    owner.with([&](AccountStore &self) { logout.emplace(self.m_model.auth().logout()); });
    if (logout)
        co_await std::move(*logout);
}
