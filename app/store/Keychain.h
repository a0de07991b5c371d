#pragma once

#include "store/KeychainError.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <optional>

// The bytes of one item. A struct rather than a bare QByteArray: a task result
// that a null pointer converts to does not compile with the coroutine library
// and this compiler.
struct KeychainValue {
    QByteArray bytes;
    friend bool operator==(const KeychainValue &, const KeychainValue &) = default;
};

// Small secrets of the app (credentials, a sign-in under way, content keys) as
// items of the Secret Service, one item per account text under one service.
// Values are stored as given; callers encode and decode them. There is no
// fallback to a file: a missing or locked keyring is an error value.
//
// The calls are asynchronous on D-Bus and may be awaited on any thread with a
// Qt event loop; the work itself always runs on the main thread, so a worker
// thread's call completes only while the main thread runs its event loop.
class Keychain {
public:
    static QString defaultService();

    // Tests pass a service of their own so they never touch the app's items.
    explicit Keychain(QString service = defaultService());

    const QString &service() const { return m_service; }

    // The item's bytes, or no value when there is no such item.
    [[nodiscard]] QCoro::Task<std::expected<std::optional<KeychainValue>, KeychainError>>
    read(QString account) const;

    // Afterwards the item holds exactly these bytes.
    [[nodiscard]] QCoro::Task<std::expected<void, KeychainError>> write(QByteArray data,
                                                                        QString account) const;

    // Afterwards no such item exists; a missing item is not an error.
    [[nodiscard]] QCoro::Task<std::expected<void, KeychainError>> remove(QString account) const;

private:
    QString m_service;
};
