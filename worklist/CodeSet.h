#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zedo {

class ResultSet;

// A set of codes in the order they were added, with a hash index so that
// membership, adding and removing cost O(1) whatever the size. Its text form,
// written to statements' files, Doda.ini and list files, is "('a','b')"; the empty
// set is the empty text. Duplicates (only `append` makes them) are tolerated:
// removal takes the first occurrence. The codes are held as UTF-8 back to back, so
// that a set of hundreds of thousands of codes is a few flat arrays and the rows of
// a list (UTF-8 too) are looked up without converting them.
//
// A set collected from a list's marks is not built at once: it stands for the codes
// of the rows whose flag has a value, and becomes a set of codes only when used as
// one. Collecting, marking all and inverting then cost a pass over the flags.
class CodeSet {
public:
    CodeSet() = default;

    // The rows a derived set stands for: those of `rows` whose flag equals
    // `wanted` (every row when there are no flags), codes in `column`.
    struct Derivation {
        std::shared_ptr<const ResultSet> rows;
        std::shared_ptr<const std::vector<unsigned char>> flags;
        unsigned char wanted = 1;
        int column = 0;
        bool selects(std::size_t row) const { return !flags || (*flags)[row] == wanted; }
    };
    // The codes of those rows, in row order; `count` is how many rows are selected.
    static CodeSet derived(Derivation derivation, int count);
    // What the set stands for while it has not been built, or null.
    const Derivation* derivation() const { return m_derivation ? m_derivation.get() : nullptr; }

    // Parses the text form. A text of two characters or fewer is the empty set.
    static CodeSet fromLiteral(const QString& literal);
    // True when the text is the text form whole: "(", codes each between apostrophes
    // joined by ",", ")", blanks around the codes allowed, or the empty text or "()".
    // A code holds no apostrophe, so an odd one means the text was cut or mistyped,
    // and fromLiteral then gives only a part of what was meant. The bytes form is
    // for a code page that keeps ASCII as it is (Windows-1251, UTF-8).
    static bool isWellFormed(QStringView literal);
    static bool isWellFormed(QByteArrayView literal);
    // The codes as given, duplicates included: the inverse of codes().
    static CodeSet fromCodes(const QStringList& codes);
    // The text form, items in order, duplicates kept; empty set -> empty text.
    QString literal() const;

    bool isEmpty() const { return m_live == 0; }
    int size() const { return m_live; } // occurrences, duplicates counted
    bool contains(const QString& code) const;
    bool containsUtf8(std::string_view utf8) const { return findChain(utf8) >= 0; }

    // Adds the code at the end unless present.
    void AddCode(const QString& code);
    void addUtf8(std::string_view utf8);
    // Removes the first occurrence; false when the code is not there.
    bool RemoveCode(const QString& code);
    bool removeUtf8(std::string_view utf8);
    // Appends every item of the other set, duplicates included.
    void append(const CodeSet& other);
    void clear();
    // Room for this many codes of about this total length, so that filling does
    // not grow the arrays step by step.
    void reserve(int count, std::size_t bytes);

    // The items in order (duplicates included).
    QStringList codes() const;
    template <typename F> void forEach(F f) const {
        forEachUtf8(
            [&](std::string_view c) { f(QString::fromUtf8(c.data(), qsizetype(c.size()))); });
    }
    template <typename F> void forEachUtf8(F f) const {
        build();
        for (const Item& i : m_items) {
            if (i.live)
                f(std::string_view(m_bytes.data() + i.offset, i.length));
        }
    }

    bool operator==(const CodeSet& other) const;

private:
    struct Item {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        // Next live occurrence of the same code, or -1: duplicates are chained so
        // that removing the first one needs no search.
        std::int32_t nextSame = -1;
        bool live = true;
    };
    // First and last live occurrence of a code; first < 0 once every occurrence
    // is gone (the slot stays until the next compaction).
    struct Chain {
        std::int32_t first = -1;
        std::int32_t last = -1;
        std::uint32_t offset = 0; // the code's bytes, for comparing keys
        std::uint32_t length = 0;
        std::uint64_t hash = 0;
    };
    std::string_view chainKey(const Chain& c) const {
        return std::string_view(m_bytes.data() + c.offset, c.length);
    }
    // Chain of a live code, or -1.
    std::int32_t findChain(std::string_view code) const;
    // Turns a derived set into a set of codes; nothing for one that is built.
    void build() const;
    // The table slot holding the code's chain, or the empty slot where it would go.
    std::size_t slotOf(std::string_view code, std::uint64_t hash) const;
    void push(std::string_view code);
    void growTable();
    void compactIfSparse();

    // Removed items stay as tombstones until they outnumber the live ones. Mutable:
    // a derived set is built on first use, from a const method as well.
    mutable std::string m_bytes;
    mutable std::vector<Item> m_items;
    mutable std::vector<Chain> m_chains;
    mutable std::vector<std::int32_t> m_table; // chain numbers, -1 empty; size a power of two
    mutable std::shared_ptr<const Derivation> m_derivation;
    mutable int m_live = 0;
};

} // namespace zedo
