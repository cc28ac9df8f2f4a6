/*
 * Runs one set of catalogue cases against two stores, a fresh SQLite file and a PostgreSQL test
 * schema, through one parameterised fixture whose store() hands each case whichever engine SetUp
 * built. Cases build entries with entry(), register, copy, move and delete them, and compare the
 * sorted field lists of what the store selects back. Failure cases make the database refuse
 * changes, by a read-only session, triggers, a renamed table or a closed connection. They check
 * that changes come back as refused CatalogueChange values of the right kind, while failing
 * selects throw DbError. A last case holds a write transaction on a second SQLite connection to
 * check that each change waits for it and reports the wait.
 */
#include "catalogue/CatalogueSchema.h"
#include "catalogue/PostgresCatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "support/FakePlatform.h"
#include "support/PgTestSchema.h"

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zedo;

namespace {

// Shorthands for the two entry kinds and for the classifier keyword that every entry built by
// entry() carries unless a case changes it.
const QString List = CatalogueEntry::ListType;
const QString Report = CatalogueEntry::ReportType;
const QString Okved = QStringLiteral("OKVED");

// Builds a complete entry whose extension follows its kind, "lst" for a list and "rtf" for
// anything else, so that two calls with the same arguments give equal fields().
CatalogueEntry entry(const QString& path, const QString& name, const QString& type = List,
                     const QString& comment = QStringLiteral("список"), qint32 codes = 3,
                     qint32 marked = 1) {
    CatalogueEntry e;
    e.Keyword = Okved;
    e.Path = path;
    e.Name = name;
    e.Ext = type == List ? QStringLiteral("lst") : QStringLiteral("rtf");
    e.Comment = comment;
    e.CodeNum = codes;
    e.SelCodeNum = marked;
    e.Type = type;
    // A fixed moment, so that an entry rebuilt later in a case compares equal to the one
    // registered before.
    e.stamp(QDateTime(QDate(2024, 2, 1), QTime(9, 5, 7)));
    return e;
}

// Sorted: the catalogue gives its rows in the database's order, which is no promise.
std::vector<QStringList> rows(const std::vector<CatalogueEntry>& entries) {
    std::vector<QStringList> all;
    for (const CatalogueEntry& e : entries)
        all.push_back(e.fields()); // every column, to show which one differs
    // QStringList orders lexicographically, column by column, so the same set of entries gives the
    // same vector whatever order the database returned them in.
    std::sort(all.begin(), all.end());
    return all;
}

// Chooses which store backs one instance of each parameterised case.
enum class Engine { Sqlite, Postgres };

// Every case runs against the local file and against a PostgreSQL server: the
// windows use either through the same operations, with the same results and messages.
class CatalogueStoreTest : public ::testing::TestWithParam<Engine> {
protected:
    // SQLite gets a new file in the temporary folder with the schema created on it. PostgreSQL
    // gets a schema of its own, with the store opened on that schema's connection.
    void SetUp() override {
        if (GetParam() == Engine::Sqlite) {
            db.open(path(), Connection::Mode::Create);
            createCatalogueSchema(db);
            sqlite = std::make_unique<SqliteCatalogueStore>(db);
            return;
        }
        // With no server configured, the Postgres instance of each case is skipped rather than
        // failed; sqlite, schema and pg then all stay null.
        if (PgTestSchema::server().isEmpty())
            GTEST_SKIP() << PgTestSchema::NoServer;
        schema = std::make_unique<PgTestSchema>();
        pg = std::make_unique<PostgresCatalogueStore>(schema->connection());
        pg->open();
    }
    QString path() const { return dir.path() + QStringLiteral("/Catalog.db"); }
    // pg is set only on the PostgreSQL path, so its presence picks the engine; on the SQLite path
    // SetUp always sets sqlite.
    CatalogueStore& store() {
        if (pg)
            return *pg;
        return *sqlite;
    }
    // The classifier's entries of one kind, sorted so that they can be compared with rows() of the
    // expected entries.
    std::vector<QStringList> listed(const QString& type = List) {
        return rows(store().SelectEntries(Okved, type));
    }
    // Statements of the test's own on the catalogue's connection.
    void sql(const QString& statement) {
        if (pg)
            pg->connection().execute(statement);
        else
            db.exec(statement);
    }
    // As if the catalogue had failed to open.
    void closeCatalogue() {
        if (pg)
            pg->connection().close();
        else
            db.close();
    }
    // SQLite reopens the same file read-write rather than with Create, so the rows written before
    // the close are still there to be checked.
    void reopenCatalogue() {
        if (pg)
            pg->open();
        else
            db.open(path(), Connection::Mode::ReadWrite);
    }
    // The location that store().location() is expected to report: the server as the connection
    // describes it, or the SQLite file's path.
    QString location() const { return pg ? PgConnection::describe(schema->connection()) : path(); }

