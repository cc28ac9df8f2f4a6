/*
 * Finds which codes of a set a classifier table lacks by loading them into a temporary table and
 * selecting those with no matching K_O_D. It then shapes the result for the user: a short quoted
 * sample, the whole list for the details, and a message whose wording depends on whether every
 * code is missing. distinctCount and removeFrom work on the CodeSet itself, so a caller can count
 * its codes and drop the missing ones.
 */
#include "worklist/MissingCodes.h"

#include "core/Connection.h"
#include "core/Statement.h"
#include "worklist/CodeSet.h"

namespace zedo {

QStringList MissingCodes::of(Connection& db, const QString& table, const CodeSet& codes) {
    // An empty set returns at once, so no temporary table is created.
    return codes.isEmpty() ? QStringList() : of(db, table, codes.codes());
}

QStringList MissingCodes::of(Connection& db, const QString& table, const QStringList& codes) {
    if (codes.isEmpty())
        return {};
    const QString temp = db.createCodeTable(codes);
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
    // With 13 missing codes, the text is the first ten in quotes followed by " и ещё 3".
    if (missing.size() > Shown)
        text += QStringLiteral(" и ещё %1").arg(missing.size() - Shown);
    return text;
}

QString MissingCodes::details(const QStringList& missing) {
    return missing.join(u'\n');
}

int MissingCodes::distinctCount(const CodeSet& codes) {
    CodeSet once;
    once.reserve(codes.size(), 0);
    codes.forEachUtf8([&](std::string_view code) { once.addUtf8(code); });
    return once.size();
}

void MissingCodes::removeFrom(CodeSet& codes, const QStringList& missing) {
    for (const QString& code : missing) {
        // Repeats until RemoveCode returns false, so a code held twice is removed both times.
        while (codes.RemoveCode(code)) {
        }
    }
}

QString MissingCodes::message(const QString& list, const QString& classifier,
                              const QStringList& missing, int total) {
    // Only when no code at all was found does the message say the list was not loaded.
    if (missing.size() >= total)
        return QStringLiteral("В классификаторе %1 нет ни одного кода %2 (%3): %4.\r\n"
                              "Список не загружен.")
            .arg(classifier, list, QString::number(missing.size()), sample(missing));
    return QStringLiteral("В классификаторе %1 нет %2 из %3 кодов %4: %5.\r\n"
                          "Остальные коды загружены. Все отсутствующие коды можно скопировать "
                          "из подробностей.")
        .arg(classifier, QString::number(missing.size()), QString::number(total), list,
             sample(missing));
}

} // namespace zedo
