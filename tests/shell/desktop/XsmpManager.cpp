/*
 * Plays the session manager's side of XSMP with libICE and libSM, driven by socket notifiers on
 * the Qt event loop. start() opens the listening sockets, accept() wraps a new connection in a
 * Client, and process() lets libICE read its messages, which calls back into XsmpCallbacks to
 * register the client and record its save answers. The requests, such as saveYourself(), only
 * send: answers and departures show in the counts once the event loop has run. A Client stays in
 * m_clients from accept() until drop() or the destructor frees it.
 */
#include "XsmpManager.h"

#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <algorithm>
#include <cstdlib>

// One connection, filled in stages: accept() sets `ice` and `notifier`, newClient() sets `sms`,
// and registerClient() sets `registered`. Until it has registered, a client may have a null `sms`,
// so the requests skip it.
struct XsmpManager::Client {
    IceConn ice = nullptr;
    SmsConn sms = nullptr;
    QSocketNotifier *notifier = nullptr;
    bool registered = false;
    // The answer to the last save request.
    std::optional<bool> saved;
    // The connection was closed while its messages were processed.
    bool closed = false;
};

namespace {

// Only clients on this machine's local sockets are taken: the manager asks
// them for no authentication.
Bool localOnly(char *hostname)
{
    // A missing host name is refused as well.
    return hostname && QString::fromLatin1(hostname).startsWith(QLatin1String("local/"));
}

// libICE's default handler of a broken connection exits the process: a
// client that goes away is only dropped here.
void keepGoing(IceConn) { }

} // namespace

// libSM calls these from inside IceProcessMessages(), while process() is still using the Client,
// so none of them may delete it.
struct XsmpCallbacks {
    static Status newClient(SmsConn sms, SmPointer managerData, unsigned long *mask,
                            SmsCallbacks *callbacks, char **)
    {
        auto *manager = static_cast<XsmpManager *>(managerData);
        XsmpManager::Client *client = nullptr;
        // The callback is given only the manager, so the Client is found by the ICE connection the
        // two share. accept() has listed it before any of its messages are read.
        for (XsmpManager::Client *candidate : manager->m_clients) {
            if (candidate->ice == SmsGetIceConnection(sms))
                client = candidate;
        }
        if (!client)
            return 0;
        client->sms = sms;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
            | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask
            | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        // Every bit set in the mask has its entry here, and each entry carries the Client as its
        // data pointer.
        callbacks->register_client = { registerClient, client };
        callbacks->interact_request = { interactRequest, client };
        callbacks->interact_done = { [](SmsConn, SmPointer, Bool) {}, client };
        // A client's own request for a save is ignored: saves start only in saveYourself().
        callbacks->save_yourself_request
            = { [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}, client };
        // Phase two is granted at once, without waiting for the other clients to finish phase one.
        callbacks->save_yourself_phase2_request
            = { [](SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }, client };
        callbacks->save_yourself_done = { saveYourselfDone, client };
        callbacks->close_connection = { closeConnection, client };
        callbacks->set_properties = { setProperties, client };
        callbacks->delete_properties = { deleteProperties, client };
        // Answers with an empty list, in keeping with setProperties(), which stores nothing.
        callbacks->get_properties
            = { [](SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }, client };
        return 1;
    }

    static Status registerClient(SmsConn sms, SmPointer data, char *previousId)
    {
        // An ID from an earlier session is not looked up. The string belongs to the callback, and
        // the client gets a newly generated ID in any case.
        std::free(previousId);
        char *id = SmsGenerateClientID(sms);
        if (!id)
            return 0;
        SmsRegisterClientReply(sms, id);
        std::free(id);
        static_cast<XsmpManager::Client *>(data)->registered = true;
        return 1;
    }

    // The client may speak to the user at once.
    static void interactRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }

    static void saveYourselfDone(SmsConn, SmPointer data, Bool success)
    {
        // A failed save is stored as false, not left empty: it still counts in answers(), but
        // keeps allSaved() false.
        static_cast<XsmpManager::Client *>(data)->saved = success != 0;
    }

    static void closeConnection(SmsConn sms, SmPointer data, int count, char **reasons)
    {
        SmFreeReasons(count, reasons);
        auto *client = static_cast<XsmpManager::Client *>(data);
        IceConn ice = SmsGetIceConnection(sms);
        // The session connection is cleaned up first because it still refers to the ICE
        // connection. With negotiation off, the close does not ask the client for its consent.
        SmsCleanUp(sms);
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
        client->sms = nullptr;
        // Only marked here; process() drops the Client once libICE has returned.
        client->closed = true;
    }

    static void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
    {
        // libSM passes ownership of both the properties and the array holding them.
        for (int i = 0; i < count; ++i)
            SmFreeProperty(properties[i]);
        std::free(properties);
    }

    static void deleteProperties(SmsConn, SmPointer, int count, char **names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }
};

XsmpManager::XsmpManager()
{
    // The handler is process-wide, so it applies to every ICE connection in the test program, not
    // just this manager's.
    IceSetIOErrorHandler(keepGoing);
}

XsmpManager::~XsmpManager()
{
    for (Client *client : m_clients) {
        if (client->sms)
            SmsCleanUp(client->sms);
        IceSetShutdownNegotiation(client->ice, False);
        IceCloseConnection(client->ice);
        delete client->notifier;
        delete client;
    }
    // The notifiers watch the listeners' descriptors, so they go before the listeners are freed.
    qDeleteAll(m_listenNotifiers);
    if (m_listeners)
        IceFreeListenObjs(m_listenerCount, reinterpret_cast<IceListenObj *>(m_listeners));
}

