#pragma once

#include "store/ContentKey.h"
#include "store/StoreError.h"

#include <QByteArray>
#include <QByteArrayView>

#include <expected>

// AES-256-GCM in the store's file layout: a 12-byte random nonce, the
// ciphertext (as long as the plaintext), then the 16-byte tag. The associated
// data are authenticated but not stored.
namespace SealedBox {

inline constexpr qsizetype nonceSize = 12;
inline constexpr qsizetype tagSize = 16;
inline constexpr qsizetype overhead = nonceSize + tagSize;

// Seals under a fresh random nonce, so sealing the same bytes twice gives
// different results.
[[nodiscard]] std::expected<QByteArray, StoreError>
seal(const ContentKey &key, QByteArrayView plaintext, QByteArrayView associatedData);

// Fails on anything that is not exactly what `seal` made with this key and
// these associated data.
[[nodiscard]] std::expected<QByteArray, StoreError>
open(const ContentKey &key, QByteArrayView sealed, QByteArrayView associatedData);

} // namespace SealedBox
