#include "tools/ClassifierImporter.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"
#include "tools/CsvReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdio>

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

// What keeps a code out of the working state and the list files, or nothing: they
// hold a set of codes as one line of Windows-1251 text, each code between
// apostrophes.
QString codeProblem(const QString& code) {
    for (qsizetype i = 0; i < code.size(); ++i) {
        char32_t u = code[i].unicode();
        if (code[i].isHighSurrogate() && i + 1 < code.size() && code[i + 1].isLowSurrogate())
            u = QChar::surrogateToUcs4(code[i], code[i + 1]);
        const QString at = QStringLiteral("U+%1").arg(uint(u), 4, 16, QChar(u'0')).toUpper();
        if (u == u'\'')
            return QStringLiteral("в нём апостроф, а коды в списках стоят между апострофами");
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return QStringLiteral("в нём управляющий символ %1").arg(at);
        if (u > 0xFFFF || !CsvReader::isWindows1251(QChar(char16_t(u))))
            return QStringLiteral("в нём символ %1 (%2), которого нет в Windows-1251, "
                                  "кодировке списков")
                .arg(QString::fromUcs4(&u, 1), at);
    }
    return {};
}

// The code as it can be shown in one line of a message.
QString shown(QString code) {
    for (QChar& c : code) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return code;
}

void insertRows(Connection& db, const Table& t, const QList<int>& integerColumns) {
    QStringList marks;
    for (int i = 0; i < t.columns.size(); ++i)
        marks << QStringLiteral("?");
    Statement insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(t.name, t.columns.join(u", "), marks.join(u", ")));
    // A row's texts stay here until its step has run, so SQLite need not copy them.
    std::vector<QByteArray> texts;
    for (const QStringList& row : t.rows) {
        texts.resize(std::size_t(row.size()));
        for (int c = 0; c < row.size(); ++c) {
            if (integerColumns.contains(c)) {
                insert.bindInt(row[c].trimmed().toInt());
            } else if (row[c].isEmpty() && c > 3) {
                // Only descriptions may be NULL: a top-level code's parent is the empty
                // text, so that "REL_KOD = ''" finds the top level.
                insert.bindNull();
            } else {
                texts[c] = row[c].toUtf8();
                insert.bindStaticText(texts[c].constData(), int(texts[c].size()));
            }
        }
        insert.execute();
        insert.reset();
    }
}

} // namespace

bool ClassifierImporter::fail(const QString& file, int line, const QString& problem) {
    m_error = line > 0 ? QStringLiteral("%1: строка %2: %3").arg(file).arg(line).arg(problem)
                       : QStringLiteral("%1: %2").arg(file, problem);
    return false;
}

static bool readTable(const QString& path, CsvReader::Encoding encoding,
                      const QStringList& expected, Table& out, QString& problem, int& problemLine) {
    CsvReader csv;
    csv.setEncoding(encoding);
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
    // A classifier database is never written without a key.
    if (password.isEmpty()) {
        m_error = QStringLiteral("%1: пустой пароль базы данных").arg(databasePath);
        return false;
    }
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
    if (!readTable(csvPath, m_encoding, expected, main, problem, line))
        return fail(csvPath, line, problem);
    // A header alone would replace a classifier with nothing.
    if (main.rows.empty())
        return fail(csvPath, 1, QStringLiteral("после заголовка нет ни одного кода"));
    const int levels = int(info.LevelNames.size());
    QHash<QString, int> lineOf;
    QHash<QString, int> levelOf;
    lineOf.reserve(qsizetype(main.rows.size()));
    bool topLevel = false;
    for (std::size_t i = 0; i < main.rows.size(); ++i) {
        const QStringList& r = main.rows[i];
        const int at = main.lines[i];
        const QString code = r[0];
        if (code.trimmed().isEmpty())
            return fail(csvPath, at, QStringLiteral("пустой код"));
        QString why = codeProblem(code);
        if (!why.isEmpty())
            return fail(csvPath, at, QStringLiteral("код %1 не годится: %2").arg(shown(code), why));
        why = r[2].isEmpty() ? QString() : codeProblem(r[2]);
        if (!why.isEmpty())
            return fail(csvPath, at,
                        QStringLiteral("родительский код %1 кода %2 не годится: %3")
                            .arg(shown(r[2]), shown(code), why));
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
        topLevel = topLevel || level == 1;
    }
    if (!topLevel)
        return fail(csvPath, main.lines[0], QStringLiteral("нет ни одного кода уровня 1"));
    for (std::size_t i = 0; i < main.rows.size(); ++i) {
        const QStringList& r = main.rows[i];
        const QString parent = r[2];
        if (parent.isEmpty() && r[3].trimmed().toInt() != 1)
            return fail(csvPath, main.lines[i],
                        QStringLiteral("у кода %1 уровня %2 нет родительского кода (REL_KOD пуст)")
                            .arg(shown(r[0]), r[3].trimmed()));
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
        if (path.isEmpty()) {
            // Created empty all the same: the program looks related rows up in every
            // table of its classifier, and an empty one simply has none.
            aux.push_back(Table{a.Name, a.Columns, {}, {}});
            continue;
        }
        Table t{a.Name, {}, {}, {}};
        if (!readTable(path, m_encoding, a.Columns, t, problem, line))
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
