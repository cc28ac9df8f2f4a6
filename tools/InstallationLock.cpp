/*
 * Takes an exclusive flock on a configuration folder, opened as a directory descriptor. Within the
 * process, each absolute folder path has one shared descriptor, kept in a mutex-guarded table with
 * a holder count. The last holder's destructor closes that descriptor, which releases the lock.
 */
#include "tools/InstallationLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zedo {

namespace {

struct Held {
    int fd = -1;
    int holders = 0;
};

// Two descriptors of one folder in one process would lock each other out.
QMutex mutex;
QHash<QString, Held>& heldLocks() {
    static QHash<QString, Held> locks;
    return locks;
}

int lockFolder(const QString& folder, bool wait) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int rc = 0;
    do
        rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

InstallationLock::InstallationLock(const QString& folder, Wait wait)
    : m_folder(QFileInfo(folder).absoluteFilePath()) {
    const QMutexLocker locker(&mutex);
    Held& h = heldLocks()[m_folder];
    if (h.holders > 0) {
        // A second holder in this process joins the shared lock only if it is willing to wait;
        // with Wait::No it gets held() false, and the count is left unchanged.
        m_held = wait == Wait::UntilFree;
        h.holders += m_held ? 1 : 0;
        return;
    }
    h.fd = lockFolder(m_folder, wait == Wait::UntilFree);
    m_held = h.fd >= 0;
    if (m_held)
        h.holders = 1;
    else
        heldLocks().remove(m_folder);
}

InstallationLock::~InstallationLock() {
    if (!m_held)
        return;
    const QMutexLocker locker(&mutex);
    Held& h = heldLocks()[m_folder];
    if (--h.holders > 0)
        return;
    ::close(h.fd);
    heldLocks().remove(m_folder);
}

} // namespace zedo
