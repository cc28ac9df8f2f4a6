/*
 * Holds the helper, shared by the stores, that builds the entry registerCopy records for a copied
 * file.
 */
#include "catalogue/CatalogueStore.h"

namespace zedo {

CatalogueStore::~CatalogueStore() = default;

CatalogueEntry CatalogueStore::copyOf(const CatalogueEntry& source, const QString& folder,
                                      const QDateTime& moment) {
    CatalogueEntry copy;
    copy.Keyword = source.Keyword;
    copy.Name = source.Name;
    copy.Ext = source.Ext;
    // Only the folder and the stamp differ from the source.
    copy.Path = folder;
    copy.Comment = source.Comment;
    copy.CodeNum = source.CodeNum;
    copy.SelCodeNum = source.SelCodeNum;
    copy.Type = source.Type;
    copy.stamp(moment);
    return copy;
}

} // namespace zedo
