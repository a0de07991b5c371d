#pragma once

#include "store/StoreError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>

// The file system work of the store, owner-only throughout. Paths are built by
// the caller from a hash, a parsed identifier or a fixed name, never from
// outside text.
namespace StoreFolder {

// Creates the folder and every missing folder above it with permissions 700;
// a folder that already exists is accepted as it is, once it can be read.
[[nodiscard]] std::expected<void, StoreError> create(const QString &path);

// The error of a failed write of `path`: a full disk (or a used-up quota) is
// named as such, since the user can act on it; `what` holds %1 for the path.
StoreError writeFailure(const QString &what, const QString &path, int error);

// Writes aside and moves into place, so a reader sees the whole old file or
// the whole new one; the file is owner-only before it appears.
[[nodiscard]] std::expected<void, StoreError> writeAtomically(const QString &path,
                                                              const QByteArray &bytes);

[[nodiscard]] std::expected<QByteArray, StoreError> read(const QString &path);

// Every entry of the folder (hidden ones included, not recursive), by name.
[[nodiscard]] std::expected<QStringList, StoreError> entries(const QString &path);

// Removes a file that exists; a missing file is no error.
[[nodiscard]] std::expected<void, StoreError> removeFileIfPresent(const QString &path);

// Removes the folder with everything in it; a folder that is already gone is
// an error.
[[nodiscard]] std::expected<void, StoreError> removeTree(const QString &path);

} // namespace StoreFolder
