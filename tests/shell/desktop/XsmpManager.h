#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;

// A session manager of the X session protocol (XSMP), as Xfce's and KDE's
// are, small enough for a test: it takes clients on the local socket its
// address names (the clients' SESSION_MANAGER), and asks them what those
// desktops ask: to save at a checkpoint or as a logout begins, to go on when
// the logout is cancelled, and to end (Die). It runs on the test's event
// loop.
class XsmpManager : public QObject {
public:
    XsmpManager();
    ~XsmpManager() override;
    XsmpManager(const XsmpManager &) = delete;
    XsmpManager &operator=(const XsmpManager &) = delete;

    // Starts listening; the value of SESSION_MANAGER for the clients, or
    // nothing with `error` saying why.
    std::optional<QString> start(QString *error);

    // Clients that registered and are still connected.
    int registered() const;
    // Asks every registered client to save both its state and its data, as a
    // checkpoint (a "save session") does, or, with `shutdown`, as a logout
    // does, where the client may ask to speak to the user.
    void saveYourself(bool shutdown);
    // Every registered client has answered the last request, successfully.
    bool allSaved() const;
    // How many answers to the last request there were, successful or not.
    int answers() const;
    // The checkpoint is over.
    void saveComplete();
    // The user cancelled the logout.
    void shutdownCancelled();
    // The logout goes on: the clients end.
    void die();

    struct Client;

private:
    void accept(int listener);
    void process(Client *client);
    void drop(Client *client);

    int m_listenerCount = 0;
    // libICE's listening objects.
    void **m_listeners = nullptr;
    QList<QSocketNotifier *> m_listenNotifiers;
    QList<Client *> m_clients;
    friend struct XsmpCallbacks;
};
