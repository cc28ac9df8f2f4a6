#pragma once

#include "core/Configuration.h"

#include <QString>
#include <QStringList>

namespace zedo {

// What the command line asks of a start of the program.
struct StartRequest {
    enum class Action {
        Open,   // the main window on `table`, or on the last classifier when empty
        Choose, // the user chooses the classifier first
        Exit,   // print `output` and `errors` and end with `exitCode`
    };
    Action action = Action::Open;
    QString table;
    QString output; // for standard output
    QString errors; // for standard error
    int exitCode = 0;
    // An option this program does not know: perhaps one of the toolkit's own
    // (-platform, -style), which only the application object takes away.
    bool unknownOption = false;
};

// The program's command line: `zedo [CLASSIFIER]`, `--list`, `--choose`, `--help`,
// `--version`. A classifier is named by its table name or its Russian name, in any case.
class StartOptions {
public:
    // `arguments` as QCoreApplication gives them, the program first.
    static StartRequest parse(const QStringList& arguments, const InstalledFlags& installed);
    // The index of the classifier so named; -1 for none.
    static int classifierNamed(const QString& name);
    // One line per installed classifier: its table name, then its Russian name.
    static QString installedList(const InstalledFlags& installed);
    static QString helpText();

    // Exit codes besides 0.
    static constexpr int NoneInstalled = 1;
    static constexpr int BadArguments = 2;
};

} // namespace zedo
