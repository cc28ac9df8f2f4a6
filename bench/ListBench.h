#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zedo {

class Query;
class SettingsStore;
class WorkingList;

namespace bench {

class CodePool;
class Scenario;

// What the list scenarios work on: the open classifier's working list, its widest
// branch, and the file and key for the bare engine on the same database.
struct ListInput {
    WorkingList& wl;
    Query& list; // the working list's query
    const CodePool& allCodes;
    QString parent;       // the code with the most children
    QStringList children; // its children
    QString database;
    QByteArray password;
    QString workFolder; // ends with "/"
    // The installation's settings, for the exit save and the start after it; none for
    // a classifier given by --db, whose installation is not the bench's own.
    const SettingsStore* settings = nullptr;
};

// Steps into the widest branch with 0, few and listSize marks, each beside the bare
// engine's list statement, then undoes the last step.
void measureStepDowns(const ListInput& in, int fewMarks, Scenario& scenario);
// The marks, rebuild, exit snapshot, exit save and delete-with-undo steps on a list of
// 40 % of the classifier. Leaves that list with every other code marked.
void measureListSteps(const ListInput& in, Scenario& scenario);
// A day's work: unrelated saved lists loaded one after another, each replacing the
// working list with its undo state saved; the peak says whether the rows held stay
// bounded.
void measureDayOfLists(const ListInput& in, Scenario& scenario);

} // namespace bench

} // namespace zedo
