#include "catalogue/PostgresCatalogueStore.h"
#include "core/DbError.h"
#include "support/FakePlatform.h"
#include "support/PgTestSchema.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace zedo;

namespace {

CatalogueEntry entry(const QString& path, const QString& name, const QString& comment = "список") {
    CatalogueEntry e;
    e.Keyword = QStringLiteral("OKVED");
    e.Path = path;
    e.Name = name;
    e.Ext = QStringLiteral("lst");
    e.Comment = comment;
    e.CodeNum = 3;
    e.SelCodeNum = 1;
    e.Type = CatalogueEntry::ListType;
    e.stamp(QDateTime(QDate(2024, 2, 1), QTime(9, 5, 7)));
    return e;
}

QStringList comments(CatalogueStore& store) {
    QStringList all;
    for (const CatalogueEntry& e : store.SelectAllEntries())
        all << e.Path + QLatin1Char('/') + e.Name + QLatin1Char(':') + e.Comment;
    return all;
}

#define REQUIRE_SERVER()                                                                           \
    if (PgTestSchema::server().isEmpty())                                                          \
    GTEST_SKIP() << PgTestSchema::NoServer

} // namespace

TEST(PgConnectionTest, ConnectionStringsPasswordsAndServerNames) {
    const struct {
        const char* setting;
        bool server;
        bool password;
        const char* described; // empty: not checked
    } cases[] = {
        {"/home/u/.zedo/Catalog.db", false, false, ""},
        {"C:\\ZEDO\\Catalog.db", false, false, ""},
        {"postgresql://db.example.org:5433/zedo", true, false, "база zedo на db.example.org:5433"},
        {"postgres://u@db/zedo", true, false, ""},
        {"host=/tmp/sock port=6000 dbname=каталог user=u", true, false,
         "база каталог на /tmp/sock:6000"},
        {"host=db.example.org dbname=zedo password=s3cret", true, true,
         "база zedo на db.example.org:"},
        {"postgresql://u:s3cret@db.example.org/zedo", true, true, "база zedo на db.example.org:"},
        {"postgresql://db.example.org/zedo?password=s3cret", true, true, ""},
        // Every key that holds a secret, in every spelling libpq reads.
        {"host=db.example.org dbname=zedo sslpassword=s3cret", true, true,
         "база zedo на db.example.org:"},
        {"host=db.example.org dbname=zedo password = 's3cret'", true, true, ""},
        {"postgresql://db.example.org/zedo?sslpassword=s3cret", true, true, ""},
        {"postgresql://db.example.org/zedo?pass%77ord=s3cret", true, true, ""},
        {"postgresql://db.example.org/zedo?ssl%70%61ssword=s3cret", true, true, ""},
        {"postgresql://u:s3%63ret@db.example.org/zedo", true, true, ""},
        // Strings libpq cannot read, which may hold one.
        {"postgresql://db.example.org/zedo?pass%77ord=s3cret%zz", true, true, ""},
        {"host=db.example.org PASSWORD=s3cret", true, true, ""},
        // Neither a secret nor readable.
        {"postgresql://db.example.org/zedo?application_name=a%zz", true, false, ""},
        // A file of secrets named is no secret.
        {"host=db.example.org dbname=zedo passfile=/home/u/.pgpass", true, false,
         "база zedo на db.example.org:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const QString setting = QString::fromUtf8(c.setting);
        EXPECT_EQ(PgConnection::isConnectionString(setting), c.server);
        if (!c.server)
            continue;
        EXPECT_EQ(PgConnection::hasPassword(setting), c.password);
        const QString described = PgConnection::describe(setting);
        EXPECT_TRUE(described.startsWith(QString::fromUtf8(c.described)))
            << described.toStdString();
        EXPECT_FALSE(described.contains(QLatin1String("s3cret")));
    }
}

TEST(PgConnectionTest, APasswordIsRefusedBeforeAnyConnection) {
    // No server listens there: a refusal for the password, not a failed connection, shows
    // that nothing was tried.
    for (const char* setting : {"host=/nonexistent/zedo dbname=zedo user=u password=s3cret",
                                "postgresql://u:s3cret@%2Fnonexistent%2Fzedo/zedo",
                                "host=/nonexistent/zedo dbname=zedo sslpassword=s3cret",
                                "postgresql://%2Fnonexistent%2Fzedo/zedo?pass%77ord=s3cret",
                                "postgresql://%2Fnonexistent%2Fzedo/zedo?pass%77ord=s3cret%zz"}) {
        SCOPED_TRACE(setting);
        PgConnection db;
        try {
            db.open(QString::fromUtf8(setting));
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("пароль"))) << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("s3cret"))) << e.what();
        }
        EXPECT_FALSE(db.isOpen());
    }
}

