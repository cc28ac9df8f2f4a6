#pragma once

#include <QString>

class QTextStream;

namespace zedo {

class SettingsStore;

// zedo-admin's commands for a folder of saved list files. One line per "*.lst" on
// `out` (file, classifier, date, comment, counts, what happens to it), a summary
// line, and every skipped file's reason on `err` as well. 0 when every file is a
// list that is or can be entered, 3 when some were skipped, 1 when nothing could
// be done (no installation, no catalogue, no folder, a refused statement).

// Shows what registerSavedLists would do; changes nothing, the catalogue included.
int listSavedLists(const QString& folder, SettingsStore& settings, QTextStream& out,
                   QTextStream& err);
// Enters each list not yet in the catalogue, all in one transaction: a refused
// statement leaves the catalogue as it was.
int registerSavedLists(const QString& folder, SettingsStore& settings, QTextStream& out,
                       QTextStream& err);

} // namespace zedo
