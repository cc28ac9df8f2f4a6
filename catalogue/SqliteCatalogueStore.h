#pragma once

#include "catalogue/CatalogueStore.h"

namespace zedo {

class Connection;

// The catalogue in the local SQLite file (table Catalogue), on the main window's
// read-write catalogue connection. Every value is bound.
class SqliteCatalogueStore : public CatalogueStore {
public:
    explicit SqliteCatalogueStore(Connection& connection);

    bool isOpen() const override;
    QString location() const override;

    std::vector<CatalogueEntry> SelectEntries(const QString& keyword, const QString& type) override;
    std::vector<CatalogueEntry> SelectAllEntries() override;
    std::optional<CatalogueEntry> SelectEntry(const QString& keyword, const QString& path,
                                              const QString& name, const QString& ext) override;

    // The lookup and the insert or update as one change, so that two programs saving
    // the same list at once leave one entry.
    CatalogueChange registerEntry(const CatalogueEntry& entry) override;
    CatalogueChange addEntry(const CatalogueEntry& entry) override;
    CatalogueChange deleteEntry(const CatalogueEntry& entry) override;
    CatalogueChange registerCopy(const CatalogueEntry& source, const QString& folder,
                                 const QDateTime& moment) override;
    CatalogueChange moveEntry(const CatalogueEntry& entry, const QString& folder) override;

private:
    // The change statements; each throws DbError when refused.
    void InsertEntry(const CatalogueEntry& entry);
    void UpdateEntry(const CatalogueEntry& entry);
    void DeleteEntryRow(const QString& keyword, const QString& name, const QString& ext,
                        const QString& path);
    void UpdateEntryPath(const QString& keyword, const QString& name, const QString& ext,
                         const QString& oldFolder, const QString& newFolder);

    Connection& m_db;
};

} // namespace zedo
