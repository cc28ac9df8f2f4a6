#pragma once

#include <QString>

namespace zedo {

// A report document in RTF, turned into HTML for the report view by the `unrtf`
// program (Qt reads no RTF). Cyrillic comes out as numeric character entities.
class RtfDocument {
public:
    static constexpr int DefaultTimeoutMs = 30000;

    explicit RtfDocument(QString path);

    // Runs the converter on the file; false with the reason in error().
    bool convert(int timeoutMs = DefaultTimeoutMs);
    const QString& path() const { return m_path; }
    const QString& html() const { return m_html; }
    const QString& error() const { return m_error; }

    // The converter opens a table row or cell only at plain text, so the first
    // word of a cell that begins with an escaped (non-ASCII) character is written
    // before the cell, or before the row when it is the row's first cell. Puts
    // such text back into its cell.
    static QString repairTableCells(QString html);

    // Copies the document file to `target`, replacing a file of that name whole or
    // not at all; copying a file onto itself leaves it as it is. False with the
    // reason in error().
    bool copyTo(const QString& target);

private:
    QString m_path;
    QString m_html;
    QString m_error;
};

} // namespace zedo
