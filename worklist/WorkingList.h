#pragma once

#include "core/ResultSet.h"
#include "worklist/ClassifierRows.h"
#include "worklist/CodeSet.h"
#include "worklist/ZanOperate.h"

#include <memory>
#include <optional>

#include <QString>
#include <functional>
#include <vector>

namespace zedo {

class DbError;
class Query;
enum class ExpandDirection;
struct ExpansionSelection;
class Session;

// What the working list asks of its window: the refreshes that follow a change.
class WorkingListView {
public:
    virtual ~WorkingListView();
    virtual void ShowLevelChain() = 0;
    virtual void FillNamesPanel() = 0;
    // After only the current row moved.
    virtual void ShowCurrentCode() = 0;
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual void setUndoCommandEnabled(bool enabled) = 0;
    // The marks changed and the grid should repaint.
    virtual void marksChanged() = 0;
    virtual void focusGrid() {}
    // A code left the list: its lines leave the names panel.
    virtual void RemoveNameLines(const QString& code) { (void)code; }
};

// Shows a text in status panel 2 for the life of a long step and clears it on every
// way out, errors included.
class StatusGuard {
public:
    StatusGuard(WorkingListView* view, const QString& text) : m_view(view) {
        if (m_view && !text.isEmpty())
            m_view->setStatusText(2, text);
    }
    ~StatusGuard() {
        if (m_view)
            m_view->setStatusText(2, QString());
    }
    StatusGuard(const StatusGuard&) = delete;
    StatusGuard& operator=(const StatusGuard&) = delete;

private:
    WorkingListView* m_view;
};

// The working list: the rows of the list query, the user's marks on them, the two
// code sets that describe the list, and every step that changes them — level
// steps, marks, rebuilds, undo and snapshots. Every walk is linear in the list size.
class WorkingList {
public:
    // session: the open classifier and the work folder; list: the query the grid
    // shows; probe and parents: scratch queries on the classifier connection.
    WorkingList(const Session& session, Query& list, Query& probe, Query& parents);

    void setView(WorkingListView* view) { m_view = view; }
    Query& list() { return m_list; }
    const Query& list() const { return m_list; }

    // The classifier (its index in classifiers()), read from the session, and the options.
    int classifierIndex() const;
    int DeepestLevel = 0;
    bool UndoEnabled = true;
    bool NavigationReady = false;

    // The sets that describe the list; only the list's own operations change them.
    const CodeSet& MarkedCodes() const { return m_markedCodes; }
    const CodeSet& UnmarkedCodes() const { return m_unmarkedCodes; }
    // The sets of a saved state (Doda.ini at start-up): the list is then built from
    // them (RebuildList, RebuildFromSets) or shown with their marks (the exit snapshot).
    void setCodeSets(CodeSet unmarked, CodeSet marked);

    // The copies undo brings back.
    CodeSet UndoMarkedCodes;
    CodeSet UndoUnmarkedCodes;
    int MarkedCount = 0;
    int RangeAnchor = -1; // record number where a range started, -1 for none

    // The classifier's table, the only name its statements are built with.
    QString tableName() const;

    // Exit.db in the session's work folder.
    QString exitPath() const;

    // ---- Marks ----------------------------------------------------------------
    bool isMarked(int row) const { return row >= 0 && row < int(m_marks.size()) && m_marks[row]; }
    bool currentMarked() const;
    QString currentCode() const;
    void ToggleMark(bool advance);
    void MarkRange(); // Shift + right click on the current row
    void MarkAll();
    void UnmarkAll();
    void InvertMarks();
    void RestoreMarks();
    void CellClick(); // a left click: the marks follow MarkedCodes again

    // ---- Collecting the sets from the list --------------------------------------
    void CollectCodeSets();
    void CollectMarkedCodes();
    void CollectAllCodes();

    // ---- Levels -----------------------------------------------------------------
    void OpenTopLevel();
    void GoNextLevel();
    void GoPriorLevel();

    // ---- Deleting codes (a list is never emptied) ----------------------------------------
    void DeleteCurrentCode();
    void DeleteMarkedCodes();
    void DeleteUnmarkedCodes();

