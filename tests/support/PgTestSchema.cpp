#include "support/PgTestSchema.h"

#include "catalogue/PostgresCatalogueStore.h"

#include <QCoreApplication>

namespace {

int schemasMade = 0;

// The option that sets the search path, in the form of the server string.
QString withSearchPath(const QString& server, const QString& schema) {
    if (server.startsWith(QLatin1String("postgres")) && server.contains(QLatin1String("://")))
        return server + (server.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
               QStringLiteral("options=-csearch_path%3D") + schema;
    return server + QStringLiteral(" options='-csearch_path=%1'").arg(schema);
}

} // namespace

QString PgTestSchema::server() {
    return qEnvironmentVariable("ZEDO_TEST_PG");
}

PgTestSchema::PgTestSchema(bool withTable) {
    // Digits only: a name made here is safe to write into the statement.
    m_name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++schemasMade);
    m_admin.open(server());
    m_admin.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name));
    m_admin.execute(QStringLiteral("CREATE SCHEMA %1").arg(m_name));
    m_connection = withSearchPath(server(), m_name);
    if (withTable) {
        zedo::PgConnection db;
        db.open(m_connection);
        zedo::PostgresCatalogueStore::createSchema(db);
    }
}

PgTestSchema::~PgTestSchema() {
    try {
        m_admin.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name));
    } catch (...) {
        // The server went away with it.
    }
}
