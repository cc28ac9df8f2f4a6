/*
 * Replaces the working list with the rows of one chosen code and keeps a weak pointer to them, so
 * a later call can tell whether the list shown is still the tree's own and so whether the walk
 * goes on.
 */
#include "details/TreeCodeList.h"

#include "core/Query.h"
#include "worklist/WorkingList.h"

namespace zedo {

bool TreeCodeList::madeCurrentList(const WorkingList& work) const {
    const auto rows = work.list().rows();
    // Once the tree's rows are freed, lock() gives null and the list is no longer the tree's.
    return rows && rows == m_made.lock();
}

void TreeCodeList::choose(WorkingList& work, const QString& code) {
    const bool walking = madeCurrentList(work);
    if (walking && work.currentCode() == code)
        return;
    // Read into a query of its own: a refusal leaves the list as it was.
    Query select(work.list().connection());
    select.addLine(QStringLiteral("SELECT * FROM ") + work.tableName() +
                   QStringLiteral(" WHERE K_O_D = ?"));
    select.addValue(code);
    select.open();
    const auto rows = select.rows();
    // Undo is saved only when a walk starts; later choices of the same walk keep that first copy.
    if (!walking)
        work.SaveUndoIfEnabled();
    work.replaceRows(rows);
    m_made = rows;
    work.setUndoAvailable(work.UndoEnabled);
    if (WorkingListView* view = work.view()) {
        view->ShowLevelChain();
        view->FillNamesPanel();
    }
}

} // namespace zedo
