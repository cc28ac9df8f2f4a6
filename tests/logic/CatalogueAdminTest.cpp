// zedo-admin's catalogue commands: status naming the catalogue in use and whether it
// answers, catalogue-init on a server, and catalogue-copy from a file to a server
// and back, refusing what the destination has already. The server cases need a
// throw-away cluster named by ZEDO_TEST_PG and are skipped without one; each test
// works in a schema of its own, so tests running at once on that cluster never meet.
#include "catalogue/CatalogueSchema.h"
#include "catalogue/PgConnection.h"
#include "catalogue/PostgresCatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/Connection.h"
#include "platform/DefaultSettings.h"
#include "support/AdminRun.h"
#include "support/TestInstallation.h"
#include "tools/AdminRunner.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

// A host beginning with a slash is a socket folder for libpq, and this folder does not exist, so
// connecting fails at once rather than waiting on a network; the status test below relies on that
// to stay under five seconds.
const QString Unreachable = QStringLiteral("host=/nonexistent-folder dbname=x");

// Builds one entry with every field filled: the date and time are fixed, and the two code numbers
// come from the name's length in UTF-16 units.
CatalogueEntry entry(const QString& keyword, const QString& path, const QString& name,
                     const QString& ext, const QString& comment, const QString& type) {
    CatalogueEntry e;
    e.Keyword = keyword;
    e.Path = path;
    e.Name = name;
    e.Ext = ext;
    e.CreateDate = QStringLiteral("13.12.2026");
    e.CreateTime = QStringLiteral("9:05:07");
    e.Comment = comment;
    // For example, "итоги" has 5 units, giving CodeNum 50 and SelCodeNum 5; "Мой 'список'" has 12,
    // giving 120 and 12.
    e.CodeNum = int(name.size()) * 10;
    e.SelCodeNum = int(name.size());
    e.Type = type;
    return e;
}

// Entries whose values a careless copy would mangle: quotes, Cyrillic, no extension,
// the same name in two folders and of two classifiers.
std::vector<CatalogueEntry> sampleEntries() {
    const QString list = CatalogueEntry::ListType;
    const QString report = CatalogueEntry::ReportType;
    return {
        entry(QStringLiteral("OKVED"), QStringLiteral("/home/анна/списки"),
              QStringLiteral("Мой 'список'"), QStringLiteral("lst"), QStringLiteral("первый"),
              list),
        entry(QStringLiteral("OKVED"), QStringLiteral("/home/анна/другие"),
              QStringLiteral("Мой 'список'"), QStringLiteral("lst"), QStringLiteral("\"второй\""),
              list),
        entry(QStringLiteral("OKPD"), QStringLiteral("/home/анна/списки"),
              QStringLiteral("Мой 'список'"), QStringLiteral("lst"), {}, list),
        entry(QStringLiteral("OKVED"), QStringLiteral("/srv/отчёты"), QStringLiteral("итоги"),
              QStringLiteral("rtf"), QStringLiteral("отчёт; с точкой с запятой"), report),
        entry(QStringLiteral("TNVD"), QStringLiteral("/tmp"), QStringLiteral("без расширения"), {},
              QStringLiteral("a\\b%_"), list),
    };
}

// Creates a new catalogue file with its schema and registers the entries in order. An ASSERT
// inside this void helper ends only the helper, so the calling test carries on after a refused
// entry unless it checks for failures itself.
void writeCatalogue(const QString& path, const std::vector<CatalogueEntry>& entries) {
    Connection db;
    db.open(path, Connection::Mode::Create);
    createCatalogueSchema(db);
    SqliteCatalogueStore store(db);
    for (const CatalogueEntry& e : entries)
        ASSERT_TRUE(store.registerEntry(e));
}

// Reads the file without writing to it. The entries come back in the store's own order, and
// expectSameEntries compares them index by index, so that order is part of what the tests check.
std::vector<CatalogueEntry> fileEntries(const QString& path) {
    Connection db;
    db.open(path, Connection::Mode::ReadOnly);
    return SqliteCatalogueStore(db).SelectAllEntries();
}

