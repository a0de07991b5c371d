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

class Clock;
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
//
// Every wait has one bound on `clock`, however the bytes trickle in: the
// reply head, each whole line and an error body must each arrive within
// `timeoutSeconds`, else the call fails with the timeout error.
class EventStreamReply {
public:
    // A line longer than `maxLineBytes` fails with `tooLong`.
    EventStreamReply(BackendRequest request, Clock &clock, double timeoutSeconds,
                     qsizetype maxLineBytes, GatewayFailure tooLong,
                     std::shared_ptr<CancellationToken> cancellation);
    ~EventStreamReply();
    EventStreamReply(const EventStreamReply &) = delete;
    EventStreamReply &operator=(const EventStreamReply &) = delete;

    // Sends the request and waits for the reply head. Any status but exactly
    // 200 fails with the gateway's error read from the body's first 16000
    // bytes; the rest of such a body is not waited for.
    [[nodiscard]] QCoro::Task<std::expected<void, RequestError>> begin();
    // The next line of the body, valid until the next call; no value at the
    // end of the body.
    [[nodiscard]] QCoro::Task<std::expected<std::optional<StreamLine>, RequestError>> nextLine();

private:
    // What the waits share with the watch of their deadline, which may
    // outlive the reply until the deadline falls due.
    struct Waits {
        Gate changed { Gate::Resumption::queued };
        // On the clock's continuous time.
        double due = 0;
        bool watching = false;
        bool expired = false;
        bool ended = false;
    };

    // The error of a reply with a status other than 200, from the first
    // 16000 bytes of its body.
    QCoro::Task<RequestError> failedReply();
    [[nodiscard]] std::optional<RequestError> endError() const;
    bool headArrived() const;
    // The next wait may last the whole timeout again.
    void restartDeadline();
    bool waitOver() const;
    static QCoro::Task<> watchDeadline(Clock &clock, std::shared_ptr<Waits> waits);

    BackendRequest m_request;
    Clock &m_clock;
    double m_timeoutSeconds;
    GatewayFailure m_tooLong;
    std::shared_ptr<CancellationToken> m_cancellation;
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> m_network;
    QPointer<QNetworkReply> m_reply;
    SseLineReader m_lines;
    bool m_bodyEnded = false;
    std::shared_ptr<Waits> m_waits;
};
