#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCommandLineParser;
class QTextStream;

namespace zedo {

// What a subcommand's handler is given: the parsed options, the positional
// arguments after the command name, and where to write.
struct AdminInvocation {
    QString command;
    const QCommandLineParser& options;
    QStringList arguments;
    QTextStream& out;
    QTextStream& err;

    // The option's value when given, else fallback.
    QString value(const QString& option, const QString& fallback = {}) const;
    // Reports a misuse of the command on err; returns the exit code 2.
    int usageError(const QString& text) const;
    // Reports a failure on err; returns the exit code 1.
    int failure(const QString& text) const;
};

// One subcommand of zedo-admin: everything its help, its parsing and its manual
// page need, and the function that does the work.
struct AdminCommand {
    QString name;
    QString summary;     // one line for the general help
    QString arguments;   // the positional arguments as the usage line names them
    QString optionUsage; // the options as the usage line shows them
    QString description; // the long text of the command's help
    QList<QCommandLineOption> options;
    int minArguments = 0;
    int maxArguments = 0;
    // Returns the exit code.
    std::function<int(const AdminInvocation&)> run;

    // "name ARGUMENTS [--option VALUE]..."
    QString synopsis() const;
};

} // namespace zedo