// A SHA-256 of the whole file proves it unchanged byte for byte. EXPECT is used because ASSERT
// cannot appear in a function returning a value; on a failed open, readAll yields nothing and the
// hash of empty data is returned.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void expectSameEntries(const std::vector<CatalogueEntry>& actual,
                       const std::vector<CatalogueEntry>& expected) {
    // Checked fatally first so the loop below never indexes past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i].fields(), expected[i].fields()) << "entry " << i;
}

// The connection string of the test cluster with the search path set to `schema`,
// in the form the string is written in.
QString withSchema(const QString& connection, const QString& schema) {
    if (connection.startsWith(QLatin1String("postgres"))) {
        const QChar separator = connection.contains(u'?') ? u'&' : u'?';
        return connection + separator + QStringLiteral("options=-csearch_path%3D") + schema;
    }
    // Key/value strings take one more space-separated pair; -c passes the search_path setting to
    // the server when the session starts.
    return connection + QStringLiteral(" options=-csearch_path=") + schema;
}

// A schema of its own on the test cluster, dropped with everything in it at the end.
class CatalogueAdminServerTest : public ::testing::Test {
protected:
    // Skipping here skips the test body. In that case m_admin is never opened, so TearDown finds
    // it closed and drops nothing.
    void SetUp() override {
        m_server = qEnvironmentVariable("ZEDO_TEST_PG");
        if (m_server.isEmpty())
            GTEST_SKIP() << "ZEDO_TEST_PG is not set: no PostgreSQL cluster to test on";
        // "zedo_admin_" plus the first 16 of the 32 lowercase hex digits of a fresh UUID. This
        // starts with a letter, so it can be used unquoted, and it differs between tests running
        // at once.
        m_schema =
            QStringLiteral("zedo_admin_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        // The admin session uses the plain cluster string and names m_schema explicitly. Only
        // m_connection, which carries the search path, is handed to zedo-admin and the stores.
        m_admin.open(m_server);
        m_admin.execute(QStringLiteral("CREATE SCHEMA ") + m_schema);
        m_connection = withSchema(m_server, m_schema);
    }
    void TearDown() override {
        // CASCADE takes the catalogue table and anything else the test created in the schema along
        // with it.
        if (m_admin.isOpen())
            m_admin.execute(QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
    }

    // Opens a fresh store on each call, so every read sees what zedo-admin committed through its
    // own connections.
    std::vector<CatalogueEntry> serverEntries() {
        PostgresCatalogueStore store(m_connection);
        store.open();
        return store.SelectAllEntries();
    }

    QString m_server;
    QString m_schema;
    QString m_connection;
    PgConnection m_admin;
};

} // namespace

TEST(CatalogueAdminTest, StatusNamesTheCatalogueAndFailsWhenItDoesNotAnswer) {
    TestInstallation installation;
    installation.install();
    installation.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    AdminRun run = admin({QStringLiteral("status")});
    // A new installation with a classifier imported still has an empty local catalogue, which
    // status reports as answering with 0 entries.
    EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Каталог: файл ") + installation.cataloguePath() +
                                 QStringLiteral(": отвечает, записей 0")))
        << run.out.toStdString();

    // The same setting name that catalogue-init --set writes, put here directly into the
    // installation's settings.
    const QString settingName = QString::fromUtf16(setting::CatalogueServer);
    // The second string adds a password, so the loop also checks that describe() and every message
    // leave the password out.
    const QString servers[] = {
        Unreachable, QStringLiteral("host=/nonexistent-folder dbname=x password=hunter2")};
    for (const QString& server : servers) {
        SCOPED_TRACE(server.toStdString());
        // Re-read on each pass, so each server string replaces the previous one rather than
        // building on a stale copy.
        SettingsStore settings = installation.settings();
        settings.setProgramValue(settingName, server);
        ASSERT_TRUE(settings.save());
        QElapsedTimer clock;
        clock.start();
        run = admin({QStringLiteral("status")});
        // Bounds the whole run, so a status that waits on a connection timeout fails here.
        EXPECT_LT(clock.elapsed(), 5000);
        // Exit code 1 marks a catalogue that does not answer, as opposed to 2 for a refused
        // argument in the next test.
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.out.contains(QStringLiteral("Каталог: сервер, ") +
                                     PgConnection::describe(server) +
                                     QStringLiteral(": НЕ ОТВЕЧАЕТ")))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("каталог не отвечает")));
        EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("hunter2")));
    }

    // The program takes any value of Catalogue for a server, so status does too.
    SettingsStore settings = installation.settings();
    // A file path stored as the server setting is not treated as a file: status rejects it as a
    // connection string.
    settings.setProgramValue(settingName, installation.cataloguePath());
    ASSERT_TRUE(settings.save());
    run = admin({QStringLiteral("status")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("не строка подключения PostgreSQL")))
        << run.out.toStdString();

    // An empty setting is the local file again; a file that is no catalogue fails.
    settings = installation.settings();
    // Clearing the setting sends status back to the local file, which is then replaced by bytes
    // that are no database.
    settings.setProgramValue(settingName, {});
    ASSERT_TRUE(settings.save());
    QFile::remove(installation.cataloguePath());
    QFile junk(installation.cataloguePath());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    run = admin({QStringLiteral("status")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("НЕ ОТВЕЧАЕТ"))) << run.out.toStdString();
}

