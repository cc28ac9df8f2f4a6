/*
 * Builds the description panel's texts for the current record of the working list. rowCount
 * follows the classifier's description source. For each row, text either reads a column of the
 * list's record, trimmed when the source asks for it, or looks up a row of the first or second
 * auxiliary table named by the source. additionalUnits makes one more lookup, in the classifier's
 * "_UNIT" table, for ТН ВЭД codes at their unit level. Every lookup closes, clears, refills and
 * reopens the same scratch query and closes it again afterwards.
 */
#include "details/DescriptionRows.h"

#include "core/ClassifierInfo.h"
#include "core/Query.h"

#include <QStringList>

namespace zedo {

namespace {

// An exact-name linear search; nullptr when the classifier lists no such table, and callers then
// return empty text without querying.
const AuxiliaryTable* auxiliaryTable(const ClassifierInfo& info, const QString& name) {
    for (const AuxiliaryTable& t : info.AuxiliaryTables) {
        if (t.Name == name)
            return &t;
    }
    return nullptr;
}

// The columns 1 and 2 (as many as the table has) of the first row whose key
// column equals the key; empty texts when there is no such row.
QStringList firstRow(Query& lookup, const AuxiliaryTable& table, const QString& key) {
    // The scratch query is shared by all lookups, so its previous statement and bound values are
    // dropped first.
    lookup.close();
    lookup.clear();
    // The key column is the table's first listed column, and the key is bound as a parameter, not
    // spliced into the text.
    lookup.addLine(QStringLiteral("SELECT * FROM ") + table.Name + QStringLiteral(" WHERE ") +
                   table.Columns.value(0) + QStringLiteral(" = ?"));
    lookup.addValue(key);
    lookup.open();
    // There are always two entries, so callers may read value(0) and value(1); a table with only
    // two fields fills texts[0] alone.
    QStringList texts{QString(), QString()};
    if (!lookup.isEmpty()) {
        for (int c = 1; c <= 2 && c < lookup.fieldCount(); ++c)
            texts[c - 1] = lookup.fieldText(c);
    }
    lookup.close();
    return texts;
}

} // namespace

DescriptionRows::DescriptionRows(int classifierIndex) : m_index(classifierIndex) {}

int DescriptionRows::rowCount() const {
    const DescriptionSource& s = classifierInfo(m_index).Source;
    // A None source gives 0 whatever its count says.
    return s.kind == DescriptionSource::Kind::None ? 0 : s.count;
}

QString DescriptionRows::text(int row, const Query& list, Query& lookup) const {
    // Rows outside 0..rowCount()-1 give empty text without touching either query.
    if (row < 0 || row >= rowCount())
        return {};
    if (classifierInfo(m_index).Source.kind == DescriptionSource::Kind::AuxiliaryTables)
        return relatedText(row, list, lookup);
    return columnText(row, list);
}

QString DescriptionRows::columnText(int row, const Query& list) const {
    const ClassifierInfo& info = classifierInfo(m_index);
    const QString value = list.fieldText(info.DescriptionColumns.value(row));
    return info.Source.trimmed ? value.trimmed() : value;
}

QString DescriptionRows::relatedText(int row, const Query& list, Query& lookup) const {
    const ClassifierInfo& info = classifierInfo(m_index);
    const QString code = list.fieldText(QStringLiteral("K_O_D"));
    // Row 0 reads the first table; every other row reads the second.
    const QString tableName = row == 0 ? info.Source.firstTable : info.Source.secondTable;
    const AuxiliaryTable* table = auxiliaryTable(info, tableName);
    if (!table)
        return {};
    if (row == 0) {
        // Workers' codes end in the two digits of their handbook issue, employees'
        // codes in the digit of their category.
        const int keyLength = m_index == classifier::OkP ? 2 : 1;
        return firstRow(lookup, *table, relatedKey(code, keyLength)).value(0);
    }
    // The second table is keyed by the whole code; when no row matches the result is just " - ".
    const QStringList okz = firstRow(lookup, *table, code);
    return okz.value(0) + QStringLiteral(" - ") + okz.value(1);
}

QString DescriptionRows::additionalUnits(const Query& list, Query& lookup) const {
    int unitLevel = 0;
    // Only Tnvd (level 4) and Tnvdr (level 6) have a unit level; every other classifier returns
    // empty before any query.
    if (m_index == classifier::Tnvd)
        unitLevel = 4;
    else if (m_index == classifier::Tnvdr)
        unitLevel = 6;
    if (unitLevel == 0 || list.isEmpty() || list.fieldInt(QStringLiteral("NUM_UR")) != unitLevel)
        return {};
    const ClassifierInfo& info = classifierInfo(m_index);
    const AuxiliaryTable* table = auxiliaryTable(info, info.TableName + QStringLiteral("_UNIT"));
    if (!table)
        return {};
    lookup.close();
    lookup.clear();
    lookup.addLine(QStringLiteral("SELECT * FROM ") + table->Name + QStringLiteral(" "));
    lookup.addLine(QStringLiteral("WHERE ") + table->Columns.value(0) + QStringLiteral(" = ?"));
    lookup.addValue(list.fieldText(QStringLiteral("K_O_D")));
    lookup.open();
    QString units;
    // The unit is column 1; a missing row or a one-column table yields an empty string rather than
    // a bare prefix.
    if (!lookup.isEmpty() && lookup.fieldCount() > 1)
        units = QStringLiteral("Доп. ед. изм.: ") + lookup.fieldText(1);
    lookup.close();
    return units;
}

QString DescriptionRows::relatedKey(const QString& code, int length) {
    const qsizetype first = code.indexOf(u' ');
    // Example: "A B 07X" with length 2 finds blanks at positions 1 and 3 and returns "07"; "A B"
    // has no second blank and gives an empty key.
    const qsizetype second = first < 0 ? -1 : code.indexOf(u' ', first + 1);
    if (second < 0)
        return {};
    return code.mid(second + 1, length);
}

} // namespace zedo
