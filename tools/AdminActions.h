#pragma once

#include "core/ClassifierEdition.h"
#include "tools/CsvReader.h"

#include <QString>
#include <QTemporaryDir>
#include <optional>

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

// The files of a new edition, as import and diff take them: a publisher's files are
// converted into the program's own CSV shape in `converted`, and `csv` names the
// file to read with `encoding`.
struct EditionFiles {
    QTemporaryDir converted;
    QString csv;
    CsvReader::Encoding encoding = CsvReader::Encoding::Utf8;
    std::optional<ClassifierEdition> edition;
};
// 0, or the exit code of a refusal: an unknown --encoding, or the publisher's files.
int readEditionFiles(const AdminInvocation& call, EditionFiles& files);

// ZEDO.ini, read the same way for every command that needs the settings; false
// (reported on err) when the configuration folder or the file cannot be read.
bool loadSettings(const AdminInvocation& call, SettingsStore& settings);

} // namespace zedo
