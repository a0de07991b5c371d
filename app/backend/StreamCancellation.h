#pragma once

#include <QNetworkReply>
#include <QPointer>

// Cancels one answer stream from outside the call: aborts its reply, and the
// call ends with the cancellation error before it handles another line, so
// nothing of a cancelled request reaches its callbacks afterwards.
class StreamCancellation {
public:
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // The reply to abort on cancel(); aborted at once when the stream was
    // already cancelled.
    void watch(QNetworkReply *reply);

private:
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
};
