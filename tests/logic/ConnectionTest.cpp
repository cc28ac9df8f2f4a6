/*
 * Tests the keyed classifier connection and the start-up helpers that open a classifier or the
 * catalogue and explain why they fail. It also tests how Query binds values and code sets. Before
 * each test the fixture opens the OKVED database read-only with the default database password, so
 * every query runs against its few fixture rows. The suite's installation (inst), fake platform
 * (fake) and takeErrorLog supply paths, shown messages and the Error.log text.
 */
#include "core/Connection.h"
#include "core/ClassifierDatabase.h"
#include "core/ClassifierInfo.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/TextFold.h"
#include "platform/DefaultSettings.h"
#include "support/FakePlatform.h"
#include "support/OkvedSuite.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

// Every test database is keyed with the program's default DatabasePassword setting, taken here as
// UTF-8 bytes.
QByteArray password() {
    return defaultProgramSetting(QString::fromUtf16(setting::DatabasePassword)).toUtf8();
}

class ConnectionTest : public OkvedSuite {
protected:
    // The connection alone, without a working list.
    void SetUp() override {
        // open throws DbError on failure, so a fixture that cannot open fails before the test body
        // runs.
        db.open(inst->databasePath(QStringLiteral("OKVED")), Connection::Mode::ReadOnly,
                password());
    }

    // Walks the open result from first to eof and collects column 0 as text.
    QStringList codes(Query& q) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldText(0);
        return out;
    }

    Connection db;
};

} // namespace

// A missing file, a wrong key, no key at all and a file of garbage each throw DbError, and the
// failed opens leave the connection closed.
TEST_F(ConnectionTest, OpeningFailsForMissingDamagedOrWrongKey) {
    Connection c;
    EXPECT_THROW(
        c.open(inst->root() + QStringLiteral("/none.db"), Connection::Mode::ReadOnly, password()),
        DbError);
    EXPECT_THROW(c.open(inst->databasePath(QStringLiteral("OKVED")), Connection::Mode::ReadOnly,
                        QByteArray("wrong")),
                 DbError);
    EXPECT_THROW(c.open(inst->databasePath(QStringLiteral("OKVED")), Connection::Mode::ReadOnly),
                 DbError);
    const QString damaged = inst->root() + QStringLiteral("/damaged.db");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(40000, 'x'));
    f.close();
    EXPECT_THROW(c.open(damaged, Connection::Mode::ReadOnly, password()), DbError);
    EXPECT_FALSE(c.isOpen());
}

