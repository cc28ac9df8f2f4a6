/*
 * Opens a catalogue named either by a local file path or by a server connection string, through an
 * SQLite store over the local Connection or a PostgreSQL store. It then sends counting and
 * transaction control to whichever store was opened. The constructor fixes the file-or-server
 * choice once. open() or openOrCreate() must run before store(), count(), begin(), commit() or
 * rollback(), because those methods choose their branch by which store pointer is set.
 */
#include "tools/CatalogueTarget.h"

#include "catalogue/CatalogueSchema.h"
#include "catalogue/PgConnection.h"
#include "catalogue/PostgresCatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/DbError.h"
#include "core/Statement.h"

#include <QDir>
#include <QFileInfo>

namespace zedo {

namespace {

// canonicalFilePath() resolves links and is empty for a path that does not exist; the cleaned
// absolute path then stands in, so "x/../c.db" and "c.db" still compare equal before the file is
// made.
QString absoluteFile(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

CatalogueTarget::CatalogueTarget(QString name)
    // A file that exists is a file even when its path has a "=" in it.
    : m_name(std::move(name)),
      m_server(PgConnection::isConnectionString(m_name) && !QFileInfo::exists(m_name)) {}

CatalogueTarget::~CatalogueTarget() = default;

QString CatalogueTarget::label() const {
    return m_server ? PgConnection::describe(m_name) : m_name;
}

// A file never matches a server. Connection strings are compared as written, so the same server
// spelled two ways counts as two targets.
bool CatalogueTarget::sameAs(const CatalogueTarget& other) const {
    if (m_server != other.m_server)
        return false;
    return m_server ? m_name == other.m_name : absoluteFile(m_name) == absoluteFile(other.m_name);
}

void CatalogueTarget::open(bool writable) {
    if (m_server) {
        m_pg = std::make_unique<PostgresCatalogueStore>(m_name);
        m_pg->open();
        return;
    }
    // A missing file is not made here: only openOrCreate() may create one.
    if (!QFileInfo(m_name).isFile())
        throw DbError(QStringLiteral("нет такого файла"));
    m_file.open(m_name, writable ? Connection::Mode::ReadWrite : Connection::Mode::ReadOnly);
    // The connection is closed before throwing, so a file that is not a catalogue is not left open
    // in m_file.
    if (!m_file.tableExists(QStringLiteral("Catalogue"))) {
        m_file.close();
        throw DbError(QStringLiteral("не каталог (нет таблицы Catalogue)"));
    }
    m_sqlite = std::make_unique<SqliteCatalogueStore>(m_file);
}

bool CatalogueTarget::openOrCreate() {
    if (m_server || QFileInfo::exists(m_name)) {
        open(true);
        return false;
    }
    // Create mode makes the file, and the schema is written before the store is built on it, so
    // the store always sees the Catalogue table.
    m_file.open(m_name, Connection::Mode::Create);
    createCatalogueSchema(m_file);
    m_sqlite = std::make_unique<SqliteCatalogueStore>(m_file);
    return true;
}

CatalogueStore& CatalogueTarget::store() {
    if (m_pg)
        return *m_pg;
    return *m_sqlite;
}

qint64 CatalogueTarget::count() {
    if (m_pg) {
        const PgConnection::Rows rows =
            m_pg->connection().exec(QStringLiteral("SELECT count(*) FROM catalogue"));
        // An empty result counts as zero rows rather than an error.
        return rows.values.empty() ? 0 : rows.values.front().value(0).toLongLong();
    }
    Statement st(m_file, QStringLiteral("SELECT count(*) FROM Catalogue"));
    return st.step() ? st.integer(0) : 0;
}

void CatalogueTarget::begin() {
    if (m_pg)
        m_pg->connection().begin();
    else
        m_file.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void CatalogueTarget::commit() {
    if (m_pg)
        m_pg->connection().commit();
    else
        m_file.exec(QStringLiteral("COMMIT"));
}

void CatalogueTarget::rollback() noexcept {
    if (m_pg) {
        m_pg->connection().rollback();
        return;
    }
    try {
        m_file.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        // A failed COMMIT may have ended the transaction already.
    }
}

} // namespace zedo