    // Declared before db, so the connection is destroyed before the temporary folder holding its
    // file is removed.
    QTemporaryDir dir;
    Connection db;
    std::unique_ptr<SqliteCatalogueStore> sqlite;
    std::unique_ptr<PgTestSchema> schema;
    std::unique_ptr<PostgresCatalogueStore> pg;
    // Collects what the code would show or report; successful operations are expected to leave its
    // errors empty.
    FakePlatform fake;
};

// Names each instantiated case by its engine rather than by the parameter's index.
std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

// For the test's name as ctest shows it.
void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::Sqlite ? "Sqlite" : "Postgres");
}

} // namespace

TEST(CatalogueEntryTest, EntryNamesAndStamps) {
    // Each name splits into parts that make the same name again.
    const struct {
        const char* full;
        const char* path;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/home/u/Списки/лес.lst", "/home/u/Списки", "лес", "lst"},
        {"/data/v1.2/list.old.lst", "/data/v1.2", "list.old", "lst"},
        {"/data/v1.2/list", "/data/v1.2", "list", ""},
        {"/data/.lst", "/data", "", "lst"},
        {"/list.lst", "", "list", "lst"},
    };
    // Each case must split into the expected path, name and extension, and then join back into the
    // full name it came from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        const CatalogueEntry e = CatalogueEntry::fromFileName(QString::fromUtf8(c.full));
        EXPECT_EQ(e.Path, QString::fromUtf8(c.path));
        EXPECT_EQ(e.Name, QString::fromUtf8(c.name));
        EXPECT_EQ(e.Ext, QString::fromUtf8(c.ext));
        EXPECT_EQ(e.fullFileName(), QString::fromUtf8(c.full));
    }
    // A Path of "/" must not give a doubled slash: it joins to "/a.lst", just as "/list.lst" above
    // splits into an empty Path.
    CatalogueEntry root;
    root.Path = QStringLiteral("/");
    root.Name = QStringLiteral("a");
    root.Ext = QStringLiteral("lst");
    EXPECT_EQ(root.fullFileName(), QStringLiteral("/a.lst"));

    // The date is stamped as day.month.year with zero padding, and the time with the hour unpadded
    // but minutes and seconds padded: 7:04:09, while timeText gives 23:59:00 for an hour of two
    // digits.
    root.stamp(QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9)));
    EXPECT_EQ(root.CreateDate, QStringLiteral("05.03.2024"));
    EXPECT_EQ(root.CreateTime, QStringLiteral("7:04:09"));
    EXPECT_EQ(CatalogueEntry::timeText(QTime(23, 59, 0)), QStringLiteral("23:59:00"));
}