// A connection string with a secret, however spelt, is never written into ZEDO.ini
// nor shown by any command, also when libpq cannot read it.
TEST(CatalogueAdminTest, ASecretInAnySpellingIsRefusedAndNeverShown) {
    TestInstallation installation;
    installation.install();
    const QString settingName = QString::fromUtf16(setting::CatalogueServer);
    // Five spellings: an sslpassword key, the same key in a URI query, a percent-encoded
    // "password" key, that key followed by a broken escape that libpq cannot parse, and a password
    // in the URI's user part.
    const QString secrets[] = {
        QStringLiteral("host=/nonexistent-folder dbname=x sslpassword=hunter2"),
        QStringLiteral("postgresql://%2Fnonexistent-folder/x?sslpassword=hunter2"),
        QStringLiteral("postgresql://%2Fnonexistent-folder/x?pass%77ord=hunter2"),
        QStringLiteral("postgresql://%2Fnonexistent-folder/x?pass%77ord=hunter2%zz"),
        QStringLiteral("postgresql://u:hunter2@%2Fnonexistent-folder/x"),
    };
    for (const QString& server : secrets) {
        SCOPED_TRACE(server.toStdString());
        // With --set the string would be written into ZEDO.ini, so it is refused with exit code 2
        // before anything is saved.
        AdminRun run = admin({QStringLiteral("catalogue-init"), server, QStringLiteral("--set")});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("пароль"))) << run.err.toStdString();
        EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("hunter2")));
        // Holds for every pass only because the setting is emptied again at the end of each one.
        EXPECT_TRUE(installation.settings().programValue(settingName).isEmpty());

        // Put there by hand: every command that reads it keeps it to itself.
        SettingsStore settings = installation.settings();
        // Written directly, bypassing the refusal above, to check that commands reading the
        // setting still never print it.
        settings.setProgramValue(settingName, server);
        ASSERT_TRUE(settings.save());
        const QStringList commands[] = {
            {QStringLiteral("status")},
            {QStringLiteral("catalogue-copy"), installation.cataloguePath(), server}};
        for (const QStringList& args : commands) {
            run = admin(args);
            EXPECT_NE(run.code, 0);
            EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("hunter2")))
                << run.out.toStdString() << run.err.toStdString();
        }
        // Restores an empty setting so the next spelling starts from the same state.
        settings.setProgramValue(settingName, {});
        ASSERT_TRUE(settings.save());
    }
}

