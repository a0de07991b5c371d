/*
 * Turns a session record into export bytes and stores bytes on disk as two separate steps, so the
 * format matters only to the first. Both report a failure as text in the returned expected.
 */
#include "RecordExport.h"

#include "Exporter.h"
#include "UuidText.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace RecordExport {

QString suggestedFileName(const SessionRecord &record, const QString &format)
{
    return QStringLiteral("Tesrano-") + uuidText(record.id).left(8) + QLatin1Char('.') + format;
}

std::expected<QByteArray, QString> bytes(const SessionRecord &record, const QString &format)
{
    if (format == QStringLiteral("json")) {
        const auto json = record.toJson();
        if (!json)
            return std::unexpected(json.error().message());
        // QJsonObject keeps its keys sorted, at every level.
        return QJsonDocument(*json).toJson(QJsonDocument::Indented);
    }
    if (format == QStringLiteral("srt"))
        return Exporter::srt(record.transcript).toUtf8();
    return Exporter::markdown(record).toUtf8();
}

std::expected<void, QString> write(const QString &path, const QByteArray &bytes,
                                   bool replaceConfirmed)
{
    // Checked before anything is opened, so a refusal leaves the existing file untouched.
    if (QFileInfo::exists(path) && !replaceConfirmed)
        return std::unexpected(QStringLiteral("“%1” already exists and was not replaced.")
                                   .arg(QFileInfo(path).fileName()));
    // QSaveFile fills a temporary file and renames it over path in commit(), so an early return
    // below leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    // Narrowed before the first byte goes in, not once the content is already there.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size())
        return std::unexpected(file.errorString());
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace RecordExport
