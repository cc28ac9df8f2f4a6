#include "worklist/Snapshot.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zedo {

namespace {

constexpr int FormatVersion = 1;
const QString VersionTable = QStringLiteral("zedo_snapshot");
const QString RowsTable = QStringLiteral("zedo_rows");

QString quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

DbError notSnapshot() {
    return DbError(QStringLiteral("файл не является снимком рабочего списка"));
}

// The row order is kept in an INTEGER PRIMARY KEY column: it is the rowid itself,
// so it costs no index and the table is stored in that order. Its name only has
// to differ from every column of the rows (SQLite compares names ignoring case).
QString orderColumnFor(const QStringList& columns) {
    QString name = QStringLiteral("zedo_row");
    for (int n = 1; columns.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("zedo_row_%1").arg(n);
    return name;
}

void writeFile(const ResultSet& rows, const QString& path) {
    Connection db;
    db.open(path, Connection::Mode::Create);
    // Neither a journal nor syncs while writing: a write that fails spoils only this
    // temporary file, which is then deleted. The finished file is synced once by
    // syncFile before the rename puts it in place.
    db.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    db.exec(QStringLiteral("BEGIN"));

    db.exec(QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL)").arg(VersionTable));
    db.exec(QStringLiteral("INSERT INTO %1 (version) VALUES (%2)")
                .arg(VersionTable)
                .arg(FormatVersion));

    const QStringList& columns = rows.columns();
    QStringList definitions{quoted(orderColumnFor(columns)) +
                            QStringLiteral(" INTEGER PRIMARY KEY")};
    QStringList parameters{QStringLiteral("?")};
    for (const QString& column : columns) {
        definitions << quoted(column) + QStringLiteral(" TEXT");
        parameters << QStringLiteral("?");
    }
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(RowsTable, definitions.join(u',')));

    Statement insert(
        db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(RowsTable, parameters.join(u',')));
    const int columnCount = rows.columnCount();
    for (int r = 0; r < rows.rowCount(); ++r) {
        insert.bindInt(r);
        for (int c = 0; c < columnCount; ++c) {
            if (rows.isNull(r, c)) {
                insert.bindNull();
                continue;
            }
            int len = 0;
            const char* p = rows.data(r, c, &len);
            // The rows outlive the step: SQLite need not copy the text.
            insert.bindStaticText(p, len);
        }
        insert.execute();
        insert.reset();
    }
    db.exec(QStringLiteral("COMMIT"));
}

// Makes the finished temporary file durable before it replaces the old one, so that
// after a crash the path holds either the old snapshot or the whole new one.
void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbError(systemError(errno));
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        throw DbError(systemError(err));
    }
    ::close(fd);
}

// Makes the rename itself durable. The new snapshot is already complete whatever
// happens here, so a folder that cannot be synced is not an error.
void syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::shared_ptr<const ResultSet> readFile(const QString& path) {
    // SQLite's own words for a missing file are "unable to open database file".
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("файл не найден"));
    Connection db;
    db.open(path, Connection::Mode::ReadOnly);
    if (!db.tableExists(VersionTable) || !db.tableExists(RowsTable))
        throw notSnapshot();
    {
        Statement version(db, QStringLiteral("SELECT version FROM %1").arg(VersionTable));
        if (!version.step())
            throw notSnapshot();
        const qint64 found = version.integer(0);
        if (found != FormatVersion)
            throw DbError(QStringLiteral("неизвестная версия снимка: %1").arg(found));
    }

    QString orderColumn;
    QStringList columns;
    {
        Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(RowsTable));
        while (info.step()) {
            const QString column = info.text(1);
            if (info.integer(5) == 1)
                orderColumn = column;
            else
                columns << column;
        }
    }
    if (orderColumn.isEmpty())
        throw notSnapshot();

    QStringList selected{quoted(orderColumn)};
    for (const QString& column : columns)
        selected << quoted(column);
    Statement select(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                             .arg(selected.join(u','), RowsTable, quoted(orderColumn)));
    auto result = std::make_shared<ResultSet>(columns);
    const int columnCount = int(columns.size());
    while (select.step()) {
        for (int c = 1; c <= columnCount; ++c) {
            if (select.isNull(c)) {
                result->appendValue(nullptr, 0, true);
                continue;
            }
            int len = 0;
            const char* p = select.data(c, &len);
            result->appendValue(p, len, false);
        }
        result->endRow();
    }
    return result;
}

bool sameColumns(const QStringList& found, const QStringList& expected) {
    if (found.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found[i].compare(expected[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

void Snapshot::save(const ResultSet& rows, const QString& path) {
    const QString temporary = path + QStringLiteral(".tmp");
    try {
        // Left by a crash in the middle of an earlier save; its tables would clash.
        QFile::remove(temporary);
        writeFile(rows, temporary);
        syncFile(temporary);
        if (std::rename(QFile::encodeName(temporary).constData(),
                        QFile::encodeName(path).constData()) != 0)
            throw DbError(systemError(errno));
        syncFolderOf(path);
    } catch (const DbError& e) {
        QFile::remove(temporary);
        throw DbError(QStringLiteral("Не удалось сохранить снимок рабочего списка в файл %1: %2")
                          .arg(QDir::toNativeSeparators(path), e.message()),
                      e.code());
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

std::shared_ptr<const ResultSet> Snapshot::load(const QString& path) {
    return load(path, {});
}

std::shared_ptr<const ResultSet> Snapshot::load(const QString& path,
                                                const QStringList& expectedColumns) {
    try {
        auto rows = readFile(path);
        if (!expectedColumns.isEmpty() && !sameColumns(rows->columns(), expectedColumns))
            throw DbError(QStringLiteral("столбцы снимка (%1) не совпадают со столбцами "
                                         "классификатора (%2)")
                              .arg(rows->columns().join(QStringLiteral(", ")),
                                   expectedColumns.join(QStringLiteral(", "))));
        return rows;
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Не удалось прочитать снимок рабочего списка из файла %1: %2")
                          .arg(QDir::toNativeSeparators(path), e.message()),
                      e.code());
    }
}

} // namespace zedo
