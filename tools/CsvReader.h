#pragma once

#include <QString>
#include <QStringList>

namespace zedo {

// Reads UTF-8 CSV (comma-separated, RFC 4180 quoting, fields may span lines).
class CsvReader {
public:
    // Reads the whole file; false with error() set when it cannot be read.
    bool load(const QString& path);
    void setText(const QString& text);

    // The next record; false at the end of the data or on a malformed record
    // (then error() is set). line() is the line where the record began.
    bool next(QStringList& fields);
    int line() const { return m_recordLine; }
    QString error() const { return m_error; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_recordLine = 0;
    QString m_error;
};

} // namespace zedo
