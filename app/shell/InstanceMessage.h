#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one message a later start sends to the running instance: one URL per
// line and an empty line at the end; no URL at all is a lone line break.
namespace InstanceMessage {

// Largest message a start may send, all URLs together.
inline constexpr qsizetype maximumBytes = 64 * 1024;

// Why a URL cannot travel.
enum class DropReason {
    // Holds a line break, which would end it inside the message.
    lineBreak,
    // Would take the message past its bound.
    tooLong,
};

struct Dropped {
    QString url;
    DropReason reason;
    bool operator==(const Dropped &) const = default;
};

// The URLs of a start split by whether one message can carry them: in
// order while the message stays within its bound; a URL with a line break,
// or one that would take the message past it, cannot travel. Empty texts
// are no URLs and are in neither list.
struct Fit {
    QStringList carried;
    QList<Dropped> dropped;
};
Fit fit(const QStringList &urls);

// What the terminal is told of a dropped URL; never the URL itself, which
// may carry a sign-in's code.
QString dropNotice(const Dropped &dropped);

// Whether a URL can travel in a message: not empty, no line break in it.
bool sendable(const QString &url);
// The message of the sendable URLs among `urls`.
QByteArray encode(const QStringList &urls);
// Whether `buffer` holds a whole message.
bool complete(const QByteArray &buffer);
// The URLs of a whole message; no value when it is not valid UTF-8.
std::optional<QStringList> decode(const QByteArray &message);

} // namespace InstanceMessage
