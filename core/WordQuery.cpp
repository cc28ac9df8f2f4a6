#include "core/WordQuery.h"

#include "core/TextFold.h"

#include <algorithm>

namespace zedo {

WordQuery::WordQuery(QStringView text) {
    const std::string folded = textfold::foldUtf8(text);
    WordStemmer::forEachWord(folded, [this](std::string_view word) {
        const std::string stem(m_stemmer.stem(word));
        if (std::find(m_stems.begin(), m_stems.end(), stem) == m_stems.end()) {
            m_stems.push_back(stem);
            m_words.emplace_back(word);
        }
        return true;
    });
    for (const std::string& stem : m_stems) {
        if (stem.size() > m_longest.size())
            m_longest = stem;
    }
}

bool WordQuery::wordHasStem(std::string_view word, std::size_t i) {
    // Only a word that begins with a stem can have it: most words are never stemmed.
    if (i >= m_stems.size() || !word.starts_with(m_stems[i]))
        return false;
    return isForm(word, m_stemmer.stem(word), i);
}

bool WordQuery::isForm(std::string_view word, std::string_view wordStem, std::size_t i) const {
    // The stemmer reads some nouns as verbs ("лесоматериал" gives
    // "лесоматериа", "лесоматериалы" gives "лесоматериал"): a word that is the
    // other's stem is that word too.
    return wordStem == m_stems[i] || wordStem == m_words[i] || word == m_stems[i];
}

bool WordQuery::take(std::string_view word) {
    bool stemmed = false;
    std::string_view stem;
    for (std::size_t i = 0; i < m_stems.size(); ++i) {
        if (m_found[i] || !word.starts_with(m_stems[i]))
            continue;
        // One stemming serves every stem of the query.
        if (!stemmed) {
            stem = m_stemmer.stem(word);
            stemmed = true;
        }
        if (isForm(word, stem, i)) {
            m_found[i] = true;
            --m_missing;
        }
    }
    return m_missing == 0;
}

template <typename Texts> bool WordQuery::matchTexts(const Texts& texts) {
    if (m_stems.empty())
        return false;
    // Each stem must occur somewhere as bytes before any word is looked at.
    for (const std::string& stem : m_stems) {
        if (std::none_of(texts.begin(), texts.end(), [&stem](std::string_view t) {
                return t.find(stem) != std::string_view::npos;
            }))
            return false;
    }
    m_found.assign(m_stems.size(), false);
    m_missing = m_stems.size();
    for (const std::string_view text : texts) {
        WordStemmer::forEachWord(text, [this](std::string_view word) { return !take(word); });
        if (m_missing == 0)
            return true;
    }
    return false;
}

bool WordQuery::matches(std::string_view foldedText) {
    return matchTexts(std::initializer_list<std::string_view>{foldedText});
}

bool WordQuery::matchesAll(std::initializer_list<std::string_view> foldedTexts) {
    return matchTexts(foldedTexts);
}

bool WordQuery::matchesAll(const std::vector<std::string_view>& foldedTexts) {
    return matchTexts(foldedTexts);
}

} // namespace zedo
