#include "AppModel.h"

#include "ExperienceFile.h"

#include "async/Clock.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace {

constexpr int retentionDays = 30;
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

QCoro::Task<> AppModel::initializeStore()
{
    auto opening = openStore(false);
    co_await std::move(opening);
}

QCoro::Task<> AppModel::openStore(bool retry)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    const QString owner = storeOwner();
    const auto opening = std::make_shared<Gate>(Gate::Resumption::immediate);
    m_storeOpening = opening;
    auto requested = m_services.openStore(owner);
    auto opened = co_await std::move(requested);
    opening->open();
    if (!guard.alive() || m_storeOpening != opening)
        co_return;
    m_storeOpening.reset();
    if (!opened) {
        setError(storeFailure(opened.error()));
        // Nothing is going to save what was kept for this account.
        if (std::any_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                        [&](const auto &kept) { return kept.first == owner; }))
            setNotice(unsavedNotice());
        co_return;
    }
    m_repository = std::move(opened->store);
    m_repositoryOwner = owner;
    savePendingRecords(owner);
    const std::shared_ptr<SessionStorePort> store = m_repository;

    auto listing = store->list(QDateTime::currentDateTimeUtc(), retentionDays);
    const auto listed = co_await std::move(listing);
    if (!guard.alive())
        co_return;
    if (!listed) {
        setError(storeFailure(listed.error()));
        co_return;
    }
    QList<SessionRecord> records = *listed;
    if (retry) {
        // Records that ended while the store was closed are kept in view.
        for (const SessionRecord &shown : std::as_const(m_records)) {
            if (std::none_of(records.cbegin(), records.cend(),
                             [&](const SessionRecord &record) { return record.id == shown.id; }))
                records.prepend(shown);
        }
    }
    setRecords(std::move(records));

    auto loading = store->loadProfile();
    const auto loaded = co_await std::move(loading);
    if (!guard.alive())
        co_return;
    m_profileUnreadable = !loaded;
    if (!loaded) {
        setError(storeFailure(loaded.error()));
        co_return;
    }
    // A preparation typed while the store was closed is not replaced.
    if (!retry || profileEmpty())
        setProfile(*loaded);
}

bool AppModel::reopenStore()
{
    if (m_changingAccount)
        return false;
    if (!m_repository && !m_storeOpening)
        openStore(true);
    return m_storeOpening != nullptr;
}

void AppModel::switchAccount()
{
    if (m_listeningSetup)
        *m_listeningSetup = true;
    setPreparingListening(false);
    m_changingAccount = true;
    // An opening still under way belongs to the previous account.
    m_storeOpening.reset();
    stop();
    cancelAnswer();
    m_screen->clear();
    finishAccountSwitch(m_lifetime.guard(), std::move(m_repository));
}

QCoro::Task<> AppModel::finishAccountSwitch(OwnerGuard<AppModel> owner,
                                            std::shared_ptr<SessionStorePort> previous)
{
    while (true) {
        const auto clock = owner.with([](AppModel &self) -> Clock * {
            return isActive(self.m_phase) ? &self.m_clock : nullptr;
        });
        if (!clock || !*clock)
            break;
        auto wait = (*clock)->sleep(phasePoll);
        co_await std::move(wait);
    }
    // The previous account's store goes, and with it what was kept for it.
    if (!owner.with([](AppModel &self) {
            self.resetAccountState();
            const QString current = self.storeOwner();
            self.m_pendingRecords.removeIf([&](const auto &kept) { return kept.first != current; });
        }))
        co_return;

    if (previous) {
        auto deleting = previous->deleteAll();
        const auto deleted = co_await std::move(deleting);
        if (!deleted
            && !owner.with([&](AppModel &self) { self.setError(clearFailure(deleted.error())); }))
            co_return;
    }
    previous.reset();

    std::optional<QCoro::Task<>> opening;
    owner.with([&](AppModel &self) { opening.emplace(self.initializeStore()); });
    if (!opening)
        co_return;
    co_await std::move(*opening);
    owner.with([](AppModel &self) { self.m_changingAccount = false; });
}

void AppModel::resetAccountState()
{
    setOverlayConversation({});
    setAnswerQuestion(QString());
    setRecords({});
    setCurrent(std::nullopt);
    setProfile(CandidateProfile());
    m_profileUnreadable = false;
    setAnswer(QString());
    setPrompt(QString());
    setSelectedRecord(std::nullopt);
}

