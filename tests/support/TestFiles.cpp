/*
 * Helpers that read, write and corrupt an installation's files. Each one shows failure by a
 * sentinel text, a false result or an exception, never by going on quietly. A scoped object
 * changes the current folder and restores it afterwards.
 */
#include "support/TestFiles.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "worklist/Snapshot.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush())
        throw std::runtime_error("cannot write the fixture " + path.toStdString());
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool damageDatabasePages(const QString& path, const QList<int>& pages) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    constexpr qint64 Page = zedo::Connection::CipherPageSize;
    for (int page : pages) {
        // Pages are numbered from 1: with a page size of P, page 3's byte sits at 2P + P/2.
        const qint64 at = (page - 1) * Page + Page / 2;
        char byte = 0;
        // Reads the byte, seeks back and writes it XORed with a nonzero mask, so it always
        // changes. A failed step returns false, and pages changed before it stay changed.
        if (!(f.seek(at) && f.getChar(&byte) && f.seek(at) && f.putChar(char(byte ^ 0x5a))))
            return false;
    }
    return true;
}

bool dropSnapshotCodes(const QString& path, bool asNull) {
    try {
        const qint64 generation = zedo::Snapshot::generation(path);
        const auto rows = zedo::Snapshot::load(path);
        zedo::ResultSet out(rows->columns());
        for (int r = 0; r < rows->rowCount(); ++r) {
            for (int c = 0; c < rows->columnCount(); ++c) {
                int length = 0;
                const char* p = rows->data(r, c, &length);
                // Odd rows, that is the second, fourth and so on, get an empty code, flagged NULL
                // when asNull is set; every other cell is copied with its own null flag.
                if (c == 0 && r % 2 == 1)
                    out.appendValue("", 0, asNull);
                else
                    out.appendValue(p, length, rows->isNull(r, c));
            }
            out.endRow();
        }
        // Saved under the generation read before the load, so the file keeps it.
        zedo::Snapshot::save(out, path, generation);
        return true;
    } catch (const zedo::DbError&) {
        return false;
    }
}

CurrentFolder::CurrentFolder(const QString& folder) : m_previous(QDir::currentPath()) {
    if (!QDir::setCurrent(folder))
        throw std::runtime_error("cannot enter " + folder.toStdString());
}

CurrentFolder::~CurrentFolder() {
    QDir::setCurrent(m_previous);
}
