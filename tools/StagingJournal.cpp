/*
 * Keeps the on-disk journal of a staged change and finishes or undoes one. write turns the phase,
 * the settings file's identity and each file's existed flag and three percent-encoded paths into
 * text, written through SafeFileWriter; parse reads the same layout back. rollBack and complete
 * act on a file list, either from a live StagedFiles or from recover. On the next command, recover
 * chooses between them by the phase and by whether the settings file was replaced since the
 * journal was written. Folders are synced after each cleanup so the removals and renames last.
 */
#include "tools/StagingJournal.h"

#include "platform/SafeFileWriter.h"
#include "tools/InstallationLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zedo {

namespace {

// First line of every journal; parse refuses a file whose first line differs.
constexpr char kMagic[] = "zedo-staged-files 1";

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

bool present(const QString& path) {
    struct stat st {};
    // An empty path counts as absent, so names never filled in are skipped.
    return !path.isEmpty() && ::lstat(encoded(path).constData(), &st) == 0;
}

void removeFile(const QString& path) {
    if (!path.isEmpty())
        ::unlink(encoded(path).constData());
}

// A builder fills a staged file through a file of its own beside it.
QString partOf(const StagedFile& f) {
    // Example: for staged a.new-abc123 the part file is a.new-abc123.part.
    return f.staged + QStringLiteral(".part");
}

// The settings file as it is now: a save replaces it by another file.
QByteArray identity(const QString& path) {
    struct stat st {};
    // Device and inode as text, such as 2049:131075; "-" when the file cannot be stat'ed.
    if (::stat(encoded(path).constData(), &st) != 0)
        return "-";
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

// Each target folder is synced once, however many files share it; failures to open or sync are not
// reported.
void syncFolders(const std::vector<StagedFile>& files) {
    QSet<QString> done;
    for (const StagedFile& f : files) {
        const QString folder = QFileInfo(f.target).absolutePath();
        if (done.contains(folder))
            continue;
        done.insert(folder);
        const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

QString journalPath(const QString& commitPoint) {
    return commitPoint + QStringLiteral(".journal");
}

// What parse gets back from a journal; settings holds the identity text recorded by write.
struct Recorded {
    StagingJournal::Phase phase = StagingJournal::Phase::Staging;
    QByteArray settings;
    std::vector<StagedFile> files;
};

bool parse(const QByteArray& text, Recorded& r) {
    const QList<QByteArray> lines = text.split('\n');
    // Three header lines are required; any phase line other than "phase placing" reads as staging.
    if (lines.size() < 3 || lines[0] != kMagic || !lines[1].startsWith("phase ") ||
        !lines[2].startsWith("settings "))
        return false;
    r.phase = lines[1] == "phase placing" ? StagingJournal::Phase::Placing
                                          : StagingJournal::Phase::Staging;
    // mid(9) skips "settings " and its nine characters.
    r.settings = lines[2].mid(9);
    for (qsizetype i = 3; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> f = lines[i].split(' ');
        // A file line is "file", the existed flag 1 or 0, then target, staged and backup.
        // Percent-encoding keeps spaces in paths from splitting a field. placed is always read
        // back as false.
        if (f.size() != 5 || f[0] != "file")
            return false;
        const auto path = [](const QByteArray& p) {
            return QFile::decodeName(QByteArray::fromPercentEncoding(p));
        };
        r.files.push_back({path(f[2]), path(f[3]), path(f[4]), f[1] == "1", false});
    }
    return true;
}

} // namespace

StagingJournal::StagingJournal(QString commitPoint)
    : m_commitPoint(std::move(commitPoint)), m_path(journalPath(m_commitPoint)) {}

bool StagingJournal::write(Phase phase, const std::vector<StagedFile>& files) {
    QByteArray text = kMagic;
    text += phase == Phase::Placing ? "\nphase placing\n" : "\nphase staging\n";
    text += "settings " + identity(m_commitPoint) + '\n';
    for (const StagedFile& f : files) {
        text += QByteArray("file ") + (f.existed ? '1' : '0');
        for (const QString* p : {&f.target, &f.staged, &f.backup})
            text += ' ' + encoded(*p).toPercentEncoding("/");
        text += '\n';
    }
    // Each write replaces the whole journal; on failure m_error holds the reason.
    return SafeFileWriter::writeFile(m_path, text, &m_error);
}

void StagingJournal::remove() {
    // The folder is synced after the unlink so that the journal's removal lasts.
    removeFile(m_path);
    const int fd = ::open(encoded(QFileInfo(m_path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void StagingJournal::rollBack(Phase phase, std::vector<StagedFile>& files) {
    // Files are undone in the reverse order of staging.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        StagedFile& f = *it;
        removeFile(partOf(f));
        // In the placing phase, a staged file still present was never renamed: it and the backup
        // made for it are removed and the target is left alone. In the staging phase no backup
        // exists yet, so only the staged file goes.
        if (phase == Phase::Staging || present(f.staged)) {
            // Not placed: the target still holds its old file.
            removeFile(f.staged);
            if (phase == Phase::Placing)
                removeFile(f.backup);
        } else if (!f.existed) {
            removeFile(f.target);
        } else if (present(f.backup)) {
            // One step: the target is never missing.
            std::rename(encoded(f.backup).constData(), encoded(f.target).constData());
        }
        f.placed = false;
    }
    syncFolders(files);
}

void StagingJournal::complete(const std::vector<StagedFile>& files) {
    for (const StagedFile& f : files) {
        removeFile(partOf(f));
        removeFile(f.staged);
        removeFile(f.backup);
    }
    syncFolders(files);
}

QString StagingJournal::recover(const QString& commitPoint) {
    const QString path = journalPath(commitPoint);
    const QFileInfo info(path);
    // Wait::No: when another command holds the installation lock, recovery returns nothing and
    // touches no file.
    const InstallationLock lock(info.absolutePath(), InstallationLock::Wait::No);
    if (!lock.held())
        return {};
    // A journal being written when the command was killed.
    const QDir folder(info.absolutePath());
    // Example: for a commit point conf.ini the pattern is .conf.ini.journal.*.tmp.
    for (const QString& name : folder.entryList({u'.' + info.fileName() + QStringLiteral(".*.tmp")},
                                                QDir::Files | QDir::Hidden | QDir::System))
        removeFile(folder.filePath(name));
    QFile file(path);
    if (!file.exists())
        return {};
    Recorded r;
    // An unreadable or malformed journal stays where it is, and so do the files it names.
    if (!file.open(QIODevice::ReadOnly) || !parse(file.readAll(), r))
        return QStringLiteral("%1: не удалось прочитать журнал прерванной установки; "
                              "файлы, которые он называет, оставлены как есть")
            .arg(path);
    file.close();
    // The change counts as saved only when placing had begun and the settings file is no longer
    // the one recorded; a missing settings file gives "-", which also differs. Anything else is
    // rolled back.
    const bool saved = r.phase == Phase::Placing && r.settings != identity(commitPoint);
    if (saved)
        complete(r.files);
    else
        rollBack(r.phase, r.files);
    // A fresh journal object is made only to remove the file and sync its folder.
    StagingJournal(commitPoint).remove();
    return saved ? QStringLiteral("Прерванное изменение установки завершено: новые файлы на месте")
                 : QStringLiteral("Прерванное изменение установки отменено: прежние файлы "
                                  "на месте");
}

} // namespace zedo
