/*
 * Plays the server's end of one speech WebSocket. Both message signals of the socket lead to
 * receive(), which stores the message, announces it and hands a well-formed one to answer(). From
 * there a reply goes out through later(), at once or after a delay, or audio is tallied per track
 * until a transcript is due. Outgoing events all pass through sendRaw(), which discards them when
 * the socket is not connected, so delayed replies and calls from a test need no check of their
 * own.
 */
#include "FakeLiveConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace {

// One or both tracks, each once.
bool validSources(const QJsonValue &value)
{
    // A value that is no array becomes an empty list here, so the loop is skipped and the last
    // line turns it down. An entry that is no string reads as "" and fails the name test.
    const QJsonArray sources = value.toArray();
    QStringList seen;
    for (const auto &source : sources) {
        const QString track = source.toString();
        if ((track != QLatin1String("microphone") && track != QLatin1String("system"))
            || seen.contains(track))
            return false;
        seen << track;
    }
    return value.isArray() && !seen.isEmpty();
}

} // namespace

FakeLiveConnection::FakeLiveConnection(QWebSocket *socket, FakeLiveBehaviour behaviour,
                                       std::function<QString(const QString &)> ticketSession,
                                       QObject *parent)
    : QObject(parent), m_socket(socket), m_behaviour(std::move(behaviour)),
      m_ticketSession(std::move(ticketSession))
{
    // The socket is deleted with this object. It is held in a QPointer, which turns null if the
    // socket goes first, so the methods test it before use.
    socket->setParent(this);
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray &bytes) { receive(bytes, true); });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString &text) { receive(text.toUtf8(), false); });
    connect(socket, &QWebSocket::disconnected, this, [this] {
        // Taken before the signal goes out, so a listener can already read clientCloseCode(), and
        // the code outlives the socket.
        if (m_socket)
            m_closeCode = m_socket->closeCode();
        Q_EMIT disconnected();
    });
}

FakeLiveConnection::~FakeLiveConnection() = default;

QList<QJsonObject> FakeLiveConnection::receivedOfType(const QString &type) const
{
    QList<QJsonObject> result;
    // A message that did not parse is stored with an empty object, so its type reads as "" and it
    // matches no real type name.
    for (const auto &message : m_received) {
        if (message.json.value(QStringLiteral("type")).toString() == type)
            result.append(message.json);
    }
    return result;
}

bool FakeLiveConnection::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QString FakeLiveConnection::path() const
{
    return m_socket ? m_socket->requestUrl().path() : QString();
}

void FakeLiveConnection::sendEvent(const QJsonObject &event)
{
    sendRaw(QJsonDocument(event).toJson(QJsonDocument::Compact), !m_behaviour.textEvents);
}

void FakeLiveConnection::sendRaw(const QByteArray &bytes, bool binary)
{
    // Nothing is queued: bytes sent while the socket is not connected are lost without a sign to
    // the caller.
    if (!connected())
        return;
    if (binary)
        m_socket->sendBinaryMessage(bytes);
    else
        m_socket->sendTextMessage(QString::fromUtf8(bytes));
}

void FakeLiveConnection::sendReady()
{
    sendEvent(QJsonObject { { QStringLiteral("type"), QStringLiteral("ready") } });
}

void FakeLiveConnection::sendCompleted()
{
    sendEvent(QJsonObject { { QStringLiteral("type"), QStringLiteral("completed") } });
}

void FakeLiveConnection::sendError(const QString &code, const QString &message)
{
    // An empty argument leaves its key out instead of sending "", so an error with a code but no
    // message carries just "type" and "code". sendGap() treats its arguments the same way.
    QJsonObject event { { QStringLiteral("type"), QStringLiteral("error") } };
    if (!code.isEmpty())
        event.insert(QStringLiteral("code"), code);
    if (!message.isEmpty())
        event.insert(QStringLiteral("message"), message);
    sendEvent(event);
}

void FakeLiveConnection::sendGap(const QString &message, const QString &reason)
{
    QJsonObject event { { QStringLiteral("type"), QStringLiteral("gap") } };
    if (!message.isEmpty())
        event.insert(QStringLiteral("message"), message);
    if (!reason.isEmpty())
        event.insert(QStringLiteral("reason"), reason);
    sendEvent(event);
}

void FakeLiveConnection::sendTranscript(const QJsonObject &segment)
{
    sendEvent(QJsonObject { { QStringLiteral("type"), QStringLiteral("transcript") },
                            { QStringLiteral("segment"), segment } });
}

void FakeLiveConnection::close(QWebSocketProtocol::CloseCode code)
{
    if (m_socket)
        m_socket->close(code);
}

