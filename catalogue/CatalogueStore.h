#pragma once

#include "catalogue/CatalogueEntry.h"

#include <optional>
#include <vector>

namespace zedo {

// The catalogue of saved lists and reports. The statements are the only place that
// knows where the catalogue lives; the windows use the operations, which tell the
// user when a change statement fails and then go on as if it had succeeded. A
// failing select is not caught here: its DbError reaches the command boundary.
class CatalogueStore {
public:
    virtual ~CatalogueStore();

    virtual bool isOpen() const = 0;
    // Where the catalogue lives, for messages ("Catalog.db" path or server name).
    virtual QString location() const = 0;

    // ---- Statements: every one throws DbError when refused ------------------------
    // The entries of a classifier of one kind (ListType or ReportType), in the
    // database's order.
    virtual std::vector<CatalogueEntry> SelectEntries(const QString& keyword,
                                                      const QString& type) = 0;
    // Every entry of every classifier and kind, in the order they were made (for
    // copying a catalogue elsewhere).
    virtual std::vector<CatalogueEntry> SelectAllEntries() = 0;
    virtual std::optional<CatalogueEntry> SelectEntry(const QString& keyword, const QString& path,
                                                      const QString& name, const QString& ext) = 0;
    virtual void InsertEntry(const CatalogueEntry& entry) = 0;
    // CreateDate, CreateTime, Comment, CodeNum and SelCodeNum of the entry with the
    // same Keyword, Path, Name and Ext.
    virtual void UpdateEntry(const CatalogueEntry& entry) = 0;
    virtual void DeleteEntryRow(const QString& keyword, const QString& name, const QString& ext,
                                const QString& path) = 0;
    virtual std::optional<CatalogueEntry> SelectCopyTarget(const QString& keyword,
                                                           const QString& folder,
                                                           const QString& name,
                                                           const QString& ext) = 0;
    virtual void InsertCopy(const CatalogueEntry& entry) = 0;
    virtual void UpdateEntryPath(const QString& keyword, const QString& name, const QString& ext,
                                 const QString& oldFolder, const QString& newFolder) = 0;

    // ---- Operations --------------------------------------------------------------------
    // Inserts the entry, or updates the one with the same identity (its date, time,
    // comment and counts). False when the change statement failed (the user was told).
    virtual bool registerEntry(const CatalogueEntry& entry);
    // False when the statement failed (the user was told).
    virtual bool deleteEntry(const CatalogueEntry& entry);
    // An entry for the copy in `folder` unless one exists there; the copy gets the
    // source's Keyword, Name, Ext, Comment, counts and Type and this moment's stamp.
    virtual bool registerCopy(const CatalogueEntry& source, const QString& folder,
                              const QDateTime& moment);
    virtual bool moveEntry(const CatalogueEntry& entry, const QString& folder);

    static inline const QString InsertFailed =
        QStringLiteral("Добавить запись в каталог не удалось :(");
    static inline const QString UpdateFailed =
        QStringLiteral("Изменить запись в каталоге не удалось :(");
    static inline const QString DeleteFailed =
        QStringLiteral("Удалить запись из каталога не удалось :(");
};

} // namespace zedo
