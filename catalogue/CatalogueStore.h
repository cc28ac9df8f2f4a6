#pragma once

#include "catalogue/CatalogueChange.h"
#include "catalogue/CatalogueEntry.h"

#include <optional>
#include <vector>

namespace zedo {

// The catalogue of saved lists and reports. The stores are the only place that
// knows where the catalogue lives and how its statements are spelt. A failing
// select throws DbError, which reaches the command boundary; a refused change is
// returned, and whoever asked for it tells the user.
class CatalogueStore {
public:
    virtual ~CatalogueStore();

    virtual bool isOpen() const = 0;
    // Where the catalogue lives, for messages ("Catalog.db" path or server name).
    virtual QString location() const = 0;

    // ---- Selects ---------------------------------------------------------------------
    // The entries of a classifier of one kind (ListType or ReportType), in the
    // database's order.
    virtual std::vector<CatalogueEntry> SelectEntries(const QString& keyword,
                                                      const QString& type) = 0;
    // Every entry of every classifier and kind, in the order they were made (for
    // copying a catalogue elsewhere).
    virtual std::vector<CatalogueEntry> SelectAllEntries() = 0;
    virtual std::optional<CatalogueEntry> SelectEntry(const QString& keyword, const QString& path,
                                                      const QString& name, const QString& ext) = 0;

    // ---- Changes -----------------------------------------------------------------------
    // Inserts the entry, or updates the one with the same identity (its date, time,
    // comment and counts): refused as an insert or an update accordingly.
    virtual CatalogueChange registerEntry(const CatalogueEntry& entry) = 0;
    // Inserts the entry as it is, never updating one (copying a catalogue, entering
    // the lists found in a folder): a server, which keys entries by their identity,
    // refuses one that another program entered meanwhile.
    virtual CatalogueChange addEntry(const CatalogueEntry& entry) = 0;
    virtual CatalogueChange deleteEntry(const CatalogueEntry& entry) = 0;
    // An entry for the copy in `folder` unless one exists there; the copy gets the
    // source's Keyword, Name, Ext, Comment, counts and Type and this moment's stamp.
    virtual CatalogueChange registerCopy(const CatalogueEntry& source, const QString& folder,
                                         const QDateTime& moment) = 0;
    // The entry takes `folder`; the moved file replaced any file of its name there,
    // and so does its entry.
    virtual CatalogueChange moveEntry(const CatalogueEntry& entry, const QString& folder) = 0;

protected:
    // The entry registerCopy adds.
    static CatalogueEntry copyOf(const CatalogueEntry& source, const QString& folder,
                                 const QDateTime& moment);
};

} // namespace zedo
