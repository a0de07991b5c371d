#include "AppModel.h"

// Operations of the live session and of the assistance features that the
// state model calls. Until the session lifecycle and the answer requests give
// them their behaviour they do nothing, so shortcuts and the audio intake can
// already reach them.

void AppModel::ask() { }

void AppModel::pause() { }

void AppModel::resume() { }

void AppModel::stop() { }

std::optional<QCoro::Task<>> AppModel::cancelAutomaticHelp()
{
    return std::nullopt;
}

void AppModel::handleCaptureFailure(AudioSourceFailure) { }

void AppModel::switchAccount() { }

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
}
