// The HTTP side of the fake backend: accepting connections, reading requests,
// handing WebSocket upgrades to the socket server, and writing replies (whole,
// streamed, late or not at all).

#include "FakeBackend.h"

#include <QTcpSocket>
#include <QTimer>

// What is kept of a TCP connection between two readyRead signals: bytes not yet taken as a
// request, whether a reply is under way, and whether the first head is still to be checked for a
// WebSocket upgrade. Requests are answered one at a time, so while responding is set, further
// bytes only gather in the buffer.
struct FakeBackend::Connection {
    QByteArray buffer;
    bool responding = false;
    bool first = true;
};

namespace {

// Applies while the blank line that ends the head has not arrived.
constexpr qsizetype maxHeaderBytes = 64 * 1024;
constexpr qsizetype maxBodyBytes = 16 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Lines are lowercased first, so the case of the header name and value makes no difference.
bool isWebSocketUpgrade(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed().toLower();
        if (trimmed.startsWith("upgrade:") && trimmed.contains("websocket"))
            return true;
    }
    return false;
}

// Gives nullopt unless the request line has exactly three parts, and then leaves contentLength
// untouched. Without a Content-Length header, or with one that is not a number, the length is 0.
std::optional<FakeHttpRequest> parseHead(const QByteArray &head, qsizetype &contentLength)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return std::nullopt;
    FakeHttpRequest request;
    request.method = requestLine.at(0);
    // The made-up host completes the URL so that QUrl can split it: "/v1/live?a=1" gives the path
    // "/v1/live" and the query "a=1".
    const QUrl target(QString::fromUtf8("http://fake" + requestLine.at(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips blank lines and lines without a name before the colon.
        if (colon <= 0)
            continue;
        // Names are stored in lower case, so look-ups in headers have to use lower case too.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.insert(name, value);
        if (name == "content-length")
            contentLength = value.toLongLong();
    }
    return request;
}

} // namespace

FakeBackend::FakeBackend(QObject *parent)
    : QObject(parent),
      m_webSockets(QStringLiteral("tesrano-fake-backend"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeBackend::accept);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_webSockets.nextPendingConnection()) {
            // Upgrades are passed on whatever their path, so a wrong path is turned away here,
            // after the handshake, with a close code rather than an HTTP status.
            if (socket->requestUrl().path() != QLatin1String("/v1/live")) {
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
                socket->deleteLater();
                continue;
            }
            // The ticket is looked up when the connection asks, so one added after this point
            // still counts.
            auto *live = new FakeLiveConnection(
                socket, m_liveBehaviour,
                [this](const QString &ticket) { return m_tickets.value(ticket); }, this);
            m_live.append(live);
            Q_EMIT liveConnected(live);
        }
    });
    installDefaults();
}

FakeBackend::~FakeBackend()
{
    // Live sockets still open at the end of a test go first; the TCP sockets
    // they were upgraded from are not always freed with them.
    for (const auto &live : std::as_const(m_live))
        delete live.data();
    for (const auto &socket : std::as_const(m_upgraded))
        delete socket.data();
}

bool FakeBackend::listen(quint16 port, const QHostAddress &address)
{
    // With port 0 the system picks a free port, which port then reports.
    return m_server.listen(address, port);
}

quint16 FakeBackend::port() const
{
    return m_server.serverPort();
}

// Names the IPv4 loopback whatever address listen was given.
QString FakeBackend::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Replies for the same method and path are used once each, in the order queued, and go before any
// handler. The path must match exactly; a "*" has no special meaning here.
void FakeBackend::queueReply(const QByteArray &method, const QString &path, FakeReply reply)
{
    m_queued[QString::fromLatin1(method) + QLatin1Char(' ') + path].push_back(std::move(reply));
}

void FakeBackend::setHandler(const QByteArray &method, const QString &path, Handler handler)
{
    // Put in front so that the newest handler is tried first and replaces an earlier one for the
    // same path.
    m_routes.prepend(Route { method, path, std::move(handler) });
}

QList<FakeHttpRequest> FakeBackend::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<FakeHttpRequest> result;
    for (const auto &request : m_requests) {
        if (request.method == method && request.path == path)
            result.append(request);
    }
    return result;
}

