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
        // Two-byte sequences, all of Cyrillic, need no closer look.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            i += 2;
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

// Each Windows-1251 byte as UTF-8: its length (0 for the undefined byte) and bytes.
struct Utf8Char {
    int length = 0;
    char bytes[3] = {};
};

const std::array<Utf8Char, 256>& windows1251Utf8() {
    static const std::array<Utf8Char, 256> table = [] {
        std::array<Utf8Char, 256> t{};
        const auto& chars = windows1251Table();
        for (int b = 0; b < 256; ++b) {
            const char16_t u = chars[std::size_t(b)];
            if (u == 0 && b != 0)
                continue;
            const QByteArray utf8 = QString(QChar(u)).toUtf8();
            Utf8Char& c = t[std::size_t(b)];
            c.length = int(utf8.size());
            std::memcpy(c.bytes, utf8.constData(), std::size_t(utf8.size()));
        }
        return t;
    }();
    return table;
}

// The bytes that end a run of plain text inside a field, without or within quotes.
const std::array<bool, 256>& specialBytes(bool quoted) {
    static const auto make = [](bool q) {
        std::array<bool, 256> t{};
        t[uchar(',')] = !q;
        for (char c : {'"', '\n', '\r', '\0'})
            t[uchar(c)] = true;
        return t;
    };
    static const std::array<bool, 256> plain = make(false);
    static const std::array<bool, 256> inQuotes = make(true);
    return quoted ? inQuotes : plain;
}

qsizetype scanPlain(const char* d, qsizetype from, qsizetype n, bool quoted) {
    const auto& special = specialBytes(quoted);
    qsizetype i = from;
    while (i < n && !special[uchar(d[i])])
        ++i;
    return i;
}

// UTF-16 length of well-formed UTF-8 text: one unit a character, two above U+FFFF.
qsizetype utf16Length(const char* p, qsizetype n) {
    qsizetype units = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(p[i]);
        units += (c & 0xC0) != 0x80;
        units += c >= 0xF0;
    }
    return units;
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
    m_text = text.toUtf8();
    m_pos = 0;
    m_line = 1;
    m_recordLine = 0;
    m_record.clear();
    m_ends.clear();
    m_error.clear();
    m_errorLine = 0;
}

QByteArrayView CsvReader::field(qsizetype i) const {
    const qsizetype from = i > 0 ? m_ends[std::size_t(i - 1)] : 0;
    return QByteArrayView(m_record.constData() + from, m_ends[std::size_t(i)] - from);
}

// True when count bytes from m_pos are there, reading on as needed.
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
        char* d = m_text.data();
        std::memmove(d, d + m_pos, std::size_t(rest));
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

// Appends the next piece as UTF-8; at the first bad byte keeps what came before it
// and stops reading, so that the records before it are still read and the error
// is told with the line it is on.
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
        const auto& table = windows1251Utf8();
        const qsizetype start = m_text.size();
        m_text.resize(start + piece.size() * 3);
        char* out = m_text.data() + start;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const uchar b = uchar(piece[i]);
            if (b < 0x80) {
                *out++ = char(b);
                continue;
            }
            const Utf8Char& c = table[b];
            if (c.length == 0) {
                m_text.truncate(out - m_text.constData());
                m_inputError = QStringLiteral("байт %1 не обозначает символа в Windows-1251")
                                   .arg(hexBytes(piece, i).left(2));
                m_exhausted = true;
                return;
            }
            for (int k = 0; k < c.length; ++k)
                *out++ = c.bytes[k];
        }
        m_text.truncate(out - m_text.constData());
        return;
    }
    const QByteArray& bytes = piece; // begins with the carry of the piece before
    qsizetype from = 0;
    // A BOM marks the start of the file only; anywhere else U+FEFF is a character
    // of the text, for the checks to judge.
    if (first && bytes.startsWith("\xEF\xBB\xBF"))
        from = 3;
    bool invalid = false;
    const qsizetype valid = validUtf8Prefix(
        reinterpret_cast<const uchar*>(bytes.constData()) + from, bytes.size() - from, invalid);
    m_text.append(bytes.constData() + from, valid);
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
    if (m_text[m_pos] == '\r') {
        ++m_pos;
        if (ensure(1) && m_text[m_pos] == '\n')
            ++m_pos;
    } else {
        ++m_pos;
    }
    ++m_line;
}