TEST_P(CatalogueStoreTest, RegisteringTheSameFileAgainUpdatesItsOneEntry) {
    // Folders quoting characters would break, and names differing only by letter case:
    // every one its own entry, each found again by its exact identity.
    const QStringList folders = {"/data/lists",      "/data/John's lists",
                                 "/data/\"quoted\"", "/data/'; DROP TABLE Catalogue; --",
                                 "/data/Списки",     "/data/СПИСКИ"};
    // Two entries per folder, whose names differ only by letter case.
    for (const QString& folder : folders) {
        ASSERT_TRUE(store().registerEntry(entry(folder, QStringLiteral("лес"))));
        ASSERT_TRUE(store().registerEntry(entry(folder, QStringLiteral("ЛЕС"))));
    }
    // Twelve rows for six folders: neither quoting in a folder nor a change of case merged two
    // entries into one.
    ASSERT_EQ(listed().size(), std::size_t(2 * folders.size()));

    // A second registration of the lowercase name, with a new comment, new counts and a new stamp,
    // must overwrite every column of that one entry.
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        CatalogueEntry again =
            entry(folder, QStringLiteral("лес"), List, QStringLiteral("второй раз"), 10, 4);
        again.stamp(QDateTime(QDate(2024, 12, 31), QTime(18, 0, 1)));
        ASSERT_TRUE(store().registerEntry(again));
        const auto found =
            store().SelectEntry(Okved, folder, QStringLiteral("лес"), QStringLiteral("lst"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->fields(), again.fields());
        // Its namesake in capitals is untouched.
        const auto other =
            store().SelectEntry(Okved, folder, QStringLiteral("ЛЕС"), QStringLiteral("lst"));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->fields(), entry(folder, QStringLiteral("ЛЕС")).fields());
    }
    // Still twelve rows: each second registration updated an entry and added none.
    EXPECT_EQ(listed().size(), std::size_t(2 * folders.size()));
    EXPECT_TRUE(fake.errors.isEmpty());
}

TEST_P(CatalogueStoreTest, EachCatalogueListsOnlyItsClassifierAndKind) {
    const CatalogueEntry list1 = entry(QStringLiteral("/a"), QStringLiteral("one"));
    const CatalogueEntry report = entry(QStringLiteral("/a"), QStringLiteral("one"), Report);
    CatalogueEntry otherClassifier = entry(QStringLiteral("/a"), QStringLiteral("one"));
    otherClassifier.Keyword = QStringLiteral("OKP");
    const CatalogueEntry list2 = entry(QStringLiteral("/b"), QStringLiteral("two"));
    for (const CatalogueEntry& e : {list1, report, otherClassifier, list2})
        ASSERT_TRUE(store().registerEntry(e));

    EXPECT_EQ(listed(List), rows({list1, list2}));
    EXPECT_EQ(listed(Report), rows({report}));
    EXPECT_EQ(rows(store().SelectEntries(QStringLiteral("OKP"), List)), rows({otherClassifier}));
    // The keyword is matched by case, so a lowercase classifier name finds nothing.
    EXPECT_TRUE(store().SelectEntries(QStringLiteral("okved"), List).empty());

    // Deleting the list entry leaves the report of the same folder and name in place.
    ASSERT_TRUE(store().deleteEntry(list1));
    EXPECT_EQ(listed(List), rows({list2}));
    EXPECT_EQ(listed(Report), rows({report}));
}

TEST_P(CatalogueStoreTest, CopyAddsAnEntryOnlyWhereNoneIsAndMoveChangesThePath) {
    const CatalogueEntry source =
        entry(QStringLiteral("/src"), QStringLiteral("лес"), List, QStringLiteral("лесные"), 7, 2);
    const CatalogueEntry existing = entry(QStringLiteral("/it's \"here\""), QStringLiteral("лес"),
                                          List, QStringLiteral("прежний"), 1, 0);
    ASSERT_TRUE(store().registerEntry(source));
    ASSERT_TRUE(store().registerEntry(existing));
    const QDateTime moment(QDate(2025, 1, 2), QTime(13, 14, 15));

    // A copy into a folder already holding an entry of that name is accepted but leaves that entry
    // as it was, with no second row.
    ASSERT_TRUE(store().registerCopy(source, existing.Path, moment));
    EXPECT_EQ(listed(), rows({source, existing}));

    const QString folder = QStringLiteral("/Д'Артаньян");
    // A copy into a new folder adds an entry with the source's fields, the new folder and the
    // moment given as its stamp.
    ASSERT_TRUE(store().registerCopy(source, folder, moment));
    CatalogueEntry copy = source;
    copy.Path = folder;
    copy.stamp(moment);
    EXPECT_EQ(listed(), rows({source, existing, copy}));

    // Moving takes the entry with it; the others of that name stay where they are.
    ASSERT_TRUE(store().moveEntry(copy, QStringLiteral("/new \"place\"")));
    // The expected entry keeps its fields and its stamp; only its folder changes.
    copy.Path = QStringLiteral("/new \"place\"");
    EXPECT_EQ(listed(), rows({source, existing, copy}));
    EXPECT_TRUE(fake.errors.isEmpty());
}