    // ---- Rebuilding, undo, snapshots ------------------------------------------------
    // Re-opens the list from the two sets; on refusal tells the user and undoes.
    void RebuildList();
    // RebuildList, the marks restored and the panels shown again.
    void RebuildAndShow();
    // A saved list or found codes combined with the list: the undo snapshot saved,
    // the operation (Replace, Add, Cross or Exclude, given its incoming sets) applied
    // to the two sets, the list rebuilt and shown. False when the result would be
    // empty: the sets stay, and the list is rebuilt as it was.
    bool Combine(TOperation& operation, TOperation::Combine combine);
    // A code found in the classifier joins the list unmarked; the list is rebuilt
    // with its marks and the names panel refilled.
    void AddFoundCode(const QString& code);
    // Every code of `selection` (the current code and those below it) read first;
    // only then the undo snapshot saved and the list changed: marked or unmarked
    // (keep), or replaced by them. False, with the user told, when nothing lies
    // below. A read that fails throws and leaves the list, its marks, its sets and
    // undo as they were.
    bool ExpandBelow(const ExpansionSelection& selection, ExpandDirection direction, bool keep);
    void SaveUndo();
    void SaveUndoIfEnabled();
    void MUndoClick();
    bool undoAvailable() const { return m_undoAvailable; }
    // A copy of the list is held for undo (SaveUndo took one and no undo used it).
    bool hasUndoSnapshot() const { return m_undoRows.has_value(); }
    // The rows read so far are dropped: the next step reads what it needs afresh.
    void forgetHeldRows() { m_held.forget(); }
    // The memory the held rows may take before they are compacted to those in use.
    void setHeldRowsFloor(std::size_t bytes) { m_held.setCompactionFloor(bytes); }
    // The rows held and the memory they take.
    int heldRowCount() const { return m_held.store() ? m_held.store()->rowCount() : 0; }
    std::size_t heldRowsMemory() const { return m_held.store() ? m_held.store()->memoryUse() : 0; }
    // The undo command on or off; the window's command follows.
    void setUndoAvailable(bool on);
    void MGTopClick();
    // At exit: the marked codes collected and the list written to Exit.db.
    void SaveExitSnapshot();
    // The same into another file, with the generation of the exit save: ExitSave
    // puts it in place of Exit.db together with Doda.ini.
    void SaveExitSnapshot(const QString& path, qint64 generation = 0);
    // At start-up: the list of Exit.db with the marks of MarkedCodes; false (and
    // nothing changed) when there is none or it cannot be read, the cause logged.
    bool RestoreExitSnapshot();
    // The same from this snapshot file; throws DbError naming it when it cannot be
    // read or holds a row without a code, and nothing changes then.
    void loadExitSnapshot(const QString& path);
    // Whether the snapshot was written after the classifier's database last changed,
    // so that its rows are the classifier's own as it stands.
    bool savedAfterClassifier(const QString& snapshot) const;
    // The rows of such a snapshot taken into the held rows, not shown yet; throws
    // DbError as loadExitSnapshot does, and nothing is held from it then.
    ClassifierRows::Rows takeExitSnapshot(const QString& path);
    // The list becomes these held rows (of takeExitSnapshot) with the marks of
    // MarkedCodes.
    void showTakenRows(ClassifierRows::Rows rows);
    // The codes of the set that no held row has, in its order: held rows are the
    // classifier's own, so only these can be missing from it.
    QStringList codesNotHeld(const CodeSet& codes) const;
    // The list of the two sets with the marks of MarkedCodes, as RebuildList makes
    // it, but a refusal is thrown (DbError) instead of told and undone: at start-up
    // there is nothing to undo to.
    void RebuildFromSets();
    // The last (re)opening of the list query failed: the list shows no rows, and
    // not the list the two sets describe, so it must not replace a saved one.
    bool readFailed() const { return m_readFailed; }

    // Moves the current row to the first code that begins with the text.
    bool locate(const QString& code);
    // The list becomes a copy of these rows (a snapshot, or the rows of another
    // query); the marks are cleared.
    void replaceRows(std::shared_ptr<const ResultSet> rows);
    WorkingListView* view() const { return m_view; }

private:
    // The two sets as the marks of the list's rows give them.
    struct CollectedSets {
        CodeSet unmarked;
        CodeSet marked;
    };
    CollectedSets collectedSets() const;
    // The collected sets become the list's sets and the copies undo brings back.
    void takeCollectedSets(CollectedSets sets);
    void listReopened();
    // The rows of the classifier held so far, for the connection and table of now.
    ClassifierRows& heldRows();
    // The list becomes these held rows; on failure the list is left empty and
    // readFailed(), and the error goes on.
    void showRows(const std::function<ClassifierRows::Rows()>& rows);
    // Before `list` (held rows) is shown: when the held rows have grown far beyond it,
    // the undo list and the code sets collected from lists, only those are kept, and
    // each of them is renumbered into the rows kept.
    void compactHeldRows(ClassifierRows::Rows& list);
    // The columns of the classifier table, in the order "SELECT *" gives them.
    QStringList classifierColumns() const;
    void flipRow(int row); // the mark and MarkedCodes, without telling the view
    // The codes of the list's rows (only the marked or the unmarked ones, or all),
    // as a set built only when used as one.
    CodeSet codesOfRows(bool onlyMarked, bool marked) const;
    // The marks of MarkedCodes taken from the rows it was collected from, without
    // looking codes up; false when it was not collected from rows of this store.
    bool marksFromDerivation();
    void showMarkedCount();
    // The rows of the level `parent` plus the marked codes; throws when refused.
    // Returns the level's first code.
    QString openLevel(const QString& parent);
    void levelRefused(const DbError& e);
    // The rows of the two sets (the top level when both are empty); throws.
    void showRowsOfSets();
    static QString classifierUnreadable(const DbError& e);
    // Empties one of the two sets of a freshly collected list and rebuilds.
    void removeSetAndRebuild(CodeSet& removed);
    // A read of the list refused: told and undone when the user can do something
    // about it (a list too large for the engine, a damaged classifier), its cause
    // logged; false for anything else, which the caller passes on.
    bool tellRefusal(const DbError& e, const QString& tooLarge);
    // The rows of the code and every code below it.
    std::shared_ptr<const ResultSet> readBelow(const ExpansionSelection& selection) const;
    // The codes below move into the marked set (Marking) or, those marked, into the
    // unmarked set (Unmarking).
    void moveCodesBelow(const ResultSet& below, ExpandDirection direction);
    void saveListTo(const QString& path, qint64 generation);
    QString topLevelStatement() const;

    CodeSet m_markedCodes;
    CodeSet m_unmarkedCodes;
    const Session& m_session;
    Query& m_list;
    Query& m_probe;
    Query& m_parents;
    WorkingListView* m_view = nullptr;
    std::vector<unsigned char> m_marks;
    ClassifierRows m_held;
    // The list as it was at SaveUndo: the rows are shared, not copied.
    std::optional<std::shared_ptr<const ResultSet>> m_undoRows;
    bool m_undoAvailable = false;
    bool m_undoing = false;
    bool m_readFailed = false;
};

} // namespace zedo
