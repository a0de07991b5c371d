// The default behaviour of every endpoint of the fake backend: a small but
// honest backend that checks what a real one would check (PKCE, state,
// tokens, tickets) and answers in the documented shapes.

#include "FakeBackend.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUuid>

namespace {

// Answers requests from state held in memory: open sign-ins by transaction, hashes of tokens,
// tickets, and the ids that clients registered, deleted or cancelled. installDefaults registers
// the handlers, and the helpers around it build the values, streams and refusals they return. A
// sign-in has to run in order: the start stores a challenge, the page (or a test through
// approveSignIn) sets a code, and the exchange trades that code and the matching verifier for
// tokens. Routes behind a sign-in first ask unauthorized, which looks up the hash of the bearer
// token, so a refused request changes nothing.
QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Gives URL-safe text without padding: 32 bytes become 43 characters, 24 bytes become 32. `bytes`
// must be a multiple of 4, because the buffer starts uninitialized and is filled in whole 32-bit
// words.
QString randomToken(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    return QString::fromLatin1(
        data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The PKCE S256 transform. A digest is 32 bytes, so the result has 43 characters, which is the
// length the sign-in start demands of a challenge.
QString s256(const QString &verifier)
{
    const QByteArray digest
        = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The length of 36 rules out the form with braces (38 characters), the null test rules out
// malformed text and the all-zero UUID, and the last comparison rules out lowercase hex digits.
bool isUpperUuid(const QString &text)
{
    return text.size() == 36 && !QUuid::fromString(text).isNull() && text == text.toUpper();
}

FakeReply badRequest(const QString &message)
{
    return FakeReply::error(400, message, QStringLiteral("invalid_request"));
}

QJsonObject ok(const QString &key)
{
    return QJsonObject { { key, true } };
}

const QString defaultAnswerText
    = QStringLiteral("Start with the situation in one sentence. Then say what you did yourself, "
                     "and finish with the result and what you learned.");

} // namespace

// Both tokens are in force before the change is reported, so a listener that saves them sees the
// pair together. Only hashes are kept; the plain tokens exist in the returned object alone. The
// counter gives each issue its own device: "fake-device-1", then "fake-device-2".
QJsonObject FakeBackend::issueCredentials()
{
    ++m_issued;
    const QString access = randomToken(32);
    const QString refresh = randomToken(32);
    m_accessTokens.insert(tokenHash(access));
    m_refreshTokens.insert(tokenHash(refresh));
    reportTokens();
    return QJsonObject {
        { QStringLiteral("accessToken"), access },
        { QStringLiteral("refreshToken"), refresh },
        { QStringLiteral("userID"), m_account.userID },
        { QStringLiteral("deviceID"), QStringLiteral("fake-device-%1").arg(m_issued) },
        { QStringLiteral("expiresIn"), m_account.expiresIn },
        { QStringLiteral("fixture"), m_account.fixture },
    };
}

// Refresh tokens stay in force, so a client that now gets a 401 can still obtain new credentials
// through the refresh route.
void FakeBackend::revokeAccessTokens()
{
    m_accessTokens.clear();
    reportTokens();
}

QString FakeBackend::tokenHash(const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void FakeBackend::reportTokens() const
{
    if (tokensChanged)
        tokensChanged();
}

// Sets have no fixed order, so two calls with the same tokens may list the hashes differently.
QJsonObject FakeBackend::tokens() const
{
    const auto list = [](const QSet<QString> &hashes) {
        QJsonArray array;
        for (const QString &hash : hashes)
            array.append(hash);
        return array;
    };
    return { { QStringLiteral("access"), list(m_accessTokens) },
             { QStringLiteral("refresh"), list(m_refreshTokens) } };
}

// Adds to the tokens already in force rather than replacing them. Entries that are not strings are
// skipped, and a missing key counts as an empty list. The change is not reported through
// tokensChanged, so loading a saved file does not write it again.
void FakeBackend::acceptTokens(const QJsonObject &tokens)
{
    const auto take = [](const QJsonValue &value, QSet<QString> &into) {
        for (const QJsonValue &hash : value.toArray()) {
            if (hash.isString())
                into.insert(hash.toString());
        }
    };
    take(tokens.value(QStringLiteral("access")), m_accessTokens);
    take(tokens.value(QStringLiteral("refresh")), m_refreshTokens);
}

std::optional<QUrl> FakeBackend::approveSignIn(const QString &transaction)
{
    const auto found = m_signIns.find(transaction);
    if (found == m_signIns.end())
        return std::nullopt;
    // Stored in the map entry itself, where the exchange looks for it. Approving the same
    // transaction again replaces the code, so only the newest one can be exchanged.
    found->code = randomToken(32);
    QUrl callback(found->redirect);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), found->code);
    query.addQueryItem(QStringLiteral("state"), found->state);
    // This replaces any query the redirect already had.
    callback.setQuery(query);
    return callback;
}

std::optional<FakeBackend::SignIn> FakeBackend::signIn(const QString &transaction) const
{
    const auto found = m_signIns.find(transaction);
    if (found == m_signIns.end())
        return std::nullopt;
    return *found;
}

// An empty result means the request may go on; otherwise the caller returns the reply as it is.
// Refresh tokens live in a separate set, so one sent as a bearer token is refused.
std::optional<FakeReply> FakeBackend::unauthorized(const FakeHttpRequest &request) const
{
    if (m_accessTokens.contains(tokenHash(request.bearer())))
        return std::nullopt;
    return FakeReply::error(401, QStringLiteral("Your session has expired. Sign in again."),
                            QStringLiteral("unauthorized"));
}

// The handlers read the members when a request comes in, so later changes to the account, answer
// text or stream gap take effect without registering them again. The answer text is set here too,
// so calling this after setAnswerText would undo that choice.
void FakeBackend::installDefaults()
{
    m_answerText = defaultAnswerText;
    setHandler("POST", QStringLiteral("/v1/auth/desktop/start"),
               [this](const FakeHttpRequest &request) {
                   const QJsonObject body = request.json();
                   SignIn signIn;
                   signIn.transaction = upperUuid();
                   signIn.challenge = body.value(QStringLiteral("challenge")).toString();
                   signIn.state = body.value(QStringLiteral("state")).toString();
                   signIn.installation = body.value(QStringLiteral("installation")).toString();
                   signIn.redirect = body.value(QStringLiteral("redirect")).toString();
                   signIn.provider = body.value(QStringLiteral("provider")).toString();
                   signIn.email = body.value(QStringLiteral("email")).toString();
                   // toString gives an empty string for a missing or mistyped value, so the types
                   // are tested separately here. An empty "email" or "provider" passes as long as
                   // the key is present and holds a string.
                   for (const char *key :
                        { "challenge", "state", "installation", "redirect", "provider", "email" }) {
                       if (!body.value(QLatin1String(key)).isString())
                           return badRequest(QStringLiteral("The sign-in request is incomplete."));
                   }
                   if (signIn.challenge.size() != 43 || signIn.state.isEmpty()
                       || signIn.redirect.isEmpty())
                       return badRequest(QStringLiteral("The sign-in request is incomplete."));
                   // Stored only after the checks, so a refused start leaves no transaction
                   // behind. The code is still empty at this point, which marks the sign-in as not
                   // yet approved.
                   m_signIns.insert(signIn.transaction, signIn);
                   m_lastTransaction = signIn.transaction;
                   return FakeReply::json(QJsonObject {
                       { QStringLiteral("transaction"), signIn.transaction },
                       { QStringLiteral("browserURL"),
                         origin() + QStringLiteral("/signin?transaction=") + signIn.transaction },
                   });
               });

    // The sign-in page: signs the user in at once and sends the browser back
    // to the app, as a provider page would after the user agreed.
    setHandler("GET", QStringLiteral("/signin"), [this](const FakeHttpRequest &request) {
        // This sets the code as a side effect. The exchange cannot succeed until this page has
        // been opened or a test has called approveSignIn.
        const auto callback
            = approveSignIn(request.query.queryItemValue(QStringLiteral("transaction")));
        if (!callback)
            return FakeReply::raw(404, "<html><body>Unknown sign-in.</body></html>");
        FakeReply reply = FakeReply::raw(
            302, "<html><body>Signed in. You can return to Tesrano.</body></html>");
        reply.headers.append({ "Location", callback->toEncoded() });
        return reply;
    });

    setHandler(
        "POST", QStringLiteral("/v1/auth/desktop/exchange"),
        [this](const FakeHttpRequest &request) {
            const QJsonObject body = request.json();
            const auto found = m_signIns.find(body.value(QStringLiteral("transaction")).toString());
            const auto refused
                = FakeReply::error(400, QStringLiteral("Sign-in could not be verified."),
                                   QStringLiteral("invalid_grant"));
            // The empty code must be refused before the comparison below: a body without "code"
            // reads as an empty string and would otherwise equal the code of a sign-in nobody
            // approved.
            if (found == m_signIns.end() || found->code.isEmpty())
                return refused;
            const QString verifier = body.value(QStringLiteral("verifier")).toString();
            // The code, state, redirect and installation must all repeat what this transaction
            // holds. The verifier then proves that the caller is the one who started it, since
            // only its hash was sent as the challenge; 43 to 128 characters is the length PKCE
            // allows. Every failure gets the same reply and leaves the transaction in place, so a
            // corrected exchange can still succeed.
            const bool valid = body.value(QStringLiteral("code")).toString() == found->code
                && body.value(QStringLiteral("state")).toString() == found->state
                && body.value(QStringLiteral("redirect")).toString() == found->redirect
                && body.value(QStringLiteral("installation")).toString() == found->installation
                && verifier.size() >= 43 && verifier.size() <= 128
                && s256(verifier) == found->challenge;
            if (!valid)
                return refused;
            // A code is good for one exchange only.
            m_signIns.erase(found);
            return FakeReply::json(issueCredentials());
        });

    setHandler("POST", QStringLiteral("/v1/auth/refresh"), [this](const FakeHttpRequest &request) {
        const QString token = request.json().value(QStringLiteral("refreshToken")).toString();
        // remove tells whether the hash was there, so the check and the removal are one step and a
        // refresh token works once. The change is reported by issueCredentials, after the new pair
        // is in. Earlier access tokens stay in force.
        if (!m_refreshTokens.remove(tokenHash(token)))
            return FakeReply::error(401, QStringLiteral("Your session has ended. Sign in again."),
                                    QStringLiteral("invalid_refresh_token"));
        return FakeReply::json(issueCredentials());
    });

    setHandler("POST", QStringLiteral("/v1/auth/logout"), [this](const FakeHttpRequest &request) {
        if (auto refused = unauthorized(request))
            return *refused;
        m_accessTokens.remove(tokenHash(request.bearer()));
        // No new credentials are issued on this path, so the removal has to be reported here.
        reportTokens();
        return FakeReply::json(ok(QStringLiteral("revoked")));
    });

    setHandler("POST", QStringLiteral("/v1/sessions"), [this](const FakeHttpRequest &request) {
        if (auto refused = unauthorized(request))
            return *refused;
        const QJsonObject body = request.json();
        const QString id = body.value(QStringLiteral("id")).toString();
        // The JSON types count as well as the values: "consent" must be the boolean true, not 1 or
        // "true", and "consentVersion" the string "1", not the number.
        if (!isUpperUuid(id) || body.value(QStringLiteral("consent")) != QJsonValue(true)
            || body.value(QStringLiteral("consentVersion")) != QJsonValue(QStringLiteral("1")))
            return badRequest(QStringLiteral("The session registration is incomplete."));
        m_registeredSessions.append(id);
        return FakeReply::json(QJsonObject { { QStringLiteral("id"), id } });
    });

    setHandler("DELETE", QStringLiteral("/v1/sessions/*"), [this](const FakeHttpRequest &request) {
        if (auto refused = unauthorized(request))
            return *refused;
        // The id is whatever follows the prefix. It is recorded without a check that such a
        // session was registered, so tests see exactly what the client asked for.
        m_deletedSessions.append(request.path.mid(QStringLiteral("/v1/sessions/").size()));
        return FakeReply::json(ok(QStringLiteral("deleted")));
    });

    setHandler("POST", QStringLiteral("/v1/live/ticket"), [this](const FakeHttpRequest &request) {
        if (auto refused = unauthorized(request))
            return *refused;
        const QString sessionID = request.json().value(QStringLiteral("sessionID")).toString();
        if (!isUpperUuid(sessionID))
            return badRequest(QStringLiteral("The ticket request names no session."));
        const QString ticket = randomToken(24);
        // Ties the ticket to its session, so the session can be found again from the ticket alone.
        m_tickets.insert(ticket, sessionID);
        // The audio format announced here amounts to 48,000 bytes a second: 24,000 samples of 2
        // bytes on one channel. The lifetime is only told to the client; no expiry time is stored
        // with the ticket.
        return FakeReply::json(QJsonObject {
            { QStringLiteral("ticket"), ticket },
            { QStringLiteral("expiresIn"), 60 },
            { QStringLiteral("sampleRate"), 24000 },
            { QStringLiteral("format"), QStringLiteral("pcm_s16le") },
            { QStringLiteral("channels"), 1 },
        });
    });

    setHandler("POST", QStringLiteral("/v1/assist"), [this](const FakeHttpRequest &request) {
        if (auto refused = unauthorized(request))
            return *refused;
        return answerStream(request);
    });

    setHandler("POST", QStringLiteral("/v1/assist/automatic"),
               [this](const FakeHttpRequest &request) {
                   if (auto refused = unauthorized(request))
                       return *refused;
                   return automaticStream(request);
               });

    setHandler("DELETE", QStringLiteral("/v1/assist/*"), [this](const FakeHttpRequest &request) {
        if (auto refused = unauthorized(request))
            return *refused;
        const QString id = request.path.mid(QStringLiteral("/v1/assist/").size());
        m_cancelledAnswers.append(id);
        // take also forgets the stream, so a second cancel finds nothing to close. The pointer is
        // null for an unknown id or a socket that is already gone, and the cancel is still
        // recorded and confirmed. The stream closed here belongs to the answer's own request, not
        // to this one.
        if (const auto stream = m_streams.take(id))
            stream->disconnectFromHost();
        return FakeReply::json(ok(QStringLiteral("cancelled")));
    });

    setHandler("POST", QStringLiteral("/v1/notes"), [this](const FakeHttpRequest &request) {
        if (auto refused = unauthorized(request))
            return *refused;
        return notes(request);
    });
}

FakeReply FakeBackend::answerStream(const FakeHttpRequest &request)
{
    const QString id = request.json().value(QStringLiteral("requestID")).toString();
    if (!isUpperUuid(id) || !request.json().value(QStringLiteral("context")).isObject())
        return badRequest(QStringLiteral("The answer request is incomplete."));
    std::vector<QJsonObject> events;
    // One event per word, with the space put in front of every word but the first, so the client
    // gets the exact text by joining the pieces: "Start with the" arrives as "Start", " with", "
    // the". Doubled spaces survive, because split keeps empty parts. An empty answer still gives
    // one empty delta before "completed".
    for (const QString &word : m_answerText.split(QLatin1Char(' '))) {
        events.push_back(QJsonObject {
            { QStringLiteral("type"), QStringLiteral("delta") },
            { QStringLiteral("requestID"), id },
            { QStringLiteral("text"), events.empty() ? word : QLatin1Char(' ') + word } });
    }
    events.push_back(QJsonObject { { QStringLiteral("type"), QStringLiteral("completed") },
                                   { QStringLiteral("requestID"), id } });
    return FakeReply::events(events, m_streamGap);
}

FakeReply FakeBackend::automaticStream(const FakeHttpRequest &request)
{
    const QJsonObject body = request.json();
    const QString id = body.value(QStringLiteral("requestID")).toString();
    const QString candidate = body.value(QStringLiteral("candidateID")).toString();
    if (!isUpperUuid(id) || !isUpperUuid(body.value(QStringLiteral("sessionID")).toString())
        || !isUpperUuid(candidate) || !body.value(QStringLiteral("requested")).isBool()
        || !body.value(QStringLiteral("context")).isObject())
        return badRequest(QStringLiteral("The automatic request is incomplete."));
    // Stays as the question when no segment of the context has the candidate's id.
    QString question = QStringLiteral("Could you tell me about a project you led?");
    const QJsonArray segments = body.value(QStringLiteral("context"))
                                    .toObject()
                                    .value(QStringLiteral("segments"))
                                    .toArray();
    for (const auto &segment : segments) {
        const QJsonObject object = segment.toObject();
        // A corrected text wins over the original, which is used only when "correctedText" is
        // missing or not a string. If several segments share the id, the last one decides.
        if (object.value(QStringLiteral("id")).toString() == candidate)
            question = object.value(QStringLiteral("correctedText"))
                           .toString(object.value(QStringLiteral("text")).toString());
    }
    auto result = [&](const QString &answer) {
        return QJsonObject { { QStringLiteral("decision"), QStringLiteral("suggest") },
                             { QStringLiteral("question"), question },
                             { QStringLiteral("answer"), answer },
                             { QStringLiteral("sourceIDs"), QJsonArray { candidate } } };
    };
    const QString firstHalf = m_answerText.left(m_answerText.indexOf(QLatin1Char('.')) + 1);
    return FakeReply::events(
        {
            QJsonObject { { QStringLiteral("type"), QStringLiteral("preview") },
                          { QStringLiteral("requestID"), id },
                          { QStringLiteral("result"), result(firstHalf) } },
            QJsonObject { { QStringLiteral("type"), QStringLiteral("completed") },
                          { QStringLiteral("requestID"), id },
                          { QStringLiteral("result"), result(m_answerText) } },
        },
        m_streamGap);
}

FakeReply FakeBackend::notes(const FakeHttpRequest &request)
{
    const QJsonObject body = request.json();
    const QJsonValue revision = body.value(QStringLiteral("revision"));
    // isDouble is true for any JSON number, whole ones included. The revision is handed back
    // unchanged in the notes, so the client can match them to the transcript it sent.
    if (!isUpperUuid(body.value(QStringLiteral("sessionID")).toString()) || !revision.isDouble()
        || !body.value(QStringLiteral("segments")).isArray())
        return badRequest(QStringLiteral("The notes request is incomplete."));
    const QJsonArray segments = body.value(QStringLiteral("segments")).toArray();
    // Besides giving the "empty" status, this guards the first() and last() calls below, which
    // need at least one element. With a single segment both refer to the same one.
    if (segments.isEmpty())
        return FakeReply::json(
            QJsonObject { { QStringLiteral("status"), QStringLiteral("empty") } });
    const QJsonObject first = segments.first().toObject();
    const QJsonObject last = segments.last().toObject();
    const QJsonObject notes {
        { QStringLiteral("summary"),
          QStringLiteral("The conversation covered %1 remarks.").arg(segments.size()) },
        { QStringLiteral("points"),
          QJsonArray { QJsonObject {
              { QStringLiteral("text"), first.value(QStringLiteral("text")).toString() },
              { QStringLiteral("sourceIDs"),
                QJsonArray { first.value(QStringLiteral("id")) } } } } },
        { QStringLiteral("actions"),
          QJsonArray { QJsonObject {
              { QStringLiteral("text"), QStringLiteral("Send a thank-you note.") },
              { QStringLiteral("sourceIDs"), QJsonArray { last.value(QStringLiteral("id")) } },
              { QStringLiteral("owner"), QStringLiteral("candidate") } } } },
        { QStringLiteral("transcriptRevision"), revision },
        { QStringLiteral("promptVersion"), QStringLiteral("fake-1") },
    };
    return FakeReply::json(QJsonObject { { QStringLiteral("status"), QStringLiteral("ok") },
                                         { QStringLiteral("notes"), notes } });
}
