#pragma once

#include <QString>
#include <memory>

namespace zedo {

class CatalogueStore;
class Connection;

// Opens the catalogue the settings name: the local file, or the team's catalogue
// on a PostgreSQL server when a connection string is given.
class CatalogueConnector {
public:
    struct Result {
        // Always a store: one that did not open fails its statements with their own
        // messages, as the save commands stay available.
        std::unique_ptr<CatalogueStore> store;
        bool opened = false;
    };

    // On failure the user is told "База данных Catalog.mdb не найдена", for a server
    // that it does not answer, with its name and the reason (never the password).
    static Result open(const QString& localPath, const QString& server, Connection& local);

    static QString serverMissingMessage(const QString& server, const QString& reason);
};

} // namespace zedo
