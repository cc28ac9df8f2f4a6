#include "core/ClassifierExtent.h"

#include "core/ClassifierInfo.h"
#include "core/Query.h"

namespace zedo {

ClassifierExtent ReadClassifierExtent(Query& query, int classifierIndex, int candidates) {
    const QString table = classifierInfo(classifierIndex).TableName;
    ClassifierExtent extent;
    query.close();
    query.clear();
    query.addLine(QStringLiteral("SELECT count(*) FROM ") + table);
    query.open();
    extent.CodeCount = int(query.fieldInt(0));
    // A bounded sort: the database keeps only the top rows, so this stays one pass.
    query.close();
    query.clear();
    query.addLine(QStringLiteral("SELECT K_O_D FROM ") + table);
    query.addLine(QStringLiteral("ORDER BY length(K_O_D) DESC LIMIT ?"));
    query.addValue(candidates);
    query.open();
    for (query.first(); !query.eof(); query.next())
        extent.LongestCodes << query.fieldText(0);
    query.close();
    return extent;
}

} // namespace zedo
