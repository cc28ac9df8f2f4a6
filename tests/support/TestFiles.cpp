#include "support/TestFiles.h"

#include "core/Connection.h"

#include <QFile>

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool damageDatabasePages(const QString& path, const QList<int>& pages) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    constexpr qint64 Page = zedo::Connection::CipherPageSize;
    for (int page : pages) {
        const qint64 at = (page - 1) * Page + Page / 2;
        char byte = 0;
        if (!(f.seek(at) && f.getChar(&byte) && f.seek(at) && f.putChar(char(byte ^ 0x5a))))
            return false;
    }
    return true;
}
