#pragma once

#include "AppServiceFactory.h"
#include "FileDialogPort.h"
#include "SessionStorePort.h"

#include "async/Gate.h"
#include "async/OwnerLifetime.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class AppModel;

// The account and its local store: opening the store of the signed-in
// account, the switch to another account, the preparation profile and the
// sign-in of the welcome guide. The records and the profile themselves are
// the model's published state; this engine loads and saves them.
class AccountStore {
public:
    // What the saving of records keeps for the store: finished sessions that no
    // open store has taken yet, each with the account it belongs to.
    struct KeptRecords {
        // Saves what was kept for `owner` into its store, just opened.
        std::function<void(const QString &owner)> storeOpened;
        // The store of `owner` could not be opened.
        std::function<void(const QString &owner)> storeFailed;
        // The account changed to `owner`: what was kept for others goes.
        std::function<void(const QString &owner)> accountChanged;
    };

    AccountStore(AppModel &model, AppServiceFactory &services, bool preview, KeptRecords kept);
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;
    ~AccountStore();

    // The open store, absent while none is; shared with store work in
    // flight, which finishes on the store it began with.
    std::shared_ptr<SessionStorePort> store() const { return m_store; }
    // The account the open store belongs to.
    QString openOwner() const { return m_openOwner; }
    // The account whose store is the one to open.
    QString storeOwner() const;
    bool opening() const { return m_opening != nullptr; }
    bool changingAccount() const { return m_changingAccount; }

    // Opens the store once the shell has started and the stored credentials
    // are loaded.
    void openAfterStartUp();
    // Retries a failed opening in the background; false when none is under
    // way or an account change will open the next store.
    bool reopenStore();
    // The account changed: no store opens for the previous one from here
    // on. The session ends between this and `replaceStore`.
    void beginAccountSwitch();
    // Waits for the session to end, clears the previous account's state and
    // store, and opens the store of the new account.
    void replaceStore();

    void saveProfile();
    void deleteProfile();
    // Asks `dialogs` for the text file; nothing happens without them.
    void importExperience(FileDialogPort *dialogs);
    void beginWelcomeSignIn(std::optional<QString> provider, std::optional<QString> email);
    void logout();

private:
    static QCoro::Task<> openStoreLater(OwnerGuard<AccountStore> owner);
    // Opens the store of the current account; a retry keeps the records in
    // view and a preparation typed meanwhile.
    QCoro::Task<> openStore(bool retry);
    static QCoro::Task<> finishAccountSwitch(OwnerGuard<AccountStore> owner,
                                             std::shared_ptr<SessionStorePort> previous);
    static QCoro::Task<> saveProfileLater(OwnerGuard<AccountStore> owner,
                                          std::shared_ptr<SessionStorePort> store);
    static QCoro::Task<> deleteProfileLater(OwnerGuard<AccountStore> owner);
    static QCoro::Task<> refreshWelcomeToken(OwnerGuard<AccountStore> owner);
    static QCoro::Task<> logoutLater(OwnerGuard<AccountStore> owner);
    void resetAccountState();
    bool profileEmpty() const;
    bool profileSavable();
    void profileSaved(const std::expected<void, QString> &saved);
    void welcomeTokenChecked(bool usable);

    AppModel &m_model;
    AppServiceFactory &m_services;
    const bool m_preview;
    KeptRecords m_kept;
    std::shared_ptr<SessionStorePort> m_store;
    QString m_openOwner;
    // Finished when the store opening under way has an outcome.
    std::shared_ptr<Gate> m_opening;
    bool m_changingAccount = false;
    // The stored profile could not be read: an empty one must not replace it.
    bool m_profileUnreadable = false;
    OwnerLifetime<AccountStore> m_lifetime;
};
