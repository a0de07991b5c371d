#pragma once

#include "store/StoreError.h"

#include <QByteArray>

#include <expected>

// The 256-bit key that seals one owner's files. It is made from the system's
// secure random source and kept nowhere but in the keyring.
class ContentKey {
public:
    static constexpr qsizetype size = 32;

    [[nodiscard]] static std::expected<ContentKey, StoreError> generate();
    // Takes stored key bytes as they are; anything but 32 bytes is refused
    // rather than stretched or cut, since it cannot be the key that sealed the
    // files.
    [[nodiscard]] static std::expected<ContentKey, StoreError> fromBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }

private:
    explicit ContentKey(QByteArray bytes);

    QByteArray m_bytes;
};
