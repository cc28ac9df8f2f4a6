/*
 * Opens a working list on one classifier of a test installation, read-only, and reads back the
 * codes and marks from the rows of the list query.
 */
#include "support/ListSession.h"

#include "core/ClassifierDatabase.h"
#include "core/ClassifierInfo.h"
#include "platform/DefaultSettings.h"
#include "support/TestInstallation.h"

// The database opens with the default program password before ReadDeepestLevel reads through
// probe. The classifier, the work folder and NavigationReady are all set before OpenTopLevel runs.
void ListSession::open(const TestInstallation& inst, const QString& table) {
    db.open(inst.databasePath(table), zedo::Connection::Mode::ReadOnly,
            zedo::defaultProgramSetting(QStringLiteral("Password")).toUtf8());
    work.setView(&view);
    state.ClassifierIndex = zedo::ClassifierIndexOf(table);
    work.DeepestLevel = zedo::ReadDeepestLevel(probe, state.ClassifierIndex);
    state.WorkFolder = folder.path() + u'/';
    work.NavigationReady = true;
    work.OpenTopLevel();
}

void ListSession::show(const QStringList& unmarked, const QStringList& marked) {
    work.setCodeSets(zedo::CodeSet::fromCodes(unmarked), zedo::CodeSet::fromCodes(marked));
    work.RebuildList();
    work.RestoreMarks();
}

bool ListSession::locate(const QString& code) {
    return list.locate(QStringLiteral("K_O_D"), code, false);
}

QStringList listCodes(const zedo::Query& query) {
    QStringList out;
    const auto rows = query.rows();
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        out << rows->text(r, 0);
    return out;
}

QStringList ListSession::codes() const {
    return listCodes(list);
}

// isMarked takes the list query's row indexes, so the first column of each marked row is collected
// in list order.
QStringList ListSession::marked() const {
    QStringList out;
    const auto rows = list.rows();
    for (int r = 0; rows && r < rows->rowCount(); ++r) {
        if (work.isMarked(r))
            out << rows->text(r, 0);
    }
    return out;
}
