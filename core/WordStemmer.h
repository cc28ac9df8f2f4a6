#pragma once

#include <cstddef>
#include <string_view>

struct sb_stemmer;

namespace zedo {

// The Russian Snowball stemmer over folded words (textfold::foldText): "молока",
// "молоко" and "МОЛОКО" all give "молок". The stemmer keeps state between calls,
// so each search, and each thread, has an instance of its own.
//
// A stem is always the head of its word: the algorithm only takes endings off, and
// the one letter it changes, "ё", the folding has made "е" already. The searches
// rely on it to pass over texts without stemming them.
class WordStemmer {
public:
    WordStemmer();
    ~WordStemmer();
    WordStemmer(const WordStemmer&) = delete;
    WordStemmer& operator=(const WordStemmer&) = delete;

    // The stem of one folded word; valid until the next call. A word with a Latin
    // letter or a digit is its own stem: codes, marks and numbers match as written.
    std::string_view stem(std::string_view foldedWord);

    // The bytes of the UTF-8 character at the start of `text` (1 for a broken one)
    // and whether it belongs to a word: a letter or a digit of any script.
    static std::size_t characterAt(std::string_view text, bool& inWord);

    // Calls `word(std::string_view)` for each run of letters and digits of the
    // folded text, in order, until it returns false.
    template <typename Word> static void forEachWord(std::string_view text, Word&& word) {
        std::size_t start = std::string_view::npos;
        std::size_t i = 0;
        while (i < text.size()) {
            bool inWord = false;
            const std::size_t n = characterAt(text.substr(i), inWord);
            if (inWord && start == std::string_view::npos) {
                start = i;
            } else if (!inWord && start != std::string_view::npos) {
                if (!word(text.substr(start, i - start)))
                    return;
                start = std::string_view::npos;
            }
            i += n;
        }
        if (start != std::string_view::npos)
            word(text.substr(start));
    }

private:
    sb_stemmer* m_stemmer = nullptr;
};

} // namespace zedo
