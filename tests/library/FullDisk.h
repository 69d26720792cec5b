#pragma once

#include "app/FileReplace.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small file system that can be filled up: a tmpfs mounted on a folder (tests run as root).
// Where mounting is not allowed, fill() makes the file writer fail as a full disk does instead,
// so the same callers are driven either way.
class FullDisk {
public:
    explicit FullDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k,mode=0700") == 0;
    }
    ~FullDisk()
    {
        app::failFileWritesForTest(0);
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &folder() const { return m_folder; }
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Takes every free block; from here on a write that needs one fails with ENOSPC.
    bool fill()
    {
        if (!m_mounted) {
            app::failFileWritesForTest(ENOSPC);
            return true;
        }
        const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        bool full = false;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
            if (n < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
        // The last page may still take a few bytes: fill it byte by byte.
        while (full && ::write(fd, "x", 1) == 1) {
        }
        ::close(fd);
        return full;
    }

    // Gives the space back.
    void release()
    {
        app::failFileWritesForTest(0);
        QFile::remove(path(QStringLiteral(".filler")));
    }

private:
    QString m_folder;
    bool m_mounted = false;
};