// libpq's own words about a string it cannot read help the user, unless they may
// quote a secret.
TEST(PgConnectionTest, AnUnreadableStringIsToldWithoutQuotingASecret) {
    const struct {
        const char* setting;
        const char* quoted; // what libpq's message quotes
        bool shown;
    } cases[] = {
        {"postgresql://%2Fnonexistent/zedo?application_name=a%zz", "a%zz", true},
        {"postgresql://%2Fnonexistent/zedo?sslpass%77ord=s3cret%zz", "s3cret", false},
        {"postgresql://%2Fnonexistent/zedo?p%61ssword=s3c%zzret", "s3c", false},
        {"host=/nonexistent PassWord=s3cret", "s3cret", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        PgConnection db;
        try {
            db.open(QString::fromUtf8(c.setting));
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message().contains(QString::fromUtf8(c.quoted)), c.shown) << e.what();
        }
        EXPECT_FALSE(db.isOpen());
    }
}

TEST(PgConnectionTest, AnUnreachableServerFailsQuicklyNamingIt) {
    QTemporaryDir nobodyThere;
    const QString setting =
        QStringLiteral("host=%1 port=5999 dbname=zedo user=zedo").arg(nobodyThere.path());
    PostgresCatalogueStore store(setting);
    QElapsedTimer timer;
    timer.start();
    try {
        store.open();
        ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("база zedo на %1:5999").arg(nobodyThere.path())))
            << e.what();
    }
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.location(), QStringLiteral("база zedo на %1:5999").arg(nobodyThere.path()));
}

TEST(PgConnectionTest, EveryValueIsBoundAndCounted) {
    REQUIRE_SERVER();
    PgTestSchema schema;
    PgConnection& db = schema.admin();
    db.execute(QStringLiteral("SET search_path = %1").arg(schema.name()));
    const QString insert = QStringLiteral("INSERT INTO catalogue (keyword, name, ext, path) "
                                          "VALUES ($1, $2, $3, $4)");
    // Too few or too many values: refused before the server sees the statement.
    EXPECT_THROW(db.execute(insert, {"OKVED", "a", "lst"}), DbError);
    EXPECT_THROW(db.execute(insert, {"OKVED", "a", "lst", "/p", "extra"}), DbError);
    EXPECT_EQ(db.exec(QStringLiteral("SELECT count(*) FROM catalogue")).values.at(0).at(0), "0");

    // Quotes, dollars and Cyrillic are data; $ inside quotes names no value.
    const QString odd = QStringLiteral("'; DROP TABLE catalogue; -- $1 \"Д'Артаньян\"");
    EXPECT_EQ(db.execute(insert, {"OKVED", odd, "", "/p"}), 1);
    const auto rows =
        db.exec(QStringLiteral("SELECT name, ext, '$9' AS quoted, NULL AS nothing FROM catalogue "
                               "WHERE name = $1"),
                {odd});
    EXPECT_EQ(rows.columns, QStringList({"name", "ext", "quoted", "nothing"}));
    ASSERT_EQ(rows.values.size(), 1u);
    EXPECT_EQ(rows.values[0], QStringList({odd, "", "$9", ""}));

    // The server's own message, without decoration.
    try {
        db.exec(QStringLiteral("SELECT * FROM missing_table"));
        ADD_FAILURE() << "ran";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("missing_table"))) << e.what();
        EXPECT_EQ(e.message(), e.message().trimmed());
    }
}

