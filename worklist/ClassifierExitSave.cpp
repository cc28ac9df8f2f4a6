#include "worklist/ClassifierExitSave.h"

#include "core/ClassifierInfo.h"
#include "core/Configuration.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "platform/ConfigFolder.h"
#include "platform/SafeFileWriter.h"
#include "worklist/ExitSave.h"
#include "worklist/Snapshot.h"
#include "worklist/WorkingList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace zedo {

namespace {

// Another copy's save is a matter of seconds.
constexpr int LockWaitMs = 10000;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool makeFolderOf(const QString& path, QString& problem) {
    const QString folder = QFileInfo(path).path();
    if (QDir().mkpath(folder))
        return true;
    problem = QStringLiteral("Не удалось создать папку %1.").arg(native(folder));
    return false;
}

bool hasGeneration(const QString& path, qint64 generation) {
    try {
        return QFileInfo(path).isFile() && Snapshot::generation(path) == generation;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

ClassifierExitSave::ClassifierExitSave(WorkingList& list, const SettingsStore& store,
                                       QString iniFilePath, QString workFolder, QString table)
    : m_list(list), m_store(store), m_iniFilePath(std::move(iniFilePath)),
      m_workFolder(std::move(workFolder)), m_table(std::move(table)) {}

bool ClassifierExitSave::save() {
    m_error.clear();
    const QString ownIni = classifierStatePath(m_iniFilePath, m_table);
    const QString ownExit = classifierExitPath(m_workFolder, m_table);
    if (!makeFolderOf(ownIni, m_error) || !makeFolderOf(ownExit, m_error))
        return false;
    QLockFile lock(exitSaveLockPath(m_workFolder));
    // Held for a few seconds at most; one left by a killed copy is recognised by its
    // process being gone.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(LockWaitMs)) {
        m_error = lock.error() == QLockFile::LockFailedError
                      ? QStringLiteral("Список не сохранен: другая копия программы сейчас "
                                       "сохраняет свой список.\nПовторите выход.")
                      : QStringLiteral("Список не сохранен: не удалось создать файл %1.")
                            .arg(native(exitSaveLockPath(m_workFolder)));
        return false;
    }
    const Configuration own(m_store, ownIni);
    ExitSave save(m_list, own, m_table, ownExit);
    const Configuration plain(m_store, m_iniFilePath);
    if (plainPairFree())
        save.addMirror(plain, m_list.exitPath());
    if (save.save())
        return true;
    m_error = save.error();
    return false;
}

bool ClassifierExitSave::plainPairFree() {
    if (!QFileInfo::exists(m_iniFilePath))
        return true;
    qint64 generation = 0;
    const std::optional<QString> named = Configuration::savedTable(m_iniFilePath, &generation);
    QString problem;
    if (!named) {
        problem = QStringLiteral("его не удалось прочитать");
    } else if (*named == m_table) {
        return true;
    } else if (ClassifierIndexOf(*named) < 0) {
        problem = QStringLiteral("в нем указан неизвестный классификатор «%1»").arg(*named);
    } else {
        const QString otherIni = classifierStatePath(m_iniFilePath, *named);
        qint64 otherGeneration = -1;
        const std::optional<QString> other =
            QFileInfo::exists(otherIni) ? Configuration::savedTable(otherIni, &otherGeneration)
                                        : std::optional<QString>(*named);
        if (other != *named)
            problem = QStringLiteral("файл %1 не удалось прочитать").arg(native(otherIni));
        else if (otherGeneration >= generation || moveAside(*named, generation, problem))
            return true;
    }
    // The plain pair may hold the only copy of a list: it stays, and this save is
    // kept in this classifier's own pair only.
    ErrorLog::append(
        QStringLiteral("Файл %1 оставлен без изменений: %2").arg(native(m_iniFilePath), problem));
    return false;
}

// The snapshot goes first: until the other classifier's own Doda.ini names the plain
// pair's generation, the plain pair stays the newer one and is read at its start.
bool ClassifierExitSave::moveAside(const QString& other, qint64 generation, QString& problem) {
    const QString otherIni = classifierStatePath(m_iniFilePath, other);
    const QString otherExit = classifierExitPath(m_workFolder, other);
    if (!makeFolderOf(otherIni, problem) || !makeFolderOf(otherExit, problem))
        return false;
    QFile::remove(otherExit + QStringLiteral(".bak"));
    const QString source = plainSnapshot(generation);
    if (source.isEmpty()) {
        if (QFileInfo::exists(otherExit) && !QFile::remove(otherExit)) {
            problem = QStringLiteral("не удалось удалить файл %1").arg(native(otherExit));
            return false;
        }
    } else if (!SafeFileWriter::copyFile(source, otherExit, &problem)) {
        return false;
    }
    return SafeFileWriter::copyFile(m_iniFilePath, otherIni, &problem);
}

QString ClassifierExitSave::plainSnapshot(qint64 generation) const {
    const QString exitPath = m_list.exitPath();
    const QString backup = exitPath + QStringLiteral(".bak");
    if (hasGeneration(exitPath, generation))
        return exitPath;
    // Left by a save cut short: the old Exit.db, the one the plain Doda.ini was saved with.
    if (hasGeneration(backup, generation))
        return backup;
    // One of another save goes along all the same: its start tells the user and
    // rebuilds the list from the sets, as it would have from the plain pair.
    return QFileInfo::exists(exitPath) ? exitPath : QString();
}

} // namespace zedo
