#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace zedo {

// Reads comma-separated records with RFC 4180 quoting (fields may span lines).
// A file is read piece by piece as records are asked for, so its size does not
// matter. Anything that is not strictly a CSV file in the chosen encoding is an
// error: bytes invalid in the encoding, a NUL, a quote inside an unquoted field,
// text after a closing quote, an unclosed quote. The text is kept as UTF-8 bytes
// (a Windows-1251 file is converted piece by piece), so that fields reach the
// database without being decoded and encoded again.
class CsvReader {
public:
    enum class Encoding { Utf8, Windows1251 };

    // "utf-8" or "windows-1251" (any case, also "utf8", "cp1251"); false for others.
    static bool encodingFromName(const QString& name, Encoding& encoding);

    // Whether Windows-1251 has the character (its control characters included).
    static bool isWindows1251(QChar c);

    void setEncoding(Encoding encoding) { m_encoding = encoding; }

    // Opens a regular file for reading (a device or a pipe is refused without
    // opening it); false with error() set when it cannot be read.
    bool load(const QString& path);
    void setText(const QString& text);

    // The next record; false at the end of the data or on a malformed record
    // (then error() is set). line() is the line where the record began.
    bool next(QStringList& fields);
    // The same, the fields kept as UTF-8 bytes valid until the next record is read.
    bool nextRecord();
    qsizetype fieldCount() const { return qsizetype(m_ends.size()); }
    QByteArrayView field(qsizetype i) const;
    int line() const { return m_recordLine; }
    // "строка N: problem", or only the problem when it concerns the whole file.
    QString error() const { return m_error; }
    // The line error() names; 0 when it names none.
    int errorLine() const { return m_errorLine; }

private:
    bool ensure(qsizetype count);
    void refill();
    void appendDecoded(const QByteArray& bytes, bool final);
    bool fail(int line, const QString& problem);
    bool endOfData();
    bool quotedField();
    bool appendToField(const char* from, qsizetype count);
    void endField();
    void skipLineEnd();

    Encoding m_encoding = Encoding::Utf8;
    QFile m_file;
    bool m_started = false;
    bool m_exhausted = true;
    QByteArray m_carry;   // the start of a UTF-8 sequence cut by the end of a piece
    QByteArray m_piece;   // the bytes being decoded, kept for the next piece
    QString m_inputError; // met while decoding; told when the records reach it
    QByteArray m_text;    // decoded text as UTF-8, from m_pos on not read yet
    qsizetype m_pos = 0;
    QByteArray m_record;           // the fields of the record, one after another
    std::vector<qsizetype> m_ends; // where each field of m_record ends
    qsizetype m_fieldUnits = 0;    // UTF-16 length of the current field counted so far
    qsizetype m_fieldCounted = 0;  // bytes of the current field counted in m_fieldUnits
    int m_line = 1;
    int m_recordLine = 0;
    QString m_error;
    int m_errorLine = 0;
};

} // namespace zedo
