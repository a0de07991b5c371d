// A disk that fills up: a small tmpfs mounted over a test's folder, so writes
// meet the file system's own "no space left" rather than a stand-in for it.
#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/mount.h>

class SmallDisk {
public:
    // Mounts it; mounted() tells whether this machine let it (it needs the
    // right to mount).
    explicit SmallDisk(QString folder) : m_folder(std::move(folder))
    {
        m_mounted = ::mount("tesrano-full-disk", QFile::encodeName(m_folder).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, "size=512k,mode=0700")
            == 0;
        if (!m_mounted)
            m_failure = std::strerror(errno);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    ~SmallDisk() { unmount(); }

    bool mounted() const { return m_mounted; }
    // Why the mount was refused, for the skip message.
    std::string failure() const { return m_failure; }

    void unmount()
    {
        if (!m_mounted)
            return;
        m_mounted = false;
        EXPECT_EQ(::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH), 0);
    }

    // Writes a filler until not one more byte fits.
    void fill() const
    {
        QFile filler(fillerPath());
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        for (qsizetype chunk = 64 * 1024; chunk > 0; chunk /= 2) {
            const QByteArray bytes(chunk, 'f');
            while (filler.write(bytes) == chunk) { }
        }
    }

    void free() const { ASSERT_TRUE(QFile::remove(fillerPath())); }

private:
    QString fillerPath() const { return m_folder + QStringLiteral("/filler"); }

    QString m_folder;
    bool m_mounted = false;
    std::string m_failure;
};

// Mounts a small disk over `folder` into `disk`, or marks the running test
// skipped when this machine does not let it mount one.
inline void mountOrSkip(std::optional<SmallDisk> &disk, const QString &folder)
{
    disk.emplace(folder);
    if (!disk->mounted())
        GTEST_SKIP() << "a small tmpfs could not be mounted here (" << disk->failure()
                     << "); the full-disk case needs one";
}
