/*
 * Shows a flat list of codes as a grid of Columns cells per row, the cell in row r and column c
 * holding code r × Columns + c. setCodes replaces the whole list under one model reset, and every
 * accessor maps its cell through position, which turns the empty cells after the last code into
 * -1.
 */
#include "search/FoundCodesModel.h"

namespace zedo {

FoundCodesModel::FoundCodesModel(QObject* parent) : QAbstractTableModel(parent) {}

void FoundCodesModel::setCodes(QStringList codes) {
    beginResetModel();
    m_codes = std::move(codes);
    endResetModel();
}

void FoundCodesModel::clear() {
    setCodes({});
}

int FoundCodesModel::position(const QModelIndex& index) const {
    if (!index.isValid() || index.column() < 0 || index.column() >= Columns)
        return -1;
    // With 5 columns and 12 codes, cell (2, 1) is index 11, the last code; cell (2, 2) gives 12,
    // past the end, so -1.
    const qsizetype i = qsizetype(index.row()) * Columns + index.column();
    return i < m_codes.size() ? int(i) : -1;
}

QString FoundCodesModel::codeAt(const QModelIndex& index) const {
    const int i = position(index);
    return i < 0 ? QString() : m_codes[i];
}

int FoundCodesModel::rowCount(const QModelIndex& parent) const {
    // Rounds up so a partly filled last row still shows: 12 codes make 3 rows, no codes make 0.
    return parent.isValid() ? 0 : int((m_codes.size() + Columns - 1) / Columns);
}

int FoundCodesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant FoundCodesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    const int i = position(index);
    return i < 0 ? QVariant() : QVariant(m_codes[i]);
}

Qt::ItemFlags FoundCodesModel::flags(const QModelIndex& index) const {
    // The cells after the last code hold nothing to select.
    return position(index) < 0 ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace zedo
