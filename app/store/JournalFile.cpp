/*
 * Frames journal entries, appends them durably, reads them back and cuts off damaged ends. No
 * state is kept between calls, so the caller carries the file's size: read reports it as
 * wholeSize, truncate cuts a torn file back to it, and append needs it to know where the file
 * ended.
 */
#include "store/JournalFile.h"

#include "store/StoreFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype lengthSize = 4;

std::unexpected<StoreError> failure(const QString &what, const QString &path, int error)
{
    return std::unexpected(StoreFolder::writeFailure(what, path, error));
}

// Closes the descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor number twice, and the second close could hit a file
    // opened in between.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked for, so the loop goes on from where it stopped; a
        // call interrupted by a signal is simply repeated.
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A new file's name must reach the disk too, or a crash could lose the file
// with every entry synced into it.
int syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    if (::fsync(fd.get()) != 0)
        return errno;
    return 0;
}

} // namespace

namespace JournalFile {

QByteArray frame(const QByteArray &entry)
{
    QByteArray framed(lengthSize, Qt::Uninitialized);
    // The entry "abc" becomes the bytes 00 00 00 03 61 62 63. Entries must stay within
    // maximumEntrySize, since read takes a greater length for damage and stops there.
    qToBigEndian(quint32(entry.size()), framed.data());
    framed += entry;
    return framed;
}

std::expected<Contents, StoreError> read(const QString &path)
{
    // The wholeSize of 0 returned here is also what makes append create the file.
    if (!QFileInfo::exists(path))
        return Contents {};
    const auto bytes = StoreFolder::read(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    Contents contents;
    qsizetype offset = 0;
    while (offset < bytes->size()) {
        if (bytes->size() - offset < lengthSize) {
            contents.torn = true;
            break;
        }
        const qsizetype length = qFromBigEndian<quint32>(bytes->constData() + offset);
        // In a 20-byte file whose first entry holds 3 bytes, the second starts at offset 7. If its
        // length says 10, only 20 - 7 - 4 = 9 bytes follow, so the file is torn and wholeSize
        // stays 7. A length of 0 is a valid, empty entry.
        if (length > maximumEntrySize || bytes->size() - offset - lengthSize < length) {
            contents.torn = true;
            break;
        }
        contents.entries.append(bytes->mid(offset + lengthSize, length));
        offset += lengthSize + length;
    }
    contents.wholeSize = offset;
    return contents;
}

std::expected<void, StoreError> append(const QString &path, qint64 size, const QByteArray &framed)
{
    const QByteArray name = QFile::encodeName(path);
    // O_CREAT is given only for size 0, so a journal that should have content but has vanished is
    // an error, not a silent new start.
    const bool creating = size == 0;
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (creating ? O_CREAT : 0);
    const Descriptor fd(::open(name.constData(), flags, 0600));
    if (fd.get() < 0)
        return failure(QStringLiteral("The file %1 could not be written"), path, errno);
    // Keeps the errno of the step that failed, because the unlink or ftruncate below may overwrite
    // it.
    int error = 0;
    if (!writeAll(fd.get(), framed) || ::fdatasync(fd.get()) != 0)
        error = errno;
    else if (creating)
        error = syncFolderOf(path);
    if (error == 0)
        return {};
    // Leaves no partial entry behind for the next append to build on, and no
    // empty journal.
    if (creating)
        (void)::unlink(name.constData());
    else
        (void)::ftruncate(fd.get(), size);
    return failure(QStringLiteral("The file %1 could not be written"), path, error);
}

std::expected<void, StoreError> truncate(const QString &path, qint64 size)
{
    // The size must not exceed the file's length: truncate would then extend it with zero bytes,
    // and read takes four of those for an empty entry.
    if (::truncate(QFile::encodeName(path).constData(), size) != 0)
        return failure(QStringLiteral("The file %1 could not be cut back"), path, errno);
    return {};
}

} // namespace JournalFile
