/*
 * Streams one worksheet's XML into the ZipArchive in chunks. The constructor writes the head with
 * the sheet's range and a text style for every column; cell() appends each non-empty value as an
 * inline string, opening a new row element whenever the row number changes; finish() closes the
 * sheet. Output goes through m_buffer, which is written to the archive each time it reaches
 * FlushSize, so memory use stays bounded however large the sheet is. The cells of one row are
 * expected together, and finish() must come last, as only it writes the closing tags and the rest
 * of the buffer.
 */
#include "reports/SheetXml.h"

#include "reports/ZipArchive.h"

#include <array>

namespace zedo {

namespace {

// The buffer goes to the archive once it holds this much.
constexpr qsizetype FlushSize = 256 * 1024;

// What a byte of a text becomes in the XML.
enum ByteKind : unsigned char { Plain, Amp, Less, Greater, Control };

// Every byte below 0x20 except tab and newline is escaped; bytes from 0x80 up stay Plain, so UTF-8
// passes through unchanged.
constexpr std::array<ByteKind, 256> byteKinds() {
    std::array<ByteKind, 256> kinds{};
    for (int b = 0; b < 0x20; ++b)
        kinds[std::size_t(b)] = Control;
    kinds['\t'] = Plain;
    kinds['\n'] = Plain;
    kinds['&'] = Amp;
    kinds['<'] = Less;
    kinds['>'] = Greater;
    return kinds;
}

constexpr std::array<ByteKind, 256> Kinds = byteKinds();

// The length of `utf8` cut to at most `units` UTF-16 units, never inside a character.
qsizetype cutLength(QByteArrayView utf8, qsizetype units) {
    if (utf8.size() <= units)
        return utf8.size(); // a byte is at most one unit
    qsizetype counted = 0;
    // Counts lead bytes only; e.g. six two-byte characters (12 bytes) cut to 3 units return 6, the
    // fourth character's lead byte.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xC0) == 0x80)
            continue;                 // inside a character
        counted += b >= 0xF0 ? 2 : 1; // four bytes make a surrogate pair
        if (counted > units)
            return i;
    }
    return utf8.size();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

SheetXml::SheetXml(ZipArchive& zip, int rows, int columns, int style)
    : m_zip(zip), m_style(" s=\"" + QByteArray::number(style) + '"') {
    // Leaves room above FlushSize because the buffer is flushed only after a whole cell has been
    // added.
    m_buffer.reserve(FlushSize + 64 * 1024);
    for (int c = 0; c < columns; ++c)
        m_columnNames.push_back(columnName(c));
    // E.g. 3 columns and 10 rows give C10 and the range A1:C10, while a one-cell sheet is just A1.
    const QByteArray last =
        columns > 0 ? m_columnNames.back() + QByteArray::number(rows) : QByteArray("A1");
    m_buffer += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<dimension ref=\"";
    m_buffer += last == "A1" ? last : "A1:" + last;
    m_buffer += "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                "<sheetFormatPr defaultRowHeight=\"15\"/>";
    // Every column of the range in the text format, so that its empty cells are text
    // cells too.
    if (columns > 0)
        m_buffer += "<cols><col min=\"1\" max=\"" + QByteArray::number(columns) +
                    "\" width=\"9.140625\" style=\"" + QByteArray::number(style) + "\"/></cols>";
    m_buffer += "<sheetData>";
}

QByteArray SheetXml::columnName(int column) {
    QByteArray name;
    // Letters with no zero digit: 0 gives A, 25 gives Z, 26 gives AA and 701 gives ZZ.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(char('A' + (n - 1) % 26));
    return name;
}

void SheetXml::appendText(QByteArray& out, QByteArrayView utf8) {
    const qsizetype length = utf8.size();
    const char* p = utf8.data();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < length; ++i) {
        // Runs of plain bytes are copied with one append each; only escaped bytes break them.
        const ByteKind kind = Kinds[static_cast<unsigned char>(p[i])];
        if (kind == Plain)
            continue;
        out.append(p + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (kind) {
        case Amp:
            out += "&amp;";
            break;
        case Less:
            out += "&lt;";
            break;
        case Greater:
            out += "&gt;";
            break;
        // A control byte becomes _x00HH_, the spreadsheet escape form; e.g. byte 0x01 gives
        // _x0001_.
        default: {
            static const char hex[] = "0123456789ABCDEF";
            const auto b = static_cast<unsigned char>(p[i]);
            const char escaped[] = {'_', 'x', '0', '0', hex[b >> 4], hex[b & 15], '_'};
            out.append(escaped, sizeof escaped);
            break;
        }
        }
    }
    // Copies the tail after the last escaped byte.
    out.append(p + plainFrom, length - plainFrom);
}

void SheetXml::cell(int row, int column, QByteArrayView utf8) {
    // An empty value writes nothing; the column style still makes such cells text cells.
    if (utf8.isEmpty())
        return;
    // Cut to at most MaxCellLength UTF-16 units, never inside a character.
    const QByteArrayView text = utf8.first(cutLength(utf8, MaxCellLength));
    // A new row number closes the open row, so calling again for an earlier row would start a
    // second element for it.
    if (row != m_openRow) {
        if (m_openRow >= 0)
            m_buffer += "</row>";
        m_openRow = row;
        // Row numbers in the XML start at 1, so row 0 becomes r="1".
        m_rowNumber = QByteArray::number(row + 1);
        m_buffer += "<row r=\"" + m_rowNumber + "\">";
    }
    m_buffer += "<c r=\"";
    m_buffer += m_columnNames[std::size_t(column)];
    m_buffer += m_rowNumber;
    m_buffer += '"';
    m_buffer += m_style;
    // Leading or trailing blanks are part of the value: a reader keeps them only
    // when told to.
    m_buffer += isBlank(text.front()) || isBlank(text.back())
                    ? QByteArrayView(" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                    : QByteArrayView(" t=\"inlineStr\"><is><t>");
    appendText(m_buffer, text);
    m_buffer += "</t></is></c>";
    flushIfFull();
}

void SheetXml::flushIfFull() {
    if (m_buffer.size() < FlushSize)
        return;
    // The buffer is written whole, so a chunk can exceed FlushSize by up to one cell.
    m_zip.write(m_buffer);
    m_buffer.clear();
}

void SheetXml::finish() {
    if (m_openRow >= 0)
        m_buffer += "</row>";
    m_openRow = -1;
    m_buffer += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";
    // Writes whatever is left, however small.
    m_zip.write(m_buffer);
    m_buffer.clear();
}

} // namespace zedo