QList<FakeLiveConnection *> FakeBackend::liveConnections() const
{
    QList<FakeLiveConnection *> result;
    for (const auto &live : m_live) {
        // Entries turn null when their connection is destroyed; the rest keep their order, so the
        // last one is the newest still alive.
        if (live)
            result.append(live.data());
    }
    return result;
}

FakeLiveConnection *FakeBackend::lastLiveConnection() const
{
    const auto all = liveConnections();
    return all.isEmpty() ? nullptr : all.last();
}

void FakeBackend::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_connections.emplace(socket, std::make_unique<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Forgotten later, never inside the call that closed it: that call may
        // still be reading the connection's state.
        connect(
            socket, &QTcpSocket::disconnected, this,
            [this, socket] {
                QTimer::singleShot(0, this, [this, socket] {
                    // A socket no longer in the map, such as one handed to the WebSocket server,
                    // is not deleted here.
                    if (m_connections.erase(socket) > 0)
                        socket->deleteLater();
                });
            },
            Qt::QueuedConnection);
    }
}

void FakeBackend::readFrom(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection &connection = *found->second;
    if (connection.first) {
        // Only peeked at, because the WebSocket server has to read the handshake from the socket
        // itself. An incomplete head stays in the socket until more bytes arrive.
        const QByteArray peeked = socket->peek(socket->bytesAvailable());
        const qsizetype end = peeked.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        connection.first = false;
        // A reply queued for "GET /v1/live" refuses the upgrade with it.
        const auto refusal = m_queued.find(QStringLiteral("GET /v1/live"));
        const bool refuse = refusal != m_queued.end() && !refusal->second.empty();
        if (isWebSocketUpgrade(peeked.left(end)) && !refuse) {
            // Our slots go first, so that neither readFrom nor the clean-up runs for a socket that
            // now belongs to the WebSocket server.
            disconnect(socket, nullptr, this, nullptr);
            // The connection reference points into this entry and is dead from here on.
            m_connections.erase(found);
            // Takes the socket out of the children of m_server, which would otherwise delete it.
            socket->setParent(nullptr);
            m_upgraded.append(socket);
            m_webSockets.handleConnection(socket);
            return;
        }
    }
    connection.buffer += socket->readAll();
    // A reply sent at once clears responding before dispatch returns, so the loop goes on to the
    // next request in the buffer. A delayed, streamed or dropped reply leaves it set and ends the
    // loop.
    while (!connection.responding) {
        const qsizetype end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (connection.buffer.size() > maxHeaderBytes)
                socket->abort();
            return;
        }
        qsizetype contentLength = 0;
        auto request = parseHead(connection.buffer.left(end), contentLength);
        // The length is checked before it enters the sums below, which rely on it being neither
        // negative nor huge.
        if (!request || contentLength < 0 || contentLength > maxBodyBytes) {
            socket->abort();
            return;
        }
        // The 4 is the blank line's "\r\n\r\n": a head of 100 bytes with a body of 20 needs 124 in
        // the buffer. With fewer, the next readyRead tries again.
        if (connection.buffer.size() < end + 4 + contentLength)
            return;
        request->body = connection.buffer.mid(end + 4, contentLength);
        // Removes exactly one request, so a following one starts at index 0.
        connection.buffer.remove(0, end + 4 + contentLength);
        dispatch(socket, std::move(*request));
    }
}

void FakeBackend::dispatch(QTcpSocket *socket, FakeHttpRequest request)
{
    m_requests.append(request);
    // Sent before the reply is chosen, so a directly connected slot can still queue a reply or set
    // a handler for this very request.
    Q_EMIT requestReceived(request);
    const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    FakeReply reply;
    const auto queued = m_queued.find(key);
    if (queued != m_queued.end() && !queued->second.empty()) {
        reply = std::move(queued->second.front());
        queued->second.pop_front();
    } else {
        reply = route(request);
    }
    // Requests under /v1/assist carry an id in their JSON body, under which respond files a
    // streamed answer's socket in m_streams.
    const QString answerID = request.path.startsWith(QLatin1String("/v1/assist"))
        ? request.json().value(QStringLiteral("requestID")).toString()
        : QString();
    respond(socket, std::move(reply), answerID);
}

