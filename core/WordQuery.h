#pragma once

#include "core/WordStemmer.h"

#include <QStringView>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zedo {

// The words of a search text in any grammatical form and any order: a text matches
// when each word of the query has a word in it with the same stem ("стулья офисные"
// matches "Стулья и кресла офисные", "молоко" matches "молока"), or one whose stem
// is the query word itself, or that is the query word's stem. Both sides are
// folded first, so letter case and "ё" make no difference; a word with a Latin
// letter or a digit has to be there exactly. A query without words matches nothing.
//
// It holds a stemmer: one query serves one search on one thread.
class WordQuery {
public:
    explicit WordQuery(QStringView text);

    bool isEmpty() const { return m_stems.empty(); }
    // The stems of the query's words, each once, in the order typed.
    const std::vector<std::string>& stems() const { return m_stems; }
    // The longest stem: every matching text contains it, since a stem is the head of
    // its word, so a byte search for it passes over most texts at once.
    const std::string& longestStem() const { return m_longest; }

    // Does the folded text hold every word of the query?
    bool matches(std::string_view foldedText);
    // The same over several folded texts read as one: the searched columns of a row.
    bool matchesAll(std::initializer_list<std::string_view> foldedTexts);
    bool matchesAll(const std::vector<std::string_view>& foldedTexts);
    // Is this one folded word a form of the query's stem number `stem`?
    bool wordHasStem(std::string_view word, std::size_t stem);

private:
    template <typename Texts> bool matchTexts(const Texts& texts);
    // Given the word's own stem: is the word a form of stem `i`?
    bool isForm(std::string_view word, std::string_view wordStem, std::size_t i) const;
    // Marks the stems one word of the text carries; true when all are found.
    bool take(std::string_view word);

    WordStemmer m_stemmer;
    std::vector<std::string> m_stems;
    std::vector<std::string> m_words; // the folded query word of each stem
    std::string m_longest;
    std::vector<bool> m_found;
    std::size_t m_missing = 0;
};

} // namespace zedo