// For each way of refusing changes, every change operation must come back refused, with the kind
// it attempted and no text shown, and the catalogue must be unchanged once the refusal is undone.
TEST_P(CatalogueStoreTest, AFailingChangeIsReturnedAsTheChangeRefused) {
    const CatalogueEntry saved = entry(QStringLiteral("/a"), QStringLiteral("saved"));
    const CatalogueEntry fresh = entry(QStringLiteral("/a"), QStringLiteral("fresh"));
    ASSERT_TRUE(store().registerEntry(saved));
    const auto before = listed();

    // The kind each operation reports: a new registration and a copy are inserts, a repeated
    // registration and a move are updates, and a deletion is a delete.
    const struct {
        const char* what;
        std::function<CatalogueChange()> run;
        CatalogueChange::Kind kind;
    } operations[] = {
        {"register new", [&] { return store().registerEntry(fresh); },
         CatalogueChange::Kind::Insert},
        {"register again", [&] { return store().registerEntry(saved); },
         CatalogueChange::Kind::Update},
        {"delete", [&] { return store().deleteEntry(saved); }, CatalogueChange::Kind::Delete},
        {"copy", [&] { return store().registerCopy(saved, QStringLiteral("/b"), {}); },
         CatalogueChange::Kind::Insert},
        {"move", [&] { return store().moveEntry(saved, QStringLiteral("/b")); },
         CatalogueChange::Kind::Update},
    };
    // Each refusal comes with a restore, so that the next refusal and the final check start from a
    // catalogue that accepts changes.
    const struct {
        const char* what;
        std::function<void()> refuse;
        std::function<void()> restore;
    } refusals[] = {
        {"catalogue opened read-only",
         [&] {
             // On PostgreSQL the session setting makes later transactions read-only; on SQLite the
             // connection is reopened read-only on the same file.
             if (pg)
                 sql(QStringLiteral("SET default_transaction_read_only = on"));
             else
                 db.open(path(), Connection::Mode::ReadOnly);
         },
         [&] {
             if (pg)
                 sql(QStringLiteral("SET default_transaction_read_only = off"));
             else
                 db.open(path(), Connection::Mode::ReadWrite);
         }},
        {"a trigger refuses every change",
         [&] {
             if (pg) {
                 // Per statement: it fires even when no row matches.
                 sql(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql "
                                    "AS $$BEGIN RAISE EXCEPTION 'refused'; END$$"));
                 sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT OR UPDATE OR DELETE ON "
                                    "catalogue FOR EACH STATEMENT EXECUTE FUNCTION refuse()"));
                 return;
             }
             // On SQLite a trigger serves one kind of change, so three are created, one each for
             // insert, update and delete.
             for (const char* change : {"INSERT", "UPDATE", "DELETE"})
                 db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON Catalogue "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(QLatin1String(change)));
         },
         [&] {
             if (pg) {
                 sql(QStringLiteral("DROP TRIGGER refuse ON catalogue"));
                 return;
             }
             for (const char* change : {"INSERT", "UPDATE", "DELETE"})
                 db.exec(QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(change)));
         }},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        r.refuse();
        for (const auto& op : operations) {
            SCOPED_TRACE(op.what);
            // Cleared before each operation, so a failure is tied to the operation that caused it.
            fake.errors.clear();
            const CatalogueChange change = op.run();
            ASSERT_FALSE(change);
            EXPECT_EQ(change.kind(), op.kind);
            EXPECT_TRUE(fake.allTexts().isEmpty()); // the windows tell it
        }
        r.restore();
        // A refused change must leave no trace: the list equals the one taken before any refusal.
        EXPECT_EQ(listed(), before);
    }
}