void AppModel::saveProfile()
{
    if (!m_repository) {
        setError(t(QStringLiteral("Secure storage is unavailable."),
                   QStringLiteral("التخزين الآمن غير متاح.")));
        return;
    }
    saveProfileLater(m_lifetime.guard(), m_repository);
}

QCoro::Task<> AppModel::saveProfileLater(OwnerGuard<AppModel> owner,
                                         std::shared_ptr<SessionStorePort> store)
{
    // Let the caller return first: the profile is taken as it is when this
    // runs.
    auto yield = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(yield);
    const auto profile = owner.with([](AppModel &self) -> std::optional<CandidateProfile> {
        if (!self.profileSavable())
            return std::nullopt;
        return self.m_profile;
    });
    if (!profile || !*profile)
        co_return;
    auto saving = store->saveProfile(std::move(**profile));
    const auto saved = co_await std::move(saving);
    owner.with([&](AppModel &self) { self.profileSaved(saved); });
}

bool AppModel::profileEmpty() const
{
    return m_profile.role.isEmpty() && m_profile.jobDescription.isEmpty()
        && m_profile.experience.isEmpty();
}

bool AppModel::profileSavable()
{
    if (m_profileUnreadable && profileEmpty()) {
        setError(
            t(QStringLiteral("The stored preparation could not be read, so it was not replaced "
                             "by an empty one."),
              QStringLiteral("تعذّرت قراءة التحضير المحفوظ، لذلك لم يُستبدل بتحضير فارغ.")));
        return false;
    }
    return true;
}

void AppModel::profileSaved(const std::expected<void, QString> &saved)
{
    if (!saved) {
        setError(saved.error());
        return;
    }
    m_profileUnreadable = false;
    setNotice(t(QStringLiteral("Preparation saved on this computer."),
                QStringLiteral("تم حفظ التحضير على هذا الجهاز.")));
}

void AppModel::deleteProfile()
{
    setProfile(CandidateProfile());
    deleteProfileLater(m_lifetime.guard());
}

QCoro::Task<> AppModel::deleteProfileLater(OwnerGuard<AppModel> owner)
{
    const auto store
        = owner.with([](AppModel &self) { return self.m_repository; }).value_or(nullptr);
    if (!store)
        co_return;
    auto deleting = store->deleteProfile();
    const auto deleted = co_await std::move(deleting);
    owner.with([&](AppModel &self) {
        if (deleted)
            self.m_profileUnreadable = false;
        else
            self.setError(deleted.error());
    });
}

void AppModel::importExperience()
{
    if (!m_fileDialogs)
        return;
    const std::optional<QString> path = m_fileDialogs->choosePlainTextFile();
    if (!path || path->isEmpty())
        return;
    const auto text = ExperienceFile::read(*path);
    if (!text) {
        setError(text.error());
        return;
    }
    CandidateProfile profile = m_profile;
    profile.experience = *text;
    setProfile(std::move(profile));
    setNotice(t(QStringLiteral("Review the imported text before saving. TXT only in this build."),
                QStringLiteral("راجع النص المستورد قبل الحفظ. يدعم هذا الإصدار TXT فقط.")));
}

void AppModel::beginWelcomeSignIn(std::optional<QString> provider, std::optional<QString> email)
{
    if (m_preview) {
        setTutorialStep(1);
        return;
    }
    if (m_auth->signedIn()) {
        refreshWelcomeToken(m_lifetime.guard());
        return;
    }
    m_auth->signIn(std::move(provider), std::move(email));
}

QCoro::Task<> AppModel::refreshWelcomeToken(OwnerGuard<AppModel> owner)
{
    std::optional<QCoro::Task<std::expected<void, QString>>> refreshing;
    owner.with([&](AppModel &self) { refreshing.emplace(self.m_auth->token()); });
    if (!refreshing)
        co_return;
    const auto token = co_await std::move(*refreshing);
    owner.with([&](AppModel &self) { self.welcomeTokenChecked(static_cast<bool>(token)); });
}

void AppModel::welcomeTokenChecked(bool usable)
{
    if (!usable) {
        m_auth->setMessage(
            QStringLiteral("Your session needs attention. Sign out in Settings, then try again."));
        return;
    }
    if (m_tutorialStep == 0)
        setTutorialStep(1);
}

void AppModel::signOut()
{
    if (m_listeningSetup)
        *m_listeningSetup = true;
    setPreparingListening(false);
    stop();
    cancelAnswer();
    logoutLater(m_auth.get());
}

QCoro::Task<> AppModel::logoutLater(AuthPort *auth)
{
    auto logout = auth->logout();
    co_await std::move(logout);
}
