#pragma once

#include <QDateTime>
#include <QString>

namespace zedo {

// Error.log in the current folder: for every error nobody handled, one line with
// the date and time and one with the message, CR LF. Never throws: a log that
// cannot be written is skipped.
class ErrorLog {
public:
    static QString defaultPath() { return QStringLiteral("Error.log"); }
    static bool append(const QString& message, const QDateTime& when = QDateTime::currentDateTime(),
                       const QString& path = defaultPath());
};

} // namespace zedo
