/*
 * Replaces a file by way of a hidden temporary file beside it, and keeps a process-wide table of
 * injected failures for tests. Calls go open, then any number of writes, then finish, then commit.
 * write and finish need an open descriptor and commit needs m_finished; without it each fails with
 * EBADF, unless an earlier error is already recorded. Every failure goes through fail(), which
 * records the message and calls discard(), so the temporary file is closed and removed. writeFile
 * and copyFile chain these steps for one target.
 */
#include "platform/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zedo {

namespace {

// Per step: how many operations from now the injected failure waits; 0 for none.
std::array<int, 5> injected{};

bool injectedFailure(SafeFileWriter::Step step) {
    int& left = injected[std::size_t(step)];
    if (left == 0)
        return false;
    // Counts down to the failing operation. With nth = 3, the first two operations of the step
    // pass and the third fails with ENOSPC. The counter then rests at 0, so the failure fires
    // once.
    if (--left > 0)
        return false;
    errno = ENOSPC;
    return true;
}

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

void SafeFileWriter::injectFailure(Step step, int nth) {
    injected[std::size_t(step)] = nth;
}

void SafeFileWriter::clearInjectedFailures() {
    injected.fill(0);
}

SafeFileWriter::SafeFileWriter(QString path) : m_path(std::move(path)) {}

SafeFileWriter::~SafeFileWriter() {
    discard();
}

// Builds the message from the target path, the system text for err and the step that failed, then
// drops the temporary file. It returns false so that callers can return its result directly.
bool SafeFileWriter::fail(int err, const QString& what) {
    m_error = QStringLiteral("Не удалось записать файл %1: %2 (%3)")
                  .arg(QDir::toNativeSeparators(m_path), systemError(err), what);
    discard();
    return false;
}

bool SafeFileWriter::open() {
    discard();
    m_error.clear();
    m_finished = m_committed = false;
    const QFileInfo target(m_path);
    // The temporary file sits in the target's folder under the target's name with a leading dot,
    // so the final rename stays within that folder; /a/b.ini is written as /a/.b.ini.<8 hex
    // digits>.tmp.
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.fileName();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = QFile::encodeName(
            stem + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                 QChar(u'0')));
        // O_EXCL makes an existing name fail with EEXIST, which only leads to another random name;
        // any other error ends open() at once.
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = name;
            break;
        }
        if (errno != EEXIST)
            return fail(errno, QStringLiteral("создание временного файла"));
    }
    // All 100 names collided, so open fails as EEXIST.
    if (m_fd < 0)
        return fail(EEXIST, QStringLiteral("создание временного файла"));
    // The replacement keeps the access rights of the file it replaces.
    struct stat old {};
    // When the target does not exist yet, stat fails and the file keeps its creation mode, 0666
    // less the umask. An fchmod failure is ignored.
    if (::stat(QFile::encodeName(m_path).constData(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool SafeFileWriter::write(const QByteArray& bytes) {
    // With no open file, this counts as a new error only when none is recorded yet; otherwise the
    // first message is kept.
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(EBADF, QStringLiteral("запись")) : false;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A short write advances the pointer and loops for the rest; EINTR retries the same bytes.
        // An injected failure takes the error path with errno set to ENOSPC.
        const ssize_t n = injectedFailure(Step::Write) ? -1 : ::write(m_fd, p, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, QStringLiteral("запись"));
        }
        p += n;
        left -= n;
    }
    return true;
}

bool SafeFileWriter::finish() {
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(EBADF, QStringLiteral("запись")) : false;
    if (injectedFailure(Step::Sync) || ::fsync(m_fd) != 0)
        return fail(errno, QStringLiteral("сброс на диск"));
    // The member is cleared before close, so that a failed close does not lead discard() to close
    // the descriptor again; discard still removes the temporary file.
    const int fd = m_fd;
    m_fd = -1;
    // The injected failure is decided before the real close, so the real close still runs and
    // frees the descriptor.
    const bool injectedClose = injectedFailure(Step::Close);
    // The descriptor is released whatever close() reports.
    if (::close(fd) != 0 || injectedClose)
        return fail(injectedClose ? ENOSPC : errno, QStringLiteral("закрытие"));
    m_finished = true;
    return true;
}

bool SafeFileWriter::commit() {
    if (!m_finished)
        return m_error.isEmpty() ? fail(EBADF, QStringLiteral("замена")) : false;
    const QByteArray target = QFile::encodeName(m_path);
    // rename swaps the target in one step. On failure the old file stays in place and fail()
    // removes the temporary file.
    if (injectedFailure(Step::Rename) || std::rename(m_temporary.constData(), target.constData()))
        return fail(errno, QStringLiteral("замена прежнего файла"));
    // The temporary name is gone from here on, so a discard after a failed folder sync removes
    // nothing and the new file stays in place.
    m_temporary.clear();
    m_finished = false;
    m_committed = true;
    // The rename itself must reach the disk too.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && !injectedFailure(Step::SyncFolder) && ::fsync(fd) == 0;
    // errno is saved before close can change it, so the message names the failed open or fsync of
    // the folder.
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        return fail(err, QStringLiteral("сброс папки на диск"));
    return true;
}

// Closes and removes only what is still held, so the destructor and fail() may both call it in
// turn.
void SafeFileWriter::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    m_finished = false;
}

bool SafeFileWriter::writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    SafeFileWriter w(path);
    const bool ok = w.open() && w.write(bytes) && w.finish() && w.commit();
    if (!ok && error)
        *error = w.error();
    return ok;
}

bool SafeFileWriter::copyFile(const QString& from, const QString& to, QString* error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать файл %1: %2")
                         .arg(QDir::toNativeSeparators(from), source.errorString());
        return false;
    }
    SafeFileWriter w(to);
    bool ok = w.open();
    while (ok && !source.atEnd()) {
        // The file is copied in chunks of 1 << 20 = 1048576 bytes.
        const QByteArray chunk = source.read(1 << 20);
        // On a read error, returning here leaves the writer's destructor to remove the temporary
        // file.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("Не удалось прочитать файл %1: %2")
                             .arg(QDir::toNativeSeparators(from), source.errorString());
            return false;
        }
        ok = w.write(chunk);
    }
    ok = ok && w.finish() && w.commit();
    if (!ok && error)
        *error = w.error();
    return ok;
}

} // namespace zedo
