/*
 * Gives the two ways to obtain a content key, fresh random bytes or stored ones. The private
 * constructor checks nothing, so generate and fromBytes must each ensure the 32 bytes.
 */
#include "store/ContentKey.h"

#include <openssl/rand.h>

#include <utility>

ContentKey::ContentKey(QByteArray bytes) : m_bytes(std::move(bytes)) { }

std::expected<ContentKey, StoreError> ContentKey::generate()
{
    QByteArray bytes(size, '\0');
    // RAND_bytes returns 1 only on success; on any other result the buffer is dropped, so its zero
    // filling never becomes a key.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), static_cast<int>(size)) != 1) {
        return std::unexpected(StoreError { StoreErrorKind::writeUnknown,
                                            QStringLiteral("The secure random source failed.") });
    }
    return ContentKey(std::move(bytes));
}

std::expected<ContentKey, StoreError> ContentKey::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() != size) {
        return std::unexpected(StoreError {
            StoreErrorKind::invalidKey,
            QStringLiteral("The content key in the keyring is %1 bytes long instead of 32.")
                .arg(bytes.size()) });
    }
    return ContentKey(bytes);
}
