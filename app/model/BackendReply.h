#pragma once

#include <QJsonValue>

// A decoded 2xx reply of the backend. A struct rather than a bare QJsonValue,
// so an awaited std::expected of it compiles with the coroutine library.
struct BackendReply {
    QJsonValue value;
};
