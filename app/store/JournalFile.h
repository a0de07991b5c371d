#pragma once

#include "store/StoreError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>

// The on-disk framing of an append-only journal: each entry is a 4-byte
// big-endian length followed by that many bytes. Appends are one write and a
// data sync, so an entry whose append returned survives a crash of the
// process; a crash during an append leaves at most one cut-off entry at the
// end, which readers recognise by its length.
namespace JournalFile {

// Larger entries are taken for damage rather than read into memory.
inline constexpr qsizetype maximumEntrySize = 16 * 1024 * 1024;

struct Contents {
    QList<QByteArray> entries;
    // Bytes up to the end of the last whole entry.
    qint64 wholeSize = 0;
    // Something follows the last whole entry: an entry cut off by a crash, or
    // a length no entry can have.
    bool torn = false;
};

QByteArray frame(const QByteArray &entry);

// The whole entries of the file in order. A missing file has none.
[[nodiscard]] std::expected<Contents, StoreError> read(const QString &path);

// Adds the framed bytes at the end of a file that is `size` bytes long (or
// creates it, owner-only, when `size` is 0) and syncs them to the disk. A
// failed append cuts the file back to `size`, so the next one starts on a
// whole entry.
[[nodiscard]] std::expected<void, StoreError> append(const QString &path, qint64 size,
                                                     const QByteArray &framed);

// Cuts the file back to its first `size` bytes.
[[nodiscard]] std::expected<void, StoreError> truncate(const QString &path, qint64 size);

} // namespace JournalFile
