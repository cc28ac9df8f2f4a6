/*
 * Bind-mounts one folder onto another for the object's lifetime, remounting it read-only when
 * asked, and detaches it on destruction.
 */
#include "support/BindMount.h"

#include <QFile>
#include <sys/mount.h>
#include <unistd.h>

BindMount::BindMount(const QString& folder, const QString& on, bool readOnly) : m_on(on) {
    const QByteArray from = QFile::encodeName(folder), to = QFile::encodeName(on);
    m_mounted = ::geteuid() == 0 && ::mount(from, to, nullptr, MS_BIND, nullptr) == 0;
    // A bind mount only becomes read-only through a second remount; if that fails it is detached,
    // so no writable mount is left.
    if (m_mounted && readOnly &&
        ::mount(nullptr, to, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ::umount2(to, MNT_DETACH);
        m_mounted = false;
    }
}

BindMount::~BindMount() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_on).constData(), MNT_DETACH);
}
