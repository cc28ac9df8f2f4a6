/*
 * Keeps a working list of classifier codes shown in a grid, with one mark per row, a count of the
 * marked rows, and sets of marked and unmarked codes that outlive each reopening of the list. Rows
 * are read into a held store, and the grid shows selections of row indices into it. showRows
 * reopens the list, compacts the store when needed and resets the marks, and RestoreMarks then
 * rebuilds them from the marked set. Level steps and deletions first collect the marks and save
 * undo, then replace the list, locate a code and restore the marks. The view, when set, is told of
 * every change to marks, count, status and undo.
 */
#include "worklist/WorkingList.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "core/Query.h"
#include "core/Session.h"
#include "core/Statement.h"
#include "platform/Platform.h"
#include "worklist/Expansion.h"
#include "worklist/Snapshot.h"
#include "worklist/SuspendDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zedo {

WorkingListView::~WorkingListView() = default;

namespace {

// The column holding each row's code; marks, code sets and locating all go by it.
const QString CodeField = QStringLiteral("K_O_D");

} // namespace

// Only references are kept, so the session and the three queries must outlive this object.
WorkingList::WorkingList(const Session& session, Query& list, Query& probe, Query& parents)
    : m_session(session), m_list(list), m_probe(probe), m_parents(parents) {}

int WorkingList::classifierIndex() const {
    return m_session.ClassifierIndex;
}

QString WorkingList::exitPath() const {
    // The folder is joined without a separator, so WorkFolder must already end with one for the
    // file to land inside it.
    return m_session.WorkFolder + QStringLiteral("Exit.db");
}

QString WorkingList::tableName() const {
    return classifierInfo(m_session.ClassifierIndex).TableName;
}

QString WorkingList::currentCode() const {
    // An empty list gives an empty code rather than reading a field of no row.
    return m_list.isEmpty() ? QString() : m_list.fieldText(CodeField);
}

bool WorkingList::currentMarked() const {
    return isMarked(m_list.currentRow());
}

// Called after every reopening, whether the read succeeded or not, so m_marks always holds one
// entry per record of the list.
void WorkingList::listReopened() {
    // New rows carry no marks, and the count says so until marks are restored:
    // saving and deleting read it.
    m_marks.assign(std::size_t(m_list.recordCount()), 0);
    MarkedCount = 0;
    showMarkedCount();
    if (m_view)
        m_view->marksChanged();
}

// Throws DbError when there is no open connection. The store is rebound only when it no longer
// serves this connection and table, so selections read earlier keep pointing at the same store.
ClassifierRows& WorkingList::heldRows() {
    const Connection* db = m_list.connection();
    if (!db || !db->isOpen())
        throw DbError(QStringLiteral("База данных не открыта"));
    if (!m_held.serves(*db, tableName()))
        m_held.use(*db, tableName(), classifierColumns());
    return m_held;
}

// The list is closed and cleared before `rows` runs. On a DbError it stays empty, m_readFailed is
// set and the marks are reset before the error goes on.
void WorkingList::showRows(const std::function<ClassifierRows::Rows()>& rows) {
    m_list.close();
    m_list.clear();
    try {
        ClassifierRows::Rows selected = rows();
        // Compaction may renumber `selected` in place, so it has to run before the selection over
        // the store is made.
        compactHeldRows(selected);
        m_list.setRows(m_held.selection(std::move(selected)));
    } catch (const DbError&) {
        m_readFailed = true;
        listReopened();
        throw;
    }
    m_readFailed = false;
    listReopened();
}

