#pragma once

#include "catalogue/CatalogueStore.h"
#include "core/Connection.h"

#include <QString>
#include <memory>

namespace zedo {

class PostgresCatalogueStore;
class SqliteCatalogueStore;

// A catalogue named on the command line: the path of a local catalogue file or a
// connection string of a server. Opens it through the store the program would use
// and wraps a batch of changes in one transaction of that store.
class CatalogueTarget {
public:
    explicit CatalogueTarget(QString name);
    ~CatalogueTarget();
    CatalogueTarget(const CatalogueTarget&) = delete;
    CatalogueTarget& operator=(const CatalogueTarget&) = delete;

    bool isServer() const { return m_server; }
    // The file's path or the server's description, never a password.
    QString label() const;
    // True when both name the same file or the same connection string.
    bool sameAs(const CatalogueTarget& other) const;

    // Opens a catalogue that exists: a file with the table Catalogue or a server with
    // its table. Throws DbError with the reason.
    void open(bool writable);
    // open(true), but a local file that does not exist is created with the
    // catalogue's table first; returns true when it was.
    bool openOrCreate();

    CatalogueStore& store();
    qint64 count();

    void begin();
    void commit();
    void rollback() noexcept;

private:
    QString m_name;
    bool m_server;
    Connection m_file;
    std::unique_ptr<SqliteCatalogueStore> m_sqlite;
    std::unique_ptr<PostgresCatalogueStore> m_pg;
};

} // namespace zedo