TEST(CatalogueAdminTest, RefusalsWithoutAServerChangeNothing) {
    // Without install() there is no settings file, which makes catalogue-init --set refuse and
    // lets the end of the test prove nothing was created.
    TestInstallation installation; // nothing installed
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("Catalog.db"));
    writeCatalogue(from, sampleEntries());
    const QByteArray fromHash = fileHash(from);
    const QString notCatalogue = dir.filePath(QStringLiteral("notes.db"));
    {
        Connection db;
        db.open(notCatalogue, Connection::Mode::Create);
        // A valid SQLite file without the Catalogue table, used both as a destination and as a
        // source.
        db.exec(QStringLiteral("CREATE TABLE Notes (Text TEXT)"));
    }
    const QByteArray notCatalogueHash = fileHash(notCatalogue);

    struct Case {
        QStringList args;
        QString stderrText;
    };
    // Each case must exit with 1 and name its cause on stderr: the missing installation, the
    // server's description, the missing source file or the missing table.
    const Case cases[] = {
        // --set needs an installation; checked before the server is asked.
        {{QStringLiteral("catalogue-init"), Unreachable, QStringLiteral("--set")},
         QStringLiteral("установки нет")},
        {{QStringLiteral("catalogue-init"), Unreachable}, PgConnection::describe(Unreachable)},
        {{QStringLiteral("catalogue-copy"), from, Unreachable},
         PgConnection::describe(Unreachable)},
        {{QStringLiteral("catalogue-copy"), Unreachable, dir.filePath(QStringLiteral("new.db"))},
         PgConnection::describe(Unreachable)},
        {{QStringLiteral("catalogue-copy"), dir.filePath(QStringLiteral("none.db")), notCatalogue},
         QStringLiteral("none.db")},
        {{QStringLiteral("catalogue-copy"), from, notCatalogue},
         QStringLiteral("нет таблицы Catalogue")},
        {{QStringLiteral("catalogue-copy"), notCatalogue, dir.filePath(QStringLiteral("new.db"))},
         QStringLiteral("нет таблицы Catalogue")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const AdminRun run = admin(c.args);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(c.stderrText)) << run.err.toStdString();
    }
    // No refusal created settings, made new.db, or touched either existing file.
    EXPECT_FALSE(QFile::exists(installation.settingsPath()));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.db"))));
    EXPECT_EQ(fileHash(from), fromHash);
    EXPECT_EQ(fileHash(notCatalogue), notCatalogueHash);
}

TEST(CatalogueAdminTest, CopyBetweenFilesRefusesWhatIsThereAndCopiesTheRest) {
    QTemporaryDir dir;
    const std::vector<CatalogueEntry> all = sampleEntries();
    const QString from = dir.filePath(QStringLiteral("from.db"));
    const QString to = dir.filePath(QStringLiteral("to.db"));
    writeCatalogue(from, all);
    // The destination already holds entries 3 and 1. Entries 0 and 2 share a name with entry 1 but
    // differ in path or keyword, so they are not counted as already present.
    writeCatalogue(to, {all[3], all[1]});
    const QByteArray fromHash = fileHash(from);

    const AdminRun run = admin({QStringLiteral("catalogue-copy"), from, to});
    // Exit code 3 means the copy succeeded but skipped some entries; each skipped one is listed
    // with its keyword and full file name.
    EXPECT_EQ(run.code, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("уже есть в ") + to + QStringLiteral(": OKVED ") +
                                 all[1].fullFileName() + u'\n'))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Скопировано записей: 3, не скопировано (уже "
                                                "есть): 2")));
    // Rows already in the destination come first, then the copied ones in source order: 3, 1, then
    // 0, 2, 4.
    expectSameEntries(fileEntries(to), {all[3], all[1], all[0], all[2], all[4]});
    EXPECT_EQ(fileHash(from), fromHash);
}

TEST_F(CatalogueAdminServerTest, InitIsRepeatableAndSetPointsTheInstallationAtTheServer) {
    TestInstallation installation;
    installation.install();
    // Two inits on the same schema both report ready, so a second init neither fails nor adds
    // rows.
    for (int i = 0; i < 2; ++i) {
        const AdminRun run = admin({QStringLiteral("catalogue-init"), m_connection});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Каталог на сервере готов: ") +
                                     PgConnection::describe(m_connection)));
    }
    expectSameEntries(serverEntries(), {});
    const AdminRun set =
        admin({QStringLiteral("catalogue-init"), m_connection, QStringLiteral("--set")});
    EXPECT_EQ(set.code, 0) << set.err.toStdString();
    EXPECT_EQ(installation.settings().programValue(QString::fromUtf16(setting::CatalogueServer)),
              m_connection);
    // Status now reaches the catalogue through the stored string and finds it empty.
    const AdminRun status = admin({QStringLiteral("status")});
    EXPECT_TRUE(status.out.contains(QStringLiteral("Каталог: сервер, ") +
                                    PgConnection::describe(m_connection) +
                                    QStringLiteral(": отвечает, записей 0")))
        << status.out.toStdString() << status.err.toStdString();
}

