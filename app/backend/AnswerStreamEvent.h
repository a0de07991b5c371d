#pragma once

#include "backend/AutomaticAnswer.h"
#include "backend/RequestError.h"

#include <QByteArrayView>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// The readers of one line of the two answer streams: pure functions of the
// line's bytes, so the event loops only wait and dispatch.
namespace AnswerStreamEvent {

// What one line of a manual answer means for the call.
struct ManualStep {
    enum class Kind { ignore, delta, completed };
    Kind kind = Kind::ignore;
    QString text;
};

// `requestID` is the identifier as the request sent it (upper case): the
// manual stream compares it as text.
[[nodiscard]] std::expected<ManualStep, RequestError> manualStep(QByteArrayView line,
                                                                 const QString &requestID);

// One event of an automatic check.
struct AutomaticEvent {
    QString type;
    QUuid requestID;
    std::optional<AutomaticAnswer> result;
    std::optional<QString> message;
};

// The event of a data line for this request; nothing for other lines and
// for well-formed events of other requests.
[[nodiscard]] std::expected<std::optional<AutomaticEvent>, RequestError>
automaticEvent(QByteArrayView line, const QUuid &requestID);

// The texts of the manual stream's failures.
QString responseIncomplete();

} // namespace AnswerStreamEvent
