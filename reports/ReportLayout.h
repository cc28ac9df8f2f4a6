#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zedo {

// What a classifier offers in a report: the level items (item k selects level
// k + 1), the attribute items that make a description column available, and the
// database column behind every parameter.
class ReportLayout {
public:
    struct Attribute {
        QString item;   // the item of the levels list, also the parameter's name
        QString column; // its database column, spelled as the table spells it
    };

    static inline const QString CodeParameter = QStringLiteral("Код");
    static inline const QString NameParameter = QStringLiteral("Наименование группировки");

    static QStringList levelItems(int classifierIndex);
    static std::vector<Attribute> attributes(int classifierIndex);
    // The items of the levels list in order: level items, then attribute items.
    static QStringList items(int classifierIndex);
    // How many parameters the classifier can offer at most (code and name included).
    static int parameterCapacity(int classifierIndex);
    // The parameters offered with these attribute items ticked (one flag per
    // attribute, in order): code, name, then the ticked attributes.
    static QStringList offeredParameters(int classifierIndex, const std::vector<bool>& ticked);
    // The database column of a parameter for the classifier; empty when unknown.
    static QString column(int classifierIndex, const QString& parameter);
    // The width a column gets when its parameter is chosen: "20" for the code, "50" else.
    static int defaultWidth(const QString& parameter);
    // True when ticking or unticking this item rebuilds the offered parameters.
    static bool rebuildsParameters(const QString& itemText);
};

} // namespace zedo
