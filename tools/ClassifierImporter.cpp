#include "tools/ClassifierImporter.h"

#include "core/ClassifierInfo.h"
#include "tools/CodeIndex.h"
#include "tools/CsvReader.h"
#include "tools/DatabaseBuilder.h"

#include <QStringDecoder>
#include <array>
#include <vector>

namespace zedo {

namespace {

using Row = std::vector<QByteArrayView>;

// Unlike QString::fromUtf8(), keeps a U+FEFF at the start: inside a field it is
// part of the text.
QString text(QByteArrayView utf8) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(utf8);
}

// Case-folded key, as the database compares codes, in UTF-8.
void codeKey(QByteArrayView code, QByteArray& key) {
    const qsizetype n = code.size();
    key.resize(n);
    char* out = key.data();
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(code[i]);
        if (c >= 0x80) {
            key = text(code).toCaseFolded().toUtf8();
            return;
        }
        out[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
}

// What keeps a code out of the working state and the list files, or nothing: they
// hold a set of codes as one line of Windows-1251 text, each code between
// apostrophes.
QString codeProblem(const QString& code) {
    for (qsizetype i = 0; i < code.size(); ++i) {
        char32_t u = code[i].unicode();
        if (code[i].isHighSurrogate() && i + 1 < code.size() && code[i + 1].isLowSurrogate())
            u = QChar::surrogateToUcs4(code[i], code[i + 1]);
        const auto at = [u] {
            return QStringLiteral("U+%1").arg(uint(u), 4, 16, QChar(u'0')).toUpper();
        };
        if (u == u'\'')
            return QStringLiteral("в нём апостроф, а коды в списках стоят между апострофами");
        // U+FEFF is invisible like them: a code with it is not the code it looks like.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xFEFF)
            return QStringLiteral("в нём управляющий символ %1").arg(at());
        if (u > 0xFFFF || !CsvReader::isWindows1251(QChar(char16_t(u))))
            return QStringLiteral("в нём символ %1 (%2), которого нет в Windows-1251, "
                                  "кодировке списков")
                .arg(QString::fromUcs4(&u, 1), at());
    }
    return {};
}

QString codeProblem(QByteArrayView code) {
    // Codes are mostly digits and letters: nothing to look at more closely.
    for (const char c : code) {
        if (uchar(c) < 0x20 || uchar(c) >= 0x7F || c == '\'')
            return codeProblem(text(code));
    }
    return {};
}

// Whether the text is nothing but blanks, as QString::trimmed() sees them.
bool isBlank(QByteArrayView utf8) {
    for (const char c : utf8) {
        if (c != ' ' && (c < '\t' || c > '\r') && uchar(c) < 0x80)
            return false;
    }
    return text(utf8).trimmed().isEmpty();
}

// The code as it can be shown in one line of a message.
QString shown(QString code) {
    for (QChar& c : code) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return code;
}

QString shown(QByteArrayView code) {
    return shown(text(code));
}

// A table's CSV file read record by record, its columns put in the table's order.
struct TableFile {
    CsvReader csv;
    QList<int> from;
    QString problem;
    int problemLine = 0;
};

bool openTable(const QString& path, CsvReader::Encoding encoding, const QStringList& expected,
               TableFile& t) {
    CsvReader& csv = t.csv;
    csv.setEncoding(encoding);
    t.problemLine = 0;
    if (!csv.load(path)) {
        t.problem = csv.error();
        return false;
    }
    QStringList header;
    if (!csv.next(header)) {
        t.problem =
            csv.error().isEmpty() ? QStringLiteral("файл пуст, нет строки заголовка") : csv.error();
        return false;
    }
    for (QString& h : header)
        h = h.trimmed();
    t.problemLine = 1;
    for (const QString& col : expected) {
        if (!header.contains(col, Qt::CaseInsensitive)) {
            t.problem = QStringLiteral("нет столбца %1 (ожидается заголовок %2)")
                            .arg(col, expected.join(u','));
            return false;
        }
    }
    if (header.size() != expected.size()) {
        t.problem =
            QStringLiteral("лишние столбцы в заголовке (ожидается %1)").arg(expected.join(u','));
        return false;
    }
    // Columns may come in any order in the file; the table keeps the fixed order.
    for (const QString& col : expected) {
        for (int i = 0; i < header.size(); ++i) {
            if (header[i].compare(col, Qt::CaseInsensitive) == 0)
                t.from << i;
        }
    }
    t.problemLine = 0;
    return true;
}

// The next record into row, as UTF-8 bytes valid until the next one is read; false
// at the end of the file or at a fault in it (then problem is set).
bool nextRow(TableFile& t, Row& row) {
    if (!t.csv.nextRecord()) {
        if (!t.csv.error().isEmpty()) {
            t.problemLine = 0;
            t.problem = t.csv.error();
        }
        return false;
    }
    if (t.csv.fieldCount() != t.from.size()) {
        t.problemLine = t.csv.line();
        t.problem = QStringLiteral("%1 полей вместо %2").arg(t.csv.fieldCount()).arg(t.from.size());
        return false;
    }
    row.resize(std::size_t(t.from.size()));
    for (qsizetype k = 0; k < t.from.size(); ++k)
        row[std::size_t(k)] = t.csv.field(t.from[k]);
    return true;
}

// A row whose parent code was not read yet when the row was.
struct Pending {
    int line;
    int level;
    qsizetype at; // the code and then the parent in MainChecks::pendingText
    qsizetype codeLength;
    qsizetype parentLength;
};

// What the checks of the classifier table keep between rows: each code once with
// its line and level, and the rows whose parent comes later in the file. The
// problems of single rows are told before those of parents, each the first in the file.
struct MainChecks {
    int levels = 0;
    std::array<int, 10> perLevel{}; // rows by level, 1..9
    CodeIndex codes;
    QByteArray key;
    bool topLevel = false;
    QString rowProblem;
    int rowProblemLine = 0;
    QString parentProblem;
    int parentProblemLine = 0;
    std::vector<Pending> pending;
    QByteArray pendingText;

    bool failed() const { return rowProblemLine > 0 || parentProblemLine > 0; }
};

void refuseRow(MainChecks& m, int line, const QString& problem) {
    m.rowProblemLine = line;
    m.rowProblem = problem;
}

void refuseParent(MainChecks& m, int line, const QString& problem) {
    m.parentProblemLine = line;
    m.parentProblem = problem;
}

void checkParent(MainChecks& m, const Row& r, int at, int level) {
    const QByteArrayView parent = r[2];
    if (parent.isEmpty()) {
        if (level != 1)
            refuseParent(m, at,
                         QStringLiteral("у кода %1 уровня %2 нет родительского кода (REL_KOD пуст)")
                             .arg(shown(r[0]), text(r[3]).trimmed()));
        return;
    }
    codeKey(parent, m.key);
    CodeIndex::Entry found;
    if (!m.codes.find(m.key, found)) {
        m.pending.push_back({at, level, m.pendingText.size(), r[0].size(), parent.size()});
        m.pendingText.append(r[0]);
        m.pendingText.append(parent);
        return;
    }
    if (found.level >= level)
        refuseParent(m, at,
                     QStringLiteral("уровень кода %1 не ниже уровня его родителя %2")
                         .arg(text(r[0]), text(parent)));
}

void checkRow(MainChecks& m, const Row& r, int at) {
    if (m.rowProblemLine > 0)
        return;
    const QByteArrayView code = r[0];
    if (isBlank(code))
        return refuseRow(m, at, QStringLiteral("пустой код"));
    QString why = codeProblem(code);
    if (!why.isEmpty())
        return refuseRow(m, at, QStringLiteral("код %1 не годится: %2").arg(shown(code), why));
    why = r[2].isEmpty() ? QString() : codeProblem(r[2]);
    if (!why.isEmpty())
        return refuseRow(m, at,
                         QStringLiteral("родительский код %1 кода %2 не годится: %3")
                             .arg(shown(r[2]), shown(code), why));
    bool ok = false;
    const int level = DatabaseBuilder::toInt(r[3], &ok);
    codeKey(code, m.key);
    CodeIndex::Entry first;
    if (!m.codes.insert(m.key, {at, level}, first))
        return refuseRow(m, at,
                         QStringLiteral("код %1 повторяется (впервые в строке %2)")
                             .arg(text(code))
                             .arg(first.line));
    if (!ok || level < 1 || level > m.levels)
        return refuseRow(m, at,
                         QStringLiteral("уровень \"%1\" кода %2 вне пределов 1..%3")
                             .arg(text(r[3]), text(code))
                             .arg(m.levels));
    m.topLevel = m.topLevel || level == 1;
    ++m.perLevel[size_t(level)];
    // After the first misplaced parent only an earlier one could be told instead.
    if (m.parentProblemLine == 0)
        checkParent(m, r, at, level);
}

// Rows whose parent came later: their parent must exist and be a level above.
void checkPendingParents(MainChecks& m) {
    for (const Pending& p : m.pending) {
        const QByteArrayView code(m.pendingText.constData() + p.at, p.codeLength);
        const QByteArrayView parent(m.pendingText.constData() + p.at + p.codeLength,
                                    p.parentLength);
        codeKey(parent, m.key);
        CodeIndex::Entry found;
        if (!m.codes.find(m.key, found))
            return refuseParent(m, p.line,
                                QStringLiteral("родительский код %1 кода %2 не существует")
                                    .arg(text(parent), text(code)));
        if (found.level >= p.level)
            return refuseParent(m, p.line,
                                QStringLiteral("уровень кода %1 не ниже уровня его родителя %2")
                                    .arg(text(code), text(parent)));
    }
}

} // namespace

bool ClassifierImporter::fail(const QString& file, int line, const QString& problem) {
    m_error = line > 0 ? QStringLiteral("%1: строка %2: %3").arg(file).arg(line).arg(problem)
                       : QStringLiteral("%1: %2").arg(file, problem);
    return false;
}

bool ClassifierImporter::import(const QString& table, const QString& csvPath,
                                const QMap<QString, QString>& auxiliary,
                                const QString& databasePath, const QByteArray& password) {
    if (!begin(table))
        return false;
    // A classifier database is never written without a key.
    if (password.isEmpty()) {
        m_error = QStringLiteral("%1: пустой пароль базы данных").arg(databasePath);
        return false;
    }
    const ClassifierInfo& info = classifierInfo(ClassifierIndexOf(table));

    // Rows go into the database as they are read and checked, so that no file is
    // held in memory; the database reaches its destination only when all is in
    // order, and the faults of the files are told before those of the writing.
    DatabaseBuilder build(databasePath, password);
    if (!importMain(info, csvPath, &build))
        return false;
    for (const AuxiliaryTable& a : info.AuxiliaryTables) {
        if (!importAuxiliary(a, auxiliary.value(a.Name), build))
            return false;
    }
    for (auto it = auxiliary.begin(); it != auxiliary.end(); ++it) {
        bool known = false;
        for (const AuxiliaryTable& a : info.AuxiliaryTables)
            known = known || a.Name == it.key();
        if (!known)
            return fail(it.value(), 0,
                        QStringLiteral("у классификатора %1 нет таблицы %2").arg(table, it.key()));
    }
    recordEdition(build);
    if (!build.commit())
        return fail(databasePath, 0, build.problem());
    return true;
}

bool ClassifierImporter::check(const QString& table, const QString& csvPath) {
    return begin(table) && importMain(classifierInfo(ClassifierIndexOf(table)), csvPath, nullptr);
}

bool ClassifierImporter::begin(const QString& table) {
    m_error.clear();
    m_rows = 0;
    m_perLevel = {};
    if (ClassifierIndexOf(table) >= 0)
        return true;
    m_error = QStringLiteral("%1: нет такого классификатора").arg(table);
    return false;
}

void ClassifierImporter::recordEdition(DatabaseBuilder& build) {
    QStringList cols;
    for (const QString& c : ClassifierEdition::columns())
        cols << c + QStringLiteral(" TEXT");
    build.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                   .arg(ClassifierEdition::tableName(), cols.join(QStringLiteral(", "))));
    build.prepareInsert(ClassifierEdition::tableName(), ClassifierEdition::columns(), -1);
    const QByteArray values[] = {m_edition.source.toUtf8(), m_edition.format.toUtf8(),
                                 m_edition.edition.toUtf8(), m_edition.asOf.toUtf8(),
                                 m_edition.imported.toUtf8()};
    build.insert({values[0], values[1], values[2], values[3], values[4]});
}

