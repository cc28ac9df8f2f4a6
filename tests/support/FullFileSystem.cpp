/*
 * Mounts a 64k tmpfs on the folder and detaches it when the object is destroyed. fill appends zero
 * blocks to a filler file until a write fails, and reports whether that failure was a full disk.
 */
#include "support/FullFileSystem.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

FullFileSystem::FullFileSystem(QString folder) : m_folder(std::move(folder)) {
    // Without root the mount is never tried and m_mounted stays false.
    m_mounted = ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(m_folder).constData(),
                                            "tmpfs", 0, "size=64k") == 0;
}

FullFileSystem::~FullFileSystem() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool FullFileSystem::fill() const {
    const QByteArray name = QFile::encodeName(m_folder + QStringLiteral("/filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char block[512] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    const int err = errno;
    ::close(fd);
    return err == ENOSPC;
}
