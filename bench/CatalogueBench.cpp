/*
 * Measures the catalogue with 10000 saved lists, in a local SQLite file and, when a server
 * connection string is given, in a PostgreSQL schema made for the run. measureCatalogue prints the
 * header and creates the stores. It then times registration on each store, and after that the
 * filling of the window's model from each, so the open steps read what the register steps wrote.
 * ServerSchema creates the schema and its catalogue tables and drops them when it is destroyed. A
 * failed registration, or a row count other than 10000 on reading back, throws Failure.
 */
#include "bench/CatalogueBench.h"

#include "bench/Scenario.h"
#include "catalogue/CatalogueEntriesModel.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/PgConnection.h"
#include "catalogue/PostgresCatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/Connection.h"
#include "core/DbError.h"

#include <QUuid>
#include <memory>

namespace zedo::bench {

namespace {

constexpr int Entries = 10000;
const QString Keyword = QStringLiteral("OKVED");

// Lists saved over a working day into fifty folders, each with a comment.
CatalogueEntry savedList(int i) {
    CatalogueEntry e;
    e.Keyword = Keyword;
    e.Path = QStringLiteral("/home/анна/списки/папка %1").arg(i % 50);
    e.Name = QStringLiteral("список %1").arg(i);
    e.Ext = QStringLiteral("lst");
    e.stamp(QDateTime(QDate(2026, 12, 13), QTime(8, 0)).addSecs(i));
    e.Comment = QStringLiteral("отбор поставщиков №%1").arg(i);
    e.CodeNum = 100 + i % 900;
    e.SelCodeNum = i % 37;
    e.Type = CatalogueEntry::ListType;
    return e;
}

// The connection string with the search path set to `schema`, in the string's own form.
QString withSchema(const QString& connection, const QString& schema) {
    if (connection.startsWith(QLatin1String("postgres"))) {
        const QChar separator = connection.contains(u'?') ? u'&' : u'?';
        return connection + separator + QStringLiteral("options=-csearch_path%3D") + schema;
    }
    return connection + QStringLiteral(" options=-csearch_path=") + schema;
}

// A schema of the run's own on the server, dropped with its catalogue at the end.
class ServerSchema {
public:
    // The prefix plus the first 16 hex digits of a random UUID (Id128 has no braces or dashes), so
    // two runs on one server get different schemas.
    explicit ServerSchema(const QString& server)
        : m_name(QStringLiteral("zedo_bench_") +
                 QUuid::createUuid().toString(QUuid::Id128).left(16)) {
        // The admin connection stays open for the drop in the destructor; the tables are made over
        // a second connection whose search path is the new schema.
        m_admin.open(server);
        m_admin.execute(QStringLiteral("CREATE SCHEMA ") + m_name);
        m_connection = withSchema(server, m_name);
        PgConnection db;
        db.open(m_connection);
        PostgresCatalogueStore::createSchema(db);
    }
    // A destructor must not throw, so a DbError from the drop ends here.
    ~ServerSchema() {
        try {
            m_admin.execute(QStringLiteral("DROP SCHEMA ") + m_name + QStringLiteral(" CASCADE"));
        } catch (const DbError&) {
            // The server went away: the cluster is a throw-away one.
        }
    }
    const QString& connection() const { return m_connection; }

private:
    QString m_name;
    QString m_connection;
    PgConnection m_admin;
};

void measureRegister(CatalogueStore& store, const QString& kind, Scenario& scenario) {
    // Failures are counted inside the timed body and checked only after the run, so the check is
    // never timed.
    int failed = 0;
    scenario.run(
        QStringLiteral("catalogue_register_%1_%2").arg(Entries).arg(kind),
        [&] {
            for (int i = 0; i < Entries; ++i)
                failed += store.registerEntry(savedList(i)) ? 0 : 1;
        },
        [&] {
            return QStringLiteral("%1 saves, a lookup and an insert each, %2")
                .arg(Entries)
                .arg(store.location());
        });
    if (failed > 0)
        throw Failure{
            QStringLiteral("%1: %2 entries not registered").arg(store.location()).arg(failed)};
}

// The window's model filled, and every cell read as the view does to size its columns.
void measureOpen(CatalogueStore& store, const QString& kind, Scenario& scenario) {
    CatalogueEntriesModel model;
    qsizetype characters = 0;
    scenario.run(
        QStringLiteral("catalogue_open_%1_%2").arg(Entries).arg(kind),
        [&] {
            // Each run fills the model again and reads every cell as text, counting its
            // characters.
            model.setEntries(store.SelectEntries(Keyword, CatalogueEntry::ListType));
            characters = 0;
            for (int row = 0; row < model.rowCount(); ++row) {
                for (int column = 0; column < model.columnCount(); ++column)
                    characters += model.data(model.index(row, column)).toString().size();
            }
        },
        [&] {
            return QStringLiteral("%1 rows, %2 characters of cells read")
                .arg(model.rowCount())
                .arg(characters);
        });
    // The read-back must find every registered list.
    if (model.rowCount() != Entries)
        throw Failure{QStringLiteral("%1: %2 entries read back of %3")
                          .arg(store.location())
                          .arg(model.rowCount())
                          .arg(Entries)};
}

} // namespace

void measureCatalogue(const QString& folder, const QString& server, Scenario& scenario) {
    // The lines here use 10000 as their N; the previous size is put back at the end.
    const int size = scenario.size;
    scenario.size = Entries;
    out() << "# catalogue: " << Entries << " lists saved one by one, then the window opened on them"
          << (server.isEmpty() ? QStringLiteral("; no server (--pg or ZEDO_TEST_PG): file only")
                               : QStringLiteral("; server ") + PgConnection::describe(server))
          << Qt::endl;
    out() << QString::asprintf("# %-26s %8s %10s %11s %12s %8s %10s %7s  %s", "scenario", "N",
                               "time_ms", "peak_rss_MB", "rss_after_MB", "cpu_ms", "bare_ms",
                               "ratio", "note")
          << Qt::endl;

    Connection file;
    file.open(folder + QStringLiteral("/Catalog.db"), Connection::Mode::Create);
    createCatalogueSchema(file);
    SqliteCatalogueStore local(file);
    // schema is declared before shared, so the store is destroyed first and the schema is dropped
    // after it.
    std::unique_ptr<ServerSchema> schema;
    std::unique_ptr<PostgresCatalogueStore> shared;
    if (!server.isEmpty()) {
        schema = std::make_unique<ServerSchema>(server);
        shared = std::make_unique<PostgresCatalogueStore>(schema->connection());
        shared->open();
    }

    // Both register steps come before both open steps, because the open steps read what the
    // register steps wrote.
    measureRegister(local, QStringLiteral("sqlite"), scenario);
    if (shared)
        measureRegister(*shared, QStringLiteral("pg"), scenario);
    measureOpen(local, QStringLiteral("sqlite"), scenario);
    if (shared)
        measureOpen(*shared, QStringLiteral("pg"), scenario);
    scenario.size = size;
}

} // namespace zedo::bench
