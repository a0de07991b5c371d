#include "store/StoreFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// 0 when the path can be looked up, otherwise why not.
int statusError(const QString &path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? 0 : errno;
}

std::unexpected<StoreError> unreadable(const QString &folder, int error)
{
    return failure(QStringLiteral("The folder %1 exists but cannot be read"), folder,
                   QString::fromLocal8Bit(std::strerror(error)));
}

StoreError diskFull(const QString &path)
{
    return { StoreErrorKind::diskFull,
             QStringLiteral("The disk is full: %1 could not be written.")
                 .arg(QDir::toNativeSeparators(path)) };
}

} // namespace

namespace StoreFolder {

StoreError writeFailure(const QString &what, const QString &path, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return diskFull(path);
    return failure(what, path, QString::fromLocal8Bit(std::strerror(error))).error();
}

std::expected<void, StoreError> create(const QString &path)
{
    // A folder that exists but may not be looked into hides what is in it:
    // its entries then look missing, and creating them fails for a reason the
    // user would never guess from "could not be created".
    QStringList missing;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    int hidden = 0;
    for (;;) {
        const int error = statusError(current);
        if (error == 0)
            break;
        if (error != ENOENT && hidden == 0)
            hidden = error;
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    if (hidden != 0)
        return unreadable(current, hidden);
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, ownerFolder) && !QFileInfo(folder).isDir())
            return failure(QStringLiteral("The folder %1 could not be created"), folder);
    }
    if (!QFileInfo(path).isDir())
        return failure(QStringLiteral("%1 is not a folder"), path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return unreadable(path, errno);
    ::close(fd);
    return {};
}

std::expected<void, StoreError> writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so every failed write is seen here: a buffered one that
    // fails only when commit flushes it still gets moved into place, empty,
    // over the good file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(QStringLiteral("The file %1 could not be written"), path,
                       file.errorString());
    // Set on the file written aside, so the new file is never readable by
    // others, not even for a moment, whatever the umask or the old file's mode.
    if (!file.setPermissions(ownerFile)) {
        file.cancelWriting();
        return failure(QStringLiteral("The permissions of %1 could not be set"), path,
                       file.errorString());
    }
    // A write can stop short without an error when the disk fills up; the
    // next one then reports why.
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            // Read before cancelWriting, which puts its own text in their place.
            const bool full = file.error() == QFileDevice::ResourceError;
            const QString reason = file.errorString();
            file.cancelWriting();
            if (full)
                return std::unexpected(diskFull(path));
            return failure(QStringLiteral("The file %1 could not be written"), path, reason);
        }
        written += count;
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::ResourceError)
            return std::unexpected(diskFull(path));
        return failure(QStringLiteral("The file %1 could not be written"), path,
                       file.errorString());
    }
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
