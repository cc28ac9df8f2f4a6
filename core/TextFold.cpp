#include "core/TextFold.h"

#include <cstring>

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
    return aLen == bLen ? 0 : (aLen < bLen ? -1 : 1);
}

QChar fold(QChar c) {
    return c.toCaseFolded();
}

} // namespace

int compare(const char* a, int aLen, const char* b, int bLen) {
    // Codes are ASCII: keep the common case free of conversions.
    if (isAscii(a, aLen) && isAscii(b, bLen))
        return asciiCompare(a, aLen, b, bLen);
    const QString sa = QString::fromUtf8(a, aLen).toCaseFolded();
    const QString sb = QString::fromUtf8(b, bLen).toCaseFolded();
    const int r = sa.compare(sb);
    return r == 0 ? 0 : (r < 0 ? -1 : 1);
}

bool contains(QStringView foldedNeedle, const char* text, int textLen) {
    const QString t = QString::fromUtf8(text, textLen).toCaseFolded();
    return t.contains(foldedNeedle);
}

bool like(QStringView pattern, QStringView text, QChar escape) {
    // Iterative matcher with backtracking to the last '%': linear in practice.
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = -1;
    const qsizetype pn = pattern.size(), tn = text.size();
    while (t < tn) {
        if (p < pn) {
            QChar pc = pattern[p];
            if (!escape.isNull() && pc == escape && p + 1 < pn) {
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
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pn && pattern[p] == u'%')
        ++p;
    return p == pn;
}

static QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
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

} // namespace zedo::textfold
