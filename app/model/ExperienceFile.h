#pragma once

#include <QString>

#include <expected>

// Reads the plain-text file chosen for the profile's experience.
namespace ExperienceFile {

inline constexpr qint64 sizeLimit = 100'000;

// Regular files of at most `sizeLimit` bytes of valid UTF-8 only; never reads
// more than one byte past the limit. Fails with a description the user can
// read.
[[nodiscard]] std::expected<QString, QString> read(const QString &path);

} // namespace ExperienceFile
