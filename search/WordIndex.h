#pragma once

#include "core/SystemMemory.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zedo {

class WordQuery;

// The words of a classifier's searchable columns (the names and the descriptions
// the context search reads): each folded word once, and for each word and column the
// rows it occurs in, as ascending row numbers packed as variable-length gaps. Row
// numbers are those of the names index, the codes in code order.
//
// A search looks words up by scanning the vocabulary, which is small beside the text,
// and reads only the rows of the words that fit. A text of letters and digits alone
// lies inside one word of every row that holds it, so its rows are exact; a text
// with blanks or punctuation only narrows the rows down to those that must then be
// read to confirm it.
class WordIndex {
public:
    // A flag per row: non-zero for the rows taken.
    using RowFlags = std::vector<std::uint8_t>;

    // Starts an empty index of these columns over `rows` rows.
    void reset(const QStringList& columns, std::size_t rows);
    // Adds the words of a folded text (textfold::foldUtf8) of one row; rows come in
    // ascending order.
    void add(std::size_t row, int column, std::string_view foldedText);
    // Drops what only the building needed; the searches read what it leaves.
    void finish();
    void clear();

    std::size_t rowCount() const { return m_rows; }
    std::size_t wordCount() const { return m_wordEnds.size(); }
    // The column's number, -1 when it is not indexed.
    int columnOf(const QString& name) const;
    std::size_t memoryBytes() const;

    // Sets the flags of the rows whose column contains the folded text. Returns false
    // when the text has no letter or digit to look up, and then sets nothing. `exact`
    // becomes false when a flagged row only may hold the text.
    bool markText(int column, std::string_view foldedText, RowFlags& rows, bool& exact) const;
    // Sets the flags of the rows whose column has a word of the query's stem `stem`
    // (WordQuery::wordHasStem).
    void markStem(int column, WordQuery& query, std::size_t stem, RowFlags& rows) const;

private:
    // A word of the needle and what the needle says of the word holding it.
    struct Piece {
        std::string_view text;
        bool startsWord = false; // a non-word character comes before it
        bool endsWord = false;   // and after it
    };
    struct Postings {
        std::vector<std::uint8_t> gaps;
        std::int64_t last = -1;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    static std::vector<Piece> piecesOf(std::string_view folded);
    static bool fits(std::string_view word, const Piece& piece);
    // Flags the rows of every word the test accepts.
    template <typename Accept> void markWords(int column, Accept accept, RowFlags& rows) const;
    void markRows(std::size_t posting, RowFlags& rows) const;
    std::uint32_t wordId(std::string_view word);

    QStringList m_columns;
    std::size_t m_rows = 0;
    // The words back to back, word i ending at m_wordEnds[i]: no string of its own
    // for each, which would stay scattered among the building's buffers.
    SystemString m_wordBytes;
    SystemVector<std::uint32_t> m_wordEnds;
    std::string_view word(std::size_t id) const {
        const std::size_t from = id == 0 ? 0 : m_wordEnds[id - 1];
        return std::string_view(m_wordBytes.data() + from, m_wordEnds[id] - from);
    }
    // One entry per word and column: word * columns + column; building only.
    std::vector<Postings> m_postings;
    // After finish, the gaps of every posting back to back, posting i at
    // [m_starts[i], m_starts[i + 1]): one block rather than a buffer per word and
    // column, so that no allocation's slack stays and the building's many small
    // buffers all go back at once instead of leaving holes among what stays.
    SystemVector<std::uint8_t> m_gaps;
    SystemVector<std::uint32_t> m_starts;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> m_ids; // building only
};

} // namespace zedo
