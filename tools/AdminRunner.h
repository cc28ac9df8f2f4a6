#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace zedo {

struct AdminCommand;

// The general help: the commands of the table and what they share.
QString adminGeneralHelp();
// One command's help: its usage line, its description and its options.
QString adminCommandHelp(const AdminCommand& command);

// Runs zedo-admin with its arguments (without the program name) and returns the
// exit code: 0 done, 1 the operation failed, 2 the command line was wrong, 3 done
// but some files were skipped. Help goes to out, every complaint to err.
int runAdmin(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace zedo
