#include "worklist/ExitRestore.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "core/Query.h"
#include "worklist/CodeSet.h"
#include "worklist/MissingCodes.h"
#include "worklist/Snapshot.h"
#include "worklist/WorkingList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace zedo {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString firstUpper(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The generation of a snapshot file, or -1 when it cannot be read.
qint64 generationOrNone(const QString& path) {
    try {
        return Snapshot::generation(path);
    } catch (const DbError& e) {
        ErrorLog::append(e.message());
        return -1;
    }
}

} // namespace

ExitRestore::ExitRestore(WorkingList& list, QString iniFilePath, qint64 generation,
                         QString exitPath)
    : m_list(list), m_iniFilePath(std::move(iniFilePath)), m_generation(generation),
      m_exitPath(exitPath.isEmpty() ? list.exitPath() : std::move(exitPath)) {}

ExitRestore::Result ExitRestore::restore() {
    m_message.clear();
    m_keptReason.clear();
    m_missingMessage.clear();
    m_missingDetails.clear();
    QString problem;
    const QString source = pairedSnapshot(problem);
    if (source.isEmpty() && problem.isEmpty()) {
        m_list.OpenTopLevel();
        return Result::TopLevel;
    }
    // Rows saved after the classifier last changed are its own: taken first, they
    // answer for their codes, and only the codes of the sets they lack are looked up
    // in the classifier, which at start-up would read most of its pages.
    const bool own = !source.isEmpty() && m_list.savedAfterClassifier(source);
    std::optional<ClassifierRows::Rows> taken;
    if (own) {
        try {
            taken = m_list.takeExitSnapshot(source);
        } catch (const DbError& e) {
            problem = e.message();
        }
    }
    if (!dropMissingCodes()) {
        // Nothing of it is left to show. The user is told, and the exit question then
        // decides, as for any list, whether this run's list takes its place: keeping
        // the old one regardless would refuse to save a whole day's work at exit.
        m_list.setCodeSets(CodeSet(), CodeSet());
        m_list.OpenTopLevel();
        return Result::TopLevel;
    }
    if (taken) {
        m_list.showTakenRows(std::move(*taken));
        return Result::Restored;
    }
    // Rows saved before the classifier was replaced are those of the edition they
    // were saved with: when codes have gone since, the list is read afresh from the sets.
    if (!source.isEmpty() && !own && m_missingMessage.isEmpty()) {
        try {
            m_list.loadExitSnapshot(source);
            return Result::Restored;
        } catch (const DbError& e) {
            problem = e.message();
        }
    }
    return rebuild(problem);
}

QString ExitRestore::pairedSnapshot(QString& problem) {
    const QString& exitPath = m_exitPath;
    const QString backup = exitPath + QStringLiteral(".bak");
    const bool hasExit = QFileInfo::exists(exitPath);
    if (hasExit) {
        try {
            if (Snapshot::generation(exitPath) == m_generation)
                return exitPath;
            problem = QStringLiteral("Снимок рабочего списка %1 и файл %2 записаны при разных "
                                     "сохранениях списка")
                          .arg(native(exitPath), native(m_iniFilePath));
        } catch (const DbError& e) {
            problem = e.message();
        }
    }
    // Left by a save cut short: the old Exit.db, the one Doda.ini was saved with.
    if (QFileInfo(backup).isFile() && generationOrNone(backup) == m_generation)
        return putBackupBack(exitPath, backup);
    // Without Exit.db at all the top level opens, as the last save left no list.
    return {};
}

QString ExitRestore::putBackupBack(const QString& exitPath, const QString& backup) {
    if (std::rename(QFile::encodeName(backup).constData(),
                    QFile::encodeName(exitPath).constData()) != 0)
        return backup; // read where it is; the next save replaces both
    syncFolderOf(exitPath);
    return exitPath;
}

bool ExitRestore::dropMissingCodes() {
    CodeSet unmarked = m_list.UnmarkedCodes();
    CodeSet marked = m_list.MarkedCodes();
    CodeSet all = unmarked;
    all.append(marked);
    QStringList missing;
    try {
        Connection* db = m_list.list().connection();
        if (!db || !db->isOpen())
            return true;
        missing = MissingCodes::of(*db, m_list.tableName(), m_list.codesNotHeld(all));
    } catch (const DbError& e) {
        // Reading the list itself will meet the same fault and tell it.
        ErrorLog::append(e.message());
        return true;
    }
    if (missing.isEmpty())
        return true;
    m_missingMessage =
        MissingCodes::message(QStringLiteral("списка, сохраненного при выходе"), m_list.tableName(),
                              missing, MissingCodes::distinctCount(all));
    m_missingDetails = MissingCodes::details(missing);
    if (missing.size() >= MissingCodes::distinctCount(all))
        return false;
    MissingCodes::removeFrom(unmarked, missing);
    MissingCodes::removeFrom(marked, missing);
    m_list.setCodeSets(std::move(unmarked), std::move(marked));
    return true;
}

ExitRestore::Result ExitRestore::rebuild(const QString& problem) {
    // The saved list could not be taken as it was: the user is told, and the cause
    // stays in the log for whoever restores the files. Codes gone from the
    // classifier are no fault of the files and are told apart.
    if (!problem.isEmpty())
        ErrorLog::append(problem);
    try {
        m_list.RebuildFromSets();
        if (!problem.isEmpty())
            m_message = problem + QStringLiteral(".\nСписок восстановлен по кодам из файла %1.")
                                      .arg(native(m_iniFilePath));
        return Result::Rebuilt;
    } catch (const DbError& e) {
        ErrorLog::append(e.message());
        m_keptReason = QStringLiteral("список не удалось восстановить по кодам из файла %1: %2")
                           .arg(native(m_iniFilePath), e.message());
    }
    m_message = (problem.isEmpty() ? QString() : problem + QStringLiteral(".\n")) +
                firstUpper(m_keptReason) +
                QStringLiteral(".\nСохраненный список оставлен без изменений; текущий список "
                               "при выходе сохранен не будет.");
    m_list.OpenTopLevel();
    return Result::Kept;
}

} // namespace zedo
