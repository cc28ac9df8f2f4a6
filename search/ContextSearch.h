#pragma once

#include "worklist/CodeSet.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zedo {

class NamesIndex;
class Query;
class WordIndex;

// Finds the codes of the open classifier whose name or description columns
// contain a text: over the whole classifier, or only among given codes (the
// unmarked codes of the working list). The text is one literal substring, letter
// case ignored for Cyrillic as for Latin and "ё" read as "е"; or, with word forms
// on, words in any form and order (WordQuery). Every value reaches the database bound.
class ContextSearch {
public:
    // The five search regions, in the order of the region menu.
    enum Region { Group, Description, Excl, Incl, Post, RegionCount };
    using Regions = std::array<bool, RegionCount>;

    // What a region menu item shows for a classifier.
    struct RegionItem {
        bool shown = false;
        QString caption; // empty: the item keeps the caption it had
    };

    // The column a region searches in the classifier's table; empty when the
    // classifier has none for it.
    static QString regionColumn(int classifierIndex, Region region);
    static RegionItem regionItem(int classifierIndex, Region region);

    // query: a scratch query on the classifier connection.
    ContextSearch(Query& query, int classifierIndex);

    // Words in any form and order instead of one literal text. Under the union of
    // regions the words may lie in different columns of a code; under the
    // intersection every checked column holds every word.
    void setWordForms(bool on) { m_wordForms = on; }
    // The classifier's codes and words in memory (not owned), possibly still being
    // built; the searches then read the rows of the words that fit instead of every
    // row. Without one, or when its build failed, they scan the table, with the same
    // results.
    void setNamesIndex(NamesIndex* index) { m_index = index; }
    // True while the index is still being read: the next search waits for it.
    bool indexBuilding() const;
    bool wordForms() const { return m_wordForms; }

    // The statement for these choices, with its values added to the query but not
    // run (also what tests read). among = null: the whole classifier.
    void prepare(const QString& text, const Regions& checked, bool unionOfRegions,
                 const CodeSet* among);
    // Runs the search and returns the found codes in code order, each once. Under
    // `among`, an empty set finds nothing without asking the database. Throws
    // DbError when the database refuses.
    QStringList find(const QString& text, const Regions& checked, bool unionOfRegions,
                     const CodeSet* among);

private:
    // The columns the checked regions search in this classifier.
    QStringList searchedColumns(const Regions& checked) const;
    QStringList findByScan(const QString& text, const Regions& checked, bool unionOfRegions,
                           const CodeSet* among);
    // The index's words once built whole; null when there are none to read.
    const WordIndex* readyWords() const;
    // Clears the flags of the rows whose codes are not among these.
    void keepListed(std::vector<std::uint8_t>& rows, const CodeSet& among) const;
    // Through the word index; nothing when there is none or it cannot narrow the text.
    std::optional<QStringList> findIndexed(const QString& text, const Regions& checked,
                                           bool unionOfRegions, const CodeSet* among);
    void addConditions(const QString& text, const QStringList& columns, bool unionOfRegions);

    Query& m_query;
    const int m_classifierIndex;
    bool m_wordForms = false;
    NamesIndex* m_index = nullptr;
};

} // namespace zedo
