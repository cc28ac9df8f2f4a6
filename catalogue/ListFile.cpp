#include "catalogue/ListFile.h"

#include "platform/SafeFileWriter.h"

#include <QFile>
#include <QSet>
#include <QStringConverter>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zedo {

namespace {

// ---- Windows-1251 ---------------------------------------------------------------
// The code page as two tables, built once from Qt's converter: values of millions of
// characters are then encoded and decoded in one pass without converter state, and
// a character the code page lacks is known before anything is written.
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    std::vector<qint16> fromUnicode = std::vector<qint16>(0x10000, -1);

    CodePage() {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QStringDecoder decoder("windows-1251");
            QString c;
            bool mapped = false;
            if (decoder.isValid()) {
                c = decoder(QByteArrayView(&byte, 1));
                mapped =
                    !decoder.hasError() && c.size() == 1 && c[0] != QChar::ReplacementCharacter;
            } else if (b < 0x80) { // a Qt without the code page still writes ASCII
                c = QChar(b);
                mapped = true;
            }
            toUnicode[b] = mapped ? c[0].unicode() : char16_t(QChar::ReplacementCharacter);
            if (mapped && fromUnicode[toUnicode[b]] < 0)
                fromUnicode[toUnicode[b]] = qint16(b);
        }
    }
};

const CodePage& codePage() {
    static const CodePage page;
    return page;
}

// Line breaks and other control characters would break the line of the key.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool writable(char32_t c) {
    return c < 0x10000 && !isControl(c) && codePage().fromUnicode[c] >= 0;
}

QByteArray encode(const QString& text) {
    const auto& table = codePage().fromUnicode;
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text)
        *out++ = char(table[c.unicode()]); // canHold was checked before
    return bytes;
}

QString decode(QByteArrayView bytes) {
    const auto& table = codePage().toUnicode;
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char b : bytes)
        *out++ = QChar(table[uchar(b)]);
    return text;
}

// The characters of the text that cannot be written, each once, into `out`.
void collectUnwritable(const QString& text, QSet<char32_t>& seen, QString& out) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (!writable(c) && !seen.contains(c)) {
            seen.insert(c);
            out += text.mid(i, length);
        }
        i += length - 1;
    }
}

QString describe(const QString& characters) {
    QStringList names;
    for (char32_t c : characters.toUcs4()) {
        names += isControl(c) ? QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper()
                              : QStringLiteral("«%1»").arg(QString::fromUcs4(&c, 1));
    }
    return names.join(QStringLiteral(", "));
}

// ---- Lines ----------------------------------------------------------------------
// Lines are handled as bytes: a line the program does not own is copied as it was,
// whatever code page or stray bytes it holds.
struct Line {
    qsizetype begin;
    qsizetype contentEnd; // before the line end (LF or CR LF)
    qsizetype end;        // after it
};

