#pragma once

#include "core/SystemMemory.h"
#include "search/WordIndex.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zedo {

class Connection;
class WordQuery;

// The codes and grouping names of one classifier table held in memory, folded, in
// code order (ORDER BY K_O_D), so that the quick searches scan bytes instead of
// asking SQLite to fold every row through QString. Each column lives in one arena
// of UTF-8 with an offset per row; a hash of the folded codes finds a code's row.
// A code is held as stored only where folding changed it (most codes have no
// capitals), and a parent as the row of its code.
//
// Folded UTF-8 makes "contains, letter case ignored" a plain byte search: UTF-8 is
// self-synchronising, so a byte match of the folded needle is a character match.
//
// The same reading fills the word index of the columns the context search reads
// (WordIndex), its rows numbered as these.
//
// Built either here (build) or on a thread of its own with its own read-only
// connection (start); every search waits for a build still running.
class NamesIndex {
public:
    // Which rows a names search looks at.
    struct Filter {
        // Section: the code and every code that begins with the code of one of its
        // children, for sections whose children carry codes of their own (the
        // letters of ОКВЭД over their two-digit classes).
        enum class Kind { Everywhere, Children, Subtree, Section };
        Kind kind = Kind::Everywhere;
        QString code;  // Children: REL_KOD equals it; Subtree: K_O_D begins with it
        int level = 0; // Subtree: NUM_UR >= level

        static Filter everywhere() { return {}; }
        static Filter children(const QString& parent) { return {Kind::Children, parent, 0}; }
        static Filter subtree(const QString& prefix, int level) {
            return {Kind::Subtree, prefix, level};
        }
        static Filter section(const QString& code) { return {Kind::Section, code, 0}; }
    };

    NamesIndex() = default;
    ~NamesIndex();
    NamesIndex(const NamesIndex&) = delete;
    NamesIndex& operator=(const NamesIndex&) = delete;

    // Reads the table through the connection now. Throws DbError.
    void build(Connection& connection, const QString& table);
    // Reads it on a background thread that opens the database read-only with the key.
    void start(const QString& databasePath, const QByteArray& key, const QString& table);
    // Joins a background build; its failure is thrown as DbError (every time).
    void wait();
    // Built and usable without waiting.
    bool isReady() const { return m_state.load() == State::Ready; }
    bool isBuilding() const { return m_state.load() == State::Building; }

    // ---- After a build (the searches wait themselves) -------------------------------
    int size() const { return int(m_levels.size()); }
    QString code(int position) const;
    std::string_view codeUtf8(int position) const;
    // The row of a code (letter case ignored), -1 when absent.
    int positionOf(QStringView code) const;
    int positionOfUtf8(std::string_view code) const;
    // Does the grouping name of the row contain the text (letter case ignored)?
    bool nameContains(int position, QStringView text) const;
    std::size_t memoryBytes() const;
    // The words of the names and of the description columns (after wait()).
    const WordIndex& words() const { return m_words; }
    // The columns the word index holds for a classifier table: the names first.
    static QStringList wordColumns(const QString& table);

    // Rows in code order whose code / grouping name contains the text as a literal
    // substring, letter case ignored. A row without a name matches no names search.
    std::vector<int> findInCodes(QStringView text);
    std::vector<int> findInNames(QStringView text, const Filter& filter);
    std::vector<int> findInNames(QStringView text) { return findInNames(text, Filter()); }
    // Rows in code order whose grouping name holds every word of the query in any
    // form; the same filters.
    std::vector<int> findWordsInNames(WordQuery& words, const Filter& filter);
    bool nameHasWords(int position, WordQuery& words) const;

private:
    // One column: row i is bytes [start(i), ends[i]), each row followed by a '\0'
    // so that the arena is searched in one pass.
    struct Arena {
        SystemString bytes;
        SystemVector<std::uint32_t> ends;

        void append(std::string_view value);
        std::size_t start(std::size_t row) const { return row == 0 ? 0 : ends[row - 1] + 1; }
        std::string_view at(int row) const;
        std::size_t memoryBytes() const;
        void clear();
    };
    enum class State { Empty, Building, Ready, Failed };
    enum Flags : std::uint8_t { NoName = 1, NoParent = 2, Refolded = 4 };
    // A parent that is no row: an empty REL_KOD (the top level), or a code the table
    // lacks, whose folded text m_orphans keeps.
    enum Parent : std::int32_t { TopLevel = -1, Orphan = -2 };
    // Rows of one side column kept for a few rows only, in row order.
    struct Sparse {
        std::vector<std::uint32_t> rows;
        Arena values;

        void append(std::uint32_t row, std::string_view value);
        std::string_view of(int row) const;
        std::size_t memoryBytes() const;
        void clear();
    };

    void read(Connection& connection, const QString& table);
    void reserve(std::size_t rows);
    void addRow(std::size_t row, std::string_view code, std::string_view folded);
    // The hash holds a row: half full at most, grown when the count read first was short.
    void hashRow(int row);
    // Parents are rows: a parent read before its code is resolved once all are read.
    void setParent(std::size_t row, std::string_view folded);
    void resolveParents();
    // Is the row's parent this folded code (whose row is `codeRow`, -1 when absent)?
    bool parentIs(int row, std::string_view code, int codeRow) const;
    int positionOfFolded(std::string_view folded) const;
    void clear();
    // Named rows holding the needle that the filter takes and `match` accepts.
    template <typename Match>
    std::vector<int> findNames(const std::string& needle, const Filter& filter, Match match) const;
    // Rows of a Section filter's section and of the codes below its children.
    template <typename Match>
    std::vector<int> findInSection(const std::string& needle, const std::string& section,
                                   Match match) const;
    // Rows of the arena holding the needle, in order, each passing the test.
    template <typename Accept>
    std::vector<int> scan(const Arena& arena, const std::string& needle, Accept accept) const;

    Arena m_foldedCodes;
    Sparse m_refolded;                    // the codes as stored, of rows whose folded code differs
    Arena m_names;                        // folded INTERPRET
    SystemVector<std::int32_t> m_parents; // the row of REL_KOD, or a Parent
    Sparse m_orphans;                     // folded REL_KOD of Orphan rows
    // Rows whose parent's code comes later in code order, while reading.
    std::vector<std::pair<std::uint32_t, std::string>> m_pendingParents;
    SystemVector<std::int32_t> m_levels;
    SystemVector<std::uint8_t> m_flags;
    // Open addressing over the folded codes: row + 1, 0 for a free slot.
    SystemVector<std::uint32_t> m_hash;
    WordIndex m_words;

    std::thread m_thread;
    std::atomic<State> m_state{State::Empty};
    std::atomic<bool> m_cancel{false};
    std::exception_ptr m_error;
};

} // namespace zedo
