/*
 * Builds and searches an inverted index of folded words, one posting per word and column. reset
 * fixes the columns and row count, and add is then called with ascending rows. Each call gives
 * every new word an id and appends the row's gap to that word's posting for the column. finish
 * packs all postings into one gap array addressed through m_starts and drops the building state.
 * The searches scan the vocabulary, decode the postings of the words that fit and set row flags,
 * and they find nothing until finish has run.
 */
#include "search/WordIndex.h"

#include "core/DbError.h"
#include "core/WordQuery.h"
#include "core/WordStemmer.h"

#include <algorithm>
#include <limits>

namespace zedo {

void WordIndex::reset(const QStringList& columns, std::size_t rows) {
    clear();
    m_columns = columns;
    m_rows = rows;
}

void WordIndex::clear() {
    m_columns.clear();
    m_rows = 0;
    // Swapping with an empty container gives its memory back, which clear() alone would keep.
    decltype(m_wordBytes)().swap(m_wordBytes);
    decltype(m_wordEnds)().swap(m_wordEnds);
    std::vector<Postings>().swap(m_postings);
    decltype(m_gaps)().swap(m_gaps);
    decltype(m_starts)().swap(m_starts);
    decltype(m_ids)().swap(m_ids);
}

std::uint32_t WordIndex::wordId(std::string_view word) {
    const auto found = m_ids.find(word);
    if (found != m_ids.end())
        return found->second;
    // Ids are dense, in order of first sight. Each new word widens m_postings by one entry per
    // column, so word w's entry for column c sits at w * columns + c.
    const auto id = std::uint32_t(m_wordEnds.size());
    m_wordBytes.append(word);
    m_wordEnds.push_back(std::uint32_t(m_wordBytes.size()));
    m_ids.emplace(std::string(word), id);
    m_postings.resize(m_postings.size() + std::size_t(m_columns.size()));
    return id;
}

void WordIndex::add(std::size_t row, int column, std::string_view foldedText) {
    // A row past the count would be out of every flag vector the searches make.
    if (row >= m_rows)
        m_rows = row + 1;
    const std::size_t columns = std::size_t(m_columns.size());
    WordStemmer::forEachWord(foldedText, [&](std::string_view word) {
        Postings& p = m_postings[wordId(word) * columns + std::size_t(column)];
        // A word met again in the same row and column adds nothing, so a posting lists each row
        // once.
        if (p.last == std::int64_t(row))
            return true;
        // Gaps of 7 bits a byte, the high bit saying that more follow: a common word
        // takes about a byte a row.
        auto gap = std::uint64_t(std::int64_t(row) - p.last);
        // Example: rows 3 then 200, with last starting at -1, give gaps 4 and 197. 4 is the byte
        // 0x04, and 197 becomes 0xC5 (low bits 0x45 with the high bit set) followed by 0x01.
        while (gap >= 0x80) {
            p.gaps.push_back(std::uint8_t(gap | 0x80));
            gap >>= 7;
        }
        p.gaps.push_back(std::uint8_t(gap));
        p.last = std::int64_t(row);
        return true;
    });
}

void WordIndex::finish() {
    // The map only serves wordId while rows are added.
    decltype(m_ids)().swap(m_ids);
    m_wordBytes.shrink_to_fit();
    m_wordEnds.shrink_to_fit();
    std::size_t total = 0;
    for (const Postings& p : m_postings)
        total += p.gaps.size();
    // Offsets are 32-bit: a classifier's words take far below 4 GB.
    if (total > std::numeric_limits<std::uint32_t>::max())
        throw DbError(QStringLiteral("Классификатор слишком велик"));
    decltype(m_gaps)().swap(m_gaps);
    m_gaps.reserve(total);
    // m_starts opens with 0 and gains each posting's end, so posting i spans [m_starts[i],
    // m_starts[i + 1]).
    m_starts.assign(1, 0);
    m_starts.reserve(m_postings.size() + 1);
    for (Postings& p : m_postings) {
        m_gaps.insert(m_gaps.end(), p.gaps.begin(), p.gaps.end());
        m_starts.push_back(std::uint32_t(m_gaps.size()));
        // Each posting's buffer is freed right after it is copied, so the old and new copies do
        // not all exist at once.
        std::vector<std::uint8_t>().swap(p.gaps);
    }
    std::vector<Postings>().swap(m_postings);
}

int WordIndex::columnOf(const QString& name) const {
    // Column names are read as the database reads them, letter case ignored.
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

std::size_t WordIndex::memoryBytes() const {
    std::size_t bytes = m_postings.capacity() * sizeof(Postings) + m_gaps.capacity() +
                        m_starts.capacity() * sizeof(std::uint32_t);
    for (const Postings& p : m_postings)
        bytes += p.gaps.capacity();
    bytes += m_wordBytes.capacity() + m_wordEnds.capacity() * sizeof(std::uint32_t);
    return bytes;
}

// ---- Searching ----------------------------------------------------------------------

std::vector<WordIndex::Piece> WordIndex::piecesOf(std::string_view folded) {
    std::vector<Piece> pieces;
    const char* const end = folded.data() + folded.size();
    WordStemmer::forEachWord(folded, [&](std::string_view word) {
        // A piece starts a word when something precedes it in the needle and ends one when
        // something follows it. For "ab cd", "ab" gets (false, true) and "cd" gets (true, false),
        // since a needle edge leaves that side open.
        pieces.push_back({word, word.data() != folded.data(), word.data() + word.size() != end});
        return true;
    });
    return pieces;
}

bool WordIndex::fits(std::string_view word, const Piece& piece) {
    // A piece bounded on both sides is a whole word, on one side a prefix or suffix, and on
    // neither side any part of the word.
    if (piece.startsWord && piece.endsWord)
        return word == piece.text;
    if (piece.startsWord)
        return word.starts_with(piece.text);
    if (piece.endsWord)
        return word.ends_with(piece.text);
    return word.find(piece.text) != std::string_view::npos;
}

void WordIndex::markRows(std::size_t posting, RowFlags& rows) const {
    // Before finish, m_starts is too short to hold this posting's range.
    if (posting + 1 >= m_starts.size())
        return; // not finished: nothing to read yet
    // Starting at -1, which wraps in unsigned, lands the first gap (stored by add as row + 1) on
    // the row itself.
    std::uint64_t row = std::uint64_t(-1);
    std::uint64_t gap = 0;
    int shift = 0;
    const std::uint8_t* const end = m_gaps.data() + m_starts[posting + 1];
    for (const std::uint8_t* at = m_gaps.data() + m_starts[posting]; at != end; ++at) {
        const std::uint8_t b = *at;
        gap |= std::uint64_t(b & 0x7F) << shift;
        // A set high bit means another 7-bit group follows, seven bits higher.
        if (b & 0x80) {
            shift += 7;
            continue;
        }
        row += gap;
        rows[row] = 1;
        gap = 0;
        shift = 0;
    }
}

template <typename Accept>
void WordIndex::markWords(int column, Accept accept, RowFlags& rows) const {
    // resize fills only new entries, so flags set by earlier calls stay.
    rows.resize(m_rows, 0);
    const std::size_t columns = std::size_t(m_columns.size());
    for (std::size_t id = 0; id < m_wordEnds.size(); ++id) {
        if (accept(word(id)))
            markRows(id * columns + std::size_t(column), rows);
    }
}

bool WordIndex::markText(int column, std::string_view foldedText, RowFlags& rows,
                         bool& exact) const {
    const std::vector<Piece> pieces = piecesOf(foldedText);
    if (pieces.empty() || column < 0 || column >= m_columns.size())
        return false;
    rows.resize(m_rows, 0);
    const Piece& first = pieces.front();
    // One piece open on both sides means the needle has no separator at all. Its matches are
    // exact, and exact keeps the caller's value.
    if (pieces.size() == 1 && !first.startsWord && !first.endsWord) {
        // Letters and digits alone: every occurrence lies inside one word.
        markWords(
            column, [&first](std::string_view w) { return fits(w, first); }, rows);
        return true;
    }
    // Each piece has its word in the row; whether they stand side by side as in the
    // text is left to the confirmation.
    exact = false;
    // all becomes the intersection over pieces: the first piece's flags are taken by swap, and
    // later ones are ANDed in.
    RowFlags all, these;
    for (const Piece& piece : pieces) {
        these.assign(m_rows, 0);
        markWords(
            column, [&piece](std::string_view w) { return fits(w, piece); }, these);
        if (all.empty()) {
            all.swap(these);
            continue;
        }
        for (std::size_t r = 0; r < m_rows; ++r)
            all[r] &= these[r];
    }
    // OR-ing keeps the rows the caller had already flagged.
    for (std::size_t r = 0; r < m_rows; ++r)
        rows[r] |= all[r];
    return true;
}

void WordIndex::markStem(int column, WordQuery& query, std::size_t stem, RowFlags& rows) const {
    // An unknown column flags nothing and, unlike markText, leaves the flags unresized.
    if (column < 0 || column >= m_columns.size())
        return;
    markWords(
        column, [&](std::string_view w) { return query.wordHasStem(w, stem); }, rows);
}

} // namespace zedo
