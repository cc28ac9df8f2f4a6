#include "worklist/MissingCodes.h"

#include "core/Connection.h"
#include "core/Statement.h"
#include "worklist/CodeSet.h"

namespace zedo {

QStringList MissingCodes::of(Connection& db, const QString& table, const CodeSet& codes) {
    if (codes.isEmpty())
        return {};
    const QString temp = db.createCodeTable(codes.codes());
    // Dropped however the statement ends.
    const struct Drop {
        Connection& db;
        const QString& name;
        ~Drop() { db.dropTempTable(name); }
    } drop{db, temp};
    // The classifier's code on the left: its collation and its key decide.
    Statement select(db, QStringLiteral("SELECT K FROM temp.%1 WHERE NOT EXISTS "
                                        "(SELECT 1 FROM %2 WHERE %2.K_O_D = temp.%1.K) "
                                        "ORDER BY rowid")
                             .arg(temp, table));
    QStringList missing;
    while (select.step())
        missing << select.text(0);
    return missing;
}

QString MissingCodes::sample(const QStringList& missing) {
    constexpr int Shown = 10;
    QStringList quoted;
    for (const QString& code : missing.mid(0, Shown))
        quoted << u'\'' + code + u'\'';
    QString text = quoted.join(QStringLiteral(", "));
    if (missing.size() > Shown)
        text += QStringLiteral(" и ещё %1").arg(missing.size() - Shown);
    return text;
}

} // namespace zedo