// At start-up a missing file, a wrong key and a damaged file are told apart, and
// the engine's own words go to Error.log.
TEST_F(ConnectionTest, StartupOpenTellsWhyTheClassifierDoesNotOpen) {
    const QString okved = inst->databasePath(QStringLiteral("OKVED"));
    const QString file = inst->root() + QStringLiteral("/copy.db");
    const QString restore =
        QStringLiteral("Целесообразно восстановить БД с дистрибутивного диска.");
    const QString missing = QStringLiteral("Завершение работы.\nКлассификатор отсутствует: %1.\n");
    const QString damaged =
        QStringLiteral("Завершение работы.\nБаза классификатора %1 повреждена!\n");
    const QString wrongKey =
        QStringLiteral("Завершение работы.\nБаза классификатора %1 не открывается паролем баз "
                       "данных из настроек (значение Password раздела [ZEDO] в ZEDO.ini).\nЕсли "
                       "пароль верен, восстановите БД с дистрибутивного диска.")
            .arg(file);
    struct Case {
        const char* name;
        QByteArray content; // of the copy; empty: no file there
        QByteArray key;
        int classifierIndex;
        QString told;
    };
    const QByteArray whole = readFile(okved);
    // The header of an unkeyed SQLite database, padded with zeros to one cipher page: it must be
    // called damaged rather than opened as a plain database.
    QByteArray plain("SQLite format 3");
    plain.append('\0');
    plain.append(QByteArray(Connection::CipherPageSize - plain.size(), '\0'));
    // The last case opens the real OKVED file but asks it for another classifier's table.
    const Case cases[] = {
        {"missing file",
         {},
         password(),
         classifier::Okved,
         missing.arg(QStringLiteral("нет файла ") + file) + restore},
        {"wrong key", whole, "не тот", classifier::Okved, wrongKey},
        {"garbage", QByteArray(5000, '\x7f'), password(), classifier::Okved,
         damaged.arg(file) + restore},
        {"zeroed", QByteArray(whole.size(), '\0'), password(), classifier::Okved,
         damaged.arg(file) + restore},
        {"a plain database", plain, password(), classifier::Okved, damaged.arg(file) + restore},
        {"without the classifier's table", whole, password(), classifier::Okp,
         damaged.arg(file) + restore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the copy first is what makes the missing-file case find no file.
        QFile::remove(file);
        if (!c.content.isEmpty())
            writeFile(file, c.content);
        // Messages are cleared per case so that each one is compared alone.
        fake.messages.clear();
        Connection db;
        EXPECT_FALSE(OpenClassifierDatabase(db, file, c.key, c.classifierIndex));
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(fake.messages, QStringList{c.told});
        // The engine's words on a file that is there; a missing one is told in full.
        EXPECT_EQ(takeErrorLog().isEmpty(), c.content.isEmpty());
    }
    fake.messages.clear();
    Connection db;
    // An empty path is its own case and is worded as a path absent from the settings, not as a
    // missing file.
    EXPECT_FALSE(OpenClassifierDatabase(db, QString(), password(), classifier::Okved));
    EXPECT_EQ(fake.messages,
              QStringList{missing.arg(QStringLiteral("в настройках не указан путь к его базе")) +
                          restore});

    // The right file opens without a word.
    fake.messages.clear();
    EXPECT_TRUE(OpenClassifierDatabase(db, okved, password(), classifier::Okved));
    EXPECT_TRUE(fake.messages.isEmpty());
}

// A missing file and a keyed database that is not the catalogue each show the same single message,
// once per failed call, while the successful open shows nothing.
TEST_F(ConnectionTest, CatalogueOpenFailureIsReportedOnce) {
    Connection c;
    EXPECT_TRUE(OpenCatalogue(c, inst->cataloguePath()));
    EXPECT_FALSE(OpenCatalogue(c, inst->root() + QStringLiteral("/missing/Catalog.db")));
    EXPECT_FALSE(OpenCatalogue(c, inst->databasePath(QStringLiteral("OKVED")))); // keyed, not ours
    EXPECT_EQ(fake.errors, QStringList({"База данных Catalog.mdb не найдена",
                                        "База данных Catalog.mdb не найдена"}));
}

TEST_F(ConnectionTest, DeepestLevelIsReadFromTheData) {
    Query q(&db);
    // The fixture's deepest code is at level 4, although OKVED names six levels.
    EXPECT_EQ(ReadDeepestLevel(q, classifier::Okved), 4);
}

// A LIKE on a folded pattern finds the text in any letter case, and = matches a whole name
// regardless of case. Code sets match lower-case letter codes to the stored capitals, so "a" and
// "c" find A and C.
TEST_F(ConnectionTest, ComparisonIgnoresCyrillicCase) {
    Query q(&db);
    q.addLine(QStringLiteral("SELECT K_O_D FROM OKVED WHERE INTERPRET LIKE ? ESCAPE '\\'"));
    q.addValue(textfold::containsPattern(QStringLiteral("лес")));
    q.addLine(QStringLiteral(" ORDER BY K_O_D"));
    q.open();
    EXPECT_EQ(codes(q), QStringList({"02", "02.1", "02.20", "A"}));

    // A Query is reused by closing it and then clearing its lines and values.
    q.close();
    q.clear();
    q.addLine(QStringLiteral("SELECT K_O_D FROM OKVED WHERE INTERPRET = ?"));
    q.addValue(QStringLiteral("выращивание риса"));
    q.open();
    EXPECT_EQ(codes(q), QStringList({"01.12"}));

    q.close();
    q.clear();
    const QString set = q.addCodeSet({"a", "c", "01.1"});
    q.addLine(QStringLiteral("SELECT K_O_D FROM OKVED WHERE K_O_D IN ") + set);
    q.addLine(QStringLiteral(" ORDER BY K_O_D"));
    q.open();
    EXPECT_EQ(codes(q), QStringList({"01.1", "A", "C"}));
}

// containsPattern makes % and _ literal and binding keeps quotes as data, so the statement-like
// text simply finds nothing, and so does the quoted OR below.
TEST_F(ConnectionTest, UserTextIsLiteralInPatternsAndValues) {
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"50%", {"01.11"}}, {"%", {"01.11"}},          {"код_цвет", {"16.10"}},
        {"_", {"16.10"}},   {"Д'Артаньян", {"16.10"}}, {"', 1); DROP TABLE OKVED; --", {}},
    };
    for (const Case& c : cases) {
        Query q(&db);
        q.addLine(QStringLiteral("SELECT K_O_D FROM OKVED WHERE INTERPRET LIKE ? ESCAPE '\\'"));
        q.addValue(textfold::containsPattern(QString::fromUtf8(c.text)));
        q.open();
        EXPECT_EQ(codes(q), c.expected) << c.text;
    }
    Query q(&db);
    q.addLine(QStringLiteral("SELECT K_O_D FROM OKVED WHERE K_O_D = ?"));
    q.addValue(QStringLiteral("02' OR '1'='1"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
}

// exec on a read-only connection throws, and the count of 12 afterwards shows no row was removed.
TEST_F(ConnectionTest, ReadOnlyConnectionRefusesWrites) {
    EXPECT_THROW(db.exec(QStringLiteral("DELETE FROM OKVED")), DbError);
    Query q(&db);
    q.addLine(QStringLiteral("SELECT count(*) FROM OKVED"));
    q.open();
    EXPECT_EQ(q.fieldInt(0), 12);
}

// Builds a 60000-code classifier through the installer's CSV import, then asks in one statement
// for the 30000 even codes plus one absent code. The IN set is mixed with an ordinary bound value,
// and exactly the 30000 present codes come back.
TEST(CodeSets, TensOfThousandsOfCodesInOneStatement) {
    TestInstallation inst;
    inst.install();
    // A classifier of 60 000 codes, built by the import code like any other.
    const QString csv = inst.root() + QStringLiteral("/big.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("K_O_D,INTERPRET,REL_KOD,NUM_UR\n");
        f.write("0,Корень,,1\n");
        // Codes are zero-padded to six digits, so text order equals number order, which the first
        // and last checks rely on.
        for (int i = 1; i <= 60000; ++i)
            f.write(QStringLiteral("%1,Наименование %1,0,2\n").arg(i, 6, 10, QChar(u'0')).toUtf8());
    }
    zedo::SettingsStore s = inst.settings();
    zedo::Installer installer(s, inst.dataDir());
    ASSERT_TRUE(installer.importClassifier(QStringLiteral("ZEDO"), csv, {}))
        << installer.error().toStdString();

    Connection db;
    db.open(inst.databasePath(QStringLiteral("ZEDO")), Connection::Mode::ReadOnly, password());
    QStringList wanted;
    for (int i = 2; i <= 60000; i += 2)
        wanted << QStringLiteral("%1").arg(i, 6, 10, QChar(u'0'));
    wanted << QStringLiteral("999999"); // not in the table
    Query q(&db);
    const QString set = q.addCodeSet(wanted);
    // REL_KOD equal to "none" matches no row, so every result comes from the IN set.
    q.addLine(QStringLiteral("SELECT * FROM ZEDO WHERE REL_KOD = ?"));
    q.addValue(QStringLiteral("none"));
    q.addLine(QStringLiteral(" or K_O_D IN ") + set);
    q.addLine(QStringLiteral(" ORDER BY K_O_D"));
    q.open();
    ASSERT_EQ(q.recordCount(), 30000);
    q.first();
    EXPECT_EQ(q.fieldText(QStringLiteral("K_O_D")), QStringLiteral("000002"));
    q.last();
    EXPECT_EQ(q.fieldText(QStringLiteral("K_O_D")), QStringLiteral("060000"));
    // The temporary table goes with the statement.
    q.clear();
    Query count(&db);
    // Counts the temporary tables left on the connection after the statement is cleared.
    count.addLine(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table'"));
    count.open();
    EXPECT_EQ(count.fieldInt(0), 0);
}
