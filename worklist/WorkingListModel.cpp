/*
 * Serves the working list's codes to a grid as a one-column table model, reading the code column
 * straight from the query's shared rows and the marks from the attached WorkingList. Each
 * rowsChanged from the query resets the model around reload, so the held rows and the code column
 * index change together.
 */
#include "worklist/WorkingListModel.h"

#include "core/Query.h"
#include "core/ResultSet.h"
#include "worklist/WorkingList.h"

namespace zedo {

namespace {
const QString CodeColumn = QStringLiteral("K_O_D");
}

WorkingListModel::WorkingListModel(Query* query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query) {
    reload();
    if (m_query)
        connect(m_query, &Query::rowsChanged, this, [this] {
            beginResetModel();
            reload();
            endResetModel();
        });
}

void WorkingListModel::reload() {
    m_rows = m_query ? m_query->rows() : nullptr;
    // Without a K_O_D column the index is -1 and data returns nothing for display.
    m_codeColumn = m_rows ? m_rows->columnIndex(CodeColumn) : -1;
}

int WorkingListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_rows)
        return 0;
    return m_rows->rowCount();
}

int WorkingListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

void WorkingListModel::marksChanged() {
    // Skipped when empty, since index(-1, 0) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {MarkRole});
}

QVariant WorkingListModel::data(const QModelIndex& index, int role) const {
    // isMarked checks the row's range itself, so no bounds check is needed here.
    if (role == MarkRole)
        return m_marks && index.isValid() && m_marks->isMarked(index.row());
    if (role != Qt::DisplayRole || !m_rows || m_codeColumn < 0 || !index.isValid() ||
        index.column() != 0 || index.row() >= m_rows->rowCount())
        return {};
    return m_rows->text(index.row(), m_codeColumn);
}

QVariant WorkingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section == 0 ? QVariant(CodeColumn) : QVariant();
    // Row headers count from 1: section 0 shows 1.
    return section + 1;
}

} // namespace zedo
