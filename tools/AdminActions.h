#pragma once

#include "core/ClassifierEdition.h"

#include <optional>

class QTemporaryDir;
class QString;

namespace zedo {

struct AdminInvocation;
class SettingsStore;

// The work of each zedo-admin subcommand; each returns the exit code: 0 done,
// 1 the operation failed, 2 the command was misused, 3 done but some files were
// skipped (lists, register-lists) or refused (catalogue-copy).
int runInstall(const AdminInvocation& call);
int runImport(const AdminInvocation& call);
int runDemo(const AdminInvocation& call);
int runStatus(const AdminInvocation& call);
int runGenerate(const AdminInvocation& call);
int runLists(const AdminInvocation& call);
int runRegisterLists(const AdminInvocation& call);

// A publisher's files (the arguments after the table) put into the program's own
// CSV shape in `folder`, as import and diff read them: csv becomes the converted
// file and edition what the files say of themselves. 0, or the exit code of a refusal.
int convertOfficial(const AdminInvocation& call, const QTemporaryDir& folder, QString& csv,
                    std::optional<ClassifierEdition>& edition);

// ZEDO.ini, read the same way for every command that needs the settings; false
// (reported on err) when the configuration folder or the file cannot be read.
bool loadSettings(const AdminInvocation& call, SettingsStore& settings);

} // namespace zedo