TEST(PostgresCatalogueStoreTest, OpeningWithoutTheTableNamesTheServerAndCreatingItTwiceIsHarmless) {
    REQUIRE_SERVER();
    PgTestSchema schema(false);
    PostgresCatalogueStore store(schema.connection());
    try {
        store.open();
        ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(PgConnection::describe(schema.connection()))) << e.what();
    }
    EXPECT_FALSE(store.isOpen());

    // Several programs starting on an empty server at once all find one table.
    std::vector<std::thread> starts;
    std::atomic<int> failures = 0;
    for (int i = 0; i < 4; ++i)
        starts.emplace_back([&] {
            try {
                PgConnection db;
                db.open(schema.connection());
                PostgresCatalogueStore::createSchema(db);
                PostgresCatalogueStore::createSchema(db);
            } catch (const DbError& e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    for (std::thread& t : starts)
        t.join();
    EXPECT_EQ(failures, 0);
    ASSERT_NO_THROW(store.open());
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.SelectAllEntries().empty());
}

namespace {

// The backend of `store` as the server sees it.
QString backendOf(PostgresCatalogueStore& store) {
    return store.connection().exec(QStringLiteral("SELECT pg_backend_pid()")).values.at(0).at(0);
}

// Ends the store's session from another connection, as a server restart or an
// administrator would, and waits until it is gone.
void terminate(PgConnection& admin, const QString& pid) {
    admin.exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {pid});
    QElapsedTimer timer;
    timer.start();
    while (!admin.exec(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1"), {pid})
                .values.empty()) {
        ASSERT_LT(timer.elapsed(), 5000) << "the session did not end";
        QThread::msleep(10);
    }
}

} // namespace

TEST(PostgresCatalogueStoreTest, ALostConnectionIsOpenedAgainAndAHalfMadeChangeLeavesNothing) {
    REQUIRE_SERVER();
    PgTestSchema schema;
    PostgresCatalogueStore store(schema.connection());
    store.open();
    FakePlatform fake;
    const CatalogueEntry saved = entry(QStringLiteral("/a"), QStringLiteral("saved"));
    const CatalogueEntry there = entry(QStringLiteral("/b"), QStringLiteral("saved"), "там");
    ASSERT_TRUE(store.registerEntry(saved));
    ASSERT_TRUE(store.registerEntry(there));
    const CatalogueEntry later = entry(QStringLiteral("/a"), QStringLiteral("saved"), "позже");
    const CatalogueEntry fresh = entry(QStringLiteral("/a"), QStringLiteral("fresh"));
    CatalogueEntry copied = saved;
    copied.Path = QStringLiteral("/c");

    // Between two operations the session ended (a server restart, an administrator):
    // the next operation, or a read as when the catalogue window opens, runs whole on
    // a new session.
    const QStringList kept{"/a/saved:список", "/b/saved:там"};
    const struct {
        const char* what;
        std::function<bool()> run;
        QStringList after;
    } operations[] = {
        {"register", [&] { return store.registerEntry(fresh).ok(); },
         kept + QStringList{"/a/fresh:список"}},
        {"delete", [&] { return store.deleteEntry(fresh).ok(); }, kept},
        {"copy", [&] { return store.registerCopy(saved, QStringLiteral("/c"), {}).ok(); },
         kept + QStringList{"/c/saved:список"}},
        {"move", [&] { return store.moveEntry(copied, QStringLiteral("/d")).ok(); },
         kept + QStringList{"/d/saved:список"}},
        {"read", [&] { return store.SelectEntries("OKVED", CatalogueEntry::ListType).size() == 3; },
         kept + QStringList{"/d/saved:список"}},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.what);
        terminate(schema.admin(), backendOf(store));
        EXPECT_TRUE(op.run());
        EXPECT_TRUE(fake.errors.isEmpty()) << fake.errors.join(u'\n').toStdString();
        EXPECT_EQ(comments(store), op.after);
    }
    const QStringList before = comments(store);

    // A transaction the caller began is not made again: what it did before the loss is
    // gone with the session, and nothing would redo it.
    PgConnection& db = store.connection();
    db.begin();
    db.execute(QStringLiteral("DELETE FROM catalogue"));
    terminate(schema.admin(), backendOf(store));
    EXPECT_THROW(db.exec(QStringLiteral("SELECT count(*) FROM catalogue")), DbError);
    db.rollback();
    EXPECT_EQ(comments(store), before);

    // In the middle of a change: the session ends after its first row is changed (a
    // move has just deleted the entry it replaces); the server drops the half-made change.
    schema.admin().execute(
        QStringLiteral("CREATE FUNCTION %1.vanish() RETURNS trigger LANGUAGE plpgsql "
                       "AS $$BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
                       "RETURN NULL; END$$")
            .arg(schema.name()));
    schema.admin().execute(
        QStringLiteral("CREATE TRIGGER vanish AFTER INSERT OR UPDATE OR DELETE "
                       "ON %1.catalogue FOR EACH ROW EXECUTE FUNCTION %1.vanish()")
            .arg(schema.name()));
    const struct {
        const char* what;
        std::function<CatalogueChange()> run;
        CatalogueChange::Kind kind;
    } halfway[] = {
        {"register new", [&] { return store.registerEntry(fresh); }, CatalogueChange::Kind::Insert},
        {"register again", [&] { return store.registerEntry(later); },
         CatalogueChange::Kind::Update},
        {"copy", [&] { return store.registerCopy(saved, QStringLiteral("/c"), {}); },
         CatalogueChange::Kind::Insert},
        {"delete", [&] { return store.deleteEntry(saved); }, CatalogueChange::Kind::Delete},
        {"move onto an entry", [&] { return store.moveEntry(saved, QStringLiteral("/b")); },
         CatalogueChange::Kind::Update},
    };
    for (const auto& op : halfway) {
        SCOPED_TRACE(op.what);
        fake.errors.clear();
        const CatalogueChange change = op.run();
        ASSERT_FALSE(change);
        EXPECT_EQ(change.kind(), op.kind);
        EXPECT_TRUE(fake.allTexts().isEmpty()); // the windows tell it
        EXPECT_EQ(comments(store), before);
    }
    schema.admin().execute(
        QStringLiteral("DROP TRIGGER vanish ON %1.catalogue").arg(schema.name()));

    // Each operation then works on a new session.
    fake.errors.clear();
    EXPECT_TRUE(store.registerEntry(later));
    EXPECT_TRUE(store.moveEntry(later, QStringLiteral("/b")));
    EXPECT_TRUE(store.registerEntry(fresh));
    EXPECT_EQ(comments(store),
              QStringList({"/b/saved:позже", "/d/saved:список", "/a/fresh:список"}));
    EXPECT_TRUE(fake.errors.isEmpty()) << fake.errors.join(QLatin1Char('\n')).toStdString();
}