namespace {

void createMainTable(const ClassifierInfo& info, const QStringList& columns,
                     DatabaseBuilder& build) {
    QStringList cols{QStringLiteral("K_O_D TEXT COLLATE NOCASE NOT NULL PRIMARY KEY"),
                     QStringLiteral("INTERPRET TEXT COLLATE NOCASE"),
                     QStringLiteral("REL_KOD TEXT COLLATE NOCASE"),
                     QStringLiteral("NUM_UR INTEGER NOT NULL")};
    for (const QString& c : info.DescriptionColumns)
        cols << c + QStringLiteral(" TEXT COLLATE NOCASE");
    build.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(info.TableName, cols.join(u", ")));
    build.prepareInsert(info.TableName, columns, 3);
}

} // namespace

bool ClassifierImporter::importMain(const ClassifierInfo& info, const QString& csvPath,
                                    DatabaseBuilder* build) {
    const QString& table = info.TableName;
    QStringList expected{"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR"};
    expected += info.DescriptionColumns;
    if (build)
        createMainTable(info, expected, *build);

    TableFile file;
    if (!openTable(csvPath, m_encoding, expected, file))
        return fail(csvPath, file.problemLine, file.problem);
    MainChecks checks;
    checks.levels = int(info.LevelNames.size());
    Row row;
    int rows = 0;
    int firstLine = 0;
    while (nextRow(file, row)) {
        const int at = file.csv.line();
        if (rows++ == 0)
            firstLine = at;
        checkRow(checks, row, at);
        if (m_observer)
            m_observer(row[0], row[1], row[2]);
        if (!build)
            continue;
        // A refused file is still read to its end: a fault in its text is told first.
        if (checks.failed() && !build->failed())
            build->discard();
        build->insert(row);
    }
    if (!file.problem.isEmpty())
        return fail(csvPath, file.problemLine, file.problem);
    // A header alone would replace a classifier with nothing.
    if (rows == 0)
        return fail(csvPath, 1, QStringLiteral("после заголовка нет ни одного кода"));
    if (checks.rowProblemLine > 0)
        return fail(csvPath, checks.rowProblemLine, checks.rowProblem);
    if (!checks.topLevel)
        return fail(csvPath, firstLine, QStringLiteral("нет ни одного кода уровня 1"));
    checkPendingParents(checks);
    if (checks.parentProblemLine > 0)
        return fail(csvPath, checks.parentProblemLine, checks.parentProblem);
    // Indexes built once over all rows cost far less than kept up row by row.
    if (build) {
        build->exec(QStringLiteral("CREATE INDEX %1_REL_KOD ON %1 (REL_KOD)").arg(table));
        build->exec(QStringLiteral("CREATE INDEX %1_NUM_UR ON %1 (NUM_UR)").arg(table));
    }
    m_rows = rows;
    m_perLevel = checks.perLevel;
    return true;
}

