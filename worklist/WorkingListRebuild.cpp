// The working list's rebuilding, undo and exit snapshots: the steps that replace the
// whole list at once.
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

namespace {

const QString CodeField = QStringLiteral("K_O_D");

} // namespace

void WorkingList::RebuildList() {
    try {
        SuspendDisplay suspend(m_list);
        showRowsOfSets();
        return;
    } catch (const DbError& e) {
        // A rebuild inside an undo that fails in turn starts no second undo.
        if (m_undoing)
            throw;
        if (tellRefusal(e, QStringLiteral("Операции с таким большим списком невозможны...")))
            return;
        // The list the rebuild left empty comes back before the error goes on.
        MUndoClick();
        throw;
    }
}

void WorkingList::showRowsOfSets() {
    const auto previous = m_list.rows();
    showRows([&] {
        ClassifierRows& held = heldRows();
        if (m_markedCodes.isEmpty() && m_unmarkedCodes.isEmpty())
            return held.read(topLevelStatement());
        return held.ordered(held.rowsOf(m_markedCodes, &m_unmarkedCodes), previous.get());
    });
}

void WorkingList::RebuildFromSets() {
    {
        SuspendDisplay suspend(m_list);
        showRowsOfSets();
    }
    RestoreMarks();
}

void WorkingList::RebuildAndShow() {
    RebuildList();
    RestoreMarks();
    if (m_view) {
        m_view->ShowLevelChain();
        m_view->FillNamesPanel();
    }
}

bool WorkingList::Combine(TOperation& operation, TOperation::Combine combine) {
    SaveUndo();
    // An operation that would leave nothing changes neither set.
    const bool notEmpty = (operation.*combine)(m_unmarkedCodes, m_markedCodes);
    RebuildAndShow();
    return notEmpty;
}

void WorkingList::AddFoundCode(const QString& code) {
    m_unmarkedCodes.AddCode(code);
    RebuildList();
    RestoreMarks();
    if (m_view)
        m_view->FillNamesPanel();
}

std::shared_ptr<const ResultSet> WorkingList::readBelow(const ExpansionSelection& selection) const {
    Query below(m_list.connection());
    // The table name comes from the fixed classifier table only.
    below.addLine(QStringLiteral("SELECT * FROM ") + tableName());
    for (const QString& line : selection.lines)
        below.addLine(line);
    for (const QVariant& value : selection.values)
        below.addValue(value);
    below.open();
    return below.rows();
}

void WorkingList::moveCodesBelow(const ResultSet& below, ExpandDirection direction) {
    const int column = below.columnIndex(CodeField);
    for (int r = 0; r < below.rowCount(); ++r) {
        const QString k = below.text(r, column);
        if (direction == ExpandDirection::Marking) {
            m_unmarkedCodes.RemoveCode(k);
            m_markedCodes.AddCode(k);
        } else if (m_markedCodes.RemoveCode(k)) {
            // Codes that were not in the list stay out of it.
            m_unmarkedCodes.AddCode(k);
        }
    }
}

bool WorkingList::ExpandBelow(const ExpansionSelection& selection, ExpandDirection direction,
                              bool keep) {
    // Collected before the read, as the user sees the list, but taken only once the
    // rows below are read.
    CollectedSets collected = keep ? collectedSets() : CollectedSets();
    StatusGuard status(m_view, QStringLiteral("Формируется список. Ждите..."));
    WaitCursor wait;
    const std::shared_ptr<const ResultSet> below = readBelow(selection);
    SaveUndo();
    if (keep)
        takeCollectedSets(std::move(collected));
    // The code alone (or, in a table that lost it, nothing) leaves the list as it is.
    if (below->rowCount() <= 1) {
        platform().beep();
        platform().message(QStringLiteral("Ниже уровней нет"));
        return false;
    }
    if (keep) {
        moveCodesBelow(*below, direction);
        RebuildList();
    } else {
        m_markedCodes.clear();
        m_unmarkedCodes.clear();
        replaceRows(below);
    }
    RestoreMarks();
    if (m_view)
        m_view->FillNamesPanel();
    return true;
}

void WorkingList::setCodeSets(CodeSet unmarked, CodeSet marked) {
    m_unmarkedCodes = std::move(unmarked);
    m_markedCodes = std::move(marked);
}

void WorkingList::saveListTo(const QString& path, qint64 generation) {
    // No copy of the rows: a list of 200 000 codes is a hundred megabytes.
    if (const auto rows = m_list.rows())
        Snapshot::save(*rows, path, generation);
    else
        Snapshot::save(ResultSet(), path, generation);
}

void WorkingList::SaveUndo() {
    // Undo never outlives the run, so the list version itself is kept, not a file.
    m_undoRows = m_list.rows();
    UndoMarkedCodes = m_markedCodes;
    if (UndoEnabled)
        setUndoAvailable(true);
}

void WorkingList::SaveUndoIfEnabled() {
    if (UndoEnabled)
        SaveUndo();
}

void WorkingList::MUndoClick() {
    m_unmarkedCodes = UndoUnmarkedCodes;
    m_markedCodes = UndoMarkedCodes;
    WaitCursor wait;
    StatusGuard status(m_view, QStringLiteral("Откат списка. Ждите..."));
    m_undoing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_undoing};
    if (m_undoRows) {
        auto rows = std::move(*m_undoRows);
        m_undoRows.reset();
        replaceRows(std::move(rows));
    } else {
        RebuildList();
    }
    RestoreMarks();
    if (m_view) {
        m_view->ShowLevelChain();
        m_view->FillNamesPanel();
    }
    setUndoAvailable(false);
    if (m_view)
        m_view->focusGrid();
}

