/*
 * Turns a publisher's classifier file into the program's own CSV shape and describes its edition.
 * detect() settles the format by asking each reader in turn, or the user names it through
 * fromName(). convert() then runs that format's reader into an OfficialRows and writes the rows in
 * the classifier's description columns. editionOf() gathers the edition text from the file names
 * or, for ТН ВЭД, from the files' version lines.
 */
#include "tools/OfficialFormat.h"

#include "core/ClassifierInfo.h"
#include "tools/OfficialRows.h"
#include "tools/OkpdXmlFile.h"
#include "tools/RosstatOkvedFile.h"
#include "tools/TnvedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zedo {

// The first reader that recognises the file decides the format, so the order of these checks
// matters; a file none of them claims is taken as the own CSV shape.
OfficialFormat::Kind OfficialFormat::detect(const QString& path) {
    if (RosstatOkvedFile::looksLike(path))
        return Kind::RosstatOkved;
    if (OkpdXmlFile::looksLike(path))
        return Kind::OkpdXml;
    if (TnvedFiles::looksLike(path))
        return Kind::Tnved;
    return Kind::OwnCsv;
}

// Names are matched without regard to letter case; on false, `kind` is left untouched.
bool OfficialFormat::fromName(const QString& name, Kind& kind) {
    static const std::pair<const char*, Kind> names[] = {
        {"csv", Kind::OwnCsv},
        {"okved-rosstat", Kind::RosstatOkved},
        {"okpd-xml", Kind::OkpdXml},
        {"tnved", Kind::Tnved},
    };
    for (const auto& [n, k] : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            kind = k;
            return true;
        }
    }
    return false;
}

QString OfficialFormat::table(Kind kind) {
    switch (kind) {
    case Kind::RosstatOkved:
        return QStringLiteral("OKVED");
    case Kind::OkpdXml:
        return QStringLiteral("OKPD");
    case Kind::Tnved:
        return QStringLiteral("TNVD");
    case Kind::OwnCsv:
        break;
    }
    return {};
}

QString OfficialFormat::title(Kind kind) {
    switch (kind) {
    case Kind::RosstatOkved:
        return QStringLiteral("файл ОКВЭД2 Росстата");
    case Kind::OkpdXml:
        return QStringLiteral("файл XML ОКПД2 из открытых данных");
    case Kind::Tnved:
        return QStringLiteral("файл справочника ТН ВЭД");
    case Kind::OwnCsv:
        break;
    }
    return QStringLiteral("CSV-файл");
}

bool OfficialFormat::convert(Kind kind, const QStringList& sources, const QDate& date,
                             const QString& target, QString* error) {
    const bool xml = kind == Kind::OkpdXml;
    const QString source = sources.value(0);
    // An XML file may be one long line, so its positions are counted in records rather than lines.
    OfficialRows rows(source, xml ? QStringLiteral("запись") : QStringLiteral("строка"));
    // Only ТН ВЭД reads every source, with the date choosing its rows; the other formats read just
    // the first source.
    const bool read = xml                   ? OkpdXmlFile::read(source, rows)
                      : kind == Kind::Tnved ? TnvedFiles::read(sources, date, rows)
                                            : RosstatOkvedFile::read(source, rows);
    const int index = ClassifierIndexOf(table(kind));
    // Both a failed read and a failed write leave their message in rows.error(), so one error path
    // covers both.
    if (!read || !rows.writeCsv(target, classifierInfo(index).DescriptionColumns)) {
        if (error)
            *error = rows.error();
        return false;
    }
    return true;
}

namespace {

// A date written in a file name as yyyy-MM-dd or yyyyMMdd (the first one there), as
// "от dd.MM.yyyy"; the publishers put the export date so.
QString dateInName(const QString& path) {
    // All matches of the hyphenated shape are tried before the compact one. The look-arounds stop
    // a match inside a longer run of digits. For example, "okved_20230115.xml" gives "от
    // 15.01.2023", while "12345678" is passed over because month 56 is not a valid date.
    static const QRegularExpression shapes[] = {
        QRegularExpression(QStringLiteral("(?<!\\d)(\\d{4})-(\\d\\d)-(\\d\\d)(?!\\d)")),
        QRegularExpression(QStringLiteral("(?<!\\d)(\\d{4})(\\d\\d)(\\d\\d)(?!\\d)")),
    };
    const QString name = QFileInfo(path).fileName();
    for (const QRegularExpression& shape : shapes) {
        for (const QRegularExpressionMatch& m : shape.globalMatch(name)) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            if (d.isValid() && d.year() >= 1990)
                return QStringLiteral("от %1").arg(d.toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    return {};
}

// "TNVED2 036 от 11.08.2022" from the file's version line "036|20220811|0000|".
QString versionLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file without a second field, or with an unparsable one, gives an invalid date, whose text
    // is empty. A file that cannot be opened adds an empty entry.
    const QStringList fields = QString::fromLatin1(f.readLine().trimmed()).split(u'|');
    const QDate d = QDate::fromString(fields.value(1), QStringLiteral("yyyyMMdd"));
    return QStringLiteral("%1 %2 от %3")
        .arg(QFileInfo(path).completeBaseName().toUpper(), fields.value(0),
             d.toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace

ClassifierEdition OfficialFormat::editionOf(Kind kind, const QStringList& sources,
                                            const QDate& date) {
    ClassifierEdition e;
    QStringList names;
    for (const QString& s : sources)
        names << QFileInfo(s).fileName();
    e.source = names.join(QStringLiteral(", "));
    e.format = title(kind);
    if (kind == Kind::Tnved) {
        QStringList versions;
        for (const QString& s : sources)
            versions << versionLine(s);
        // Sorting makes the edition text independent of the order in which the sources were given.
        versions.sort();
        e.edition = versions.join(QStringLiteral(", "));
        e.asOf = date.toString(QStringLiteral("dd.MM.yyyy"));
    } else if (kind != Kind::OwnCsv) {
        e.edition = dateInName(sources.value(0));
    }
    return e;
}

} // namespace zedo
