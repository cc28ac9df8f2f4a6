/*
 * Provides two foldings of text. compare and collate order strings with letter case ignored but ё
 * kept apart, for the database's collation, while foldChar, foldText and the UTF-8 folders also
 * read ё as е, for searching. like matches LIKE patterns character by character on folded
 * characters. containsLiteral spots patterns that reduce to one plain substring, so that
 * containsFolded can search folded bytes directly. The byte folding takes a shortcut for ASCII and
 * the Cyrillic block and falls back to QString for anything else.
 */
#include "core/TextFold.h"

#include "core/ErrorLog.h"

#include <array>
#include <atomic>
#include <cstring>
#include <exception>

namespace zedo::textfold {

namespace {

bool isAscii(const char* s, int n) {
    for (int i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

int asciiCompare(const char* a, int aLen, const char* b, int bLen) {
    const int n = aLen < bLen ? aLen : bLen;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // Equal prefixes put the shorter string first, so ab sorts before abc.
    return aLen == bLen ? 0 : (aLen < bLen ? -1 : 1);
}

QChar fold(QChar c) {
    return foldChar(c);
}

} // namespace

QChar foldChar(QChar c) {
    const QChar f = c.toCaseFolded();
    return f == u'ё' ? QChar(u'е') : f;
}

QString foldText(QStringView text) {
    QString folded = text.toString().toCaseFolded();
    folded.replace(u'ё', u'е');
    return folded;
}

int compare(const char* a, int aLen, const char* b, int bLen) {
    // Codes are ASCII: keep the common case free of conversions.
    if (isAscii(a, aLen) && isAscii(b, bLen))
        return asciiCompare(a, aLen, b, bLen);
    // Outside ASCII both sides are decoded and folded and the folded UTF-16 is compared, with the
    // result clamped to -1, 0 or 1 like the ASCII path.
    const QString sa = QString::fromUtf8(a, aLen).toCaseFolded();
    const QString sb = QString::fromUtf8(b, bLen).toCaseFolded();
    const int r = sa.compare(sb);
    return r == 0 ? 0 : (r < 0 ? -1 : 1);
}

namespace {

int byteCompare(const char* a, int aLen, const char* b, int bLen) {
    const int n = aLen < bLen ? aLen : bLen;
    // An empty side never reaches memcmp.
    const int r = n > 0 ? std::memcmp(a, b, std::size_t(n)) : 0;
    if (r != 0)
        return r < 0 ? -1 : 1;
    return aLen == bLen ? 0 : (aLen < bLen ? -1 : 1);
}

void logFirstFailure(const char* what) noexcept {
    static std::atomic_flag logged = ATOMIC_FLAG_INIT;
    // Only the first failure in the program's run is logged, whichever thread reports it; later
    // ones still fall back to byte order, silently.
    if (logged.test_and_set())
        return;
    try {
        ErrorLog::append(QStringLiteral("Сравнение текста без учета регистра не выполнено (%1): "
                                        "порядок строк взят по байтам")
                             .arg(QString::fromUtf8(what)));
    } catch (...) {
        // Without memory even for the log line there is nothing more to do.
    }
}

} // namespace

int collate(const char* a, int aLen, const char* b, int bLen) noexcept {
    return collateWith(compare, a, aLen, b, bLen);
}

int collateWith(Compare compare, const char* a, int aLen, const char* b, int bLen) noexcept {
    try {
        return compare(a, aLen, b, bLen);
    } catch (const std::exception& e) {
        logFirstFailure(e.what());
    } catch (...) {
        logFirstFailure("неизвестная ошибка");
    }
    // Reached only after a throw: the raw bytes decide, so the engine still gets a consistent
    // answer.
    return byteCompare(a, aLen, b, bLen);
}

bool contains(QStringView foldedNeedle, const char* text, int textLen) {
    // The text is decoded and folded on every call; the caller must already have folded the
    // needle.
    return foldText(QString::fromUtf8(text, textLen)).contains(foldedNeedle);
}

bool like(QStringView pattern, QStringView text, QChar escape) {
    // Iterative matcher with backtracking to the last '%': linear in practice.
    qsizetype p = 0, t = 0;
    // starP is the pattern position just after the last '%' seen and starT the text position it
    // was last tried from; -1 means no '%' yet.
    qsizetype starP = -1, starT = -1;
    const qsizetype pn = pattern.size(), tn = text.size();
    while (t < tn) {
        if (p < pn) {
            QChar pc = pattern[p];
            if (!escape.isNull() && pc == escape && p + 1 < pn) {
                // An escaped character matches only itself, letter case ignored; a mismatch falls
                // through to backtracking like any other.
                if (fold(pattern[p + 1]) == fold(text[t])) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == u'%') {
                starP = ++p;
                starT = t;
                continue;
            } else if (pc == u'_' || fold(pc) == fold(text[t])) {
                ++p;
                ++t;
                continue;
            }
        }
        // On a mismatch the last '%' takes one more text character: pattern a%c against abbc tries
        // c at text positions 1, 2 and 3 before it matches.
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    // Once the text is used up, only trailing '%' may remain, so a% matches a but a_ does not.
    while (p < pn && pattern[p] == u'%')
        ++p;
    return p == pn;
}

static QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        // The backslash is escaped too, so 50% becomes 50\% and a backslash typed by the user
        // stays literal under ESCAPE '\'.
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString containsPattern(const QString& text) {
    return u'%' + escaped(text) + u'%';
}

QString prefixPattern(const QString& text) {
    return escaped(text) + u'%';
}

namespace {

// The folds of U+0400..U+04FF, taken from QChar once so that both ways agree.
const std::array<char16_t, 256>& cyrillicFolds() {
    static const std::array<char16_t, 256> folds = [] {
        std::array<char16_t, 256> f{};
        for (int i = 0; i < 256; ++i)
            f[std::size_t(i)] = foldChar(QChar(char16_t(0x400 + i))).unicode();
        return f;
    }();
    return folds;
}

void appendUtf8(char16_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

bool foldUtf8Fast(const char* text, std::size_t len, std::string& out) {
    const auto& folds = cyrillicFolds();
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < len) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            ++i;
        } else if (c >= 0xD0 && c <= 0xD3 && i + 1 < len && (s[i + 1] & 0xC0) == 0x80) {
            // For the bytes D0 9B, cp is 0x10 shifted left by 6 plus 0x1B, that is U+041B, and its
            // fold U+043B goes back out as D0 BB.
            const unsigned cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            appendUtf8(folds[cp - 0x400], out);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

void foldUtf8(const char* text, std::size_t len, std::string& out) {
    const std::size_t start = out.size();
    if (foldUtf8Fast(text, len, out))
        return;
    // The fast path may have written part of this value, so out is cut back to where it started
    // before the QString fold appends.
    out.resize(start);
    const QByteArray folded = foldText(QString::fromUtf8(text, qsizetype(len))).toUtf8();
    out.append(folded.constData(), std::size_t(folded.size()));
}

std::string foldUtf8(QStringView text) {
    const QByteArray folded = foldText(text).toUtf8();
    return std::string(folded.constData(), std::size_t(folded.size()));
}

bool containsLiteral(QStringView pattern, QChar escape, QString& literal) {
    // An escape that is itself a wildcard makes no plain literal.
    if (escape == u'%' || escape == u'_')
        return false;
    const qsizetype n = pattern.size();
    // The pattern must be at least two characters long and start and end with '%'; %% gives an
    // empty literal.
    if (n < 2 || pattern[0] != u'%' || pattern[n - 1] != u'%')
        return false;
    literal.clear();
    qsizetype i = 1;
    while (i < n - 1) {
        const QChar c = pattern[i];
        if (!escape.isNull() && c == escape) {
            // An escape before the closing '%' would make it a literal '%'.
            if (i + 1 >= n - 1)
                return false;
            literal += pattern[i + 1];
            i += 2;
        } else if (c == u'%' || c == u'_') {
            return false;
        } else {
            literal += c;
            ++i;
        }
    }
    return true;
}

bool containsFolded(std::string_view foldedNeedle, const char* text, std::size_t len) {
    // The buffer is kept per thread and cleared, not freed, so later calls reuse its capacity.
    thread_local std::string folded;
    folded.clear();
    foldUtf8(text, len, folded);
    return std::string_view(folded).find(foldedNeedle) != std::string_view::npos;
}

} // namespace zedo::textfold