void WorkingList::replaceRows(std::shared_ptr<const ResultSet> rows) {
    // The grid hears of the new rows once, not of an empty list first.
    SuspendDisplay suspend(m_list);
    m_list.close();
    m_list.clear();
    m_list.setRows(std::move(rows));
    m_readFailed = false;
    listReopened();
}

void WorkingList::MGTopClick() {
    WaitCursor wait;
    CollectMarkedCodes();
    SaveUndo();
    m_markedCodes.clear();
    OpenTopLevel();
    if (m_view) {
        m_view->ShowLevelChain();
        m_view->FillNamesPanel();
    }
}

void WorkingList::SaveExitSnapshot() {
    SaveExitSnapshot(exitPath());
}

void WorkingList::SaveExitSnapshot(const QString& path, qint64 generation) {
    CollectMarkedCodes();
    WaitCursor wait;
    saveListTo(path, generation);
}

bool WorkingList::RestoreExitSnapshot() {
    if (!QFile::exists(exitPath()))
        return false;
    try {
        loadExitSnapshot(exitPath());
    } catch (const DbError& e) {
        ErrorLog::append(e.message());
        return false;
    }
    return true;
}

namespace {

QString unreadableSnapshot(const QString& path, const DbError& e) {
    return QStringLiteral("Не удалось прочитать снимок рабочего списка из файла %1: %2")
        .arg(QDir::toNativeSeparators(path), e.message());
}

// A row without a code would show as an empty line that no mark, search or set can
// name: the file is damaged, not a list.
DbError noCode(qint64 row) {
    return DbError(QStringLiteral("в строке %1 нет кода").arg(row));
}

// Takes the rows of a snapshot into the held rows as they are read: each chunk is
// read straight into the held store and its rows are named there, never copied. The
// rows are taken a batch at a time, so that their codes are looked up together.
class HeldRowsSink final : public Snapshot::Sink {
public:
    explicit HeldRowsSink(ClassifierRows& held) : m_held(held), m_code(held.codeColumn()) {}
    void columns(const QStringList& names) override {
        m_columns = std::size_t(names.size());
        m_batch.reserve(m_columns * BatchRows);
    }
    void expect(qint64 rows) override {
        m_held.reserve(std::size_t(rows));
        m_rows.reserve(std::size_t(rows));
    }
    char* memoryFor(std::size_t bytes) override { return m_held.allocate(bytes); }
    void row(const RowStore::Value* values) override {
        if (values[m_code].null || values[m_code].length == 0)
            throw noCode(qint64(m_rows.size() + m_batch.size() / m_columns) + 1);
        m_batch.insert(m_batch.end(), values, values + m_columns);
        if (m_batch.size() == m_columns * BatchRows)
            endChunk();
    }
    void endChunk() override {
        m_held.adoptHeld(m_batch.data(), m_batch.size() / m_columns, m_rows);
        m_batch.clear();
    }
    ClassifierRows::Rows take() { return std::move(m_rows); }

private:
    static constexpr std::size_t BatchRows = 64;
    ClassifierRows& m_held;
    int m_code;
    std::size_t m_columns = 1;
    std::vector<RowStore::Value> m_batch;
    ClassifierRows::Rows m_rows;
};

void requireCodes(const ResultSet& rows) {
    const int code = rows.column(CodeField);
    for (int r = 0; r < rows.rowCount(); ++r) {
        int length = 0;
        rows.data(r, code, &length);
        if (rows.isNull(r, code) || length == 0)
            throw noCode(r + 1);
    }
}

} // namespace

bool WorkingList::savedAfterClassifier(const QString& snapshot) const {
    const Connection* db = m_list.connection();
    return db && QFileInfo(snapshot).lastModified() > QFileInfo(db->path()).lastModified();
}

ClassifierRows::Rows WorkingList::takeExitSnapshot(const QString& path) {
    const QStringList columns = classifierColumns();
    HeldRowsSink sink(heldRows());
    try {
        Snapshot::load(path, columns, sink);
    } catch (...) {
        // Rows taken over from a file that proved damaged are not the classifier's.
        m_held.forget();
        throw;
    }
    return sink.take();
}

void WorkingList::showTakenRows(ClassifierRows::Rows rows) {
    replaceRows(m_held.selection(std::move(rows)));
    RestoreMarks();
}

QStringList WorkingList::codesNotHeld(const CodeSet& codes) const {
    const Connection* db = m_list.connection();
    if (db && m_held.serves(*db, tableName()))
        return m_held.notHeld(codes);
    return codes.codes();
}

void WorkingList::loadExitSnapshot(const QString& path) {
    // Rows saved after the classifier file last changed are its rows as they
    // stand, so they are held like rows read; rows of a classifier replaced
    // since are shown as saved but read afresh by the next step.
    if (savedAfterClassifier(path)) {
        showTakenRows(takeExitSnapshot(path));
        return;
    }
    const auto rows = Snapshot::load(path, classifierColumns());
    try {
        requireCodes(*rows);
    } catch (const DbError& e) {
        throw DbError(unreadableSnapshot(path, e));
    }
    replaceRows(rows);
    RestoreMarks();
}

} // namespace zedo
