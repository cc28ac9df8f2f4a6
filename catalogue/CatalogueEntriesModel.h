#pragma once

#include "catalogue/CatalogueEntry.h"

#include <QAbstractTableModel>
#include <vector>

namespace zedo {

// The catalogue entries of one classifier and kind as the catalogue window shows
// them: one row per entry, in the order the catalogue returned them.
class CatalogueEntriesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Ext, Path, CreateDate, Comment, CodeNum, ColumnCount };

    explicit CatalogueEntriesModel(QObject* parent = nullptr);

    void setEntries(std::vector<CatalogueEntry> entries);
    const std::vector<CatalogueEntry>& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    // The entry of a row, or null outside the rows.
    const CatalogueEntry* entryAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<CatalogueEntry> m_entries;
};

} // namespace zedo
