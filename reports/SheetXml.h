#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace zedo {

class ZipArchive;

// The XML of a worksheet whose cells are all text in one style, written row by row
// into an entry of the archive as it goes: rows are never held, whatever their number.
class SheetXml {
public:
    // The most characters (UTF-16 units) a cell holds; a longer value is cut rather
    // than losing the whole sheet.
    static constexpr qsizetype MaxCellLength = 32767;

    // `style` is the index of the cells' format among the workbook's cell formats;
    // rows and columns span the range the sheet declares, the titles' row included.
    SheetXml(ZipArchive& zip, int rows, int columns, int style);

    // Cells go in row order, and within a row in column order; rows and columns
    // count from 0. An empty value writes no cell: the column's format covers it.
    // A value longer than MaxCellLength is cut, never inside a character.
    void cell(int row, int column, QByteArrayView utf8);
    // Closes the sheet; nothing may follow.
    void finish();

    // The name of a column as a cell reference writes it: A, …, Z, AA, …
    static QByteArray columnName(int column);
    // `utf8` as the text of an element: markup escaped, control characters as
    // _xHHHH_ (a reader would drop or change them).
    static void appendText(QByteArray& out, QByteArrayView utf8);

private:
    void flushIfFull();

    ZipArchive& m_zip;
    QByteArray m_buffer;
    QByteArray m_style;                    // the s="…" attribute of every cell
    std::vector<QByteArray> m_columnNames; // of the sheet's columns, made once
    int m_openRow = -1;                    // the row whose element is open, -1 when none
    QByteArray m_rowNumber;                // its number as references write it
};

} // namespace zedo
