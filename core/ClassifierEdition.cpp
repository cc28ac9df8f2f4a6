/*
 * Reads the import record of an open classifier database from its edition table, and formats it in
 * a short and a long form.
 */
#include "core/ClassifierEdition.h"

#include "core/Connection.h"
#include "core/Statement.h"

namespace zedo {

QStringList ClassifierEdition::columns() {
    return {QStringLiteral("Source"), QStringLiteral("Format"), QStringLiteral("Edition"),
            QStringLiteral("AsOf"), QStringLiteral("Imported")};
}

std::optional<ClassifierEdition> ClassifierEdition::read(const Connection& db) {
    if (!db.tableExists(tableName()))
        return std::nullopt;
    // Only the first row is read, and its columns come in the order of columns(), which the
    // constructor below follows field by field.
    Statement select(db, QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                             .arg(columns().join(QStringLiteral(", ")), tableName()));
    if (!select.step())
        return std::nullopt;
    return ClassifierEdition{select.text(0), select.text(1), select.text(2), select.text(3),
                             select.text(4)};
}

QString ClassifierEdition::shortText() const {
    if (!edition.isEmpty())
        return QStringLiteral("редакция %1").arg(edition);
    return QStringLiteral("загружен %1").arg(imported);
}

QString ClassifierEdition::longText() const {
    QStringList parts;
    if (!edition.isEmpty())
        parts << QStringLiteral("редакция %1").arg(edition);
    if (!asOf.isEmpty())
        parts << QStringLiteral("на %1").arg(asOf);
    // Format and source always appear; edition and asOf parts are left out when empty, so an empty
    // asOf gives "редакция E; F: S; загружен I".
    parts << QStringLiteral("%1: %2").arg(format, source);
    parts << QStringLiteral("загружен %1").arg(imported);
    return parts.join(QStringLiteral("; "));
}

} // namespace zedo
