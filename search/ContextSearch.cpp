#include "search/ContextSearch.h"

#include "core/ClassifierInfo.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "core/Query.h"
#include "core/TextFold.h"
#include "core/WordQuery.h"
#include "search/NamesIndex.h"
#include "search/WordIndex.h"

namespace zedo {

namespace {

using namespace classifier;
using Row = std::array<const char*, ContextSearch::RegionCount>;

const QString NameColumn = QStringLiteral("INTERPRET");
using RowFlags = WordIndex::RowFlags;

// Candidates beyond this part of the classifier are confirmed faster by one scan.
constexpr std::size_t ConfirmShare = 4;

// Under the union of regions a row is taken when one of them takes it, under the
// intersection when all do.
void combine(RowFlags& into, const RowFlags& other, bool unionOfRegions) {
    for (std::size_t r = 0; r < into.size(); ++r)
        into[r] = unionOfRegions ? (into[r] | other[r]) : (into[r] & other[r]);
}

// The rows whose columns hold the text; false when the index cannot narrow it.
bool markLiteral(const WordIndex& words, const std::string& folded, const std::vector<int>& columns,
                 bool unionOfRegions, RowFlags& rows, bool& exact) {
    RowFlags these;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        these.clear();
        if (!words.markText(columns[i], folded, these, exact))
            return false;
        if (i == 0)
            rows.swap(these);
        else
            combine(rows, these, unionOfRegions);
    }
    return true;
}

// The rows holding every word of the query in any form: in any of the columns
// under the union of regions (words(query, columns...)), in each of them under the
// intersection (words(query, column) and ...).
void markWordForms(const WordIndex& words, WordQuery& query, const std::vector<int>& columns,
                   bool unionOfRegions, RowFlags& rows) {
    rows.assign(words.rowCount(), query.isEmpty() ? 0 : 1);
    RowFlags these;
    for (std::size_t stem = 0; stem < query.stems().size(); ++stem) {
        if (unionOfRegions)
            these.assign(words.rowCount(), 0);
        for (const int column : columns) {
            if (!unionOfRegions)
                these.assign(words.rowCount(), 0);
            words.markStem(column, query, stem, these);
            if (!unionOfRegions)
                combine(rows, these, false);
        }
        if (unionOfRegions)
            combine(rows, these, false);
    }
}

// The columns of the regions beyond the names, as the tables spell them.
Row columnsOf(int classifierIndex) {
    switch (classifierIndex) {
    case ZedoVd:
    case Okved:
        return {"", "GROUP_NAME", "ISKL", "", ""};
    case Okp:
        return {"", "NB1", "NB2", "NB3", "NB4"};
    case Okof:
        return {"", "AMRT", "PRIM", "", ""};
    case Enao:
        return {"", "PRIM", "", "", ""};
    case Ekps:
        return {"", "INCLUDE", "EXCLUDE", "NB", ""};
    case Okpd:
        return {"", "", "Exclude", "Include", ""};
    default:
        return {"", "", "", "", ""};
    }
}

// What the region items say for the classifier; a region without a column is hidden.
Row captionsOf(int classifierIndex) {
    switch (classifierIndex) {
    case ZedoVd:
    case Okved:
        return {"", "Описание группировки", "Исключения", "", ""};
    case Okp:
        return {"", "Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"};
    case Okof:
        return {"", "Группа амортизации", "Примечание", "", ""};
    case Enao:
        return {"", "Примечание", "", "", ""};
    case Ekps:
        return {"", "Описание группировки", "Исключения", "Федеральные органы", ""};
    case Okpd:
        return {"", "", "Группировка не включает", "Группировка включает", ""};
    default:
        return {"", "", "", "", ""};
    }
}

} // namespace

QString ContextSearch::regionColumn(int classifierIndex, Region region) {
    if (region == Group)
        return NameColumn;
    if (region < 0 || region >= RegionCount)
        return {};
    return QString::fromLatin1(columnsOf(classifierIndex)[region]);
}

ContextSearch::RegionItem ContextSearch::regionItem(int classifierIndex, Region region) {
    if (region == Group)
        return {true, {}};
    if (region < 0 || region >= RegionCount)
        return {};
    return {!regionColumn(classifierIndex, region).isEmpty(),
            QString::fromUtf8(captionsOf(classifierIndex)[region])};
}

ContextSearch::ContextSearch(Query& query, int classifierIndex)
    : m_query(query), m_classifierIndex(classifierIndex) {}

QStringList ContextSearch::searchedColumns(const Regions& checked) const {
    QStringList columns;
    for (int r = 0; r < RegionCount; ++r) {
        const QString column = regionColumn(m_classifierIndex, Region(r));
        if (checked[r] && !column.isEmpty())
            columns << column;
    }
    // Every classifier has names; a choice this one has no column for searches them.
    if (columns.isEmpty())
        columns << NameColumn;
    return columns;
}

