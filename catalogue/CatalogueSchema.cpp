#include "catalogue/CatalogueSchema.h"

#include "core/Connection.h"

namespace zedo {

void createCatalogueSchema(Connection& connection) {
    // An entry is identified by Keyword, Path, Name and Ext together; no key is
    // enforced, as the program matches those four itself.
    connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Catalogue ("
                                   "Keyword TEXT, Name TEXT, Ext TEXT, Path TEXT, "
                                   "CreateDate TEXT, CreateTime TEXT, Comment TEXT, "
                                   "CodeNum INTEGER, SelCodeNum INTEGER, Type TEXT)"));
    connection.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS CatalogueEntry ON Catalogue (Keyword, Path, Name, Ext)"));
}

} // namespace zedo
