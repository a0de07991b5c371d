#pragma once

#include <QJsonValue>

// A decoded 2xx reply. A struct rather than a bare QJsonValue: a task result
// that a null pointer converts to does not compile with the coroutine library
// and this compiler.
struct JsonReply {
    QJsonValue value;
};
