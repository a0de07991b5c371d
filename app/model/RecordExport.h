#pragma once

#include "SessionRecord.h"

#include <QByteArray>
#include <QString>

#include <expected>

// The export files of a session record.
namespace RecordExport {

// "Tesrano-", the first 8 characters of the record's id and the format.
QString suggestedFileName(const SessionRecord &record, const QString &format);

// "json": the record's stored form, pretty-printed with sorted keys; "srt":
// the final segments as subtitles; anything else: the Markdown text.
[[nodiscard]] std::expected<QByteArray, QString> bytes(const SessionRecord &record,
                                                       const QString &format);

// Writes atomically with owner-only permissions. An existing file is
// replaced only when `replaceConfirmed`.
[[nodiscard]] std::expected<void, QString> write(const QString &path, const QByteArray &bytes,
                                                 bool replaceConfirmed);

} // namespace RecordExport
