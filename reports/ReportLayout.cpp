#include "reports/ReportLayout.h"

#include "core/ClassifierInfo.h"

#include <QSet>

namespace zedo {

namespace {

using namespace classifier;

// The classifiers whose reports offer levels and description columns: their level
// items are the classifier's level names, their attribute items its description
// names over its description columns. The rest offer the code and the name only.
bool hasReportItems(int index) {
    switch (index) {
    case Zedo:
    case Okp:
    case Okved:
    case Okof:
    case Ekps:
    case Okpd:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList ReportLayout::levelItems(int classifierIndex) {
    if (!hasReportItems(classifierIndex))
        return {};
    return classifierInfo(classifierIndex).LevelNames;
}

std::vector<ReportLayout::Attribute> ReportLayout::attributes(int classifierIndex) {
    std::vector<Attribute> out;
    if (!hasReportItems(classifierIndex))
        return out;
    const ClassifierInfo& info = classifierInfo(classifierIndex);
    const qsizetype n = std::min(info.DescriptionNames.size(), info.DescriptionColumns.size());
    for (qsizetype i = 0; i < n; ++i)
        out.push_back({info.DescriptionNames[i], info.DescriptionColumns[i]});
    return out;
}

QStringList ReportLayout::items(int classifierIndex) {
    QStringList out = levelItems(classifierIndex);
    for (const Attribute& a : attributes(classifierIndex))
        out << a.item;
    return out;
}

int ReportLayout::parameterCapacity(int classifierIndex) {
    // Fixed per classifier; ЕКПС and ОКП are sized to their descriptions, the rest
    // keep room for two even where they offer fewer.
    switch (classifierIndex) {
    case Okp:
        return 6;
    case Ekps:
        return 5;
    case Zedo:
    case Okved:
    case Okof:
    case Okpd:
        return 4;
    default:
        return 2;
    }
}

QStringList ReportLayout::offeredParameters(int classifierIndex, const std::vector<bool>& ticked) {
    QStringList out{CodeParameter, NameParameter};
    const std::vector<Attribute> all = attributes(classifierIndex);
    for (std::size_t i = 0; i < all.size() && out.size() < parameterCapacity(classifierIndex);
         ++i) {
        if (i < ticked.size() && ticked[i])
            out << all[i].item;
    }
    return out;
}

QString ReportLayout::column(int classifierIndex, const QString& parameter) {
    if (parameter == CodeParameter)
        return QStringLiteral("K_O_D");
    if (parameter == NameParameter)
        return QStringLiteral("INTERPRET");
    for (const Attribute& a : attributes(classifierIndex)) {
        if (a.item == parameter)
            return a.column;
    }
    return {};
}

int ReportLayout::defaultWidth(const QString& parameter) {
    return parameter == CodeParameter ? 20 : 50;
}

bool ReportLayout::rebuildsParameters(const QString& itemText) {
    // "Категория" is a level item of ОКПД: a click on it rebuilds the parameters too,
    // and so clears the chosen columns.
    static const QSet<QString> texts{QStringLiteral("Описание группировки"),
                                     QStringLiteral("Группировка не включает"),
                                     QStringLiteral("Группировка включает"),
                                     QStringLiteral("Исключения"),
                                     QStringLiteral("Примечание"),
                                     QStringLiteral("ПП РФ N 908"),
                                     QStringLiteral("ПП РФ N 19"),
                                     QStringLiteral("ПП РФ N 766"),
                                     QStringLiteral("Категория"),
                                     QStringLiteral("Федеральные органы"),
                                     QStringLiteral("Группа амортизации")};
    return texts.contains(itemText);
}

} // namespace zedo
