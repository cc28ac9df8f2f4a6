#include "search/KeyboardLayout.h"

namespace zedo::keyboard {

namespace {

// The keys of the Latin layout and what they give on the Russian one, unshifted and
// shifted; any other character is the same on both.
constexpr char16_t Latin[] = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`"
                             u"QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
constexpr char16_t Russian[] = u"йцукенгшщзхъфывапролджэячсмитьбюё"
                               u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
static_assert(sizeof(Latin) == sizeof(Russian));

int keyOf(QChar c) {
    for (int i = 0; Latin[i]; ++i) {
        if (Latin[i] == c.unicode())
            return i;
    }
    return -1;
}

bool isLatinLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

bool typedInLatin(QStringView text) {
    bool letter = false;
    for (const QChar c : text) {
        if (isLatinLetter(c))
            letter = true;
        else if (c != u' ' && c != u'-' && keyOf(c) < 0)
            return false;
    }
    return letter;
}

QString asRussian(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int key = keyOf(c);
        out += key < 0 ? c : QChar(Russian[key]);
    }
    return out;
}

QString searchedNote(const QString& russian) {
    return QStringLiteral("Искали в русской раскладке: %1").arg(russian);
}

} // namespace zedo::keyboard
