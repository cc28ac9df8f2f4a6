/*
 * Reads the ТН ВЭД reference, a set of up to four cp866 text files named TNVED1 to TNVED4, and
 * adds the rows in force on a given date to OfficialRows. read sorts the paths by kind using the
 * file name, requires TNVED2 and reads the kinds in order 1 to 4. readFile checks the version
 * line, splits each later line on "|" and hands it to parseRow, which builds the code, parent and
 * level for that kind. Rows outside the date are skipped, and a code in force twice within one
 * file fails. TNVED1 rows are checked for shape but never added.
 */
#include "tools/TnvedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zedo {

namespace {

const QRegularExpression& versionLine() {
    // Three, eight and four digits, each followed by "|", with nothing after the last bar.
    static const QRegularExpression re(QStringLiteral("^\\d{3}\\|\\d{8}\\|\\d{4}\\|$"));
    return re;
}

// 1..4 by the file's name; 0 for another name.
int kindOf(const QString& path) {
    // Case-insensitive, so tnved2.txt is kind 2; the folder part of the path is ignored.
    static const QRegularExpression name(QStringLiteral("^TNVED([1-4])\\.TXT$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(QFileInfo(path).fileName());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

struct FileText {
    QStringList lines;
    QString problem;
};

// Decodes the whole file at once; on failure lines is empty and problem says why.
FileText readCp866(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("не удалось открыть файл: %1").arg(f.errorString())};
    QStringDecoder decode("IBM866");
    if (!decode.isValid())
        return {{}, QStringLiteral("кодовая страница 866 недоступна")};
    const QString text = decode(f.readAll());
    // A byte that fails to decode fails the whole file, rather than letting a replacement
    // character into a name.
    if (decode.hasError() || text.contains(QChar::ReplacementCharacter))
        return {{}, QStringLiteral("файл не в кодовой странице 866")};
    QStringList lines = text.split(u'\n');
    for (QString& l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    // Only the empty piece after a final newline is dropped; other empty lines stay and fail
    // parseRow.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return {lines, {}};
}

// One row of the fields the kind has, with its period.
struct Dated {
    QString code, parent, name, note;
    int level = 0;
    QDate from, to; // an invalid `to`: still in force
};

// Fields of each kind, the two dates last: TNVED1 section|name|note, TNVED2
// section|group|name|note, TNVED3 group|heading|name, TNVED4 group|heading|six|name.
bool parseRow(int kind, const QStringList& f, Dated& d) {
    // Field counts indexed by kind. Each line ends in "|", so it splits into one field more, and
    // that field must be empty: a TNVED2 line of six fields and a trailing bar gives 7 parts.
    static const int counts[] = {0, 5, 6, 5, 6};
    if (f.size() != counts[kind] + 1 || !f.last().isEmpty())
        return false;
    const auto digits = [](const QString& s, int n) {
        static const QRegularExpression re(QStringLiteral("^\\d+$"));
        return s.size() == n && re.match(s).hasMatch();
    };
    const int n = counts[kind];
    // The two dates are always the last fields before the empty one.
    d.from = QDate::fromString(f[n - 2].trimmed(), QStringLiteral("dd.MM.yyyy"));
    const QString to = f[n - 1].trimmed();
    // An empty end date means no end; a non-empty one must parse.
    d.to = to.isEmpty() ? QDate() : QDate::fromString(to, QStringLiteral("dd.MM.yyyy"));
    if (!d.from.isValid() || (!to.isEmpty() && !d.to.isValid()))
        return false;
    switch (kind) {
    case 1:
        d.code = f[0].trimmed();
        d.name = f[1].simplified();
        // A TNVED1 code only has to be non-empty.
        return !d.code.isEmpty();
    case 2:
        d.code = f[1].trimmed();
        d.name = f[2].simplified();
        d.note = f[3].simplified();
        d.level = 1;
        return digits(d.code, 2);
    case 3:
        d.parent = f[0].trimmed();
        // Example: group 01 and heading 02 give code 0102 under parent 01, level 2.
        d.code = d.parent + f[1].trimmed();
        d.name = f[2].simplified();
        d.level = 2;
        return digits(d.code, 4);
    default:
        d.parent = f[0].trimmed() + f[1].trimmed();
        // Example: group 01, heading 02 and six digits 123456 give 0102123456 under 0102, level 4.
        d.code = d.parent + f[2].trimmed();
        d.name = f[3].trimmed();
        d.level = 4;
        return digits(d.code, 10);
    }
}

bool inForce(const Dated& d, const QDate& date) {
    // Both ends count: a row is in force on its first day and on its last.
    return d.from <= date && (!d.to.isValid() || date <= d.to);
}

bool readFile(const QString& path, int kind, const QDate& date, OfficialRows& rows) {
    const FileText text = readCp866(path);
    const auto fail = [&](int line, const QString& problem) {
        return rows.failIn(path, line, problem);
    };
    if (!text.problem.isEmpty())
        return fail(0, text.problem);
    if (text.lines.isEmpty() || !versionLine().match(text.lines[0]).hasMatch())
        return fail(1, QStringLiteral("нет строки версии вида 015|20220113|0000|"));
    // Each readFile has its own table, so duplicates are looked for within one file only.
    QHash<QString, int> taken; // code -> line of the row in force
    for (int i = 1; i < text.lines.size(); ++i) {
        const int line = i + 1;
        Dated d;
        if (!parseRow(kind, text.lines[i].split(u'|'), d))
            return fail(line, QStringLiteral("строка не того вида, что у файла TNVED%1 — "
                                             "файл обрезан или поврежден")
                                  .arg(kind));
        // Rows not in force on the date are passed over before the duplicate check, so an old and
        // a new row for one code do not clash.
        if (kind == 1 || !inForce(d, date))
            continue;
        if (const auto seen = taken.constFind(d.code); seen != taken.cend())
            return fail(line, QStringLiteral("код %1 действует на %2 дважды: строки %3 и %4")
                                  .arg(d.code, date.toString(QStringLiteral("dd.MM.yyyy")))
                                  .arg(*seen)
                                  .arg(line));
        taken.insert(d.code, line);
        // The note goes in as the only description, and the row keeps both its line and its file
        // path.
        rows.add({d.code, d.name, d.parent, d.level, {d.note}, line, path});
    }
    return true;
}

} // namespace

bool TnvedFiles::looksLike(const QString& path) {
    if (kindOf(path) == 0)
        return false;
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    // Only the first line is read, and it is matched as Latin-1 because a version line holds only
    // digits and bars.
    return versionLine().match(QString::fromLatin1(f.readLine().trimmed())).hasMatch();
}

bool TnvedFiles::read(const QStringList& paths, const QDate& date, OfficialRows& rows) {
    QHash<int, QString> byKind;
    for (const QString& path : paths) {
        const int kind = kindOf(path);
        if (kind == 0)
            return rows.fail(
                0, QStringLiteral("%1: не файл справочника ТН ВЭД (TNVED1..TNVED4)").arg(path));
        // Two paths of one kind fail even when both name the same file.
        if (byKind.contains(kind))
            return rows.fail(0, QStringLiteral("файл TNVED%1 указан дважды: %2 и %3")
                                    .arg(kind)
                                    .arg(byKind[kind], path));
        byKind.insert(kind, path);
    }
    // Only TNVED2 is required; TNVED1, TNVED3 and TNVED4 are read when given.
    if (!byKind.contains(2))
        return rows.fail(0, QStringLiteral("нет файла групп TNVED2"));
    // Kinds are read from 1 to 4 whatever the order of the paths, so groups are added before
    // headings and headings before subheadings.
    for (int kind = 1; kind <= 4; ++kind) {
        if (byKind.contains(kind) && !readFile(byKind[kind], kind, date, rows))
            return false;
    }
    return rows.check();
}

} // namespace zedo
