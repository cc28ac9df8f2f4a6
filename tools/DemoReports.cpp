#include "tools/DemoReports.h"

#include "catalogue/CatalogueEntry.h"
#include "catalogue/CommentedEntry.h"
#include "core/Connection.h"
#include "core/Statement.h"
#include "platform/SafeFileWriter.h"

#include <QDir>

namespace zedo {

DemoReports::DemoReports(CatalogueStore& catalogue, QString folder, QDateTime moment)
    : m_catalogue(catalogue), m_folder(std::move(folder)), m_moment(std::move(moment)) {}

QString DemoReports::fileName(const QString& table) {
    return table + QStringLiteral(" образец отчета.rtf");
}

std::vector<DemoReports::Row> DemoReports::topCodes(Connection& classifier, const QString& table) {
    // The table name comes from the fixed classifier table only.
    Statement st(classifier, QStringLiteral("SELECT K_O_D, INTERPRET FROM %1 WHERE NUM_UR = 1 "
                                            "ORDER BY K_O_D LIMIT ?")
                                 .arg(table));
    // The row limit is bound as a parameter, so the query text depends only on the table name.
    st.bindInt(TableRows);
    std::vector<Row> rows;
    while (st.step())
        rows.emplace_back(st.text(0), st.text(1));
    return rows;
}

namespace {

// The byte of a character in the Windows-1251 code page the document declares,
// or 0 when it has none there. Only what names and titles hold: the Russian
// alphabet and a few marks.
unsigned char cp1251(char16_t u) {
    // A contiguous block of code points maps to a contiguous block of bytes: 0x0410 gives 0xC0,
    // 0x0411 gives 0xC1, and so on up to 0x044F.
    if (u >= 0x0410 && u <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (u - 0x0410));
    switch (u) {
    case 0x0401:
        return 0xA8; // Ё
    case 0x0451:
        return 0xB8; // ё
    case 0x2116:
        return 0xB9; // №
    case 0x00AB:
        return 0xAB; // «
    case 0x00BB:
        return 0xBB; // »
    case 0x2013:
        return 0x96; // –
    case 0x2014:
        return 0x97; // —
    default:
        return 0;
    }
}

} // namespace

QByteArray DemoReports::rtfText(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Backslash and braces control RTF syntax, so each is escaped with a backslash.
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u == u'\n' || u == u'\r' || u == u'\t') {
            out += ' ';
        } else if (const unsigned char b = cp1251(u)) {
            // Every byte cp1251 returns is at least 0x96, so the hex form always has the two
            // digits that \' needs.
            out += "\\'" + QByteArray::number(b, 16);
        } else {
            // RTF takes the code as a signed 16-bit number. The fallback is a
            // control symbol, not a "?" that a reader might take with the next
            // word and drop both.
            out += "\\u" + QByteArray::number(qint16(u)) + "\\'3f";
        }
    }
    return out;
}

QByteArray DemoReports::document(const QString& menuName, const std::vector<Row>& rows) {
    // A bordered table row of two cells: the code, then the name.
    const QByteArray border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
    // RTF needs a row definition before every row, so this prefix is repeated for each row that
    // row() builds.
    const QByteArray rowStart =
        "\\trowd\\trgaph108\\trleft0" + border + "\\cellx1900" + border + "\\cellx9600\n";
    // head turns bold on for the header row; the \b0 after each cell turns it off for both kinds
    // of row.
    auto row = [&](const QString& code, const QString& name, bool head) {
        const QByteArray b = head ? "\\b " : "";
        return rowStart + "\\pard\\intbl\\ql " + b + rtfText(code) + "\\b0\\cell " +
               "\\pard\\intbl\\ql " + b + rtfText(name) + "\\b0\\cell\\row\n";
    };
    // \ansicpg1251 declares the code page that the \' escapes from cp1251 are read in.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}\n"
                     "\\paperw11906\\paperh16838\\margl1134\\margr850\\margt1134\\margb1134\n"
                     "\\pard\\ql\\sa240\\b\\fs32 " +
                     rtfText(QStringLiteral("%1: образец отчета").arg(menuName)) +
                     "\\b0\\par\n"
                     "\\pard\\ql\\sa240\\fs24 " +
                     rtfText(QStringLiteral("Первые группировки верхнего уровня классификатора "
                                            "%1 с их наименованиями.")
                                 .arg(menuName)) +
                     "\\par\n";
    // The header row is always written, so an empty classifier still gives a document with a title
    // and a header row.
    rtf += row(QStringLiteral("Код"), QStringLiteral("Наименование"), true);
    for (const Row& r : rows)
        rtf += row(r.first, r.second, false);
    // Closes the paragraph after the table and the document's outer group.
    rtf += "\\pard\n}\n";
    return rtf;
}

bool DemoReports::make(Connection& classifier, const QString& table, const QString& menuName) {
    // Queried before the folder is created, so if the query fails nothing is created.
    const std::vector<Row> rows = topCodes(classifier, table);
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("%1: папку не удалось создать").arg(m_folder);
        return false;
    }
    CommentedEntry entry;
    entry.setFile(QDir(m_folder).filePath(fileName(table)));
    QString why;
    // If the write fails, nothing is registered.
    if (!SafeFileWriter::writeFile(entry.EntryFile, document(menuName, rows), &why)) {
        m_error = QStringLiteral("%1: отчет не записан: %2").arg(entry.EntryFile, why);
        return false;
    }
    entry.EntryType = CatalogueEntry::ReportType;
    entry.EntryCodeCount = qint32(rows.size());
    entry.EntryMarkedCount = 0;
    const QString comment = QStringLiteral("Образец отчета: группировки верхнего уровня");
    // Any outcome but Saved is a failure, and the document already written stays on disk.
    if (entry.AppendReestr(comment, table, m_catalogue, m_moment) !=
        CommentedEntry::Outcome::Saved) {
        m_error = QStringLiteral("%1: отчет не внесён в каталог").arg(entry.EntryFile);
        return false;
    }
    ++m_written;
    return true;
}

} // namespace zedo
