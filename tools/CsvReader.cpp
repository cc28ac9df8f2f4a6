#include "tools/CsvReader.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <array>
#include <bitset>
#include <cstring>

namespace zedo {

namespace {

// Large enough that reading costs nothing next to parsing, small enough that a
// file of any size needs no more memory than this.
constexpr qint64 kPieceSize = 1 << 20;
// A field this long is not a classifier's text: the file is not what it claims.
constexpr qsizetype kMaxField = qsizetype(1) << 24;

const char* const Utf8Hint = "файл должен быть в UTF-8 (файл в Windows-1251 загружается с "
                             "параметром --encoding windows-1251)";

// Length of the longest prefix of whole, well-formed UTF-8 sequences: no overlong
// forms, no surrogates, nothing above U+10FFFF. invalid tells whether the scan
// stopped at a bad byte rather than at a sequence cut by the end of the data.
qsizetype validUtf8Prefix(const uchar* p, qsizetype n, bool& invalid) {
    invalid = false;
    qsizetype i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;  // overlong
            high = c == 0xED ? 0x9F : 0xBF; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;  // overlong
            high = c == 0xF4 ? 0x8F : 0xBF; // above U+10FFFF
        } else {
            invalid = true;
            return i;
        }
        for (int k = 1; k < length; ++k) {
            if (i + k >= n)
                return i;
            const uchar b = p[i + k];
            if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) {
                invalid = true;
                return i;
            }
        }
        i += length;
    }
    return i;
}

QString hexBytes(const QByteArray& bytes, qsizetype from) {
    return QString::fromLatin1(bytes.mid(from, 4).toHex(' ').toUpper());
}

// The character of each Windows-1251 byte; 0 for the one byte the code page leaves undefined.
const std::array<char16_t, 256>& windows1251Table() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString s = decoder(QByteArrayView(&byte, 1));
            const char16_t u = s.size() == 1 ? s[0].unicode() : 0;
            t[std::size_t(b)] = (u == 0xFFFD || (u >= 0x80 && u <= 0x9F)) ? 0 : u;
        }
        t[0] = 0;
        return t;
    }();
    return table;
}

bool isSpecial(char16_t u) {
    return u <= u',' && (u == u',' || u == u'"' || u == u'\n' || u == u'\r' || u == 0);
}

bool isQuotedSpecial(char16_t u) {
    return u <= u'"' && (u == u'"' || u == u'\n' || u == u'\r' || u == 0);
}

} // namespace

bool CsvReader::encodingFromName(const QString& name, Encoding& encoding) {
    const QString n = name.toLower();
    if (n == u"utf-8" || n == u"utf8") {
        encoding = Encoding::Utf8;
        return true;
    }
    if (n == u"windows-1251" || n == u"cp1251") {
        encoding = Encoding::Windows1251;
        return true;
    }
    return false;
}

bool CsvReader::isWindows1251(QChar c) {
    static const std::bitset<0x10000> known = [] {
        std::bitset<0x10000> s;
        for (char16_t u : windows1251Table())
            s.set(u);
        s.reset(0);
        return s;
    }();
    return known.test(c.unicode());
}

bool CsvReader::load(const QString& path) {
    setText({});
    // A device or a pipe never ends or blocks the reader: look before opening.
    const QFileInfo info(path);
    if (!info.exists()) {
        m_error = QStringLiteral("не удалось открыть файл: нет такого файла");
        return false;
    }
    if (!info.isFile()) {
        m_error = QStringLiteral("не удалось открыть файл: это не обычный файл (папка, устройство "
                                 "или канал), а нужен файл CSV");
        return false;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("не удалось открыть файл: %1").arg(m_file.errorString());
        return false;
    }
    m_exhausted = false;
    return true;
}

void CsvReader::setText(const QString& text) {
    m_file.close();
    m_exhausted = true;
    m_started = false;
    m_carry.clear();
    m_inputError.clear();
    m_text = text;
    m_pos = 0;
    m_line = 1;
    m_recordLine = 0;
    m_error.clear();
    m_errorLine = 0;
}

