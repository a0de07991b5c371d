#include "AppModel.h"

// Operations of the assistance features that the state model and the live
// session call. Until the answer requests give them their behaviour they do
// nothing, so shortcuts, the audio intake and the session can already reach
// them.

void AppModel::ask() { }

std::optional<QCoro::Task<>> AppModel::cancelAutomaticHelp()
{
    return std::nullopt;
}

void AppModel::switchAccount() { }

void AppModel::practice() { }

void AppModel::cancelAnswer() { }

void AppModel::checkAutomaticHelp(bool) { }

void AppModel::answerNow() { }

void AppModel::cancelPendingAnswer()
{
    m_pendingAnswerNow = false;
}

QCoro::Task<> AppModel::initializeStore()
{
    const std::weak_ptr<AppModel *> weak = m_lifetime;
    const QString owner = m_auth->accountOwner().value_or(QStringLiteral("local-device"));
    auto opened = co_await m_services.openStore(owner);
    if (weak.expired())
        co_return;
    if (!opened) {
        setError(QStringLiteral("Local storage could not be opened. ") + opened.error());
        co_return;
    }
    m_repository = std::move(opened->store);
    savePendingRecords(owner);
}