TEST_P(CatalogueStoreTest, AFailingSelectIsNotCaught) {
    const CatalogueEntry saved = entry(QStringLiteral("/a"), QStringLiteral("saved"));
    ASSERT_TRUE(store().registerEntry(saved));

    using Refusals = std::vector<std::optional<CatalogueChange::Kind>>;
    // What deleting and moving the entry were refused as.
    const auto refusals = [&] {
        Refusals kinds;
        for (const CatalogueChange& c :
             {store().deleteEntry(saved), store().moveEntry(saved, QStringLiteral("/b"))})
            kinds.push_back(c ? std::nullopt : std::optional(c.kind()));
        return kinds;
    };
    // With the table renamed, every statement on Catalogue fails. Registering, copying and
    // selecting throw DbError, while deleting and moving come back as refused changes.
    sql(QStringLiteral("ALTER TABLE Catalogue RENAME TO Gone"));
    EXPECT_THROW(store().registerEntry(saved), DbError);
    EXPECT_THROW(store().registerCopy(saved, QStringLiteral("/b"), {}), DbError);
    EXPECT_THROW(store().SelectEntries(Okved, List), DbError);
    // The changes fail too, and say which.
    EXPECT_EQ(refusals(), Refusals({CatalogueChange::Kind::Delete, CatalogueChange::Kind::Update}));
    // The table gets its name back before the next part, so the closed connection is the only
    // thing left failing.
    sql(QStringLiteral("ALTER TABLE Gone RENAME TO Catalogue"));

    // A catalogue that failed to open: every statement is refused the same way.
    closeCatalogue();
    EXPECT_FALSE(store().isOpen());
    EXPECT_THROW(store().registerEntry(saved), DbError);
    EXPECT_THROW(store().SelectEntries(Okved, List), DbError);
    EXPECT_EQ(refusals(), Refusals({CatalogueChange::Kind::Delete, CatalogueChange::Kind::Update}));

    // Once reopened, the store reports the expected location, and the entry saved at the start
    // survived both failures.
    reopenCatalogue();
    EXPECT_EQ(store().location(), location());
    EXPECT_EQ(listed(), rows({saved}));
}

TEST_P(CatalogueStoreTest, MovingOntoAnEntryLeavesOnlyTheMovedOne) {
    const CatalogueEntry moved =
        entry(QStringLiteral("/a"), QStringLiteral("лес"), List, QStringLiteral("новый"), 9, 9);
    const CatalogueEntry replaced =
        entry(QStringLiteral("/b"), QStringLiteral("лес"), List, QStringLiteral("старый"), 1, 1);
    const CatalogueEntry neighbour = entry(QStringLiteral("/b"), QStringLiteral("поле"));
    const CatalogueEntry report = entry(QStringLiteral("/b"), QStringLiteral("лес"), Report);
    for (const CatalogueEntry& e : {moved, replaced, neighbour, report})
        ASSERT_TRUE(store().registerEntry(e));

    // The file moved there replaced the file of its name: its entry replaces that one.
    ASSERT_TRUE(store().moveEntry(moved, replaced.Path));
    CatalogueEntry there = moved;
    there.Path = replaced.Path;
    // The entry that was replaced is gone, and the other name in the target folder stays.
    EXPECT_EQ(listed(), rows({there, neighbour}));
    // The report of the same folder and name is a different kind and is not replaced.
    EXPECT_EQ(listed(Report), rows({report}));

    // Moving into its own folder leaves it where it is.
    ASSERT_TRUE(store().moveEntry(there, there.Path));
    EXPECT_EQ(listed(), rows({there, neighbour}));
    // SelectAllEntries spans both kinds.
    EXPECT_EQ(rows(store().SelectAllEntries()), rows({there, neighbour, report}));
    EXPECT_TRUE(fake.errors.isEmpty());
}