// Adds bytes to the field being read; false when it grows too long. Its length is
// told in characters, counted only once the bytes alone could exceed it.
bool CsvReader::appendToField(const char* from, qsizetype count) {
    m_record.append(from, count);
    const qsizetype start = m_ends.empty() ? 0 : m_ends.back();
    const qsizetype bytes = m_record.size() - start;
    if (bytes <= kMaxField)
        return true;
    m_fieldUnits +=
        utf16Length(m_record.constData() + start + m_fieldCounted, bytes - m_fieldCounted);
    m_fieldCounted = bytes;
    if (m_fieldUnits <= kMaxField)
        return true;
    return fail(m_recordLine, QStringLiteral("поле длиннее %1 знаков").arg(kMaxField));
}

void CsvReader::endField() {
    m_ends.push_back(m_record.size());
    m_fieldUnits = 0;
    m_fieldCounted = 0;
}

// From the opening quote to just after the closing one.
bool CsvReader::quotedField() {
    ++m_pos;
    for (;;) {
        if (!ensure(1)) {
            if (!m_inputError.isEmpty())
                return fail(m_line, m_inputError);
            return fail(m_recordLine, QStringLiteral("кавычка не закрыта"));
        }
        const char* d = m_text.constData();
        const qsizetype i = scanPlain(d, m_pos, m_text.size(), true);
        if (i > m_pos) {
            const qsizetype from = m_pos;
            m_pos = i;
            if (!appendToField(d + from, i - from))
                return false;
            continue;
        }
        const char c = d[i];
        if (c == 0)
            return fail(m_line, QStringLiteral("нулевой байт (NUL) в тексте"));
        if (c == '"') {
            if (ensure(2) && m_text[m_pos + 1] == '"') {
                m_record.append('"');
                m_pos += 2;
                continue;
            }
            ++m_pos;
            return true;
        }
        if (c == '\r') {
            // CR LF inside a field is kept as LF, as in a field read on any system.
            if (!(ensure(2) && m_text[m_pos + 1] == '\n'))
                m_record.append('\r');
            ++m_pos;
            continue;
        }
        m_record.append('\n');
        ++m_pos;
        ++m_line;
    }
}

bool CsvReader::next(QStringList& fields) {
    fields.clear();
    if (!nextRecord())
        return false;
    for (qsizetype i = 0; i < fieldCount(); ++i)
        fields << QString::fromUtf8(field(i));
    return true;
}

bool CsvReader::nextRecord() {
    m_record.resize(0);
    m_ends.clear();
    m_fieldUnits = 0;
    m_fieldCounted = 0;
    if (!m_error.isEmpty())
        return false;
    // Blank lines between records.
    for (;;) {
        if (!ensure(1)) {
            endOfData();
            return false;
        }
        const char c = m_text[m_pos];
        if (c != '\n' && c != '\r')
            break;
        skipLineEnd();
    }
    m_recordLine = m_line;
    for (;;) {
        if (ensure(1) && m_text[m_pos] == '"') {
            if (!quotedField())
                return false;
            if (!ensure(1)) {
                endField();
                return endOfData();
            }
            const char c = m_text[m_pos];
            if (c != ',' && c != '\n' && c != '\r')
                return fail(m_line, QStringLiteral("после закрывающей кавычки идёт текст"));
        }
        // Plain text up to the comma or the end of the line.
        for (;;) {
            if (!ensure(1)) {
                endField();
                return endOfData();
            }
            const char* d = m_text.constData();
            const qsizetype i = scanPlain(d, m_pos, m_text.size(), false);
            if (i > m_pos) {
                const qsizetype from = m_pos;
                m_pos = i;
                if (!appendToField(d + from, i - from))
                    return false;
                continue;
            }
            const char c = d[i];
            if (c == 0)
                return fail(m_line, QStringLiteral("нулевой байт (NUL) в тексте"));
            if (c == '"')
                return fail(m_line, QStringLiteral("кавычка внутри поля без кавычек (поле с "
                                                   "кавычками должно начинаться с неё)"));
            endField();
            if (c == ',') {
                ++m_pos;
                break;
            }
            skipLineEnd();
            return true;
        }
    }
}

} // namespace zedo
