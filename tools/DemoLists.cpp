/*
 * Builds up to three demonstration lists for one classifier and saves each as a list file
 * registered in the catalogue. make reads the top-level codes, up to six second-level codes and
 * the chain of one deepest code through the static query helpers, then turns them into List values
 * of unmarked and marked codes. save writes and registers one List; every list saved adds one to
 * m_written. The first failure puts its reason in m_error and ends make; lists saved before it
 * stay in the folder and the catalogue.
 */
#include "tools/DemoLists.h"

#include "catalogue/CatalogueStore.h"
#include "catalogue/CommentedEntry.h"
#include "core/Connection.h"
#include "core/Statement.h"
#include "worklist/CodeSet.h"

#include <QDir>

namespace zedo {

DemoLists::DemoLists(CatalogueStore& catalogue, QString folder, QDateTime moment)
    : m_catalogue(catalogue), m_folder(std::move(folder)), m_moment(std::move(moment)) {}

// Collects column 0 of every row the query returns, in the query's own order.
QStringList DemoLists::codes(Connection& classifier, const QString& sql) {
    QStringList result;
    Statement st(classifier, sql);
    while (st.step())
        result << st.text(0);
    return result;
}

// The chain from a code of the deepest level up to the top, top first.
QStringList DemoLists::deepestBranch(Connection& classifier, const QString& table) {
    // Takes the first code by K_O_D order among the codes at the highest NUM_UR; an empty table
    // gives an empty chain, which the loop below leaves empty.
    QStringList chain = codes(classifier, QStringLiteral("SELECT K_O_D FROM %1 WHERE NUM_UR = "
                                                         "(SELECT max(NUM_UR) FROM %1) "
                                                         "ORDER BY K_O_D LIMIT 1")
                                              .arg(table));
    // Prepared once and rebound on each step up the chain.
    Statement parent(classifier,
                     QStringLiteral("SELECT REL_KOD FROM %1 WHERE K_O_D = ?").arg(table));
    // Climbs through REL_KOD until a code has no row, a NULL parent or an empty parent, which
    // marks the top level. The cap of 32 codes ends the walk even if the parents form a cycle.
    while (!chain.isEmpty() && chain.size() < 32) {
        parent.reset();
        parent.bindText(chain.first());
        if (!parent.step() || parent.isNull(0) || parent.text(0).isEmpty())
            break;
        chain.prepend(parent.text(0));
    }
    return chain;
}

bool DemoLists::make(Connection& classifier, const QString& table) {
    // The table name comes from the fixed classifier table only.
    const QStringList top =
        codes(classifier,
              QStringLiteral("SELECT K_O_D FROM %1 WHERE NUM_UR = 1 ORDER BY K_O_D").arg(table));
    // A classifier of one level makes its selection from the top.
    QStringList second = codes(
        classifier,
        QStringLiteral("SELECT K_O_D FROM %1 WHERE NUM_UR = 2 ORDER BY K_O_D LIMIT 6").arg(table));
    // With no level 2 codes, the selection list is made from the first six top-level codes.
    if (second.isEmpty())
        second = top.mid(0, 6);
    const QStringList branch = deepestBranch(classifier, table);

    std::vector<List> lists;
    if (!top.isEmpty())
        lists.push_back({QStringLiteral("%1 верхний уровень").arg(table),
                         QStringLiteral("Все группировки верхнего уровня"),
                         top,
                         {}});
    // The first two codes are marked and the rest unmarked; six codes give 2 marked and 4
    // unmarked, and exactly two give an empty unmarked part.
    if (second.size() >= 2)
        lists.push_back({QStringLiteral("%1 выборка").arg(table),
                         QStringLiteral("Несколько группировок, две отмечены"), second.mid(2),
                         second.mid(0, 2)});
    // A chain of A, 01, 01.1 gives A and 01 unmarked and 01.1 marked; a single code makes no
    // branch list.
    if (branch.size() >= 2)
        lists.push_back({QStringLiteral("%1 ветвь").arg(table),
                         QStringLiteral("Ветвь до нижнего уровня, отмечен последний код"),
                         branch.mid(0, branch.size() - 1),
                         {branch.last()}});
    // Stops at the first list that fails, so later lists are not attempted.
    for (const List& list : lists) {
        if (!save(table, list))
            return false;
    }
    return true;
}

bool DemoLists::save(const QString& table, const List& list) {
    // Run for each list, so a folder removed between lists is created again.
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("%1: папку не удалось создать").arg(m_folder);
        return false;
    }
    CommentedEntry entry;
    entry.setFile(QDir(m_folder).filePath(list.name + QStringLiteral(".lst")));
    entry.EntryType = CatalogueEntry::ListType;
    entry.UnselectText = CodeSet::fromCodes(list.unmarked).literal();
    entry.SelectText = CodeSet::fromCodes(list.marked).literal();
    // Counts the codes as the two parts add up; the marked part is counted twice, once here and
    // once in EntryMarkedCount.
    entry.EntryCodeCount = qint32(list.unmarked.size() + list.marked.size());
    entry.EntryMarkedCount = qint32(list.marked.size());
    switch (entry.AppendReestr(list.comment, table, m_catalogue, m_moment)) {
    case CommentedEntry::Outcome::NotWritten:
        m_error = QStringLiteral("%1: список не записан").arg(entry.EntryFile);
        return false;
    case CommentedEntry::Outcome::NotRegistered:
        m_error = QStringLiteral("%1: список не внесён в каталог").arg(entry.EntryFile);
        return false;
    case CommentedEntry::Outcome::Saved:
        break;
    }
    ++m_written;
    return true;
}

} // namespace zedo
