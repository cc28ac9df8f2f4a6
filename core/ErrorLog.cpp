/*
 * Appends one dated entry to a log file, returning false instead of throwing.
 */
#include "core/ErrorLog.h"

#include <QFile>

namespace zedo {

bool ErrorLog::append(const QString& message, const QDateTime& when, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QString text = when.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")) +
                         QStringLiteral("\r\n") + message + QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    // Success needs every byte written and flushed; a short write returns false.
    return f.write(bytes) == bytes.size() && f.flush();
}

} // namespace zedo
