/*
 * Gives subcommand handlers their option lookup and their two ways of reporting on err together
 * with an exit code, and joins a command's usage line.
 */
#include "tools/AdminCommand.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace zedo {

QString AdminInvocation::value(const QString& option, const QString& fallback) const {
    return options.isSet(option) ? options.value(option) : fallback;
}

int AdminInvocation::usageError(const QString& text) const {
    err << "zedo-admin: " << text << "\n"
        << "Справка: zedo-admin " << command << " --help\n";
    return 2;
}

int AdminInvocation::failure(const QString& text) const {
    err << "zedo-admin: " << text << "\n";
    return 1;
}

QString AdminCommand::synopsis() const {
    QStringList parts{name};
    // Empty parts are skipped, so the line never gets doubled spaces; a command with neither part
    // gives just its name.
    if (!arguments.isEmpty())
        parts << arguments;
    if (!optionUsage.isEmpty())
        parts << optionUsage;
    return parts.join(u' ');
}

} // namespace zedo
