#pragma once

#include <QString>

namespace zedo {

class SettingsStore;

namespace bench {

class Scenario;

// A new edition of the generated classifier, 1 % of its codes changed (renamed,
// removed, added), held against the installed one as zedo-admin does it: diff, timed
// beside the reading of both sides alone, and the import that counts the changes.
// `csv` is the file the installed classifier was imported from; its folder takes the
// edition's file and a second data folder.
void measureEdition(const QString& csv, SettingsStore& settings, Scenario& scenario);

} // namespace bench

} // namespace zedo