// The first matching route answers. A route ending in "*" matches by prefix: "/v1/a*" takes
// "/v1/a" and "/v1/a/b".
FakeReply FakeBackend::route(const FakeHttpRequest &request)
{
    for (const auto &route : m_routes) {
        if (route.method != request.method)
            continue;
        const bool matches = route.path.endsWith(QLatin1Char('*'))
            ? request.path.startsWith(route.path.chopped(1))
            : request.path == route.path;
        if (matches)
            return route.handler(request);
    }
    return FakeReply::error(404, QStringLiteral("Not found."), QStringLiteral("not_found"));
}

// The socket must still be in m_connections, as at throws otherwise. The reply is shared and the
// socket guarded because send may run after a delay, when this call has returned and the socket
// may be gone.
void FakeBackend::respond(QTcpSocket *socket, FakeReply reply, const QString &answerRequestID)
{
    m_connections.at(socket)->responding = true;
    QPointer<QTcpSocket> guarded(socket);
    auto shared = std::make_shared<FakeReply>(std::move(reply));
    auto send = [this, guarded, shared, answerRequestID] {
        if (!guarded)
            return;
        // Writes the body bare, without a status line, and cuts the connection. The flush comes
        // first because abort discards whatever is still unsent.
        if (shared->drop) {
            guarded->write(shared->body);
            guarded->flush();
            guarded->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(shared->status) + ' '
            + reasonPhrase(shared->status) + "\r\n";
        if (!shared->contentType.isEmpty())
            head += "Content-Type: " + shared->contentType + "\r\n";
        for (const auto &[name, value] : shared->headers)
            head += name + ": " + value + "\r\n";
        // A stream has no Content-Length, so the client learns of its end from the close.
        // responding stays set, so no further request on this connection is answered.
        if (shared->streamed) {
            head += "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
            guarded->write(head);
            if (!answerRequestID.isEmpty())
                m_streams.insert(answerRequestID, guarded);
            writeChunks(guarded, shared, 0);
            return;
        }
        head += "Content-Length: " + QByteArray::number(shared->body.size()) + "\r\n\r\n";
        guarded->write(head + shared->body);
        finishResponse(guarded);
    };
    // The delay is in seconds: 0.25 waits 250 ms.
    if (shared->delay > 0)
        QTimer::singleShot(static_cast<int>(shared->delay * 1000), this, send);
    else
        send();
}

// Writes one chunk and schedules itself for the next, so the event loop runs between chunks even
// when chunkGap is 0.
void FakeBackend::writeChunks(QPointer<QTcpSocket> socket, std::shared_ptr<FakeReply> reply,
                              std::size_t next)
{
    if (!socket)
        return;
    // With dropAfterChunks at 2, chunks 0 and 1 are sent and the call with next at 2 cuts the
    // connection; 0 cuts it right after the head, and a negative value turns this off. Checked
    // before the normal end, so a value equal to the number of chunks still ends in an abort.
    if (reply->dropAfterChunks >= 0 && next >= static_cast<std::size_t>(reply->dropAfterChunks)) {
        socket->flush();
        socket->abort();
        return;
    }
    if (next >= reply->chunks.size()) {
        // Unlike abort, this sends what is still pending before it closes.
        socket->disconnectFromHost();
        return;
    }
    socket->write(reply->chunks.at(next));
    socket->flush();
    ++m_writtenChunks;
    QTimer::singleShot(static_cast<int>(reply->chunkGap * 1000), this,
                       [this, socket, reply, next] { writeChunks(socket, reply, next + 1); });
}

void FakeBackend::finishResponse(QTcpSocket *socket)
{
    // A delayed reply can finish after the connection was forgotten but before its socket is
    // deleted.
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    found->second->responding = false;
    // Bytes that arrived during the reply bring no new readyRead, so reading is started again
    // here. It goes through the event loop because this call may itself come from within readFrom,
    // and the timer is bound to the socket so that it lapses with it.
    if (!found->second->buffer.isEmpty())
        QTimer::singleShot(0, socket, [this, socket] { readFrom(socket); });
}
