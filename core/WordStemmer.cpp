/*
 * Wraps the Snowball Russian stemmer, created for UTF-8 input, and splits folded text into UTF-8
 * characters. stem gives back a view into the stemmer's own buffer. characterAt sizes and
 * classifies one character, so that WordStemmer::forEachWord can cut the words out.
 */
#include "core/WordStemmer.h"

#include <QChar>
#include <libstemmer.h>
#include <new>

namespace zedo {

WordStemmer::WordStemmer() : m_stemmer(sb_stemmer_new("russian", "UTF_8")) {
    // The library has the algorithm built in: only memory can be missing.
    if (!m_stemmer)
        throw std::bad_alloc();
}

WordStemmer::~WordStemmer() {
    sb_stemmer_delete(m_stemmer);
}

std::string_view WordStemmer::stem(std::string_view foldedWord) {
    // Any byte below 0x80 (a Latin letter, a digit or other ASCII) makes the whole word its own
    // stem, so "abc1" or "молоко2" comes back unchanged without calling the library.
    for (const char c : foldedWord) {
        if (static_cast<unsigned char>(c) < 0x80)
            return foldedWord;
    }
    const sb_symbol* stemmed = sb_stemmer_stem(
        m_stemmer, reinterpret_cast<const sb_symbol*>(foldedWord.data()), int(foldedWord.size()));
    if (!stemmed)
        throw std::bad_alloc();
    // The length comes from sb_stemmer_length rather than from a terminator in the buffer.
    return std::string_view(reinterpret_cast<const char*>(stemmed),
                            std::size_t(sb_stemmer_length(m_stemmer)));
}

std::size_t WordStemmer::characterAt(std::string_view text, bool& inWord) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // The first byte is read unchecked, so the text must not be empty; forEachWord keeps this by
    // calling only while i is below the size.
    const unsigned char c = s[0];
    if (c < 0x80) {
        inWord = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return 1;
    }
    // The letters of the Cyrillic block, the usual case, without decoding.
    if ((c == 0xD0 || c == 0xD1) && n > 1 && (s[1] & 0xC0) == 0x80) {
        inWord = true;
        return 2;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
    }
    // A stray continuation byte, an unknown lead byte or a sequence cut off by the end of the text
    // counts as one non-word byte, so a scan always moves forward.
    if (length == 0 || length > n) {
        inWord = false;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            inWord = false;
            return 1;
        }
        // Example: "€" is E2 82 AC. cp starts at 0x2, becomes 0x82, then 0x20AC. That is neither a
        // letter nor a number, so it ends a word and 3 is returned.
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    inWord = QChar::isLetterOrNumber(cp);
    return length;
}

} // namespace zedo
