#include "worklist/ExitSave.h"

#include "core/Configuration.h"
#include "core/DbError.h"
#include "platform/SafeFileWriter.h"
#include "worklist/WorkingList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

ExitSave::ExitSave(WorkingList& list, const Configuration& config, QString table)
    : m_list(list), m_config(config), m_table(std::move(table)) {}

bool ExitSave::save() {
    m_error.clear();
    const QString exitPath = m_list.exitPath();
    // Both new files are complete on disk before either replaces its old one.
    const QString staged = exitPath + QStringLiteral(".new");
    QFile::remove(staged); // left by a crash in an earlier save
    try {
        m_list.SaveExitSnapshot(staged);
    } catch (const DbError& e) {
        m_error = QStringLiteral("Не удалось сохранить список:\n%1").arg(e.message());
        return false;
    }
    QByteArray state;
    SafeFileWriter ini(m_config.iniFilePath());
    if (!m_config.WorkStateContent(m_table, m_list.UnmarkedCodes.literal(),
                                   m_list.MarkedCodes.literal(), state, &m_error) ||
        !(ini.open() && ini.write(state) && ini.finish())) {
        if (m_error.isEmpty())
            m_error = ini.error();
        QFile::remove(staged);
        return false;
    }
    return putInPlace(staged, exitPath, ini);
}

// The old Exit.db stays as a backup (a second name of the same file) until Doda.ini
// is in place too; when Doda.ini cannot be put in place the backup returns.
bool ExitSave::putInPlace(const QString& staged, const QString& exitPath, SafeFileWriter& ini) {
    const QString backup = exitPath + QStringLiteral(".bak");
    const bool hadOld = QFileInfo::exists(exitPath);
    QFile::remove(backup);
    // A file system without hard links gets a copy.
    if (hadOld && ::link(encoded(exitPath).constData(), encoded(backup).constData()) != 0 &&
        !QFile::copy(exitPath, backup)) {
        m_error = failure(backup, errno);
        QFile::remove(staged);
        return false;
    }
    if (std::rename(encoded(staged).constData(), encoded(exitPath).constData()) != 0) {
        m_error = failure(exitPath, errno);
        QFile::remove(staged);
        QFile::remove(backup);
        return false;
    }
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
