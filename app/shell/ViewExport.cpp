/*
 * Asks where to save, then writes a picture and its JSON diagnostics as two separate files. run
 * settles both questions, the place and the replacement of an existing JSON file, before it writes
 * anything. After that a failure no longer stops it: png reports one by an empty array,
 * writeAtomically by an error text, and run joins what it collected into one message, a line for
 * each.
 */
#include "shell/ViewExport.h"

#include "model/FileDialogPort.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Empty when written; else why not.
QString writeAtomically(const QString &path, const QByteArray &data)
{
    // QSaveFile collects the data in a temporary file; returning before commit discards it and
    // leaves an older file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size() || !file.commit())
        return file.errorString();
    return {};
}

QByteArray png(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return data;
}

} // namespace

QString ViewExport::diagnosticsPath(const QString &imagePath)
{
    const QFileInfo info(imagePath);
    // completeBaseName drops only the last suffix, so "a.b.png" gives "a.b.json".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".json"));
}

std::expected<void, QString> ViewExport::run(const QImage &image, const Prompts &prompts,
                                             const std::function<ViewDiagnostics()> &diagnostics)
{
    const std::optional<SaveLocation> location = prompts.dialogs.chooseSaveLocation(proposedName());
    if (!location || location->path.isEmpty())
        return {};
    const QString jsonPath = diagnosticsPath(location->path);
    if (QFileInfo::exists(jsonPath) && !prompts.confirmReplace(jsonPath))
        return {};

    QStringList failures;
    const QByteArray imageData = png(image);
    if (imageData.isEmpty()) {
        failures << QStringLiteral("The picture could not be encoded as PNG.");
    } else if (const QString error = writeAtomically(location->path, imageData); !error.isEmpty()) {
        failures << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(location->path), error);
    }
    // Runs even when the picture failed, since the diagnostics are of use on their own.
    if (const QString error = writeAtomically(jsonPath, diagnostics().toJson()); !error.isEmpty())
        failures << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(jsonPath), error);

    if (!failures.isEmpty())
        return std::unexpected(failures.join(QLatin1Char('\n')));
    return {};
}
