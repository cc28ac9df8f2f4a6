/*
 * Implements StagedFiles on POSIX calls. stage reserves a uniquely named empty file and a backup
 * name beside each target, naming both in the journal before the file exists. commit notes which
 * targets exist and records the placing phase, and then place moves each staged file over its
 * target after keeping the old one aside and syncing. Any failure calls revert, which hands the
 * file list and the current phase to StagingJournal::rollBack; finish hands the list to
 * StagingJournal::complete. Both end in done, which removes the journal, releases the installation
 * lock and resets the phase to staging.
 */
#include "tools/StagedFiles.h"

#include "tools/InstallationLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zedo {

namespace {

// Converts a path to the file system's byte encoding for the POSIX calls below.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

bool present(const QString& path) {
    struct stat st {};
    // lstat, so a dangling symbolic link still counts as present and its name is not reused.
    return ::lstat(encoded(path).constData(), &st) == 0;
}

QString randomSuffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s += QChar(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return s;
}

bool createEmpty(const QString& path) {
    // O_EXCL makes creation fail if the name appeared after present() checked it, so an existing
    // file is never taken over.
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// What is placed must be on the disk before its name is: otherwise a power cut
// could leave the new name on an empty file.
bool syncFile(const QString& path) {
    // Opened read-only so the same call can fsync a folder as well, which syncFolderOf relies on.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFolderOf(const QString& path) {
    // Syncing the folder makes a new link, rename or removal within it last.
    return syncFile(QFileInfo(path).absolutePath());
}

bool copyContents(const QString& source, const QString& destination) {
    QFile in(source);
    QFile out(destination);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Copies in 1 MiB blocks; a read error or a short write ends the copy as a failure.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(block.constData(), n) != n)
            return false;
    }
    if (!out.flush())
        return false;
    out.close();
    // close() flushes again, and a failure there shows up in error().
    return out.error() == QFileDevice::NoError;
}

// The replaced file kept under a second name while the new one takes its name: a
// second link to it, or a copy where the file system has no links.
bool keepAside(const QString& target, const QString& backup) {
    ::unlink(encoded(backup).constData());
    if (::link(encoded(target).constData(), encoded(backup).constData()) == 0)
        return true;
    // A link shares the target's data; a copy is new data and must be synced itself. A half-made
    // copy is removed.
    if (!copyContents(target, backup) || !syncFile(backup)) {
        ::unlink(encoded(backup).constData());
        return false;
    }
    // The copy gets the target's permission bits, so a revert that renames it back restores them
    // too.
    QFile::setPermissions(backup, QFile::permissions(target));
    return true;
}

} // namespace

StagedFiles::StagedFiles(const QString& commitPoint) : m_commitPoint(commitPoint) {}

StagedFiles::~StagedFiles() {
    // An object dropped without finish() undoes everything: staged files are removed and placed
    // ones reverted.
    revert();
}