// Gathers each distinct selection of the held store still held by undo and by the four owned code
// sets, and counts every row index in use, the new list included. If compaction is due, `moved`
// maps old indices to new ones and each selection is rebuilt. For example, with moved[2]=0 and
// moved[5]=1, a selection {5,2} becomes {1,0}.
void WorkingList::compactHeldRows(ClassifierRows::Rows& list) {
    // Every holder of held rows the working list owns; a selection held elsewhere (a
    // search's pending codes, a report) keeps the rows it has, as they were.
    CodeSet* sets[] = {&m_markedCodes, &m_unmarkedCodes, &UndoMarkedCodes, &UndoUnmarkedCodes};
    std::vector<std::shared_ptr<const ResultSet>> selections;
    // Pointers are deduplicated, so two sets derived from one selection end up sharing a single
    // rebased selection.
    auto holding = [&](const std::shared_ptr<const ResultSet>& rows) {
        if (rows && m_held.holds(*rows) &&
            std::find(selections.begin(), selections.end(), rows) == selections.end())
            selections.push_back(rows);
    };
    if (m_undoRows)
        holding(*m_undoRows);
    for (const CodeSet* set : sets) {
        if (const CodeSet::Derivation* d = set->derivation())
            holding(d->rows);
    }
    std::vector<const ClassifierRows::Rows*> inUse{&list};
    std::size_t count = list.size();
    for (const auto& rows : selections) {
        inUse.push_back(&rows->selection());
        count += rows->selection().size();
    }
    // When the store declines, nothing is renumbered and every holder keeps its rows as they were.
    if (!m_held.wantsCompaction(count))
        return;
    const std::vector<std::int32_t> moved = m_held.compact(inUse);
    auto renumbered = [&](const ClassifierRows::Rows& rows) {
        ClassifierRows::Rows to(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            to[r] = std::uint32_t(moved[rows[r]]);
        return to;
    };
    // One new selection for each old one, so that sets collected from one list still
    // name one list.
    std::vector<std::shared_ptr<const ResultSet>> rebased;
    for (const auto& rows : selections)
        rebased.push_back(m_held.selection(renumbered(rows->selection())));
    // A pointer that is not among the gathered selections (null, or rows of another store) is
    // returned unchanged.
    auto rebase = [&](const std::shared_ptr<const ResultSet>& rows) {
        const auto at = std::find(selections.begin(), selections.end(), rows);
        return at == selections.end() ? rows : rebased[std::size_t(at - selections.begin())];
    };
    list = renumbered(list);
    if (m_undoRows)
        m_undoRows = rebase(*m_undoRows);
    // Each derived set is rebuilt over its rebased rows with the same size. Sets without a
    // derivation hold codes, not row indices, and are left alone.
    for (CodeSet* set : sets) {
        if (const CodeSet::Derivation* d = set->derivation()) {
            CodeSet::Derivation to = *d;
            to.rows = rebase(d->rows);
            *set = CodeSet::derived(std::move(to), set->size());
        }
    }
}

QString WorkingList::topLevelStatement() const {
    // The table name comes from the fixed classifier table only.
    return QStringLiteral("SELECT * FROM ") + tableName() +
           QStringLiteral(" WHERE NUM_UR = 1 ORDER BY K_O_D");
}

QStringList WorkingList::classifierColumns() const {
    // Only prepared, never run: the names come from the schema, no row is read, and
    // no query's rows are disturbed.
    const Connection* db = m_list.connection();
    if (!db || !db->isOpen())
        throw DbError(QStringLiteral("База данных не открыта"));
    const Statement select(*db, QStringLiteral("SELECT * FROM ") + tableName());
    QStringList names;
    for (int i = 0; i < select.columnCount(); ++i)
        names << select.columnName(i);
    return names;
}

void WorkingList::showMarkedCount() {
    // Status panel 1 shows the marked count.
    if (m_view)
        m_view->setStatusText(1, QStringLiteral("Выделено: %1").arg(MarkedCount));
}

void WorkingList::setUndoAvailable(bool on) {
    m_undoAvailable = on;
    if (m_view)
        m_view->setUndoCommandEnabled(on);
}

bool WorkingList::locate(const QString& code) {
    return m_list.locate(CodeField, code, true);
}

// ---- Marks --------------------------------------------------------------------

void WorkingList::flipRow(int row) {
    // Flips one row's mark and keeps MarkedCount and m_markedCodes in step, reading the code's
    // bytes straight from the store. It tells the view nothing, so callers that flip many rows
    // update the display once.
    const auto& rows = m_list.rows();
    int length = 0;
    const char* p = rows->data(row, rows->column(CodeField), &length);
    const std::string_view code(p, std::size_t(length));
    m_marks[row] = !m_marks[row];
    if (m_marks[row]) {
        ++MarkedCount;
        m_markedCodes.addUtf8(code);
    } else {
        --MarkedCount;
        m_markedCodes.removeUtf8(code);
    }
}

void WorkingList::ToggleMark(bool advance) {
    const int row = m_list.currentRow();
    // A negative row means the list has no current row.
    if (row < 0)
        return;
    flipRow(row);
    showMarkedCount();
    if (m_view)
        m_view->marksChanged();
    if (!advance)
        return;
    m_list.next();
    if (m_view)
        m_view->ShowCurrentCode();
}

void WorkingList::MarkRange() {
    // Record 0 means there is no current record, so no range can start or end there.
    const int rec = m_list.recNo();
    if (rec == 0)
        return;
    // Pressing the anchor again drops the anchor and undoes its mark.
    if (rec == RangeAnchor) {
        RangeAnchor = -1;
        ToggleMark(false);
        return;
    }
    if (RangeAnchor == -1) {
        ToggleMark(false);
        RangeAnchor = rec;
        return;
    }
    WaitCursor wait;
    SuspendDisplay suspend(m_list);
    // Both ends were toggled by their own presses, and the loop flips only the rows between them.
    // For example, with anchor 3 and record 7, indices 3 to 5 flip, which are records 4 to 6.
    const int anchor = RangeAnchor;
    RangeAnchor = -1;
    ToggleMark(false);
    // Every row strictly between the two ends flips once (record numbers are 1-based).
    for (int r = std::min(anchor, rec) + 1; r < std::max(anchor, rec); ++r)
        flipRow(r - 1);
    showMarkedCount();
    if (m_view)
        m_view->marksChanged();
    // The cursor ends on the later of the two ends.
    m_list.setRecNo(rec > anchor ? rec : anchor);
}

// Builds a set derived from the list's current rows instead of copying codes, and returns an empty
// set when there are no rows. With onlyMarked false, no flags are taken and the count is every
// row. Otherwise, with 10 flags of which 3 are set, `marked` true counts 3 and false counts 7.
CodeSet WorkingList::codesOfRows(bool onlyMarked, bool marked) const {
    const auto rows = m_list.rows();
    if (!rows)
        return {};
    CodeSet::Derivation d{rows, nullptr, static_cast<unsigned char>(marked ? 1 : 0),
                          rows->column(CodeField)};
    int count = rows->rowCount();
    if (onlyMarked) {
        // The marks as they are now: later clicks must not change what was collected.
        d.flags = std::make_shared<const std::vector<unsigned char>>(m_marks);
        const auto selected = std::count(m_marks.begin(), m_marks.end(), 1);
        count = int(marked ? selected : qsizetype(m_marks.size()) - selected);
    }
    return CodeSet::derived(std::move(d), count);
}

void WorkingList::MarkAll() {
    // On an empty list nothing is marked, and the code sets and anchor keep their values.
    if (m_list.isEmpty())
        return;
    std::fill(m_marks.begin(), m_marks.end(), 1);
    // All codes are gathered into the unmarked set and then moved across, so afterwards the marked
    // set holds every code and the unmarked set none.
    CollectAllCodes();
    m_markedCodes = m_unmarkedCodes;
    m_unmarkedCodes.clear();
    RangeAnchor = -1;
    MarkedCount = m_list.recordCount();
    showMarkedCount();
    if (m_view)
        m_view->marksChanged();
}

void WorkingList::UnmarkAll() {
    std::fill(m_marks.begin(), m_marks.end(), 0);
    m_markedCodes.clear();
    RangeAnchor = -1;
    MarkedCount = 0;
    showMarkedCount();
    if (m_view)
        m_view->marksChanged();
}

void WorkingList::InvertMarks() {
    for (unsigned char& m : m_marks)
        m = !m;
    CollectMarkedCodes();
    RangeAnchor = -1;
    // The new count is the complement of the old; for example, 3 marked out of 10 gives 7.
    MarkedCount = m_list.recordCount() - MarkedCount;
    showMarkedCount();
    if (m_view)
        m_view->marksChanged();
}

// Copies marks by position when the marked set derives from the very rows shown. When both are
// selections of one store, the marks go through store indices instead. For example, source {4,9}
// with flags {1,0} applied to shown {9,4,2} gives marks {0,1,0}. Returns false otherwise, and the
// caller then looks codes up one by one.
bool WorkingList::marksFromDerivation() {
    const CodeSet::Derivation* d = m_markedCodes.derivation();
    const auto rows = m_list.rows();
    if (!d || !rows)
        return false;
    if (d->rows == rows) {
        for (std::size_t r = 0; r < m_marks.size(); ++r)
            m_marks[r] = d->selects(r);
    } else if (d->rows->isSelection() && rows->isSelection() && d->rows->store() == rows->store()) {
        // Rows of one store: a row is marked when the row it is was marked. Codes
        // are unique in a store, so this equals looking the codes up.
        std::vector<unsigned char> wanted(std::size_t(rows->store()->rowCount()), 0);
        const auto& from = d->rows->selection();
        for (std::size_t r = 0; r < from.size(); ++r)
            wanted[from[r]] = d->selects(r);
        const auto& to = rows->selection();
        for (std::size_t r = 0; r < to.size(); ++r)
            m_marks[r] = wanted[to[r]];
    } else {
        return false;
    }
    // The count comes from the flags, not from the set's size, because the set may hold codes that
    // are not in the list.
    MarkedCount = int(std::count(m_marks.begin(), m_marks.end(), 1));
    return true;
}

// Clears every mark, then sets them from the marked code set, by derivation when possible,
// otherwise by looking up each row's code. Both paths leave the cursor on the first row. An empty
// set or a list without the code column leaves everything unmarked and the cursor where it was.
void WorkingList::RestoreMarks() {
    std::fill(m_marks.begin(), m_marks.end(), 0);
    MarkedCount = 0;
    if (!m_markedCodes.isEmpty() && marksFromDerivation()) {
        SuspendDisplay suspend(m_list);
        m_list.first();
    } else if (!m_markedCodes.isEmpty()) {
        const auto rows = m_list.rows();
        const int column = rows ? rows->columnIndex(CodeField) : -1;
        if (column >= 0) {
            SuspendDisplay suspend(m_list);
            for (int r = 0; r < rows->rowCount(); ++r) {
                int length = 0;
                const char* p = rows->data(r, column, &length);
                if (m_markedCodes.containsUtf8(std::string_view(p, std::size_t(length)))) {
                    m_marks[r] = 1;
                    ++MarkedCount;
                }
            }
            m_list.first();
        }
    }
    showMarkedCount();
    if (m_view)
        m_view->marksChanged();
}

void WorkingList::CellClick() {
    // With nothing marked there is nothing to restore.
    if (MarkedCount == 0)
        return;
    const int rec = m_list.recNo();
    RestoreMarks();
    // RestoreMarks moves to the first row, so the clicked record is made current again.
    m_list.setRecNo(rec);
}

// ---- Collecting ---------------------------------------------------------------

void WorkingList::CollectCodeSets() {
    takeCollectedSets(collectedSets());
}

// An empty list gives empty sets. The wait text is shown only when undo is on.
WorkingList::CollectedSets WorkingList::collectedSets() const {
    if (m_list.isEmpty())
        return {};
    StatusGuard status(m_view,
                       UndoEnabled ? QStringLiteral("Сохранение списка. Ждите...") : QString());
    return {codesOfRows(true, false), codesOfRows(true, true)};
}

// The undo copies are taken after the new sets are installed, so they equal the sets just
// collected.
void WorkingList::takeCollectedSets(CollectedSets sets) {
    setCodeSets(std::move(sets.unmarked), std::move(sets.marked));
    setUndoAvailable(UndoEnabled);
    UndoUnmarkedCodes = m_unmarkedCodes;
    UndoMarkedCodes = m_markedCodes;
}

void WorkingList::CollectMarkedCodes() {
    StatusGuard status(m_view,
                       UndoEnabled ? QStringLiteral("Сохранение списка. Ждите...") : QString());
    m_markedCodes = codesOfRows(true, true);
}

void WorkingList::CollectAllCodes() {
    // Collects every row's code, marked or not.
    m_unmarkedCodes = codesOfRows(false, false);
}

// ---- Levels ---------------------------------------------------------------------

void WorkingList::OpenTopLevel() {
    // showRows resets the count again after the read, whether the read fails or not.
    MarkedCount = 0;
    showMarkedCount();
    showRows([this] { return heldRows().read(topLevelStatement()); });
}

QString WorkingList::openLevel(const QString& parent) {
    // The children are read and put in code order here, where the held codes compare
    // at once, not by the engine through the collation; the marked codes, held
    // already, are merged in by code.
    const auto previous = m_list.rows();
    QString first;
    showRows([&] {
        ClassifierRows& held = heldRows();
        ClassifierRows::Rows rows = held.read(QStringLiteral("SELECT * FROM ") + tableName() +
                                                  QStringLiteral(" WHERE REL_KOD = ?"),
                                              {parent});
        const auto byCode = [&held](std::uint32_t a, std::uint32_t b) { return held.less(a, b); };
        const auto firstChild = std::min_element(rows.begin(), rows.end(), byCode);
        if (firstChild != rows.end())
            first = held.codeOf(*firstChild);
        if (!m_markedCodes.isEmpty()) {
            const ClassifierRows::Rows marked = held.rowsOf(m_markedCodes);
            rows.insert(rows.end(), marked.begin(), marked.end());
        }
        return held.ordered(rows, previous.get());
    });
    return first;
}

void WorkingList::levelRefused(const DbError& e) {
    // Oversized and damaged errors are reported by tellRefusal. Any other error still has undo
    // applied and is then rethrown.
    if (tellRefusal(e, QStringLiteral("Операции с таким большим числом отмеченных кодов "
                                      "невозможны...")))
        return;
    // The list the step left empty comes back before the error goes on.
    MUndoClick();
    throw e;
}

bool WorkingList::tellRefusal(const DbError& e, const QString& tooLarge) {
    // Other errors are left to the caller and undo is not applied here.
    if (!e.tooLarge() && !e.damaged())
        return false;
    ErrorLog::append(e.message());
    platform().error(e.damaged() ? classifierUnreadable(e) : tooLarge);
    MUndoClick();
    return true;
}

QString WorkingList::classifierUnreadable(const DbError& e) {
    return QStringLiteral("Ошибка чтения классификатора:\n%1").arg(e.message());
}

namespace {
// Navigation is ready again however the step ends.
class NavigationStep {
public:
    // Clears the flag for the step and sets it again on any exit, including early returns and
    // exceptions, so a step requested while another runs returns at once.
    explicit NavigationStep(bool& ready) : m_ready(ready) { m_ready = false; }
    ~NavigationStep() { m_ready = true; }

private:
    bool& m_ready;
};
} // namespace

void WorkingList::GoNextLevel() {
    if (!NavigationReady || m_list.isEmpty())
        return;
    NavigationStep step(NavigationReady);
    if (m_list.fieldInt(QStringLiteral("NUM_UR")) == DeepestLevel) {
        platform().beep();
        platform().message(QStringLiteral("Ниже уровней нет"));
        return;
    }
    const QString c = currentCode();
    // Whether there is a child at all: the level's rows tell which is first.
    m_probe.close();
    m_probe.clear();
    m_probe.addLine(QStringLiteral("SELECT 1 FROM ") + tableName() +
                    QStringLiteral(" WHERE REL_KOD = ? LIMIT 1"));
    m_probe.addValue(c);
    m_probe.open();
    const bool hasChildren = !m_probe.isEmpty();
    m_probe.close();
    if (!hasChildren) {
        platform().beep();
        platform().message(QStringLiteral("Ниже уровней нет"));
        return;
    }
    QString f;
    WaitCursor wait;
    // The marks are collected before the list is replaced, because openLevel merges the marked
    // rows back in by code.
    CollectMarkedCodes();
    SaveUndoIfEnabled();
    m_unmarkedCodes.clear();
    {
        SuspendDisplay suspend(m_list);
        try {
            f = openLevel(c);
        } catch (const DbError& e) {
            levelRefused(e);
            return;
        }
    }
    // The first child is located before the view refreshes, and again after RestoreMarks, which
    // may move to the first row.
    locate(f);
    if (m_view) {
        m_view->ShowLevelChain();
        m_view->FillNamesPanel();
    }
    RestoreMarks();
    locate(f);
}

void WorkingList::GoPriorLevel() {
    if (!NavigationReady || m_list.isEmpty())
        return;
    NavigationStep step(NavigationReady);
    if (m_list.fieldInt(QStringLiteral("NUM_UR")) == 1) {
        platform().beep();
        platform().message(QStringLiteral("Выше уровней нет"));
        return;
    }
    WaitCursor wait;
    // The current row's parent is read here, and its own parent is read next. Opening that
    // grandparent's level shows the parent among its siblings, with the cursor placed on it.
    const QString p = m_list.fieldText(QStringLiteral("REL_KOD"));
    {
        SuspendDisplay suspend(m_list);
        m_parents.close();
        m_parents.clear();
        m_parents.addLine(QStringLiteral("SELECT REL_KOD FROM ") + tableName() +
                          QStringLiteral(" WHERE K_O_D = ?"));
        m_parents.addValue(p);
        m_parents.open();
        // If the parent is not found, the grandparent is empty and the level opened is the rows
        // whose REL_KOD is empty.
        const QString g = m_parents.isEmpty() ? QString() : m_parents.fieldText(0);
        m_parents.close();
        CollectMarkedCodes();
        SaveUndoIfEnabled();
        m_unmarkedCodes.clear();
        try {
            openLevel(g);
        } catch (const DbError& e) {
            levelRefused(e);
            return;
        }
    }
    locate(p);
    if (m_view) {
        m_view->ShowLevelChain();
        m_view->FillNamesPanel();
    }
    RestoreMarks();
    locate(p);
}

// ---- Deleting -----------------------------------------------------------------------

namespace {
const QString AllCodesRefused = QStringLiteral("Все коды из списка удалить нельзя");
const QString NothingToDelete = QStringLiteral("Нет кодов для удаления");
} // namespace

void WorkingList::DeleteCurrentCode() {
    // The list must keep at least one code, so a list of one refuses.
    if (m_list.recordCount() < 2) {
        platform().message(AllCodesRefused);
        return;
    }
    const bool wasLast = m_list.recNo() == m_list.recordCount();
    const int position = m_list.recNo();
    const QString code = currentCode();
    CollectCodeSets();
    SaveUndo();
    // A marked code is removed from the marked set; only when it is not found there is it removed
    // from the unmarked one.
    if (!m_markedCodes.RemoveCode(code))
        m_unmarkedCodes.RemoveCode(code);
    WaitCursor wait;
    RebuildList();
    RestoreMarks();
    // The code that followed the deleted one now stands at its place.
    if (wasLast)
        m_list.last();
    else if (position <= m_list.recordCount())
        m_list.setRecNo(position);
    if (m_view) {
        m_view->ShowLevelChain();
        m_view->RemoveNameLines(code);
    }
}

// The whole set is cleared after the sets are collected and undo is saved, so RebuildList runs
// without those codes.
void WorkingList::removeSetAndRebuild(CodeSet& removed) {
    CollectCodeSets();
    SaveUndo();
    removed.clear();
    WaitCursor wait;
    RebuildList();
    SuspendDisplay suspend(m_list);
    if (m_view) {
        m_view->ShowLevelChain();
        m_view->FillNamesPanel();
    }
    RestoreMarks();
}

void WorkingList::DeleteMarkedCodes() {
    if (MarkedCount == 0) {
        platform().message(NothingToDelete);
        return;
    }
    // Deleting every marked row when all rows are marked would leave the list empty.
    if (MarkedCount == m_list.recordCount()) {
        platform().message(AllCodesRefused);
        return;
    }
    removeSetAndRebuild(m_markedCodes);
}

void WorkingList::DeleteUnmarkedCodes() {
    // With every row marked, nothing is unmarked. With no marks, or a single record, deleting the
    // unmarked rows would empty the list, so the request is refused.
    if (MarkedCount == m_list.recordCount()) {
        platform().message(NothingToDelete);
        return;
    }
    if (m_list.recordCount() > 1 && MarkedCount != 0) {
        removeSetAndRebuild(m_unmarkedCodes);
        return;
    }
    platform().message(AllCodesRefused);
}

} // namespace zedo
