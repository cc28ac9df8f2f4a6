#include "details/TreeCodeList.h"

#include "core/Query.h"
#include "worklist/WorkingList.h"

namespace zedo {

void showTreeCode(WorkingList& work, const QString& code) {
    // Read into a query of its own: a refusal leaves the list as it was.
    Query select(work.list().connection());
    select.addLine(QStringLiteral("SELECT * FROM ") + work.tableName() +
                   QStringLiteral(" WHERE K_O_D = ?"));
    select.addValue(code);
    select.open();
    work.replaceRows(select.rows());
    work.setUndoAvailable(work.UndoEnabled);
    if (WorkingListView* view = work.view()) {
        view->ShowLevelChain();
        view->FillNamesPanel();
    }
}

} // namespace zedo
