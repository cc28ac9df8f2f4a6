#pragma once

#include <QString>

namespace zedo {

struct AdminInvocation;
class ClassifierDiff;
class SettingsStore;

// zedo-admin diff: a new edition's files read as import reads them, compared with
// the installed classifier, nothing changed. 0 when compared, 1 when a file is
// refused or the installed database cannot be read, 2 when misused.
int runDiff(const AdminInvocation& call);

// The installed classifier's rows into diff, so that an import can tell what it
// changes; false with why when the table is not installed or cannot be read.
bool readInstalledClassifier(const SettingsStore& settings, const QString& table,
                             ClassifierDiff& diff, QString& why);

} // namespace zedo
