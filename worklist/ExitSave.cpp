#include "worklist/ExitSave.h"

#include "core/Configuration.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "platform/SafeFileWriter.h"
#include "worklist/Snapshot.h"
#include "worklist/WorkingList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zedo {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString failure(const QString& path, int err) {
    return QStringLiteral("Не удалось записать файл %1: %2")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(err)));
}

void syncFolderOf(const QString& path) {
    const int fd = ::open(encoded(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ExitSave::ExitSave(WorkingList& list, const Configuration& config, QString table, QString exitPath)
    : m_list(list), m_table(std::move(table)) {
    m_pairs.push_back({config, exitPath.isEmpty() ? list.exitPath() : std::move(exitPath)});
}

void ExitSave::addMirror(const Configuration& config, QString exitPath) {
    m_pairs.push_back({config, std::move(exitPath)});
}

bool ExitSave::save() {
    m_error.clear();
    m_mirrorError.clear();
    for (const Pair& pair : m_pairs) {
        if (QFileInfo(pair.exitPath).isDir()) {
            m_error = QStringLiteral("Не удалось записать файл %1: на его месте папка.")
                          .arg(QDir::toNativeSeparators(pair.exitPath));
            return false;
        }
    }
    qint64 generation = 0;
    for (const Pair& pair : m_pairs)
        generation = std::max(generation, nextGeneration(pair));
    const Pair& own = m_pairs.front();
    // Both new files are complete on disk before either replaces its old one.
    const QString staged = own.exitPath + QStringLiteral(".new");
    QFile::remove(staged); // left by a crash in an earlier save
    try {
        m_list.SaveExitSnapshot(staged, generation);
    } catch (const DbError& e) {
        m_error = QStringLiteral("Не удалось сохранить список:\n%1").arg(e.message());
        return false;
    }
    if (!writePair(own, staged, generation))
        return false;
    for (std::size_t i = 1; i < m_pairs.size(); ++i)
        saveMirror(m_pairs[i], generation);
    return true;
}

bool ExitSave::writePair(const Pair& pair, const QString& staged, qint64 generation) {
    QByteArray state;
    SafeFileWriter ini(pair.config.iniFilePath());
    if (!pair.config.WorkStateContent(m_table, m_list.UnmarkedCodes().literal(),
                                      m_list.MarkedCodes().literal(), generation, state,
                                      &m_error) ||
        !(ini.open() && ini.write(state) && ini.finish())) {
        if (m_error.isEmpty())
            m_error = ini.error();
        QFile::remove(staged);
        return false;
    }
    return putInPlace(staged, pair.exitPath, ini);
}

void ExitSave::saveMirror(const Pair& mirror, qint64 generation) {
    const QString staged = mirror.exitPath + QStringLiteral(".new");
    QFile::remove(staged);
    QString error;
    if (!stageCopy(m_pairs.front().exitPath, staged, error)) {
        m_mirrorError = error;
    } else {
        const QString ownError = m_error;
        if (!writePair(mirror, staged, generation))
            m_mirrorError = m_error;
        m_error = ownError;
    }
    if (!m_mirrorError.isEmpty())
        ErrorLog::append(m_mirrorError);
}

// The snapshot just put in place becomes the mirror's under a second name, not a
// copy of a hundred megabytes: no Exit.db is ever changed where it lies (each is
// written whole as a new file and renamed into place, and opened only to be read),
// so the two names never differ. The file is on the disk already; the link reaches
// it with the folder's sync after the rename. Where no link can be made (a file
// system without them, or another one), a copy, whole on the disk before it is renamed.
bool ExitSave::stageCopy(const QString& from, const QString& staged, QString& error) {
    if (::link(encoded(from).constData(), encoded(staged).constData()) == 0)
        return true;
    return SafeFileWriter::copyFile(from, staged, &error);
}

qint64 ExitSave::nextGeneration(const Pair& pair) const {
    qint64 highest = pair.config.savedGeneration();
    for (const QString& path : {pair.exitPath, pair.exitPath + QStringLiteral(".bak")}) {
        try {
            if (QFileInfo::exists(path))
                highest = std::max(highest, Snapshot::generation(path));
        } catch (const DbError&) {
            // A damaged file holds no generation a new save could repeat.
        }
    }
    return highest + 1;
}

bool ExitSave::keepBackup(const QString& exitPath, const QString& backup) {
    if (::link(encoded(exitPath).constData(), encoded(backup).constData()) == 0)
        return true;
    // A file system without hard links, or a file that may not be linked: a copy.
    QFile old(exitPath);
    if (!old.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Не удалось прочитать файл %1, чтобы сохранить его копию до "
                                 "конца записи: %2")
                      .arg(QDir::toNativeSeparators(exitPath), old.errorString());
        return false;
    }
    old.close();
    if (!old.copy(backup)) {
        m_error = QStringLiteral("Не удалось записать файл %1: %2")
                      .arg(QDir::toNativeSeparators(backup), old.errorString());
        QFile::remove(backup);
        return false;
    }
    return true;
}

// The old Exit.db stays as a backup (a second name of the same file) until Doda.ini
// is in place too; when Doda.ini cannot be put in place the backup returns.
bool ExitSave::putInPlace(const QString& staged, const QString& exitPath, SafeFileWriter& ini) {
    const QString backup = exitPath + QStringLiteral(".bak");
    const bool hadOld = QFileInfo::exists(exitPath);
    QFile::remove(backup);
    if (hadOld && !keepBackup(exitPath, backup)) {
        QFile::remove(staged);
        return false;
    }
    if (std::rename(encoded(staged).constData(), encoded(exitPath).constData()) != 0) {
        m_error = failure(exitPath, errno);
        QFile::remove(staged);
        QFile::remove(backup);
        return false;
    }
    // The new Exit.db is on disk before Doda.ini names its generation: after a power
    // cut Doda.ini is never newer than the Exit.db beside it.
    syncFolderOf(exitPath);
    const bool committed = ini.commit() || ini.committed();
    if (!committed) {
        m_error = ini.error();
        const bool restored =
            hadOld ? std::rename(encoded(backup).constData(), encoded(exitPath).constData()) == 0
                   : QFile::remove(exitPath);
        if (!restored)
            m_error += u'\n' + failure(exitPath, errno);
        syncFolderOf(exitPath);
        return false;
    }
    QFile::remove(backup);
    syncFolderOf(exitPath);
    // Both files are new; only the folder of Doda.ini may not have reached the disk.
    m_error = ini.error();
    return m_error.isEmpty();
}

} // namespace zedo
