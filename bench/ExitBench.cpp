/*
 * Times the exit save that closing the window runs on the measured list. If the save succeeded, it
 * then times a start's restore of it, built from nothing: a new connection, new queries, a new
 * session and a new working list. The classifier choice for the restore is read back from the
 * settings and the work-state file. The notes report the saved file sizes, or the restore's result
 * with its row and mark counts set against the input list's counts.
 */
#include "bench/ExitBench.h"

#include "bench/ListBench.h"
#include "bench/Scenario.h"
#include "core/ClassifierDatabase.h"
#include "core/Configuration.h"
#include "core/Connection.h"
#include "core/Query.h"
#include "core/Session.h"
#include "platform/ConfigFolder.h"
#include "platform/SettingsStore.h"
#include "worklist/ClassifierExitSave.h"
#include "worklist/CodeSet.h"
#include "worklist/ExitRestore.h"
#include "worklist/WorkingList.h"

#include <QFileInfo>

namespace zedo::bench {

namespace {

// Every result except Restored is in capitals, so it stands out in the note.
QString resultName(ExitRestore::Result result) {
    switch (result) {
    case ExitRestore::Result::TopLevel:
        return QStringLiteral("TOP LEVEL");
    case ExitRestore::Result::Restored:
        return QStringLiteral("restored");
    case ExitRestore::Result::Rebuilt:
        return QStringLiteral("REBUILT");
    case ExitRestore::Result::Kept:
        return QStringLiteral("KEPT");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

// A start of the program on the installation's saved pair: its own connection and
// working list, so that nothing the measuring run holds makes the restore cheaper.
void measureStartRestore(const ListInput& in, const SettingsStore& settings, int listSize,
                         Scenario& scenario) {
    Connection db;
    Query list(&db), probe(&db), parents(&db);
    // The index is the input list's, so the fresh connection opens the same classifier.
    if (!OpenClassifierDatabase(db, in.database, in.password, in.wl.classifierIndex()))
        throw Failure{in.database + QStringLiteral(": cannot open (password?)")};
    Session session;
    session.ClassifierIndex = in.wl.classifierIndex();
    session.WorkFolder = in.workFolder;
    WorkingList wl(session, list, probe, parents);
    wl.DeepestLevel = ReadDeepestLevel(probe, session.ClassifierIndex);
    wl.NavigationReady = true;
    ExitRestore::Result result = ExitRestore::Result::Kept;
    QString told;
    scenario.run(
        QStringLiteral("start_restore_%1").arg(listSize),
        [&] {
            // The Configuration is built inside the timed callable, so reading the settings and
            // the work-state file counts in the restore's time.
            const Configuration config(settings, workStateFilePath());
            const ClassifierChoice choice =
                config.ChooseClassifier(config.DetectInstalledClassifiers(), in.wl.tableName());
            wl.setCodeSets(CodeSet::fromLiteral(choice.UnmarkedCodes),
                           CodeSet::fromLiteral(choice.MarkedCodes));
            // Only a choice with its own state gets the classifier's own exit path. Otherwise the
            // path is empty.
            const QString exitPath =
                choice.OwnState ? classifierExitPath(session.WorkFolder, choice.ClassifierTable)
                                : QString();
            ExitRestore restore(wl, choice.IniFilePath, choice.Generation, exitPath);
            result = restore.restore();
            told = restore.message() + restore.missingMessage();
        },
        [&] {
            // The expected figures come from the input list, which the save leaves unchanged.
            return QStringLiteral("%1: rows %2, marked %3 (expected %4, %5)%6")
                .arg(resultName(result))
                .arg(list.recordCount())
                .arg(wl.MarkedCount)
                .arg(in.list.recordCount())
                .arg(in.wl.MarkedCount)
                .arg(told.isEmpty() ? QString() : QStringLiteral("; told: ") + told);
        });
}

} // namespace

void measureExitSave(const ListInput& in, const SettingsStore& settings, Scenario& scenario) {
    // The line names carry the same list size as the list scenarios.
    const int listSize = listSizeFor(scenario.size);
    const QString ownExit = classifierExitPath(in.workFolder, in.wl.tableName());
    bool saved = false;
    QString error;
    scenario.run(
        QStringLiteral("exit_save_%1").arg(listSize),
        [&] {
            // The save takes the input list itself together with the table name, which gives the
            // classifier's own pair.
            ClassifierExitSave save(in.wl, settings, workStateFilePath(), in.workFolder,
                                    in.wl.tableName());
            saved = save.save();
            error = save.error();
        },
        [&] {
            if (!saved)
                return QStringLiteral("NOT SAVED: ") + error;
            return QStringLiteral("own Exit.db %1 MB, plain Exit.db %2 MB, Doda.ini %3 MB")
                .arg(fileMb(ownExit), 0, 'f', 1)
                .arg(fileMb(in.wl.exitPath()), 0, 'f', 1)
                .arg(fileMb(workStateFilePath()), 0, 'f', 1);
        });
    // A failed save leaves only its NOT SAVED line, since there is nothing to restore.
    if (saved)
        measureStartRestore(in, settings, listSize, scenario);
}

} // namespace zedo::bench
