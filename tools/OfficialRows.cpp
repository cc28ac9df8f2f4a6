/*
 * Holds the rows a publisher's reader produced, checks them as a whole and writes them as the
 * program's CSV. Any failure records one message and empties the rows.
 */
#include "tools/OfficialRows.h"

#include "platform/SafeFileWriter.h"
#include "tools/CsvField.h"

#include <QHash>

namespace zedo {

bool OfficialRows::fail(int line, const QString& problem) {
    return failIn(m_source, line, problem);
}

// A position of 0 drops the unit and number, so "a.csv: строка 12: …" becomes "a.csv: …". Clearing
// the rows means a failed set is never written afterwards.
bool OfficialRows::failIn(const QString& file, int line, const QString& problem) {
    m_error = line > 0 ? QStringLiteral("%1: %2 %3: %4").arg(file, m_unit).arg(line).arg(problem)
                       : QStringLiteral("%1: %2").arg(file, problem);
    m_rows.clear();
    return false;
}

bool OfficialRows::check() {
    if (m_rows.empty())
        return fail(0, QStringLiteral("в файле нет ни одного кода классификатора"));
    // The first pass maps each code to its first line, so a repeat is reported at its second
    // occurrence with the first one's line.
    QHash<QString, int> lines;
    lines.reserve(qsizetype(m_rows.size()));
    for (const Row& r : m_rows) {
        const auto seen = lines.constFind(r.code);
        if (seen != lines.cend())
            return failIn(r.file.isEmpty() ? m_source : r.file, r.line,
                          QStringLiteral("код %1 повторяется (впервые: %2 %3)")
                              .arg(r.code, m_unit)
                              .arg(*seen));
        lines.insert(r.code, r.line);
    }
    // Parents are looked up only after every code is known, so a parent may come after its child
    // in the file.
    for (const Row& r : m_rows) {
        if (!r.parent.isEmpty() && !lines.contains(r.parent))
            return failIn(
                r.file.isEmpty() ? m_source : r.file, r.line,
                QStringLiteral("родительский код %1 кода %2 не существует").arg(r.parent, r.code));
    }
    return true;
}

bool OfficialRows::writeCsv(const QString& path, const QStringList& descriptionColumns) {
    QStringList header{QStringLiteral("K_O_D"), QStringLiteral("INTERPRET"),
                       QStringLiteral("REL_KOD"), QStringLiteral("NUM_UR")};
    header += descriptionColumns;
    QString csv = header.join(u',') + u'\n';
    for (const Row& r : m_rows) {
        csv += csvField(r.code) + u',' + csvField(r.name) + u',' + csvField(r.parent) + u',' +
               QString::number(r.level);
        for (qsizetype i = 0; i < descriptionColumns.size(); ++i)
            csv += u',' + csvField(r.descriptions.value(i));
        csv += u'\n';
    }
    QString problem;
    // The whole file is built in memory and handed over in one call as UTF-8.
    if (!SafeFileWriter::writeFile(path, csv.toUtf8(), &problem)) {
        m_error = QStringLiteral("%1: %2").arg(path, problem);
        return false;
    }
    return true;
}

} // namespace zedo
