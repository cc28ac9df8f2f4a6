#include "catalogue/CatalogueStore.h"

#include "core/DbError.h"
#include "platform/Platform.h"

namespace zedo {

namespace {

// Runs one change statement; a refusal is told to the user, who then goes on.
template <typename F> bool change(F statement, const QString& failure) {
    try {
        statement();
    } catch (const DbError&) {
        platform().error(failure);
        return false;
    }
    return true;
}

} // namespace

CatalogueStore::~CatalogueStore() = default;

bool CatalogueStore::registerEntry(const CatalogueEntry& entry) {
    // A failing select is not the user's business here: it reaches the command boundary.
    const bool exists = SelectEntry(entry.Keyword, entry.Path, entry.Name, entry.Ext).has_value();
    if (exists)
        return change([&] { UpdateEntry(entry); }, UpdateFailed);
    return change([&] { InsertEntry(entry); }, InsertFailed);
}

bool CatalogueStore::deleteEntry(const CatalogueEntry& entry) {
    return change([&] { DeleteEntryRow(entry.Keyword, entry.Name, entry.Ext, entry.Path); },
                  DeleteFailed);
}

bool CatalogueStore::registerCopy(const CatalogueEntry& source, const QString& folder,
                                  const QDateTime& moment) {
    // The file copied over keeps the entry it had: its comment and counts describe it.
    if (SelectCopyTarget(source.Keyword, folder, source.Name, source.Ext))
        return true;
    CatalogueEntry copy;
    copy.Keyword = source.Keyword;
    copy.Name = source.Name;
    copy.Ext = source.Ext;
    copy.Path = folder;
    copy.Comment = source.Comment;
    copy.CodeNum = source.CodeNum;
    copy.SelCodeNum = source.SelCodeNum;
    copy.Type = source.Type;
    copy.stamp(moment);
    return change([&] { InsertCopy(copy); }, InsertFailed);
}

bool CatalogueStore::moveEntry(const CatalogueEntry& entry, const QString& folder) {
    return change(
        [&] { UpdateEntryPath(entry.Keyword, entry.Name, entry.Ext, entry.Path, folder); },
        UpdateFailed);
}

} // namespace zedo