bool StagedFiles::sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    // stat follows links, so a symbolic link to the target counts as the same file; a path that
    // cannot be stat'ed makes the answer false.
    return ::stat(encoded(a).constData(), &sa) == 0 && ::stat(encoded(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool StagedFiles::record(StagingJournal::Phase phase) {
    // Without a commit point no journal or lock is used, and recording always succeeds.
    if (m_commitPoint.isEmpty())
        return true;
    if (!m_journal) {
        // Another command changing the installation is waited for.
        m_lock = std::make_unique<InstallationLock>(QFileInfo(m_commitPoint).absolutePath(),
                                                    InstallationLock::Wait::UntilFree);
        m_journal.emplace(m_commitPoint);
    }
    if (m_journal->write(phase, m_files))
        return true;
    m_error = m_journal->error();
    return false;
}

QString StagedFiles::stage(const QString& target) {
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = QStringLiteral("%1: не удалось создать папку").arg(info.absolutePath());
        return {};
    }
    const QString path = info.absoluteFilePath();
    StagedFile f{path, {}, {}, false, false};
    // Up to 100 random suffixes are tried until neither name exists; both share one suffix, as in
    // page.html.new-aB3xY9 and page.html.old-aB3xY9.
    for (int attempt = 0; attempt < 100 && f.staged.isEmpty(); ++attempt) {
        const QString suffix = randomSuffix();
        f.staged = path + QStringLiteral(".new-") + suffix;
        f.backup = path + QStringLiteral(".old-") + suffix;
        if (present(f.staged) || present(f.backup))
            f.staged.clear();
    }
    if (f.staged.isEmpty()) {
        m_error = QStringLiteral("%1: не удалось создать временный файл").arg(path);
        return {};
    }
    // The journal names the file before it exists, so that a kill leaves none unnamed.
    m_files.push_back(f);
    // If the journal cannot be written, the entry is dropped again so that m_files matches what
    // was recorded.
    if (!record(m_phase)) {
        m_files.pop_back();
        return {};
    }
    if (!createEmpty(f.staged)) {
        // The entry is dropped and m_error names the target.
        m_files.pop_back();
        m_error = QStringLiteral("%1: не удалось создать временный файл").arg(path);
        return {};
    }
    return f.staged;
}

bool StagedFiles::stageCopy(const QString& source, const QString& target) {
    if (sameFile(source, target))
        return true;
    const QString staged = stage(target);
    if (staged.isEmpty())
        return false;
    if (!copyContents(source, staged)) {
        m_error = QStringLiteral("%1: не удалось скопировать в %2").arg(source, target);
        return false;
    }
    // As a plain copy would: the page is readable by whoever could read the source.
    QFile::setPermissions(staged, QFile::permissions(source));
    return true;
}

bool StagedFiles::place(StagedFile& f) {
    // The old file is kept aside first, and the staged data and the backup's folder are synced
    // before the rename, so the target's name moves to data already on disk.
    if (f.existed && !keepAside(f.target, f.backup)) {
        m_error = QStringLiteral("%1: не удалось сохранить прежний файл").arg(f.target);
        return false;
    }
    if (!syncFile(f.staged) || (f.existed && !syncFolderOf(f.backup))) {
        m_error = QStringLiteral("%1: не удалось сбросить на диск").arg(f.staged);
        return false;
    }
    if (std::rename(encoded(f.staged).constData(), encoded(f.target).constData()) != 0) {
        m_error = QStringLiteral("%1: не удалось записать файл").arg(f.target);
        return false;
    }
    // Set as soon as the rename succeeds, even if the folder sync below fails, because the target
    // already holds the new file.
    f.placed = true;
    if (!syncFolderOf(f.target)) {
        m_error = QStringLiteral("%1: не удалось сбросить папку на диск").arg(f.target);
        return false;
    }
    return true;
}

bool StagedFiles::commit() {
    if (m_files.empty())
        return true;
    // existed is judged now rather than at stage time, and is written with the placing phase so
    // recovery knows whether to restore a target or remove it.
    for (StagedFile& f : m_files)
        f.existed = present(f.target);
    if (!record(StagingJournal::Phase::Placing)) {
        revert();
        return false;
    }
    // The phase advances only after the journal says placing; a revert before this point just
    // removes staged files.
    m_phase = StagingJournal::Phase::Placing;
    for (StagedFile& f : m_files) {
        if (!place(f)) {
            revert();
            return false;
        }
    }
    return true;
}

void StagedFiles::revert() {
    // rollBack runs with the phase reached; in the staging phase it only deletes staged files and
    // their part files.
    StagingJournal::rollBack(m_phase, m_files);
    done();
}

void StagedFiles::finish() {
    StagingJournal::complete(m_files);
    done();
}

void StagedFiles::done() {
    m_files.clear();
    if (m_journal)
        m_journal->remove();
    m_journal.reset();
    m_lock.reset();
    // Resetting the phase lets the same object stage a new set of files.
    m_phase = StagingJournal::Phase::Staging;
}

} // namespace zedo
