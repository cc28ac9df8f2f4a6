/*
 * Chooses the store from the server string. A blank string means the local SQLite file through the
 * shared connection. Anything else means a PostgreSQL store. Either way the caller gets a store,
 * plus a flag that says whether it opened.
 */
#include "catalogue/CatalogueConnector.h"

#include "catalogue/PostgresCatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/ClassifierDatabase.h"
#include "core/DbError.h"
#include "platform/Platform.h"

namespace zedo {

QString CatalogueConnector::serverMissingMessage(const QString& server, const QString& reason) {
    const QString heading = QStringLiteral("Каталог на сервере недоступен: %1").arg(server);
    // With no reason the message is the heading alone; otherwise the reason follows on a second
    // line.
    return reason.isEmpty() ? heading : heading + u'\n' + reason;
}

CatalogueConnector::Result CatalogueConnector::open(const QString& localPath, const QString& server,
                                                    Connection& local) {
    Result result;
    // Whitespace counts as blank, so "  " also picks the local file.
    if (server.trimmed().isEmpty()) {
        result.store = std::make_unique<SqliteCatalogueStore>(local);
        result.opened = OpenCatalogue(local, localPath);
        return result;
    }
    auto store = std::make_unique<PostgresCatalogueStore>(server.trimmed());
    try {
        store->open();
        result.opened = true;
    } catch (const DbError& e) {
        // The server is named as PgConnection::describe renders it, and the unopened store is
        // still returned.
        platform().error(serverMissingMessage(PgConnection::describe(server), e.message()));
    }
    result.store = std::move(store);
    return result;
}

} // namespace zedo