std::optional<QString> XsmpManager::start(QString *error)
{
    char problem[256] = {};
    if (!SmsInitialize("tesrano-tests", "1.0", XsmpCallbacks::newClient, this, localOnly,
                       sizeof problem, problem)) {
        *error = QString::fromLocal8Bit(problem);
        return std::nullopt;
    }
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&m_listenerCount, &listeners, sizeof problem, problem)) {
        *error = QString::fromLocal8Bit(problem);
        return std::nullopt;
    }
    m_listeners = reinterpret_cast<void **>(listeners);
    QStringList local;
    for (int i = 0; i < m_listenerCount; ++i) {
        // Non-local listeners are watched too, but clients arriving there are turned down by
        // localOnly; only local addresses are given out below.
        IceSetHostBasedAuthProc(listeners[i], localOnly);
        char *address = IceGetListenConnectionString(listeners[i]);
        if (QString::fromLatin1(address).startsWith(QLatin1String("local/")))
            local.append(QString::fromLatin1(address));
        std::free(address);
        auto *notifier = new QSocketNotifier(IceGetListenConnectionNumber(listeners[i]),
                                             QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, i] { accept(i); });
        m_listenNotifiers.append(notifier);
    }
    if (local.isEmpty()) {
        *error = QStringLiteral("no local socket to listen on");
        return std::nullopt;
    }
    // SESSION_MANAGER takes several addresses separated by commas.
    return local.join(QLatin1Char(','));
}

void XsmpManager::accept(int listener)
{
    IceAcceptStatus status = IceAcceptFailure;
    IceConn ice
        = IceAcceptConnection(reinterpret_cast<IceListenObj *>(m_listeners)[listener], &status);
    if (!ice || status != IceAcceptSuccess)
        return;
    // The connection is accepted but its handshake is still to come: process() carries it on as
    // data arrives. The Client must be listed before that, or newClient() would not find it.
    auto *client = new Client;
    client->ice = ice;
    client->notifier = new QSocketNotifier(IceConnectionNumber(ice), QSocketNotifier::Read, this);
    connect(client->notifier, &QSocketNotifier::activated, this,
            [this, client] { process(client); });
    m_clients.append(client);
}

void XsmpManager::process(Client *client)
{
    const IceProcessMessagesStatus status = IceProcessMessages(client->ice, nullptr, nullptr);
    // In this branch both pointers already dangle. Clearing them keeps drop() from closing the
    // connection a second time.
    if (client->closed || status == IceProcessMessagesConnectionClosed) {
        // libICE freed the connection, and its protocol's with it, once its
        // messages were processed.
        client->ice = nullptr;
        client->sms = nullptr;
        drop(client);
    } else if (status == IceProcessMessagesIOError) {
        // After an I/O error libICE leaves the connection to its owner, so drop() closes it with
        // the pointers still set.
        drop(client);
    }
}

void XsmpManager::drop(Client *client)
{
    m_clients.removeOne(client);
    if (client->sms)
        SmsCleanUp(client->sms);
    if (client->ice) {
        IceSetShutdownNegotiation(client->ice, False);
        IceCloseConnection(client->ice);
    }
    // drop() runs inside this notifier's own signal, so deleting it outright would destroy the
    // sender. Disabling it first stops a further activation from reaching the freed Client.
    client->notifier->setEnabled(false);
    client->notifier->deleteLater();
    delete client;
}

int XsmpManager::registered() const
{
    return static_cast<int>(std::count_if(m_clients.begin(), m_clients.end(),
                                          [](const Client *client) { return client->registered; }));
}

void XsmpManager::saveYourself(bool shutdown)
{
    for (Client *client : m_clients) {
        if (!client->registered)
            continue;
        // Forgets the previous round, so that allSaved() and answers() speak of this request
        // alone.
        client->saved.reset();
        SmsSaveYourself(client->sms, SmSaveBoth, shutdown,
                        shutdown ? SmInteractStyleAny : SmInteractStyleNone, False);
    }
}

bool XsmpManager::allSaved() const
{
    // The count is checked first because all_of is true for an empty list. With two clients, one
    // saved and one yet to answer, this is false while answers() is 1.
    return registered() > 0 && std::all_of(m_clients.begin(), m_clients.end(), [](const Client *c) {
               return !c->registered || c->saved.value_or(false);
           });
}

int XsmpManager::answers() const
{
    // The lambda returns the optional itself, so the test is whether an answer exists, not whether
    // it was a success.
    return static_cast<int>(std::count_if(m_clients.begin(), m_clients.end(),
                                          [](const Client *client) { return client->saved; }));
}

void XsmpManager::saveComplete()
{
    for (Client *client : m_clients) {
        if (client->registered)
            SmsSaveComplete(client->sms);
    }
}

void XsmpManager::shutdownCancelled()
{
    for (Client *client : m_clients) {
        if (client->registered)
            SmsShutdownCancelled(client->sms);
    }
}

void XsmpManager::die()
{
    for (Client *client : m_clients) {
        // Only sends the message; a client leaves the list when its closing connection is
        // processed.
        if (client->registered)
            SmsDie(client->sms);
    }
}