std::vector<Line> splitLines(QByteArrayView bytes) {
    std::vector<Line> lines;
    const char* data = bytes.data();
    qsizetype begin = 0;
    while (begin < bytes.size()) {
        const void* lf = std::memchr(data + begin, '\n', size_t(bytes.size() - begin));
        const qsizetype end = lf ? static_cast<const char*>(lf) - data + 1 : bytes.size();
        qsizetype contentEnd = end;
        if (lf) {
            --contentEnd;
            if (contentEnd > begin && data[contentEnd - 1] == '\r')
                --contentEnd;
        }
        lines.push_back({begin, contentEnd, end});
        begin = end;
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

bool sameWord(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && qstrnicmp(a.data(), b.data(), size_t(a.size())) == 0;
}

const char* const Keys[] = {"Base", "Date", "Comment", "Unselect", "Select"};
constexpr int KeyCount = 5;
enum Key { Base, Date, Comment, Unselect, Select };

// A list file and the positions of its section [List] and of the keys in it.
struct Layout {
    QByteArrayView bytes;
    std::vector<Line> lines;
    int header = -1;       // line of "[List]"; -1 when there is none
    int end = 0;           // first line after the section
    int lastFilled = -1;   // last line of the section that is not blank
    int keyLine[KeyCount]; // first line of each key in the section, or -1

    explicit Layout(QByteArrayView file) : bytes(file), lines(splitLines(file)) {
        std::fill(std::begin(keyLine), std::end(keyLine), -1);
        const int count = int(lines.size());
        for (int i = 0; i < count && header < 0; ++i) {
            if (sameWord(trimmed(content(i)), "[List]"))
                header = i;
        }
        if (header < 0)
            return;
        lastFilled = header;
        for (end = header + 1; end < count; ++end) {
            const QByteArrayView text = trimmed(content(end));
            if (text.startsWith('['))
                break;
            if (!text.isEmpty())
                lastFilled = end;
            const int key = keyOf(end);
            if (key >= 0 && keyLine[key] < 0)
                keyLine[key] = end;
        }
    }

    QByteArrayView content(int i) const {
        return bytes.sliced(lines[i].begin, lines[i].contentEnd - lines[i].begin);
    }
    QByteArrayView whole(int i) const {
        return bytes.sliced(lines[i].begin, lines[i].end - lines[i].begin);
    }
    // The key a line sets: the text before its first "=", blanks around it ignored.
    int keyOf(int i) const {
        const QByteArrayView text = content(i);
        const qsizetype equals = text.indexOf('=');
        if (equals < 0)
            return -1;
        const QByteArrayView name = trimmed(text.first(equals));
        for (int k = 0; k < KeyCount; ++k) {
            if (sameWord(name, Keys[k]))
                return k;
        }
        return -1;
    }
    // The key whose value this line gives, or -1.
    int keyAt(int i) const {
        for (int k = 0; k < KeyCount; ++k) {
            if (keyLine[k] == i)
                return k;
        }
        return -1;
    }
    QByteArrayView value(Key key) const { return trimmed(rawValue(key)); }
    // Everything after the "=", blanks included.
    QByteArrayView rawValue(Key key) const {
        if (keyLine[key] < 0)
            return {};
        const QByteArrayView text = content(keyLine[key]);
        return text.sliced(text.indexOf('=') + 1);
    }
};

bool isSetText(QByteArrayView text) {
    return CodeSet::isWellFormed(text);
}

QByteArray keyLine(int key, const QString& value) {
    const QByteArray encoded = encode(value);
    QByteArray line;
    line.reserve(qsizetype(std::strlen(Keys[key])) + encoded.size() + 3);
    line += Keys[key];
    line += '=';
    line += encoded;
    line += "\r\n";
    return line;
}

QByteArray merged(const QByteArray& old, const QByteArray (&keyLines)[KeyCount]) {
    QByteArray out;
    qsizetype size = old.size() + 16;
    for (const QByteArray& line : keyLines)
        size += line.size();
    out.reserve(size);
    const auto appendMissing = [&](const Layout* layout) {
        for (int k = 0; k < KeyCount; ++k) {
            if (!layout || layout->keyLine[k] < 0)
                out += keyLines[k];
        }
    };
    if (old.isEmpty()) {
        out += "[List]\r\n";
        appendMissing(nullptr);
        return out;
    }
    const Layout layout(old);
    if (layout.header < 0) {
        out += old;
        if (!old.endsWith('\n'))
            out += "\r\n";
        out += "[List]\r\n";
        appendMissing(nullptr);
        return out;
    }
    for (int i = 0; i < int(layout.lines.size()); ++i) {
        const int key = layout.keyAt(i);
        if (key >= 0)
            out += keyLines[key];
        else
            out += layout.whole(i);
        if (i == layout.lastFilled) {
            if (!out.endsWith('\n'))
                out += "\r\n";
            appendMissing(&layout);
        }
    }
    return out;
}

// Reads a regular file of at most ListFile::MaxFileSize bytes. Opened without
// waiting, so that a pipe under a list's name is refused instead of blocking, and
// read no further than the limit, so that a device never fills memory.
bool readBytes(const QString& path, QByteArray& bytes, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать файл списка %1: %2").arg(path, why);
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(qt_error_string(errno));
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("это не обычный файл"));
    constexpr qint64 Limit = ListFile::MaxFileSize;
    const auto tooLarge = [&] {
        return fail(
            QStringLiteral("файл больше %1 МБ, списков такого размера не бывает").arg(Limit >> 20));
    };
    if (info.st_size > Limit)
        return tooLarge();
    // The size may change while the file is read: the limit holds all the same.
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > Limit)
                return tooLarge();
            bytes.resize(std::min<qsizetype>(filled * 2, Limit + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(qt_error_string(errno));
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return true;
}

// A byte no code can hold: a control character or one Windows-1251 has no letter for.
int foreignByte(QByteArrayView set) {
    for (char c : set) {
        // The code page's hole (98) decodes to a control character or to nothing.
        const char16_t u = codePage().toUnicode[uchar(c)];
        if ((isControl(u) && c != '\t') || u == char16_t(QChar::ReplacementCharacter))
            return uchar(c);
    }
    return -1;
}

// Why a list file is not whole, or nothing. A file without a section [List] and
// Base is no list at all, which its readers tell in their own words.
QString damageOf(QByteArrayView bytes, const Layout& layout) {
    if (std::memchr(bytes.data(), 0, size_t(bytes.size())))
        return QStringLiteral("в файле есть нулевые байты");
    if (layout.keyLine[Base] < 0)
        return {};
    if (layout.keyLine[Unselect] < 0 && layout.keyLine[Select] < 0)
        return QStringLiteral("нет строк Unselect и Select");
    for (const Key key : {Unselect, Select}) {
        if (layout.keyLine[key] < 0)
            return QStringLiteral("нет строки %1").arg(QLatin1String(Keys[key]));
    }
    for (const Key key : {Unselect, Select}) {
        const QByteArrayView set = layout.value(key);
        if (!isSetText(set))
            return QStringLiteral("набор кодов %1 записан с ошибкой (текст обрезан или испорчен)")
                .arg(QLatin1String(Keys[key]));
        const int b = foreignByte(set);
        if (b >= 0)
            return QStringLiteral("в наборе кодов %1 есть байт 0x%2, которого не бывает в кодах")
                .arg(QLatin1String(Keys[key]),
                     QString::number(b, 16).toUpper().rightJustified(2, u'0'));
    }
    return {};
}

// Text beyond ASCII that is valid UTF-8: such a file was not written in Windows-1251
// (Russian text in Windows-1251 is practically never valid UTF-8).
bool isUtf8Text(QByteArrayView bytes) {
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return !utf8.hasError() && !text.isEmpty();
}

} // namespace

bool ListFile::canHold(const QString& text) {
    const auto& table = codePage().fromUnicode;
    for (QChar c : text) {
        if (isControl(c.unicode()) || table[c.unicode()] < 0)
            return false;
    }
    return true;
}

QString ListFile::unwritableCharacters(const QString& text) {
    QSet<char32_t> seen;
    QString characters;
    collectUnwritable(text, seen, characters);
    return characters;
}

bool ListFile::write(const QString& path, const Values& values, QString* error) {
    const QString* texts[KeyCount] = {&values.Base, &values.Date, &values.Comment, &values.Unselect,
                                      &values.Select};
    QSet<char32_t> seen;
    QString refused;
    for (const QString* text : texts) {
        if (!canHold(*text))
            collectUnwritable(*text, seen, refused);
    }
    if (!refused.isEmpty()) {
        if (error)
            *error = QStringLiteral("Файл списка %1 не записан: знаки %2 нельзя записать в "
                                    "кодировке Windows-1251 одной строкой.")
                         .arg(path, describe(refused));
        return false;
    }
    QByteArray old;
    if (QFile::exists(path) && !readBytes(path, old, error))
        return false;
    QByteArray lines[KeyCount];
    for (int k = 0; k < KeyCount; ++k)
        lines[k] = keyLine(k, *texts[k]);
    return SafeFileWriter::writeFile(path, merged(old, lines), error);
}

ListFile::Contents ListFile::read(const QString& path, const QString& expectedBase,
                                  QString* error) {
    return read(
        path, [&](const QString& base) { return base == expectedBase; }, error);
}

ListFile::Contents ListFile::read(const QString& path,
                                  const std::function<bool(const QString& base)>& wantsSets,
                                  QString* error) {
    Contents contents;
    QByteArray bytes;
    if (!readBytes(path, bytes, error))
        return contents;
    contents.readable = true;
    const Layout layout(bytes);
    contents.damage = damageOf(bytes, layout);
    contents.utf8 = isUtf8Text(bytes);
    contents.Date = decode(layout.value(Date));
    contents.Comment = decode(layout.rawValue(Comment));
    if (layout.keyLine[Base] < 0)
        return contents;
    contents.Base = decode(layout.value(Base));
    contents.baseMatches = wantsSets(contents.Base);
    if (contents.baseMatches) {
        contents.Unselect = CodeSet::fromLiteral(decode(layout.value(Unselect)));
        contents.Select = CodeSet::fromLiteral(decode(layout.value(Select)));
        contents.setsWellFormed =
            isSetText(layout.value(Unselect)) && isSetText(layout.value(Select));
    }
    return contents;
}

} // namespace zedo
