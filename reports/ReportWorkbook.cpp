/*
 * Builds an .xlsx workbook as a zip of fixed XML parts plus one streamed worksheet, and writes it
 * under a temporary name that is renamed onto the target only after the zip is finished. The fixed
 * parts reference each other by entry name and relationship id, so the part names in contentTypes,
 * the relationships and writeWorkbook must change together. The cell callback is asked for each
 * cell in row order, and ProgressSteps turns the rows done into percent calls.
 */
#include "reports/ReportWorkbook.h"

#include "reports/SheetXml.h"
#include "reports/ZipArchive.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zedo {

namespace {

// The cell formats of styles.xml: 0 the default, 1 the text format "@".
constexpr int TextStyle = 1;

// Prefixed to every fixed part; its encoding must stay UTF-8, because the sheet name and the cells
// are written as UTF-8 bytes.
const char* const XmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Declares a content type for each part; every Override names an entry that writeWorkbook adds, so
// a part renamed there needs its name changed here too.
QByteArray contentTypes() {
    return QByteArray(XmlDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "</Types>";
}

// The package's rId1 leads to xl/workbook.xml, where the sheet's r:id="rId1" resolves through
// workbookRelationships, not this list.
QByteArray packageRelationships() {
    return QByteArray(XmlDeclaration) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
           "</Relationships>";
}

// When the workbook was made, as its properties show it.
QByteArray coreProperties() {
    // One UTC timestamp is used for both created and modified, so the two always agree.
    const QByteArray now =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toUtf8();
    return QByteArray(XmlDeclaration) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
           "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
           now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
           "</dcterms:modified></cp:coreProperties>";
}

// One sheet; the tab the user sees says "Отчет".
QByteArray workbook() {
    // The sheet's r:id must name the worksheet relationship in workbookRelationships (rId1 there).
    return QByteArray(XmlDeclaration) +
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<bookViews><workbookView/></bookViews>"
           "<sheets><sheet name=\"Отчет\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

QByteArray workbookRelationships() {
    return QByteArray(XmlDeclaration) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/styles\" Target=\"styles.xml\"/>"
           "</Relationships>";
}

// The default cell format and the text format "@" (TextStyle).
QByteArray styles() {
    // The order of cellXfs matters: the second xf, index 1, is the text format and must stay at
    // the index TextStyle gives SheetXml.
    return QByteArray(XmlDeclaration) +
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"@\"/></numFmts>"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
           "<family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
           "</borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
           "</cellStyles></styleSheet>";
}

// Returns false so callers can write "return fail(...)"; error may be null, and then the reason is
// dropped.
bool fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// Reports the share of rows done about every percent, and only when it changes.
class ProgressSteps {
public:
    // The step is a hundredth of the rows, at least 1: with 250 rows it is 2, and with 50 rows it
    // is 1, so every row is checked.
    ProgressSteps(int rows, const ReportWorkbook::Progress& progress)
        : m_rows(rows), m_step(std::max(1, rows / 100)), m_progress(progress) {}
    void done(int row) {
        // The last row is always let through, so 100 is reached even when the row count is not a
        // multiple of the step.
        if (!m_progress || (row % m_step != 0 && row != m_rows))
            return;
        // Worked in 64 bits and divided by at least 1: with 250 rows, row 2 gives 0 and row 250
        // gives 100.
        const int percent = int(qint64(row) * 100 / std::max(1, m_rows));
        // Several rows can round to the same percent, and only the first of them calls the
        // callback.
        if (percent != m_last) {
            m_last = percent;
            m_progress(percent);
        }
    }

private:
    int m_rows;
    int m_step;
    // Held by reference to the caller's function, so a ProgressSteps must not outlive the Progress
    // it was given.
    const ReportWorkbook::Progress& m_progress;
    int m_last = -1;
};

// Writes the workbook to `file`; the reason on failure. The rows are compressed as
// they are written, so the progress follows the whole of the work.
bool writeWorkbook(const QString& file, const QStringList& titles, int rows,
                   const ReportWorkbook::Cell& cell, const ReportWorkbook::Progress& progress,
                   QString* reason) {
    ZipArchive zip(file);
    zip.addEntry("[Content_Types].xml", contentTypes());
    zip.addEntry("_rels/.rels", packageRelationships());
    zip.addEntry("docProps/core.xml", coreProperties());
    zip.addEntry("xl/workbook.xml", workbook());
    zip.addEntry("xl/_rels/workbook.xml.rels", workbookRelationships());
    zip.addEntry("xl/styles.xml", styles());

    // The worksheet is the only entry written piece by piece; SheetXml writes into it until
    // endEntry.
    zip.beginEntry("xl/worksheets/sheet1.xml");
    const int columns = int(titles.size());
    // The sheet gets one row more than the report for the titles, which take row 0, so report row
    // r is sheet row r + 1.
    SheetXml sheet(zip, rows + 1, columns, TextStyle);
    for (int c = 0; c < columns; ++c)
        sheet.cell(0, c, titles[c].toUtf8());
    ProgressSteps steps(rows, progress);
    // A failing zip stops the rows early; finish still runs and reports the failure through
    // zip.error().
    for (int r = 0; zip.ok() && r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            sheet.cell(r + 1, c, cell(r, c));
        steps.done(r + 1);
    }
    sheet.finish();
    zip.endEntry();
    // reason is never null here, because write always passes its own string.
    if (zip.finish())
        return true;
    *reason = zip.error();
    return false;
}

} // namespace

bool ReportWorkbook::write(const QString& path, const QStringList& titles, int rows,
                           const Cell& cell, const Progress& progress, QString* error) {
    // Zero rows is allowed and gives a workbook with the title row alone.
    if (rows < 0 || rows > MaxRows)
        return fail(error, QStringLiteral("слишком много строк для листа: %1").arg(rows));
    // Written under a temporary name beside the workbook and renamed when complete,
    // so that a failed write never leaves a truncated workbook under its name.
    const QString temporary = path + QStringLiteral(".tmp");
    // A temporary left by an earlier failed run is removed first, so it is not mixed into this
    // write.
    QFile::remove(temporary);
    QString reason;
    if (!writeWorkbook(temporary, titles, rows, cell, progress, &reason)) {
        QFile::remove(temporary);
        return fail(error, reason);
    }
    // On POSIX, rename replaces a workbook already at path in one step, so readers see either the
    // old file or the complete new one.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        // errno is read at once, before QFile::remove can change it.
        reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return fail(error, reason);
    }
    return true;
}

} // namespace zedo
