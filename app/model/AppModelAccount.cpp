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

QString localOwner()
{
    return QStringLiteral("local-device");
}

} // namespace

QCoro::Task<> AppModel::initializeStore()
{
    const std::weak_ptr<AppModel *> weak = m_lifetime;
    const QString owner = m_auth->accountOwner().value_or(localOwner());
    AppServiceFactory &services = m_services;
    auto opening = services.openStore(owner);
    auto opened = co_await std::move(opening);
    if (weak.expired())
        co_return;
    if (!opened) {
        setError(storeFailure(opened.error()));
        co_return;
    }
    m_repository = std::move(opened->store);
    savePendingRecords(owner);
    const std::shared_ptr<SessionStorePort> store = m_repository;

    auto listing = store->list(QDateTime::currentDateTimeUtc(), retentionDays);
    const auto listed = co_await std::move(listing);
    if (weak.expired())
        co_return;
    if (!listed) {
        setError(storeFailure(listed.error()));
        co_return;
    }
    setRecords(*listed);

    auto loading = store->loadProfile();
    const auto loaded = co_await std::move(loading);
    if (weak.expired())
        co_return;
    m_profileUnreadable = !loaded;
    if (!loaded) {
        setError(storeFailure(loaded.error()));
        co_return;
    }
    setProfile(*loaded);
}

void AppModel::switchAccount()
{
    if (m_listeningSetup)
        *m_listeningSetup = true;
    setPreparingListening(false);
    m_changingAccount = true;
    stop();
    cancelAnswer();
    m_screen->clear();
    finishAccountSwitch(m_lifetime, std::move(m_repository));
}

QCoro::Task<> AppModel::finishAccountSwitch(std::weak_ptr<AppModel *> weak,
                                            std::shared_ptr<SessionStorePort> previous)
{
    while (true) {
        Clock *clock = nullptr;
        if (const auto self = weak.lock(); self && isActive((*self)->m_phase))
            clock = &(*self)->m_clock;
        else
            break;
        auto wait = clock->sleep(phasePoll);
        co_await std::move(wait);
    }
    if (const auto self = weak.lock())
        (*self)->resetAccountState();
    else
        co_return;

    if (previous) {
        auto deleting = previous->deleteAll();
        const auto deleted = co_await std::move(deleting);
        const auto self = weak.lock();
        if (!self)
            co_return;
        if (!deleted)
            (*self)->setError(clearFailure(deleted.error()));
    }
    previous.reset();

    if (const auto self = weak.lock()) {
        auto opening = (*self)->initializeStore();
        co_await std::move(opening);
    }
    if (const auto self = weak.lock())
        (*self)->m_changingAccount = false;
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
    saveProfileLater(m_lifetime, m_repository);
}

QCoro::Task<> AppModel::saveProfileLater(std::weak_ptr<AppModel *> weak,
                                         std::shared_ptr<SessionStorePort> store)
{
    // Let the caller return first: the profile is taken as it is when this
    // runs.
    auto yield = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(yield);
    CandidateProfile profile;
    if (const auto self = weak.lock()) {
        if (!(*self)->profileSavable())
            co_return;
        profile = (*self)->m_profile;
    } else {
        co_return;
    }
    auto saving = store->saveProfile(std::move(profile));
    const auto saved = co_await std::move(saving);
    if (const auto self = weak.lock())
        (*self)->profileSaved(saved);
}

bool AppModel::profileSavable()
{
    const bool empty = m_profile.role.isEmpty() && m_profile.jobDescription.isEmpty()
        && m_profile.experience.isEmpty();
    if (m_profileUnreadable && empty) {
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
    deleteProfileLater(m_lifetime);
}

QCoro::Task<> AppModel::deleteProfileLater(std::weak_ptr<AppModel *> weak)
{
    std::shared_ptr<SessionStorePort> store;
    if (const auto self = weak.lock())
        store = (*self)->m_repository;
    if (!store)
        co_return;
    auto deleting = store->deleteProfile();
    const auto deleted = co_await std::move(deleting);
    if (const auto self = weak.lock()) {
        if (deleted)
            (*self)->m_profileUnreadable = false;
        else
            (*self)->setError(deleted.error());
    }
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
        refreshWelcomeToken(m_lifetime);
        return;
    }
    m_auth->signIn(std::move(provider), std::move(email));
}

QCoro::Task<> AppModel::refreshWelcomeToken(std::weak_ptr<AppModel *> weak)
{
    AuthPort *auth = nullptr;
    if (const auto self = weak.lock())
        auth = (*self)->m_auth.get();
    if (!auth)
        co_return;
    auto refreshing = auth->token();
    const auto token = co_await std::move(refreshing);
    if (const auto self = weak.lock())
        (*self)->welcomeTokenChecked(static_cast<bool>(token));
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
