#include "catalogue/SqliteCatalogueStore.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"

#include <optional>

namespace zedo {

namespace {

// Every value is bound, so an apostrophe or a double quote in a folder name is
// plain data. The identity columns compare exactly, as the files themselves do.
// Entries are listed in the order they were made: the index on the identity would
// otherwise hand them out by folder.
const QString SelectEntriesSql = QStringLiteral("SELECT * FROM Catalogue\n"
                                                "WHERE Keyword = ?\n"
                                                " and TYPE = ?\n"
                                                "ORDER BY rowid");
const QString SelectAllEntriesSql = QStringLiteral("SELECT * FROM Catalogue ORDER BY rowid");
const QString SelectEntrySql = QStringLiteral(
    "SELECT * FROM Catalogue WHERE Keyword = ? and Path = ? and Name = ? and Ext = ?");
const QString InsertSql = QStringLiteral(
    "INSERT INTO Catalogue (Keyword, Name, Ext, Path, CreateDate, CreateTime, Comment, "
    "CodeNum, SelCodeNum, Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString UpdateEntrySql =
    QStringLiteral("UPDATE Catalogue SET CreateDate = ?, CreateTime = ?, Comment = ?, CodeNum = ?, "
                   "SelCodeNum = ?\n"
                   "WHERE Keyword = ? and Path = ? and Name = ? and Ext = ?");
const QString DeleteSql = QStringLiteral("DELETE FROM Catalogue \n"
                                         "WHERE Keyword = ? and Name = ? and Ext = ? and Path = ?");
const QString UpdatePathSql = QStringLiteral("UPDATE Catalogue SET Path = ?\n"
                                             "WHERE Keyword = ? and Name = ? and Ext = ? and "
                                             "Path = ?");

// Positions of the columns of "SELECT *", found by name so that a catalogue whose
// table was made with another column order reads the same.
struct Columns {
    explicit Columns(const Statement& st) {
        for (int i = 0; i < st.columnCount(); ++i) {
            const QString name = st.columnName(i);
            for (auto& [column, position] : positions) {
                if (name.compare(column, Qt::CaseInsensitive) == 0)
                    position = i;
            }
        }
    }
    CatalogueEntry entry(const Statement& st) const {
        CatalogueEntry e;
        QString* texts[] = {&e.Keyword,    &e.Name,       &e.Ext,    &e.Path,
                            &e.CreateDate, &e.CreateTime, &e.Comment};
        for (int i = 0; i < 7; ++i)
            *texts[i] = text(st, positions[i].second);
        e.CodeNum = qint32(integer(st, positions[7].second));
        e.SelCodeNum = qint32(integer(st, positions[8].second));
        e.Type = text(st, positions[9].second);
        return e;
    }

private:
    static QString text(const Statement& st, int i) { return i < 0 ? QString() : st.text(i); }
    static qint64 integer(const Statement& st, int i) { return i < 0 ? 0 : st.integer(i); }

    std::pair<QString, int> positions[10] = {
        {QStringLiteral("Keyword"), -1},    {QStringLiteral("Name"), -1},
        {QStringLiteral("Ext"), -1},        {QStringLiteral("Path"), -1},
        {QStringLiteral("CreateDate"), -1}, {QStringLiteral("CreateTime"), -1},
        {QStringLiteral("Comment"), -1},    {QStringLiteral("CodeNum"), -1},
        {QStringLiteral("SelCodeNum"), -1}, {QStringLiteral("Type"), -1},
    };
};

std::optional<CatalogueEntry> firstEntry(Statement& st) {
    if (!st.step())
        return std::nullopt;
    return Columns(st).entry(st);
}

// Texts are bound as text even when empty: an entry without an extension has Ext ''
// and must match it, which a NULL never would.
void bindTexts(Statement& st, std::initializer_list<QString> texts) {
    for (const QString& text : texts)
        st.bindText(text);
}

void bindEntry(Statement& st, const CatalogueEntry& e) {
    for (const QString* text :
         {&e.Keyword, &e.Name, &e.Ext, &e.Path, &e.CreateDate, &e.CreateTime, &e.Comment})
        st.bindText(*text);
    st.bindInt(e.CodeNum);
    st.bindInt(e.SelCodeNum);
    st.bindText(e.Type);
}

// The statements of one change; a refusal is returned as the change of `kind`.
template <typename F> CatalogueChange attempt(CatalogueChange::Kind kind, F statements) {
    try {
        statements();
    } catch (const DbError& error) {
        return CatalogueChange::refused(kind, error);
    }
    return CatalogueChange::made();
}

std::vector<CatalogueEntry> allRows(Statement& st) {
    std::vector<CatalogueEntry> entries;
    if (!st.step())
        return entries;
    const Columns columns(st);
    do {
        entries.push_back(columns.entry(st));
    } while (st.step());
    return entries;
}

// One change of the catalogue as a unit. On its own it is a write transaction taken
// at once, so that another program on the same file waits for it (the connection's
// busy timeout) instead of meeting it half way; inside a caller's transaction it is
// a savepoint. Whatever is not committed is rolled back.
class ChangeScope {
public:
    explicit ChangeScope(Connection& db) : m_db(db), m_own(!db.inTransaction()) {
        m_db.exec(m_own ? QStringLiteral("BEGIN IMMEDIATE")
                        : QStringLiteral("SAVEPOINT catalogue_change"));
    }
    ~ChangeScope() {
        if (m_done)
            return;
        try {
            m_db.exec(m_own ? QStringLiteral("ROLLBACK")
                            : QStringLiteral("ROLLBACK TO catalogue_change; "
                                             "RELEASE catalogue_change"));
        } catch (const DbError&) {
            // The connection is gone with what it held.
        }
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

    void commit() {
        m_db.exec(m_own ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE catalogue_change"));
        m_done = true;
    }

private:
    Connection& m_db;
    const bool m_own;
    bool m_done = false;
};

} // namespace

SqliteCatalogueStore::SqliteCatalogueStore(Connection& connection) : m_db(connection) {}

bool SqliteCatalogueStore::isOpen() const {
    return m_db.isOpen();
}

QString SqliteCatalogueStore::location() const {
    return m_db.path();
}

std::vector<CatalogueEntry> SqliteCatalogueStore::SelectEntries(const QString& keyword,
                                                                const QString& type) {
    Statement st(m_db, SelectEntriesSql);
    st.bindText(keyword);
    st.bindText(type);
    return allRows(st);
}

std::vector<CatalogueEntry> SqliteCatalogueStore::SelectAllEntries() {
    Statement st(m_db, SelectAllEntriesSql);
    return allRows(st);
}

std::optional<CatalogueEntry> SqliteCatalogueStore::SelectEntry(const QString& keyword,
                                                                const QString& path,
                                                                const QString& name,
                                                                const QString& ext) {
    Statement st(m_db, SelectEntrySql);
    bindTexts(st, {keyword, path, name, ext});
    return firstEntry(st);
}

void SqliteCatalogueStore::InsertEntry(const CatalogueEntry& entry) {
    Statement st(m_db, InsertSql);
    bindEntry(st, entry);
    st.execute();
}

void SqliteCatalogueStore::UpdateEntry(const CatalogueEntry& entry) {
    Statement st(m_db, UpdateEntrySql);
    st.bindText(entry.CreateDate);
    st.bindText(entry.CreateTime);
    st.bindText(entry.Comment);
    st.bindInt(entry.CodeNum);
    st.bindInt(entry.SelCodeNum);
    bindTexts(st, {entry.Keyword, entry.Path, entry.Name, entry.Ext});
    st.execute();
}

void SqliteCatalogueStore::DeleteEntryRow(const QString& keyword, const QString& name,
                                          const QString& ext, const QString& path) {
    Statement st(m_db, DeleteSql);
    bindTexts(st, {keyword, name, ext, path});
    st.execute();
}

void SqliteCatalogueStore::UpdateEntryPath(const QString& keyword, const QString& name,
                                           const QString& ext, const QString& oldFolder,
                                           const QString& newFolder) {
    Statement st(m_db, UpdatePathSql);
    bindTexts(st, {newFolder, keyword, name, ext, oldFolder});
    st.execute();
}

CatalogueChange SqliteCatalogueStore::registerEntry(const CatalogueEntry& entry) {
    using Kind = CatalogueChange::Kind;
    // The lookup and the change are one: another program saving the same list cannot
    // add it in between. A failing lookup reaches the command boundary, as ever.
    std::optional<ChangeScope> change;
    try {
        change.emplace(m_db);
    } catch (const DbError& error) {
        // A catalogue that cannot be written (read-only, or held too long by another
        // program): the lookup still tells which change failed.
        const bool exists =
            SelectEntry(entry.Keyword, entry.Path, entry.Name, entry.Ext).has_value();
        return CatalogueChange::refused(exists ? Kind::Update : Kind::Insert, error);
    }
    const bool exists = SelectEntry(entry.Keyword, entry.Path, entry.Name, entry.Ext).has_value();
    return attempt(exists ? Kind::Update : Kind::Insert, [&] {
        if (exists)
            UpdateEntry(entry);
        else
            InsertEntry(entry);
        change->commit();
    });
}

CatalogueChange SqliteCatalogueStore::addEntry(const CatalogueEntry& entry) {
    return attempt(CatalogueChange::Kind::Insert, [&] { InsertEntry(entry); });
}

CatalogueChange SqliteCatalogueStore::deleteEntry(const CatalogueEntry& entry) {
    return attempt(CatalogueChange::Kind::Delete,
                   [&] { DeleteEntryRow(entry.Keyword, entry.Name, entry.Ext, entry.Path); });
}

CatalogueChange SqliteCatalogueStore::registerCopy(const CatalogueEntry& source,
                                                   const QString& folder, const QDateTime& moment) {
    // The destination's entry is looked up like any entry; the file copied over
    // keeps the entry it had, as its comment and counts describe it.
    if (SelectEntry(source.Keyword, folder, source.Name, source.Ext))
        return CatalogueChange::made();
    return attempt(CatalogueChange::Kind::Insert,
                   [&] { InsertEntry(copyOf(source, folder, moment)); });
}

CatalogueChange SqliteCatalogueStore::moveEntry(const CatalogueEntry& entry,
                                                const QString& folder) {
    return attempt(CatalogueChange::Kind::Update, [&] {
        ChangeScope change(m_db);
        if (folder != entry.Path)
            DeleteEntryRow(entry.Keyword, entry.Name, entry.Ext, folder);
        UpdateEntryPath(entry.Keyword, entry.Name, entry.Ext, entry.Path, folder);
        change.commit();
    });
}

} // namespace zedo