void ContextSearch::prepare(const QString& text, const Regions& checked, bool unionOfRegions,
                            const CodeSet* among) {
    const QStringList columns = searchedColumns(checked);
    m_query.close();
    m_query.clear();
    m_query.addLine(QStringLiteral("SELECT DISTINCT K_O_D"));
    m_query.addLine(QStringLiteral(" FROM ") + classifierInfo(m_classifierIndex).TableName);
    m_query.addLine(QStringLiteral(" WHERE"));
    if (among)
        m_query.addLine(QStringLiteral(" ("));
    addConditions(text, columns, unionOfRegions);
    if (among) {
        m_query.addLine(QStringLiteral(") and"));
        m_query.addLine(QStringLiteral(" K_O_D IN ") + m_query.addCodeSet(among->codes()));
    }
    m_query.addLine(QStringLiteral(" ORDER BY K_O_D"));
}

void ContextSearch::addConditions(const QString& text, const QStringList& columns,
                                  bool unionOfRegions) {
    if (m_wordForms && unionOfRegions) {
        // The words may be spread over the columns: they are read as one text.
        m_query.addLine(QStringLiteral(" words(?, ") + columns.join(QStringLiteral(", ")) + u')');
        m_query.addValue(text);
        return;
    }
    const QString pattern = textfold::containsPattern(text);
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            m_query.addLine(unionOfRegions ? QStringLiteral(" or") : QStringLiteral(" and"));
        if (m_wordForms) {
            m_query.addLine(QStringLiteral(" words(?, ") + columns[i] + u')');
            m_query.addValue(text);
        } else {
            m_query.addLine(u' ' + columns[i] + QStringLiteral(" LIKE ? ESCAPE '\\'"));
            m_query.addValue(pattern);
        }
    }
}

bool ContextSearch::indexBuilding() const {
    return m_index && m_index->isBuilding();
}

QStringList ContextSearch::find(const QString& text, const Regions& checked, bool unionOfRegions,
                                const CodeSet* among) {
    // Nothing to search among: no statement could name the codes.
    if (among && among->isEmpty())
        return {};
    if (auto found = findIndexed(text, checked, unionOfRegions, among))
        return *found;
    return findByScan(text, checked, unionOfRegions, among);
}

QStringList ContextSearch::findByScan(const QString& text, const Regions& checked,
                                      bool unionOfRegions, const CodeSet* among) {
    prepare(text, checked, unionOfRegions, among);
    m_query.open();
    QStringList found;
    if (const auto rows = m_query.rows()) {
        found.reserve(rows->rowCount());
        for (int r = 0; r < rows->rowCount(); ++r)
            found << rows->text(r, 0);
    }
    // The rows and the temporary set of codes are not needed once copied.
    m_query.close();
    m_query.clear();
    return found;
}

const WordIndex* ContextSearch::readyWords() const {
    if (!m_index)
        return nullptr;
    try {
        m_index->wait();
    } catch (const DbError& e) {
        // The table itself is read then, with the same results; the quick searches,
        // which need the index, tell the user of the failure.
        ErrorLog::append(QStringLiteral("Словарь классификатора не составлен: ") + e.message());
        return nullptr;
    }
    const WordIndex& words = m_index->words();
    const bool whole = m_index->isReady() && words.rowCount() == std::size_t(m_index->size());
    return whole ? &words : nullptr;
}

void ContextSearch::keepListed(std::vector<std::uint8_t>& rows, const CodeSet& among) const {
    // Codes compare without regard to case, as the statement's IN does.
    RowFlags listed(rows.size(), 0);
    among.forEachUtf8([&](std::string_view code) {
        if (const int row = m_index->positionOfUtf8(code); row >= 0)
            listed[std::size_t(row)] = 1;
    });
    combine(rows, listed, false);
}

std::optional<QStringList> ContextSearch::findIndexed(const QString& text, const Regions& checked,
                                                      bool unionOfRegions, const CodeSet* among) {
    const WordIndex* words = readyWords();
    if (!words)
        return std::nullopt;
    std::vector<int> columns;
    for (const QString& name : searchedColumns(checked)) {
        columns.push_back(words->columnOf(name));
        if (columns.back() < 0)
            return std::nullopt;
    }
    RowFlags rows;
    bool exact = true;
    if (m_wordForms) {
        WordQuery query(text);
        markWordForms(*words, query, columns, unionOfRegions, rows);
    } else if (!markLiteral(*words, textfold::foldUtf8(text), columns, unionOfRegions, rows,
                            exact)) {
        return std::nullopt;
    }
    if (among)
        keepListed(rows, *among);
    QStringList found;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r])
            found << m_index->code(int(r));
    }
    if (exact || found.isEmpty())
        return found;
    // The words are there; whether they stand as in the text the rows themselves say.
    if (std::size_t(found.size()) > rows.size() / ConfirmShare)
        return std::nullopt;
    const CodeSet candidates = CodeSet::fromCodes(found);
    return findByScan(text, checked, unionOfRegions, &candidates);
}

} // namespace zedo
