#pragma once

#include "backend/BackendRequest.h"
#include "backend/GatewayFailure.h"
#include "backend/RequestError.h"
#include "backend/SseLineReader.h"

#include "async/CancellationToken.h"
#include "async/Gate.h"

#include <QByteArrayView>
#include <QNetworkAccessManager>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>
#include <optional>

class QNetworkReply;

// One line of an event stream body, valid until the next line is read. A
// struct rather than a bare view: a task result that a null pointer converts
// to does not compile with the coroutine library and this compiler.
struct StreamLine {
    QByteArrayView bytes;
};

// The reply of one answer stream request, sent on a network session of its
// own (no cache, no stored cookies) that ends with it. The body is read line
// by line as it arrives and never held whole.
class EventStreamReply {
public:
    // `timeoutMs`: the longest wait for the reply to begin or for more data.
    // A line longer than `maxLineBytes` fails with `tooLong`.
    EventStreamReply(BackendRequest request, int timeoutMs, qsizetype maxLineBytes,
                     GatewayFailure tooLong, std::shared_ptr<CancellationToken> cancellation);
    ~EventStreamReply();
    EventStreamReply(const EventStreamReply &) = delete;
    EventStreamReply &operator=(const EventStreamReply &) = delete;

    // Sends the request and waits for the reply head. Any status but exactly
    // 200 fails with the gateway's error read from the body's first 16000
    // bytes.
    [[nodiscard]] QCoro::Task<std::expected<void, RequestError>> begin();
    // The next line of the body, valid until the next call; no value at the
    // end of the body.
    [[nodiscard]] QCoro::Task<std::expected<std::optional<StreamLine>, RequestError>> nextLine();

private:
    QCoro::Task<QByteArray> readErrorBody();
    [[nodiscard]] std::optional<RequestError> endError() const;
    bool headArrived() const;

    BackendRequest m_request;
    GatewayFailure m_tooLong;
    std::shared_ptr<CancellationToken> m_cancellation;
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> m_network;
    QPointer<QNetworkReply> m_reply;
    SseLineReader m_lines;
    bool m_bodyEnded = false;
    Gate m_changed { Gate::Resumption::queued };
};
