#include "tools/ClassifierImporter.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "tools/CsvReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdio>
#include <sqlite3.h>

namespace zedo {

namespace {

struct Table {
    QString name;
    QStringList columns;
    std::vector<QStringList> rows;
    std::vector<int> lines;
};

// Case-folded key, as the database compares codes.
QString codeKey(const QString& code) {
    return code.toCaseFolded();
}

void insertRows(Connection& db, const Table& t, const QList<int>& integerColumns) {
    QStringList marks;
    for (int i = 0; i < t.columns.size(); ++i)
        marks << QStringLiteral("?");
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(t.name, t.columns.join(u", "), marks.join(u", "))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DbError(db.lastError());
    for (const QStringList& row : t.rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (integerColumns.contains(c)) {
                sqlite3_bind_int(st, c + 1, row[c].trimmed().toInt());
            } else if (row[c].isEmpty() && c > 3) {
                // Only descriptions may be NULL: a top-level code's parent is the empty
                // text, so that "REL_KOD = ''" finds the top level.
                sqlite3_bind_null(st, c + 1);
            } else {
                const QByteArray v = row[c].toUtf8();
                sqlite3_bind_text(st, c + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            const QString e = db.lastError();
            sqlite3_finalize(st);
            throw DbError(e);
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

} // namespace

bool ClassifierImporter::fail(const QString& file, int line, const QString& problem) {
    m_error = line > 0 ? QStringLiteral("%1: строка %2: %3").arg(file).arg(line).arg(problem)
                       : QStringLiteral("%1: %2").arg(file, problem);
    return false;
}

static bool readTable(const QString& path, const QStringList& expected, Table& out,
                      QString& problem, int& problemLine) {
    CsvReader csv;
    problemLine = 0;
    if (!csv.load(path)) {
        problem = csv.error();
        return false;
    }
    QStringList header;
    if (!csv.next(header)) {
        problem =
            csv.error().isEmpty() ? QStringLiteral("файл пуст, нет строки заголовка") : csv.error();
        return false;
    }
    for (QString& h : header)
        h = h.trimmed();
    problemLine = 1;
    for (const QString& col : expected) {
        if (!header.contains(col, Qt::CaseInsensitive)) {
            problem = QStringLiteral("нет столбца %1 (ожидается заголовок %2)")
                          .arg(col, expected.join(u','));
            return false;
        }
    }
    if (header.size() != expected.size()) {
        problem =
            QStringLiteral("лишние столбцы в заголовке (ожидается %1)").arg(expected.join(u','));
        return false;
    }
    // Columns may come in any order in the file; the table keeps the fixed order.
    QList<int> from;
    for (const QString& col : expected) {
        for (int i = 0; i < header.size(); ++i) {
            if (header[i].compare(col, Qt::CaseInsensitive) == 0)
                from << i;
        }
    }
    out.columns = expected;
    QStringList fields;
    while (csv.next(fields)) {
        if (fields.size() != header.size()) {
            problemLine = csv.line();
            problem = QStringLiteral("%1 полей вместо %2").arg(fields.size()).arg(header.size());
            return false;
        }
        QStringList row;
        for (int i : from)
            row << fields[i];
        out.rows.push_back(row);
        out.lines.push_back(csv.line());
    }
    if (!csv.error().isEmpty()) {
        problemLine = 0;
        problem = csv.error();
        return false;
    }
    return true;
}

bool ClassifierImporter::import(const QString& table, const QString& csvPath,
                                const QMap<QString, QString>& auxiliary,
                                const QString& databasePath, const QByteArray& password) {
    m_error.clear();
    m_rows = 0;
    const int index = findClassifier(table);
    if (index < 0) {
        m_error = QStringLiteral("%1: нет такого классификатора").arg(table);
        return false;
    }
    const ClassifierInfo& info = classifierInfo(index);

    // 1. Read and check everything before touching the disk.
    Table main{table, {}, {}, {}};
    QStringList expected{"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR"};
    expected += info.DescriptionColumns;
    QString problem;
    int line = 0;
    if (!readTable(csvPath, expected, main, problem, line))
        return fail(csvPath, line, problem);
    const int levels = int(info.LevelNames.size());
    QHash<QString, int> lineOf;
    QHash<QString, int> levelOf;
    lineOf.reserve(qsizetype(main.rows.size()));
    for (std::size_t i = 0; i < main.rows.size(); ++i) {
        const QStringList& r = main.rows[i];
        const int at = main.lines[i];
        const QString code = r[0];
        if (code.trimmed().isEmpty())
            return fail(csvPath, at, QStringLiteral("пустой код"));
        const QString key = codeKey(code);
        if (lineOf.contains(key))
            return fail(csvPath, at,
                        QStringLiteral("код %1 повторяется (впервые в строке %2)")
                            .arg(code)
                            .arg(lineOf.value(key)));
        bool ok = false;
        const int level = r[3].trimmed().toInt(&ok);
        if (!ok || level < 1 || level > levels)
            return fail(csvPath, at,
                        QStringLiteral("уровень \"%1\" кода %2 вне пределов 1..%3")
                            .arg(r[3], code)
                            .arg(levels));
        lineOf.insert(key, at);
        levelOf.insert(key, level);
    }
    for (std::size_t i = 0; i < main.rows.size(); ++i) {
        const QStringList& r = main.rows[i];
        const QString parent = r[2];
        if (parent.isEmpty())
            continue;
        const QString key = codeKey(parent);
        if (!lineOf.contains(key))
            return fail(
                csvPath, main.lines[i],
                QStringLiteral("родительский код %1 кода %2 не существует").arg(parent, r[0]));
        if (levelOf.value(key) >= r[3].trimmed().toInt())
            return fail(
                csvPath, main.lines[i],
                QStringLiteral("уровень кода %1 не ниже уровня его родителя %2").arg(r[0], parent));
    }

    std::vector<Table> aux;
    for (const AuxiliaryTable& a : info.AuxiliaryTables) {
        const QString path = auxiliary.value(a.Name);
        if (path.isEmpty())
            continue;
        Table t{a.Name, {}, {}, {}};
        if (!readTable(path, a.Columns, t, problem, line))
            return fail(path, line, problem);
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            if (t.rows[i][0].trimmed().isEmpty())
                return fail(path, t.lines[i], QStringLiteral("пустой ключ %1").arg(a.Columns[0]));
        }
        aux.push_back(std::move(t));
    }
    for (auto it = auxiliary.begin(); it != auxiliary.end(); ++it) {
        bool known = false;
        for (const AuxiliaryTable& a : info.AuxiliaryTables)
            known = known || a.Name == it.key();
        if (!known)
            return fail(it.value(), 0,
                        QStringLiteral("у классификатора %1 нет таблицы %2").arg(table, it.key()));
    }

    // 2. Build into a temporary file beside the destination, then rename.
    const QFileInfo dest(databasePath);
    if (!QDir().mkpath(dest.absolutePath()))
        return fail(databasePath, 0, QStringLiteral("не удалось создать папку"));
    const QString temp = dest.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(temp);
    try {
        Connection db;
        db.open(temp, Connection::Mode::Create, password);
        db.exec(QStringLiteral("BEGIN"));
        QStringList cols{QStringLiteral("K_O_D TEXT COLLATE NOCASE NOT NULL PRIMARY KEY"),
                         QStringLiteral("INTERPRET TEXT COLLATE NOCASE"),
                         QStringLiteral("REL_KOD TEXT COLLATE NOCASE"),
                         QStringLiteral("NUM_UR INTEGER NOT NULL")};
        for (const QString& c : info.DescriptionColumns)
            cols << c + QStringLiteral(" TEXT COLLATE NOCASE");
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols.join(u", ")));
        insertRows(db, main, {3});
        db.exec(QStringLiteral("CREATE INDEX %1_REL_KOD ON %1 (REL_KOD)").arg(table));
        db.exec(QStringLiteral("CREATE INDEX %1_NUM_UR ON %1 (NUM_UR)").arg(table));
        for (const Table& t : aux) {
            QStringList c;
            for (const QString& name : t.columns)
                c << name + QStringLiteral(" TEXT COLLATE NOCASE");
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, c.join(u", ")));
            insertRows(db, t, {});
            db.exec(QStringLiteral("CREATE INDEX %1_KEY ON %1 (%2)").arg(t.name, t.columns[0]));
        }
        db.exec(QStringLiteral("COMMIT"));
        db.close();
    } catch (const DbError& e) {
        QFile::remove(temp);
        return fail(databasePath, 0, e.message());
    }
    // rename() replaces an older database in one step.
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(databasePath).constData()) != 0) {
        QFile::remove(temp);
        return fail(databasePath, 0, QStringLiteral("не удалось записать файл"));
    }
    m_rows = int(main.rows.size());
    return true;
}

} // namespace zedo