TEST_P(CatalogueStoreTest, EveryEntryInCreationOrderAndASecondSaveKeepsItsPlace) {
    const CatalogueEntry first = entry(QStringLiteral("/b"), QStringLiteral("первый"));
    const CatalogueEntry report = entry(QStringLiteral("/a"), QStringLiteral("отчёт"), Report);
    CatalogueEntry other = entry(QStringLiteral("/a"), QStringLiteral("другой"));
    other.Keyword = QStringLiteral("OKP");
    for (const CatalogueEntry& e : {first, report, other})
        ASSERT_TRUE(store().registerEntry(e));

    // Saved again later: one entry, holding the later save, where the first one was.
    CatalogueEntry later = first;
    later.Comment = QStringLiteral("позже");
    later.CodeNum = 20;
    later.SelCodeNum = 5;
    later.stamp(QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10)));
    ASSERT_TRUE(store().registerEntry(later));

    std::vector<QStringList> all;
    for (const CatalogueEntry& e : store().SelectAllEntries())
        all.push_back(e.fields());
    // Compared unsorted: SelectAllEntries gives creation order, and the later save of the first
    // entry keeps its place at the front.
    EXPECT_EQ(all, std::vector<QStringList>({later.fields(), report.fields(), other.fields()}));
    EXPECT_TRUE(fake.errors.isEmpty());
}

// Another program writing the catalogue file: a save, a deletion and a move each wait
// for it, the connection telling when the wait begins and when it is over, and each
// goes through once the other program is done.
TEST(CatalogueFileTest, AChangeWaitsForAnotherProgramsWriteAndSaysSo) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Catalog.db"));
    Connection db;
    db.open(file, Connection::Mode::Create);
    createCatalogueSchema(db);
    SqliteCatalogueStore store(db);
    const CatalogueEntry saved = entry(QStringLiteral("/a"), QStringLiteral("список"));
    // Run in order, each change leaves the next something to act on: register at /a, move to /b,
    // delete at /b, so the catalogue ends empty.
    const std::function<CatalogueChange()> changes[] = {
        [&] { return store.registerEntry(saved); },
        [&] { return store.moveEntry(saved, QStringLiteral("/b")); },
        [&] { return store.deleteEntry(entry(QStringLiteral("/b"), QStringLiteral("список"))); },
    };
    for (const auto& change : changes) {
        std::promise<void> holding;
        std::promise<void> done;
        // A second connection takes the write lock with BEGIN IMMEDIATE, signals that it holds it,
        // and commits only once released.
        std::thread other([&] {
            Connection writer;
            writer.open(file, Connection::Mode::ReadWrite);
            writer.exec(QStringLiteral("BEGIN IMMEDIATE"));
            holding.set_value();
            done.get_future().wait();
            writer.exec(QStringLiteral("COMMIT"));
        });
        // Waiting here makes sure the lock is already held when the change starts.
        holding.get_future().wait();
        // The other program finishes as soon as the change is seen waiting for it.
        std::vector<bool> told;
        // The notice gets true when the wait begins and false when it ends; on true it releases
        // the other connection, so the change can go through.
        db.setWaitNotice([&](bool waiting) {
            told.push_back(waiting);
            if (waiting)
                done.set_value();
        });
        const CatalogueChange made = change();
        // If no wait was reported, the other thread must still be released, or join would block;
        // the check on told then fails.
        if (told.empty())
            done.set_value();
        other.join();
        // Cleared before the next iteration, because the notice captures locals of this one.
        db.setWaitNotice({});
        EXPECT_TRUE(made.ok()) << (made.ok() ? std::string()
                                             : made.cause().message().toStdString());
        // Exactly one wait, begun and then ended, for each change.
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
    }
    EXPECT_TRUE(store.SelectAllEntries().empty());
}

// Each case runs once per engine, named Sqlite or Postgres by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, CatalogueStoreTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);