// True when count characters from m_pos are there, reading on as needed.
bool CsvReader::ensure(qsizetype count) {
    while (m_text.size() - m_pos < count && !m_exhausted)
        refill();
    return m_text.size() - m_pos >= count;
}

void CsvReader::refill() {
    // The unread rest moves to the front; the buffers keep their room, so that
    // reading a file of any size allocates nothing after the first pieces.
    const qsizetype rest = m_text.size() - m_pos;
    if (m_pos > 0) {
        QChar* d = m_text.data();
        std::memmove(d, d + m_pos, std::size_t(rest) * sizeof(QChar));
        m_text.resize(rest);
        m_pos = 0;
    }
    const qsizetype carry = m_carry.size();
    m_piece.resize(carry + kPieceSize);
    std::memcpy(m_piece.data(), m_carry.constData(), std::size_t(carry));
    m_carry.clear();
    const qint64 got = m_file.read(m_piece.data() + carry, kPieceSize);
    if (got > 0) {
        m_piece.resize(carry + got);
        appendDecoded(m_piece, false);
        return;
    }
    m_piece.resize(carry);
    if (got < 0 || m_file.error() != QFileDevice::NoError)
        m_inputError = QStringLiteral("ошибка чтения: %1").arg(m_file.errorString());
    else
        appendDecoded(m_piece, true);
    m_exhausted = true;
    m_file.close();
}

// Decodes the next piece; at the first bad byte keeps what came before it and
// stops reading, so that the records before it are still read and the error is
// told with the line it is on.
void CsvReader::appendDecoded(const QByteArray& piece, bool final) {
    const bool first = !m_started;
    m_started = true;
    if (m_encoding == Encoding::Windows1251) {
        if (first && piece.startsWith("\xEF\xBB\xBF")) {
            m_inputError = QStringLiteral("файл начинается с метки UTF-8 (BOM): он в UTF-8, "
                                          "а не в Windows-1251");
            m_exhausted = true;
            return;
        }
        const auto& table = windows1251Table();
        const qsizetype start = m_text.size();
        m_text.resize(start + piece.size());
        char16_t* out = reinterpret_cast<char16_t*>(m_text.data()) + start;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const uchar b = uchar(piece[i]);
            const char16_t u = table[b];
            if (u == 0 && b != 0) {
                m_text.truncate(start + i);
                m_inputError = QStringLiteral("байт %1 не обозначает символа в Windows-1251")
                                   .arg(hexBytes(piece, i).left(2));
                m_exhausted = true;
                return;
            }
            out[i] = u;
        }
        return;
    }
    const QByteArray& bytes = piece; // begins with the carry of the piece before
    qsizetype from = 0;
    if (first && bytes.startsWith("\xEF\xBB\xBF"))
        from = 3;
    bool invalid = false;
    const qsizetype valid = validUtf8Prefix(
        reinterpret_cast<const uchar*>(bytes.constData()) + from, bytes.size() - from, invalid);
    // Each piece is decoded as a text of its own would be (a BOM at its start dropped).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const qsizetype start = m_text.size();
    m_text.resize(start + valid);
    const QChar* written = decoder.appendToBuffer(m_text.data() + start,
                                                  QByteArrayView(bytes.constData() + from, valid));
    m_text.resize(written - m_text.constData());
    const qsizetype end = from + valid;
    if (invalid || (final && end < bytes.size())) {
        m_inputError = QStringLiteral("байты %1 — не текст в UTF-8; %2")
                           .arg(hexBytes(bytes, end), QString::fromUtf8(Utf8Hint));
        m_exhausted = true;
        return;
    }
    m_carry = bytes.mid(end);
}

bool CsvReader::fail(int line, const QString& problem) {
    m_errorLine = line;
    m_error = QStringLiteral("строка %1: %2").arg(line).arg(problem);
    m_exhausted = true;
    m_file.close();
    return false;
}