void FakeLiveConnection::drop()
{
    if (m_socket)
        m_socket->abort();
}

void FakeLiveConnection::receive(const QByteArray &bytes, bool binary)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid means a JSON object: "[1]" parses without error but is still marked invalid, with an
    // empty object in its place.
    Received message { document.object(), binary,
                       error.error == QJsonParseError::NoError && document.isObject() };
    // The message is stored and announced before it is answered, so a listener finds it in
    // received() while no reply to it has gone out yet.
    m_received.append(message);
    Q_EMIT messageReceived(message);
    if (message.valid)
        answer(message.json);
}

void FakeLiveConnection::answer(const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("start")) {
        const QString ticket = message.value(QStringLiteral("ticket")).toString();
        const QString sessionID = message.value(QStringLiteral("sessionID")).toString();
        // An unknown ticket gives "", and a missing sessionID also reads as "". Without the test
        // for empty, the comparison would accept a start that has neither.
        if (m_ticketSession(ticket).isEmpty() || m_ticketSession(ticket) != sessionID) {
            sendError(QStringLiteral("session_revoked"),
                      QStringLiteral("The stream ticket is not valid for this session."));
            return;
        }
        // Reached only with a matching ticket, so a start that is wrong in both ways gets
        // "session_revoked" alone. Both refusals go out at once, without readyDelay, and leave the
        // connection open.
        if (!validSources(message.value(QStringLiteral("sources")))) {
            sendError(QStringLiteral("invalid_request"),
                      QStringLiteral("The start message names no valid sources."));
            return;
        }
        switch (m_behaviour.onStart) {
        case FakeLiveBehaviour::OnStart::ready:
            later(m_behaviour.readyDelay, [this] { sendReady(); });
            break;
        case FakeLiveBehaviour::OnStart::error:
            later(m_behaviour.readyDelay,
                  [this] { sendError(m_behaviour.errorCode, m_behaviour.errorMessage); });
            break;
        case FakeLiveBehaviour::OnStart::silent:
            break;
        case FakeLiveBehaviour::OnStart::close:
            later(m_behaviour.readyDelay,
                  [this] { close(QWebSocketProtocol::CloseCodeAbnormalDisconnection); });
            break;
        }
    } else if (type == QLatin1String("resume") && m_behaviour.readyOnResume) {
        // A resume is answered whatever onStart says, and its ticket is not looked at. When
        // readyOnResume is off, the message matches none of the later branches and gets no answer.
        later(m_behaviour.readyDelay, [this] { sendReady(); });
    } else if (type == QLatin1String("stop") && m_behaviour.completeOnStop) {
        later(m_behaviour.completedDelay, [this] { sendCompleted(); });
    } else if (type == QLatin1String("audio") && m_behaviour.demoTranscript) {
        // Tested before the frame counter, so with both options set only the placeholder lines are
        // sent.
        hearDemoSpeech(message);
    } else if (type == QLatin1String("audio") && m_behaviour.transcriptEveryFrames > 0) {
        countAudio(message);
    }
}

void FakeLiveConnection::later(double seconds, std::function<void()> action)
{
    // Without a delay the action runs inside the call, so the reply is sent before receive()
    // returns.
    if (seconds <= 0) {
        action();
        return;
    }
    // The timer is tied to this object: if the connection is destroyed first, the action never
    // runs and its captured pointer is not used. Fractions of a millisecond are cut off.
    QTimer::singleShot(static_cast<int>(seconds * 1000), this, std::move(action));
}

