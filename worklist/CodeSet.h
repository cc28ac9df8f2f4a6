#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace zedo {

// A set of codes in the order they were added, with a hash index so that
// membership, adding and removing cost O(1) whatever the size. Its text form,
// written to statements' files, Doda.ini and list files, is "('a','b')"; the empty
// set is the empty text. Duplicates (only `append` makes them) are tolerated:
// removal takes the first occurrence.
class CodeSet {
public:
    CodeSet() = default;

    // Parses the text form. A text of two characters or fewer is the empty set.
    static CodeSet fromLiteral(const QString& literal);
    // The codes as given, duplicates included: the inverse of codes().
    static CodeSet fromCodes(const QStringList& codes);
    // The text form, items in order, duplicates kept; empty set -> empty text.
    QString literal() const;

    bool isEmpty() const { return m_live == 0; }
    int size() const { return m_live; } // occurrences, duplicates counted
    bool contains(const QString& code) const;

    // Adds the code at the end unless present.
    void AddCode(const QString& code);
    // Removes the first occurrence; false when the code is not there.
    bool RemoveCode(const QString& code);
    // Appends every item of the other set, duplicates included.
    void append(const CodeSet& other);
    void clear();

    // The items in order (duplicates included).
    QStringList codes() const;
    template <typename F> void forEach(F f) const {
        for (const Item& i : m_items) {
            if (i.live)
                f(i.code);
        }
    }

    bool operator==(const CodeSet& other) const { return codes() == other.codes(); }

private:
    struct Item {
        QString code;
        // Next live occurrence of the same code, or -1: duplicates are chained so
        // that removing the first one needs no search.
        int nextSame = -1;
        bool live = true;
    };
    // First and last live occurrence of a code.
    struct Chain {
        int first = -1;
        int last = -1;
    };
    void push(const QString& code);
    void compactIfSparse();

    // Removed items stay as tombstones until they outnumber the live ones.
    std::vector<Item> m_items;
    QHash<QString, Chain> m_index;
    int m_live = 0;
};

} // namespace zedo