TEST_F(CatalogueAdminServerTest, CopiesFromAFileToTheServerAndBack) {
    QTemporaryDir dir;
    const std::vector<CatalogueEntry> all = sampleEntries();
    const QString from = dir.filePath(QStringLiteral("Catalog.db"));
    writeCatalogue(from, all);
    const QByteArray fromHash = fileHash(from);
    ASSERT_EQ(admin({QStringLiteral("catalogue-init"), m_connection}).code, 0);

    // A first copy into the empty server catalogue takes all five entries and exits with 0.
    AdminRun run = admin({QStringLiteral("catalogue-copy"), from, m_connection});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Скопировано записей: 5, не скопировано (уже "
                                                "есть): 0")));
    expectSameEntries(serverEntries(), all);

    // Again: every entry is there already, so none is copied and each is named.
    run = admin({QStringLiteral("catalogue-copy"), from, m_connection});
    // Every entry is skipped on the repeat, so the code is 3 and all five are listed with the
    // server's description.
    EXPECT_EQ(run.code, 3);
    const QString where = QStringLiteral("уже есть в ") + PgConnection::describe(m_connection);
    for (const CatalogueEntry& e : all)
        EXPECT_TRUE(run.out.contains(where + QStringLiteral(": ") + e.Keyword + u' ' +
                                     e.fullFileName() + u'\n'))
            << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Скопировано записей: 0, не скопировано (уже "
                                                "есть): 5")));
    expectSameEntries(serverEntries(), all);

    // Back into a file that does not exist yet: the same rows in the same order.
    const QString back = dir.filePath(QStringLiteral("back.db"));
    // The destination file does not exist yet, so the copy creates it and says so.
    run = admin({QStringLiteral("catalogue-copy"), m_connection, back});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Создан каталог: ") + back));
    expectSameEntries(fileEntries(back), all);
    EXPECT_EQ(fileHash(from), fromHash);
}

TEST_F(CatalogueAdminServerTest, CopyIntoAServerWithoutACatalogueCopiesNothing) {
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("Catalog.db"));
    writeCatalogue(from, sampleEntries());
    // No catalogue-init was run, so the schema holds no catalogue table and the copy fails with
    // exit code 1, naming the server.
    const AdminRun run = admin({QStringLiteral("catalogue-copy"), from, m_connection});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(PgConnection::describe(m_connection))) << run.err.toStdString();
    // Zero tables in the schema shows the copy did not create the table itself. count(*) comes
    // back as the text "0".
    const PgConnection::Rows tables = m_admin.exec(
        QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = $1"), {m_schema});
    ASSERT_EQ(tables.values.size(), 1u);
    EXPECT_EQ(tables.values[0].value(0), QStringLiteral("0"));
}

TEST_F(CatalogueAdminServerTest, AnEntryTheServerRefusesLeavesItUnchanged) {
    QTemporaryDir dir;
    const std::vector<CatalogueEntry> all = sampleEntries();
    const QString from = dir.filePath(QStringLiteral("Catalog.db"));
    writeCatalogue(from, all);
    ASSERT_EQ(admin({QStringLiteral("catalogue-init"), m_connection}).code, 0);
    // The last entry is refused after the others were inserted in the same transaction.
    PgConnection db;
    db.open(m_connection);
    // A constraint that the last sample entry breaks, so the server refuses it only after the
    // other four were sent.
    db.execute(QStringLiteral("ALTER TABLE catalogue ADD CONSTRAINT no_tnvd CHECK (keyword <> "
                              "'TNVD')"));
    // Ties the constraint to sampleEntries: if the list were reordered, this fails instead of
    // letting the test pass on a different refusal.
    ASSERT_EQ(all.back().Keyword, QStringLiteral("TNVD"));

    const AdminRun run = admin({QStringLiteral("catalogue-copy"), from, m_connection});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Ничего не скопировано"))) << run.err.toStdString();
    // The four earlier entries are gone as well, so the copy ran as one transaction that was
    // rolled back as a whole.
    expectSameEntries(serverEntries(), {});
}
