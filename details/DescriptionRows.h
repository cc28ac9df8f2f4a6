#pragma once

#include <QString>

namespace zedo {

class Query;

// The texts of the description panel for the current code of the working list:
// description columns of the classifier table, or for the two ОКПДТР classifiers
// the related rows of their auxiliary tables; and the additional unit of measure
// of a ТН ВЭД code at its deepest level. Every lookup binds its key.
class DescriptionRows {
public:
    explicit DescriptionRows(int classifierIndex);

    // How many rows the classifier writes (0 when it has no descriptions).
    int rowCount() const;
    // The text of a row for the current record of `list` (the working list, all
    // columns of the classifier table). `lookup` is a scratch query on the
    // classifier connection, used for the related tables. A lookup that fails throws.
    QString text(int row, const Query& list, Query& lookup) const;

    // "Доп. ед. изм.: " and the unit of the current code, or empty when the code
    // is not at a unit level or has no unit row.
    QString additionalUnits(const Query& list, Query& lookup) const;

    // The key of a ОКПДТР code into its first related table: the first `length`
    // characters of the text after the code's second blank; empty without one.
    static QString relatedKey(const QString& code, int length);

private:
    QString columnText(int row, const Query& list) const;
    QString relatedText(int row, const Query& list, Query& lookup) const;

    int m_index;
};

} // namespace zedo
