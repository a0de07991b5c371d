#include "store/StoreFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr auto ownerFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::unexpected<StoreError> failure(const QString &what, const QString &path,
                                    const QString &reason = {})
{
    QString text = what.arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return std::unexpected(StoreError { StoreErrorKind::fileSystem, text });
}

} // namespace

namespace StoreFolder {

std::expected<void, StoreError> create(const QString &path)
{
    QStringList missing;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, ownerFolder) && !QFileInfo(folder).isDir())
            return failure(QStringLiteral("The folder %1 could not be created"), folder);
    }
    if (!QFileInfo(path).isDir())
        return failure(QStringLiteral("%1 is not a folder"), path);
    return {};
}

std::expected<void, StoreError> writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("The file %1 could not be written"), path,
                       file.errorString());
    // Set on the file written aside, so the new file is never readable by
    // others, not even for a moment, whatever the umask or the old file's mode.
    if (!file.setPermissions(ownerFile)) {
        file.cancelWriting();
        return failure(QStringLiteral("The permissions of %1 could not be set"), path,
                       file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return failure(QStringLiteral("The file %1 could not be written"), path,
                       file.errorString());
    }
    if (!file.commit())
        return failure(QStringLiteral("The file %1 could not be written"), path,
                       file.errorString());
    return {};
}

std::expected<QByteArray, StoreError> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("The file %1 could not be read"), path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("The file %1 could not be read"), path, file.errorString());
    return bytes;
}

std::expected<QStringList, StoreError> entries(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return failure(QStringLiteral("The folder %1 could not be listed"), path,
                       QStringLiteral("it does not exist"));
    if (!QFileInfo(path).isReadable())
        return failure(QStringLiteral("The folder %1 could not be listed"), path,
                       QStringLiteral("permission denied"));
    QStringList names;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return names;
}

std::expected<void, StoreError> removeFileIfPresent(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return {};
    if (!file.remove())
        return failure(QStringLiteral("The file %1 could not be removed"), path,
                       file.errorString());
    return {};
}

std::expected<void, StoreError> removeTree(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return failure(QStringLiteral("The folder %1 could not be removed"), path,
                       QStringLiteral("it does not exist"));
    if (!QDir(path).removeRecursively())
        return failure(QStringLiteral("The folder %1 could not be removed"), path);
    return {};
}

} // namespace StoreFolder
