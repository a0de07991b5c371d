#pragma once

#include "backend/AutomaticAnswer.h"
#include "backend/RequestError.h"

#include "async/CancellationToken.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>

class AuthService;
class Clock;

// The two answer streams of the backend, read as server-sent events while
// they arrive. Requests are built and failed replies mapped by AuthService;
// events of other requests are ignored. A call runs on the main thread and
// hands each accepted event to its callback before it reads the next line.
// Cancelling through `cancellation` aborts the reply and ends the call with
// the cancellation error. The reply head, each line and an error body must
// each arrive within the stream's timeout on `clock` (60 s manual, 45 s
// automatic), however slowly their bytes come.
namespace GatewayAssistant {

using Delta = std::function<void(const QString &)>;
using Preview = std::function<void(const AutomaticAnswer &)>;

// Limit of one line of a manual answer: generous, only there to bound memory.
inline constexpr qsizetype manualLineLimit = 1'000'000;
// An automatic check refuses any line of 40000 bytes or more.
inline constexpr qsizetype automaticLineLimit = 39'999;

// The answer the user asked for (POST /v1/assist): every "delta" text goes to
// `delta` in order; the stream must carry a "completed" event.
[[nodiscard]] QCoro::Task<std::expected<void, RequestError>>
stream(QPointer<AuthService> auth, Clock &clock, QUuid requestID, QJsonObject context, Delta delta,
       std::shared_ptr<CancellationToken> cancellation = {});

// The automatic check of a finished remark (POST /v1/assist/automatic):
// interim results go to `preview`; the result of the "completed" event is
// returned.
[[nodiscard]] QCoro::Task<std::expected<AutomaticAnswer, RequestError>>
automatic(QPointer<AuthService> auth, Clock &clock, QUuid requestID, QUuid sessionID,
          QUuid candidateID, bool requested, QJsonObject context, Preview preview,
          std::shared_ptr<CancellationToken> cancellation = {});

} // namespace GatewayAssistant