void FakeLiveConnection::countAudio(const QJsonObject &message)
{
    static const QStringList systemLines {
        QStringLiteral("Could you tell me about a project you led from start to finish?"),
        QStringLiteral("What was the hardest problem in that project, and how did you solve it?"),
        QStringLiteral("How do you handle disagreements within your team?"),
    };
    static const QStringList microphoneLines {
        QStringLiteral("Sure. I led the move of our billing service to a new platform."),
        QStringLiteral("We measured first, then changed one part at a time."),
    };
    const QString track = message.value(QStringLiteral("track")).toString();
    // The first message of a track creates its zeroed tally. The tracks are counted apart, so
    // interleaved audio does not mix their ranges.
    Pending &pending = m_pending[track];
    const double timestamp = message.value(QStringLiteral("timestamp")).toDouble();
    const auto sequence
        = static_cast<quint64>(message.value(QStringLiteral("sequence")).toDouble());
    // The first message of a group fixes where the segment starts; the later ones only move its
    // end.
    if (pending.frames == 0) {
        pending.firstTimestamp = timestamp;
        pending.firstSequence = sequence;
    }
    // With transcriptEveryFrames at 3 and sequences 7, 8 and 9, the first two messages return here
    // and the third sends a segment from 7 to 9.
    if (++pending.frames < m_behaviour.transcriptEveryFrames)
        return;
    const QStringList &lines = track == QLatin1String("system") ? systemLines : microphoneLines;
    const QString text = lines.at(m_demoLine++ % lines.size());
    // Timestamps arrive in seconds and leave as rounded milliseconds, so 1.25 becomes 1250. The
    // end is the timestamp of the last message itself.
    sendTranscript(QJsonObject {
        { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
        { QStringLiteral("track"), track },
        { QStringLiteral("startMS"), qRound64(pending.firstTimestamp * 1000) },
        { QStringLiteral("endMS"), qRound64(timestamp * 1000) },
        { QStringLiteral("revision"), 1 },
        { QStringLiteral("text"), text },
        { QStringLiteral("final"), true },
        { QStringLiteral("sequenceStart"), static_cast<qint64>(pending.firstSequence) },
        { QStringLiteral("sequenceEnd"), static_cast<qint64>(sequence) },
    });
    // Back to zero frames, so the next message of this track opens a new segment.
    pending = Pending {};
}

void FakeLiveConnection::hearDemoSpeech(const QJsonObject &message)
{
    // The tickets ask for 16-bit mono at 24 kHz. A frame counts as speech
    // when its level is above a quiet room's.
    constexpr double sampleRate = 24000;
    constexpr double speechLevel = 300;
    const QByteArray pcm
        = QByteArray::fromBase64(message.value(QStringLiteral("pcm")).toString().toLatin1());
    // Two bytes make a sample, and an odd last byte is ignored. Missing audio decodes to nothing,
    // and the return below keeps the mean from dividing by zero.
    const qsizetype count = pcm.size() / 2;
    if (count == 0)
        return;
    double energy = 0;
    for (qsizetype i = 0; i < count; ++i) {
        // The low byte comes first. The unsigned casts matter: bytes F4 01 give 500, while a
        // sign-extended F4 would fill the upper bits and give -12.
        const auto sample = static_cast<qint16>(static_cast<quint8>(pcm[2 * i])
                                                | (static_cast<quint8>(pcm[2 * i + 1]) << 8));
        energy += double(sample) * sample;
    }
    // The level is the root mean square: a frame half at 600 and half at 0 comes to about 424 and
    // counts. A quiet frame is skipped without clearing the tally, so speech adds up across
    // pauses.
    if (std::sqrt(energy / count) < speechLevel)
        return;

    const QString track = message.value(QStringLiteral("track")).toString();
    const double timestamp = message.value(QStringLiteral("timestamp")).toDouble();
    const auto sequence
        = static_cast<quint64>(message.value(QStringLiteral("sequence")).toDouble());
    Speech &speech = m_speech[track];
    // Zero seconds marks a fresh tally. A counted frame has at least one sample, so this holds
    // only for the first one.
    if (speech.seconds == 0) {
        speech.firstTimestamp = timestamp;
        speech.firstSequence = sequence;
    }
    // A frame of 6000 samples adds 0.25 seconds, so the fourth such frame reaches one second and
    // sends the line.
    speech.seconds += count / sampleRate;
    if (speech.seconds < 1)
        return;
    const QString source = track == QLatin1String("system") ? QStringLiteral("computer audio")
                                                            : QStringLiteral("microphone");
    // The end includes the last frame's length: 6000 samples at timestamp 2.0 end at 2250. With
    // pauses in between, the segment can span more than one second. The line number is shared by
    // both tracks and starts at 1.
    sendTranscript(QJsonObject {
        { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
        { QStringLiteral("track"), track },
        { QStringLiteral("startMS"), qRound64(speech.firstTimestamp * 1000) },
        { QStringLiteral("endMS"), qRound64(timestamp * 1000 + count / sampleRate * 1000) },
        { QStringLiteral("revision"), 1 },
        { QStringLiteral("text"),
          QStringLiteral("[Local stand-in, line %1] One second of speech heard on the %2. A real "
                         "backend would write what was said here.")
              .arg(++m_demoLine)
              .arg(source) },
        { QStringLiteral("final"), true },
        { QStringLiteral("sequenceStart"), static_cast<qint64>(speech.firstSequence) },
        { QStringLiteral("sequenceEnd"), static_cast<qint64>(sequence) },
    });
    // Time beyond the full second is not carried over: three frames of 0.4 seconds send one line,
    // and the next starts from zero.
    speech = Speech {};
}
