#include "catalogue/PostgresCatalogueStore.h"

#include "core/DbError.h"

namespace zedo {

namespace {

// The columns in the order of CatalogueEntry::fields().
const QString Columns = QStringLiteral(
    "keyword, name, ext, path, createdate, createtime, comment, codenum, selcodenum, type");

// The identity is the key: an entry can never be there twice, whoever saves it.
const QString CreateTableSql = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS catalogue ("
    "id bigserial PRIMARY KEY, keyword text NOT NULL, name text NOT NULL, ext text NOT NULL, "
    "path text NOT NULL, createdate text, createtime text, comment text, codenum integer, "
    "selcodenum integer, type text, UNIQUE (keyword, path, name, ext))");
// Two programs starting on an empty server at once create the table one after the
// other: IF NOT EXISTS alone does not stop both from trying.
const QString SchemaLockSql = QStringLiteral("SELECT pg_advisory_xact_lock($1)");
const QString SchemaLockKey = QStringLiteral("7306398251447912");
const QString TableExistsSql = QStringLiteral("SELECT to_regclass($1) IS NOT NULL");

const QString SelectEntriesSql = QStringLiteral("SELECT %1 FROM catalogue "
                                                "WHERE keyword = $1 AND type = $2 ORDER BY id")
                                     .arg(Columns);
const QString SelectAllEntriesSql =
    QStringLiteral("SELECT %1 FROM catalogue ORDER BY id").arg(Columns);
const QString SelectEntrySql =
    QStringLiteral("SELECT %1 FROM catalogue "
                   "WHERE keyword = $1 AND path = $2 AND name = $3 AND ext = $4 ORDER BY id")
        .arg(Columns);
const QString InsertSql = QStringLiteral("INSERT INTO catalogue (%1) "
                                         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)")
                              .arg(Columns);
// Whoever saves last is what the entry says.
const QString UpsertSql =
    InsertSql + QStringLiteral(" ON CONFLICT (keyword, path, name, ext) DO UPDATE SET "
                               "createdate = EXCLUDED.createdate, "
                               "createtime = EXCLUDED.createtime, comment = EXCLUDED.comment, "
                               "codenum = EXCLUDED.codenum, selcodenum = EXCLUDED.selcodenum");
// A copy onto a file that has an entry keeps that entry.
const QString InsertCopySql = InsertSql + QStringLiteral(" ON CONFLICT DO NOTHING");
const QString DeleteSql = QStringLiteral(
    "DELETE FROM catalogue WHERE keyword = $1 AND name = $2 AND ext = $3 AND path = $4");
const QString UpdatePathSql = QStringLiteral(
    "UPDATE catalogue SET path = $1 WHERE keyword = $2 AND name = $3 AND ext = $4 AND path = $5");

std::vector<CatalogueEntry> entries(const PgConnection::Rows& rows) {
    std::vector<CatalogueEntry> all;
    all.reserve(rows.values.size());
    for (const QStringList& row : rows.values)
        all.push_back(CatalogueEntry::fromFields(row));
    return all;
}

// Runs the statements of one transaction; on a refusal nothing of them stays and
// the change of `kind` is refused.
template <typename F>
CatalogueChange transaction(PgConnection& db, CatalogueChange::Kind kind, F statements) {
    try {
        db.transaction(statements);
    } catch (const DbError& error) {
        db.rollback();
        return CatalogueChange::refused(kind, error);
    }
    return CatalogueChange::made();
}

// A change that reached no row although it should have: a trigger or a rule on the
// server threw the row away. The caller's transaction is then undone.
void requireOneRow(qint64 changed) {
    if (changed != 1)
        throw DbError(
            QStringLiteral("Сервер не записал строку каталога (изменено строк: %1)").arg(changed));
}

} // namespace

PostgresCatalogueStore::PostgresCatalogueStore(QString connection)
    : m_connection(std::move(connection)) {}

void PostgresCatalogueStore::open() {
    m_db.open(m_connection);
    bool exists = false;
    try {
        exists = m_db.exec(TableExistsSql, {QStringLiteral("catalogue")}).values.at(0).at(0) ==
                 QLatin1String("t");
    } catch (const DbError&) {
        m_db.close();
        throw;
    }
    if (!exists) {
        m_db.close();
        throw DbError(QStringLiteral("На сервере (%1) нет таблицы каталога catalogue")
                          .arg(PgConnection::describe(m_connection)));
    }
}

void PostgresCatalogueStore::createSchema(PgConnection& connection) {
    try {
        connection.begin();
        connection.exec(SchemaLockSql, {SchemaLockKey});
        connection.execute(CreateTableSql);
        connection.commit();
    } catch (const DbError&) {
        connection.rollback();
        throw;
    }
}

bool PostgresCatalogueStore::isOpen() const {
    return m_db.isOpen();
}

QString PostgresCatalogueStore::location() const {
    return PgConnection::describe(m_connection);
}

std::vector<CatalogueEntry> PostgresCatalogueStore::SelectEntries(const QString& keyword,
                                                                  const QString& type) {
    return entries(m_db.exec(SelectEntriesSql, {keyword, type}));
}

std::vector<CatalogueEntry> PostgresCatalogueStore::SelectAllEntries() {
    return entries(m_db.exec(SelectAllEntriesSql));
}

std::optional<CatalogueEntry> PostgresCatalogueStore::SelectEntry(const QString& keyword,
                                                                  const QString& path,
                                                                  const QString& name,
                                                                  const QString& ext) {
    const auto rows = m_db.exec(SelectEntrySql, {keyword, path, name, ext});
    if (rows.values.empty())
        return std::nullopt;
    return CatalogueEntry::fromFields(rows.values.front());
}

void PostgresCatalogueStore::DeleteEntryRow(const QString& keyword, const QString& name,
                                            const QString& ext, const QString& path) {
    m_db.execute(DeleteSql, {keyword, name, ext, path});
}

void PostgresCatalogueStore::InsertCopy(const CatalogueEntry& entry) {
    // No row is also what an entry already there gives; the lookup in the same
    // transaction tells that from a row thrown away.
    m_db.transaction([&] {
        if (m_db.execute(InsertCopySql, entry.fields()) == 0 &&
            !SelectEntry(entry.Keyword, entry.Path, entry.Name, entry.Ext))
            requireOneRow(0);
    });
}

void PostgresCatalogueStore::UpdateEntryPath(const QString& keyword, const QString& name,
                                             const QString& ext, const QString& oldFolder,
                                             const QString& newFolder) {
    requireOneRow(m_db.execute(UpdatePathSql, {newFolder, keyword, name, ext, oldFolder}));
}

CatalogueChange PostgresCatalogueStore::registerEntry(const CatalogueEntry& entry) {
    // Whether the entry was there only chooses the kind, as in the local catalogue;
    // a failing lookup is not the user's business and reaches the command boundary.
    // A connection found lost at the start leaves that unknown: the entry counts as new.
    bool begun = false;
    std::optional<bool> existed;
    try {
        m_db.transaction([&] {
            begun = true;
            existed.reset();
            existed = SelectEntry(entry.Keyword, entry.Path, entry.Name, entry.Ext).has_value();
            requireOneRow(m_db.execute(UpsertSql, entry.fields()));
        });
    } catch (const DbError& error) {
        m_db.rollback();
        // A closed catalogue refuses the lookup like any select.
        if (!existed && (begun || !m_db.isOpen()))
            throw;
        return CatalogueChange::refused(existed.value_or(false) ? CatalogueChange::Kind::Update
                                                                : CatalogueChange::Kind::Insert,
                                        error);
    }
    return CatalogueChange::made();
}

CatalogueChange PostgresCatalogueStore::addEntry(const CatalogueEntry& entry) {
    return transaction(m_db, CatalogueChange::Kind::Insert,
                       [&] { requireOneRow(m_db.execute(InsertSql, entry.fields())); });
}

CatalogueChange PostgresCatalogueStore::deleteEntry(const CatalogueEntry& entry) {
    return transaction(m_db, CatalogueChange::Kind::Delete,
                       [&] { DeleteEntryRow(entry.Keyword, entry.Name, entry.Ext, entry.Path); });
}

CatalogueChange PostgresCatalogueStore::registerCopy(const CatalogueEntry& source,
                                                     const QString& folder,
                                                     const QDateTime& moment) {
    // The file copied over keeps the entry it had: its comment and counts describe it.
    if (SelectEntry(source.Keyword, folder, source.Name, source.Ext))
        return CatalogueChange::made();
    const CatalogueEntry copy = copyOf(source, folder, moment);
    return transaction(m_db, CatalogueChange::Kind::Insert, [&] { InsertCopy(copy); });
}

CatalogueChange PostgresCatalogueStore::moveEntry(const CatalogueEntry& entry,
                                                  const QString& folder) {
    // The moved file replaced any file of its name there: so does its entry.
    return transaction(m_db, CatalogueChange::Kind::Update, [&] {
        if (folder != entry.Path)
            DeleteEntryRow(entry.Keyword, entry.Name, entry.Ext, folder);
        UpdateEntryPath(entry.Keyword, entry.Name, entry.Ext, entry.Path, folder);
    });
}

} // namespace zedo
