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

    // Insert or update in one statement: the later of two saves wins, never a double.
    CatalogueChange registerEntry(const CatalogueEntry& entry) override;
    CatalogueChange addEntry(const CatalogueEntry& entry) override;
    CatalogueChange deleteEntry(const CatalogueEntry& entry) override;
    CatalogueChange registerCopy(const CatalogueEntry& source, const QString& folder,
                                 const QDateTime& moment) override;
    CatalogueChange moveEntry(const CatalogueEntry& entry, const QString& folder) override;

    PgConnection& connection() { return m_db; }

private:
    // The change statements; each throws DbError when refused, or when it reached no
    // row although it should have.
    void DeleteEntryRow(const QString& keyword, const QString& name, const QString& ext,
                        const QString& path);
    void InsertCopy(const CatalogueEntry& entry);
    void UpdateEntryPath(const QString& keyword, const QString& name, const QString& ext,
                         const QString& oldFolder, const QString& newFolder);

    QString m_connection;
    PgConnection m_db;
};

} // namespace zedo
