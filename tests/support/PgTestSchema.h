#pragma once

#include "catalogue/PgConnection.h"

#include <QString>

// A schema of its own on the test server that ZEDO_TEST_PG names, dropped at the
// end: tests run in parallel processes and never see each other's tables. Its
// connection string makes the schema the only one searched, so that the catalogue's
// plain table name "catalogue" lands there.
class PgTestSchema {
public:
    // The server's connection string, or empty when the variable is not set.
    static QString server();
    static inline const char* const NoServer =
        "ZEDO_TEST_PG is not set: no PostgreSQL server to test against "
        "(scripts/test starts one with scripts/pg-cluster)";

    // Creates the schema; with `withTable` also the catalogue table in it.
    explicit PgTestSchema(bool withTable = true);
    ~PgTestSchema();
    PgTestSchema(const PgTestSchema&) = delete;
    PgTestSchema& operator=(const PgTestSchema&) = delete;

    const QString& name() const { return m_name; }
    const QString& connection() const { return m_connection; }
    // A connection of the test's own, outside any store, to look at or disturb the server.
    zedo::PgConnection& admin() { return m_admin; }

private:
    QString m_name;
    QString m_connection;
    zedo::PgConnection m_admin;
};
