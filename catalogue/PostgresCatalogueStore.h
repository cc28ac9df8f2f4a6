#pragma once

#include "catalogue/CatalogueStore.h"
#include "catalogue/PgConnection.h"

namespace zedo {

// The catalogue on a PostgreSQL server, shared by a team: table catalogue with the
// identity (Keyword, Path, Name, Ext) as a unique key. The statements, results and
// messages are those of the local catalogue; each change is one transaction, so
// two people saving at once never lose or double an entry.
class PostgresCatalogueStore : public CatalogueStore {
public:
    explicit PostgresCatalogueStore(QString connection);

    // Connects; throws DbError naming the server when it cannot be reached or has
    // no catalogue table.
    void open();
    // Creates the table and its key when missing (idempotent); throws DbError.
    static void createSchema(PgConnection& connection);

    bool isOpen() const override;
    QString location() const override; // the server, never the password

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

    // Insert or update in one statement: the later of two saves wins, never a double.
    bool registerEntry(const CatalogueEntry& entry) override;
    bool moveEntry(const CatalogueEntry& entry, const QString& folder) override;

    PgConnection& connection() { return m_db; }

private:
    QString m_connection;
    PgConnection m_db;
};

} // namespace zedo
