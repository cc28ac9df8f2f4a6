#include "search/ContextSearch.h"

#include "core/ClassifierInfo.h"
#include "core/Query.h"
#include "core/TextFold.h"

namespace zedo {

namespace {

using namespace classifier;
using Row = std::array<const char*, ContextSearch::RegionCount>;

const QString NameColumn = QStringLiteral("INTERPRET");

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

void ContextSearch::prepare(const QString& text, const Regions& checked, bool unionOfRegions,
                            const CodeSet* among) {
    QStringList columns;
    for (int r = 0; r < RegionCount; ++r) {
        const QString column = regionColumn(m_classifierIndex, Region(r));
        if (checked[r] && !column.isEmpty())
            columns << column;
    }
    // Every classifier has names; a choice this one has no column for searches them.
    if (columns.isEmpty())
        columns << NameColumn;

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

QStringList ContextSearch::find(const QString& text, const Regions& checked, bool unionOfRegions,
                                const CodeSet* among) {
    // Nothing to search among: no statement could name the codes.
    if (among && among->isEmpty())
        return {};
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

} // namespace zedo
