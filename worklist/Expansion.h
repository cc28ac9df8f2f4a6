#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zedo {

class WorkingList;

// Marking moves the codes below into the marked set; unmarking moves those that
// were marked into the unmarked set.
enum class ExpandDirection { Marking, Unmarking };

// The lines that select the code and everything below it, after "SELECT * FROM <table>",
// ending with the ordering; `values` are bound to the "?" of the lines in order.
struct ExpansionSelection {
    QStringList lines;
    QVariantList values;
};

// The beginning that every code below the code shares, for classifiers and levels
// whose codes below are found by prefix; otherwise the whole code.
QString ExpansionPrefix(int classifierIndex, const QString& code, int level);

// Which codes count as lying below: by prefix, or by parent where prefixes of the
// classifier overlap between branches.
ExpansionSelection SelectBelow(int classifierIndex, const QString& code, int level);

// Shows and marks (Marking, keep), unmarks (Unmarking, keep) or lists (keep = false)
// every code below the current code of the working list. Messages through platform();
// refreshes through work.view(). A read that fails throws DbError with nothing changed.
void ExpandDown(WorkingList& work, int classifierIndex, ExpandDirection direction, bool keep);

} // namespace zedo