// A trigger or a rule on the server that throws the row away: the change did not
// happen, and it is refused rather than the user left with an entry that is not there.
TEST(PostgresCatalogueStoreTest, ARowTheServerThrowsAwayIsARefusedChange) {
    REQUIRE_SERVER();
    PgTestSchema schema;
    PostgresCatalogueStore store(schema.connection());
    store.open();
    FakePlatform fake;
    const CatalogueEntry saved = entry(QStringLiteral("/a"), QStringLiteral("saved"));
    ASSERT_TRUE(store.registerEntry(saved));
    const QStringList before = comments(store);
    const QString table = schema.name() + QStringLiteral(".catalogue");
    schema.admin().execute(QStringLiteral("CREATE FUNCTION %1.discard() RETURNS trigger "
                                          "LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$")
                               .arg(schema.name()));
    const struct {
        const char* what;
        QStringList create;
    } discarding[] = {
        {"trigger",
         {QStringLiteral("CREATE TRIGGER discard BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                         "EXECUTE FUNCTION %2.discard()")
              .arg(table, schema.name())}},
        {"rules",
         {QStringLiteral("CREATE RULE discard_insert AS ON INSERT TO %1 DO INSTEAD NOTHING")
              .arg(table),
          QStringLiteral("CREATE RULE discard_update AS ON UPDATE TO %1 DO INSTEAD NOTHING")
              .arg(table)}},
    };
    const CatalogueEntry fresh = entry(QStringLiteral("/a"), QStringLiteral("fresh"));
    const CatalogueEntry later = entry(QStringLiteral("/a"), QStringLiteral("saved"), "позже");
    const struct {
        const char* what;
        std::function<CatalogueChange()> run;
        CatalogueChange::Kind kind;
    } operations[] = {
        {"register new", [&] { return store.registerEntry(fresh); }, CatalogueChange::Kind::Insert},
        {"register again", [&] { return store.registerEntry(later); },
         CatalogueChange::Kind::Update},
        {"copy", [&] { return store.registerCopy(saved, QStringLiteral("/c"), {}); },
         CatalogueChange::Kind::Insert},
        {"move", [&] { return store.moveEntry(saved, QStringLiteral("/b")); },
         CatalogueChange::Kind::Update},
    };
    for (const auto& d : discarding) {
        SCOPED_TRACE(d.what);
        schema.admin().execute(QStringLiteral("DROP TRIGGER IF EXISTS discard ON %1").arg(table));
        for (const QString& sql : d.create)
            schema.admin().execute(sql);
        for (const auto& op : operations) {
            SCOPED_TRACE(op.what);
            fake.errors.clear();
            const CatalogueChange change = op.run();
            ASSERT_FALSE(change);
            EXPECT_EQ(change.kind(), op.kind);
            EXPECT_TRUE(fake.allTexts().isEmpty()); // the windows tell it
            EXPECT_EQ(comments(store), before);
        }
    }
}