// An auxiliary table is created empty when it has no file all the same: the program
// looks related rows up in every table of its classifier, and an empty one has none.
bool ClassifierImporter::importAuxiliary(const AuxiliaryTable& a, const QString& path,
                                         DatabaseBuilder& build) {
    QStringList c;
    for (const QString& name : a.Columns)
        c << name + QStringLiteral(" TEXT COLLATE NOCASE");
    build.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(a.Name, c.join(u", ")));
    if (!path.isEmpty()) {
        build.prepareInsert(a.Name, a.Columns, -1);
        TableFile file;
        if (!openTable(path, m_encoding, a.Columns, file))
            return fail(path, file.problemLine, file.problem);
        Row row;
        int emptyKeyLine = 0;
        while (nextRow(file, row)) {
            if (emptyKeyLine == 0 && isBlank(row[0])) {
                emptyKeyLine = file.csv.line();
                build.discard();
            }
            build.insert(row);
        }
        if (!file.problem.isEmpty())
            return fail(path, file.problemLine, file.problem);
        if (emptyKeyLine > 0)
            return fail(path, emptyKeyLine, QStringLiteral("пустой ключ %1").arg(a.Columns[0]));
    }
    build.exec(QStringLiteral("CREATE INDEX %1_KEY ON %1 (%2)").arg(a.Name, a.Columns[0]));
    return true;
}

} // namespace zedo