// The data ran out: the end of the file, or the bad byte that stopped decoding.
bool CsvReader::endOfData() {
    if (m_inputError.isEmpty())
        return true;
    return fail(m_line, m_inputError);
}

void CsvReader::skipLineEnd() {
    if (m_text[m_pos] == u'\r') {
        ++m_pos;
        if (ensure(1) && m_text[m_pos] == u'\n')
            ++m_pos;
    } else {
        ++m_pos;
    }
    ++m_line;
}

// From the opening quote to just after the closing one.
bool CsvReader::quotedField(QString& field) {
    ++m_pos;
    for (;;) {
        if (!ensure(1)) {
            if (!m_inputError.isEmpty())
                return fail(m_line, m_inputError);
            return fail(m_recordLine, QStringLiteral("кавычка не закрыта"));
        }
        const QChar* d = m_text.constData();
        const qsizetype n = m_text.size();
        qsizetype i = m_pos;
        while (i < n && !isQuotedSpecial(d[i].unicode()))
            ++i;
        if (i > m_pos) {
            field.append(d + m_pos, i - m_pos);
            m_pos = i;
            if (field.size() > kMaxField)
                return fail(m_recordLine, QStringLiteral("поле длиннее %1 знаков").arg(kMaxField));
            continue;
        }
        const char16_t c = d[i].unicode();
        if (c == 0)
            return fail(m_line, QStringLiteral("нулевой байт (NUL) в тексте"));
        if (c == u'"') {
            if (ensure(2) && m_text[m_pos + 1] == u'"') {
                field += u'"';
                m_pos += 2;
                continue;
            }
            ++m_pos;
            return true;
        }
        if (c == u'\r') {
            // CR LF inside a field is kept as LF, as in a field read on any system.
            if (!(ensure(2) && m_text[m_pos + 1] == u'\n'))
                field += u'\r';
            ++m_pos;
            continue;
        }
        field += u'\n';
        ++m_pos;
        ++m_line;
    }
}

bool CsvReader::next(QStringList& fields) {
    fields.clear();
    if (!m_error.isEmpty())
        return false;
    // Blank lines between records.
    for (;;) {
        if (!ensure(1)) {
            endOfData();
            return false;
        }
        const QChar c = m_text[m_pos];
        if (c != u'\n' && c != u'\r')
            break;
        skipLineEnd();
    }
    m_recordLine = m_line;
    QString field;
    for (;;) {
        if (ensure(1) && m_text[m_pos] == u'"') {
            if (!quotedField(field))
                return false;
            if (!ensure(1)) {
                fields << field;
                return endOfData();
            }
            const QChar c = m_text[m_pos];
            if (c != u',' && c != u'\n' && c != u'\r')
                return fail(m_line, QStringLiteral("после закрывающей кавычки идёт текст"));
        }
        // Plain text up to the comma or the end of the line.
        for (;;) {
            if (!ensure(1)) {
                fields << field;
                return endOfData();
            }
            const QChar* d = m_text.constData();
            const qsizetype n = m_text.size();
            qsizetype i = m_pos;
            while (i < n && !isSpecial(d[i].unicode()))
                ++i;
            if (i > m_pos) {
                field.append(d + m_pos, i - m_pos);
                m_pos = i;
                if (field.size() > kMaxField)
                    return fail(m_recordLine,
                                QStringLiteral("поле длиннее %1 знаков").arg(kMaxField));
                continue;
            }
            const char16_t c = d[i].unicode();
            if (c == 0)
                return fail(m_line, QStringLiteral("нулевой байт (NUL) в тексте"));
            if (c == u'"')
                return fail(m_line, QStringLiteral("кавычка внутри поля без кавычек (поле с "
                                                   "кавычками должно начинаться с неё)"));
            fields << field;
            field.clear();
            if (c == u',') {
                ++m_pos;
                break;
            }
            skipLineEnd();
            return true;
        }
    }
}

} // namespace zedo
