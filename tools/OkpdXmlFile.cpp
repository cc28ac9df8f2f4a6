/*
 * Turns the ОКПД2 open-data XML into rows for OfficialRows in two passes. readRecords streams the
 * file into one Record per <array> element. read then collects every record's code into a set, so
 * that parentOf can tell whether an intermediate подкласс or категория exists before any row is
 * added. For each record, codeOf gives the code, levelOf gives its level by shape, parentOf gives
 * its parent, and descriptionsOf splits the description in two. looksLike only sniffs the first
 * 4096 bytes for the XML declaration and the catalog and Kod tags.
 */
#include "tools/OkpdXmlFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace zedo {

namespace {

// Raw field texts of one <array> record; kod is empty for a section's record, and razdel holds the
// section letter.
struct Record {
    QString kod, nomdescr, idx, razdel, name;
};

// The level of a code by its shape (1, 3..9); 0 for a shape ОКПД2 does not have.
int levelOf(const QString& code) {
    static const std::pair<QRegularExpression, int> shapes[] = {
        {QRegularExpression(QStringLiteral("^[A-Z]$")), 1},
        {QRegularExpression(QStringLiteral("^\\d\\d$")), 3},
        {QRegularExpression(QStringLiteral("^\\d\\d\\.\\d$")), 4},
        {QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d$")), 5},
        {QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d$")), 6},
        {QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d$")), 7},
        {QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d0$")), 8},
        {QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d[1-9]$")), 9},
    };
    for (const auto& [shape, level] : shapes) {
        if (shape.match(code).hasMatch())
            return level;
    }
    // An empty string, a lower-case letter or a code with extra characters lands here, and read
    // turns that into a failure.
    return 0;
}

// The code a record stands for: the section letter for a section, else the code
// as Idx keeps it (with the leading zero Kod may have lost).
QString codeOf(const Record& r) {
    // A section's record: its code is the section letter, so its level comes out as 1.
    if (r.kod.isEmpty())
        return r.razdel;
    static const QRegularExpression idx(QStringLiteral("^[A-Z]\\.(.+)$"));
    const QRegularExpressionMatch m = idx.match(r.idx);
    if (m.hasMatch()) {
        const QString fromIdx = m.captured(1);
        // Idx is used only when its part after the letter equals Kod, or Kod with a zero in front:
        // Kod 1.11 with Idx A.01.11 gives 01.11. An Idx that disagrees in any other way is ignored
        // and Kod is kept.
        if (fromIdx == r.kod || fromIdx == u'0' + r.kod)
            return fromIdx;
    }
    return r.kod;
}

// Derives the parent by cutting the code; codes holds every code in the file, so at levels 5 and 9
// an intermediate the file lacks is skipped.
QString parentOf(const QString& code, int level, const QString& section,
                 const QSet<QString>& codes) {
    switch (level) {
    case 1:
        return {};
    case 3:
        return section;
    case 5: {
        // ОКПД2 leaves out a подкласс that would hold only one группа (02.10 under 02).
        const QString subclass = code.left(4);
        // Example: for 02.10 the подкласс 02.1 is looked up; when the file lacks it, the parent is
        // 02.
        return codes.contains(subclass) ? subclass : code.left(2);
    }
    case 8:
        return code.left(8);
    case 9: {
        const QString category = code.left(code.size() - 1) + u'0';
        return codes.contains(category) ? category : code.left(8);
    }
    default: {
        // Levels 4, 6 and 7 drop the last digit and any dot it leaves behind: 01.1 gives 01,
        // 01.11.1 gives 01.11, 01.11.11 gives 01.11.1.
        QString p = code.left(code.size() - 1);
        if (p.endsWith(u'.'))
            p.chop(1);
        return p;
    }
    }
}

// What the grouping includes, and from "Эта группировка не включает" on, what it excludes.
QStringList descriptionsOf(const QString& nomdescr) {
    const qsizetype at = nomdescr.indexOf(QStringLiteral("Эта группировка не включает"));
    // Without the phrase the exclusion part is an empty string, so the list always has two
    // entries.
    if (at < 0)
        return {nomdescr.trimmed(), QString()};
    return {nomdescr.left(at).trimmed(), nomdescr.mid(at).trimmed()};
}

// r carries the fields of the current <array> and is reset at its opening tag. readElementText
// consumes each field's end tag, so the only EndElement matched here is the array's own.
bool readRecords(QXmlStreamReader& xml, QList<Record>& records) {
    Record r;
    QString element;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            element = xml.name().toString();
            if (element == u"array")
                r = {};
            else if (element == u"Kod")
                r.kod = xml.readElementText().trimmed();
            else if (element == u"Nomdescr")
                r.nomdescr = xml.readElementText();
            else if (element == u"Idx")
                r.idx = xml.readElementText().trimmed();
            else if (element == u"Razdel")
                r.razdel = xml.readElementText().trimmed();
            else if (element == u"Name")
                r.name = xml.readElementText().simplified();
            break;
        case QXmlStreamReader::EndElement:
            // A record is appended only at its closing tag, so a file cut inside an array never
            // yields that half record.
            if (xml.name() == u"array")
                records << r;
            break;
        default:
            break;
        }
    }
    // Malformed or truncated XML makes this false; read then fails without using the records
    // gathered so far.
    return !xml.hasError();
}

} // namespace

bool OkpdXmlFile::looksLike(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4096);
    // trimmed() lets whitespace before the declaration pass; tags beyond the first 4096 bytes are
    // not seen.
    return head.trimmed().startsWith("<?xml") && head.contains("<catalog") && head.contains("<Kod");
}

bool OkpdXmlFile::read(const QString& path, OfficialRows& rows) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return rows.fail(0, QStringLiteral("не удалось открыть файл: %1").arg(f.errorString()));
    QXmlStreamReader xml(&f);
    QList<Record> records;
    if (!readRecords(xml, records))
        return rows.fail(0, QStringLiteral("файл XML поврежден или обрезан (строка %1, "
                                           "позиция %2): %3")
                                .arg(xml.lineNumber())
                                .arg(xml.columnNumber())
                                .arg(xml.errorString()));
    // All codes are gathered before any row is built, so a parent is tested for existence wherever
    // it appears in the file.
    QSet<QString> codes;
    for (const Record& r : records)
        codes.insert(codeOf(r));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        // Records are numbered from 1 in file order; failures and rows carry this number, not an
        // XML line.
        const int number = int(i + 1);
        const QString code = codeOf(r);
        const int level = levelOf(code);
        // Razdel must itself have the shape of a section letter, so a record with a missing or odd
        // section fails even when its code is fine.
        if (level == 0 || levelOf(r.razdel) != 1)
            return rows.fail(
                number,
                QStringLiteral("код «%1» раздела «%2» не похож на код ОКПД2").arg(code, r.razdel));
        if (r.name.isEmpty())
            return rows.fail(number, QStringLiteral("у кода %1 нет наименования").arg(code));
        rows.add({code, r.name, parentOf(code, level, r.razdel, codes), level,
                  descriptionsOf(r.nomdescr), number});
    }
    // Once every row is added, rows.check() gives the final result.
    return rows.check();
}

} // namespace zedo
