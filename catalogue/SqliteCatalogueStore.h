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
    void InsertEntry(const CatalogueEntry& entry) override;
    void UpdateEntry(const CatalogueEntry& entry) override;
    void DeleteEntryRow(const QString& keyword, const QString& name, const QString& ext,
                        const QString& path) override;
    std::optional<CatalogueEntry> SelectCopyTarget(const QString& keyword, const QString& folder,
                                                   const QString& name,
                                                   const QString& ext) override;
    void InsertCopy(const CatalogueEntry& entry) override;
    void UpdateEntryPath(const QString& keyword, const QString& name, const QString& ext,
                         const QString& oldFolder, const QString& newFolder) override;

    // The lookup and the insert or update as one change, so that two programs saving
    // the same list at once leave one entry.
    bool registerEntry(const CatalogueEntry& entry) override;
    // The moved file replaced any file of its name in `folder`: so does its entry.
    bool moveEntry(const CatalogueEntry& entry, const QString& folder) override;

private:
    Connection& m_db;
};

} // namespace zedo
