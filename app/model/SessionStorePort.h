#pragma once

#include "SessionRecord.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <expected>

// The open encrypted store of one account. It serialises its own work.
class SessionStorePort {
public:
    virtual ~SessionStorePort() = default;

    // Seals the record and replaces its earlier file; fails with a
    // description the user can read.
    virtual QCoro::Task<std::expected<void, QString>> save(SessionRecord record) = 0;
};
