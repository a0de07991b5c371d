/*
 * Forwards account actions to the account object; switching and signing out first wind down
 * listening preparation, the session and the answer.
 */
#include "AppModel.h"

void AppModel::switchAccount()
{
    m_liveSession.cancelListeningPreparation();
    m_account.beginAccountSwitch();
    stop();
    cancelAnswer();
    m_screen->clear();
    // Comes last, once the calls that stop, cancel and clear have been made.
    m_account.replaceStore();
}

void AppModel::signOut()
{
    m_liveSession.cancelListeningPreparation();
    stop();
    cancelAnswer();
    m_account.logout();
}

void AppModel::saveProfile()
{
    m_account.saveProfile();
}

void AppModel::deleteProfile()
{
    m_account.deleteProfile();
}

void AppModel::importExperience()
{
    m_account.importExperience(m_fileDialogs.get());
}

void AppModel::beginWelcomeSignIn(std::optional<QString> provider, std::optional<QString> email)
{
    m_account.beginWelcomeSignIn(std::move(provider), std::move(email));
}
