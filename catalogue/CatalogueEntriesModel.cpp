/*
 * Shows a vector of catalogue entries as a flat table for Qt views. setEntries swaps the whole
 * vector inside a model reset, and entryAt guards row lookups. data and headerData map the Column
 * enum to entry fields and titles. Separators are converted only for display, so entryAt returns
 * the stored entry unchanged.
 */
#include "catalogue/CatalogueEntriesModel.h"

#include <QDir>

namespace zedo {

CatalogueEntriesModel::CatalogueEntriesModel(QObject* parent) : QAbstractTableModel(parent) {}

void CatalogueEntriesModel::setEntries(std::vector<CatalogueEntry> entries) {
    // The reset tells attached views that every row and index is stale, so they reload everything.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const CatalogueEntry* CatalogueEntriesModel::entryAt(int row) const {
    return row >= 0 && row < count() ? &m_entries[std::size_t(row)] : nullptr;
}

int CatalogueEntriesModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

int CatalogueEntriesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CatalogueEntriesModel::data(const QModelIndex& index, int role) const {
    const CatalogueEntry* e = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!e)
        return {};
    // The code count is right-aligned like a number. Alignment is answered before the role filter
    // below, which would otherwise drop it.
    if (role == Qt::TextAlignmentRole && index.column() == CodeNum)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Tooltips repeat the display text, so a cut-off cell shows its whole value on hover.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Name:
        return e->Name;
    case Ext:
        return e->Ext;
    case Path:
        return QDir::toNativeSeparators(e->Path);
    case CreateDate:
        return e->CreateDate;
    case Comment:
        return e->Comment;
    case CodeNum:
        return e->CodeNum;
    default:
        return {};
    }
}

QVariant CatalogueEntriesModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QString titles[ColumnCount] = {
        QStringLiteral("Имя"),        QStringLiteral("Расш."),       QStringLiteral("Путь"),
        QStringLiteral("Дата созд."), QStringLiteral("Комментарий"), QStringLiteral("Кодов")};
    // A section outside the six columns gets an empty variant instead of reading past the array.
    return section >= 0 && section < ColumnCount ? QVariant(titles[section]) : QVariant();
}

} // namespace zedo
