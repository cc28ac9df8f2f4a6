/*
 * Checks that NamesIndex, an in-memory index over a classifier table's codes and names, returns
 * the same rows in the same order as the SQL queries it replaces. The suite installs a test
 * database once, imports a generated CSV into OKVED and adds one orphan row by a direct INSERT.
 * SetUp then opens the database read-only and builds a fresh index synchronously for every test.
 * The helpers turn index positions into codes and run the matching SQL sorted by K_O_D, so most
 * cases are checked against both a fixed list and the SQL. Later tests cover word-form search,
 * code lookup, background builds, failed builds and destruction during a build.
 */
#include "search/NamesIndex.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/TextFold.h"
#include "core/WordQuery.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

// Names the CSV file and the imported table, and is the table every index build and SQL query
// reads.
const QString Table = QStringLiteral("OKVED");

// Rows out of code order and in mixed letter case, names in both scripts with the
// characters LIKE treats as wildcards, and a run of generated codes so that the
// hash of codes sees more than a handful; their parent's code sorts after theirs.
QByteArray classifierCsv() {
    // Of these columns only K_O_D, INTERPRET, REL_KOD and NUM_UR are queried here. Some parent
    // codes differ in case from their parent's row ("a" for A, "B" for B).
    QByteArray text = "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\n"
                      "Z9,Прочее,,1,,\n"
                      "b01,Отрасль Бета: ЛЕС,B,2,,\n"
                      "A02,\"Ёлки и ПАЛКИ, 50% скидка\",a,2,,\n"
                      "A,Отрасль Альфа,,1,,\n"
                      "A021,код_цвет Pine \\ сосна,A02,3,,\n"
                      "A01,Лесное ХОЗЯЙСТВО,A,2,,\n"
                      "B,Отрасль Бета,,1,,\n"
                      "A0211,Сосна обыкновенная,A021,4,,\n";
    // Adds C001 to C300, all children of Z9 at level 2; the width 3 with '0' padding turns 7 into
    // "C007", so "C29" matches exactly C290 to C299.
    for (int i = 1; i <= 300; ++i)
        text += QStringLiteral("C%1,Группа %1,Z9,2,,\n").arg(i, 3, 10, QChar(u'0')).toUtf8();
    return text;
}

class NamesIndexTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The temporary directory, and the CSV in it, is removed when
    // this function returns, after the import has read it.
    static void SetUpTestSuite() {
        inst = new TestInstallation();
        inst->install();
        QTemporaryDir dir;
        const QString csv = dir.filePath(Table + QStringLiteral(".csv"));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(classifierCsv());
        f.close();
        SettingsStore settings = inst->settings();
        Installer installer(settings, inst->dataDir());
        ASSERT_TRUE(installer.importClassifier(Table, csv, {})) << installer.error().toStdString();
        // A row whose parent the table lacks: the import refuses one, a database
        // written otherwise may hold it.
        Connection db;
        // D01 hangs from a parent "Q" that no row has; the index must keep it, as the
        // children("q") case and the count of 309 show.
        db.open(path(), Connection::Mode::ReadWrite, key());
        db.exec(QStringLiteral("INSERT INTO OKVED (K_O_D, INTERPRET, REL_KOD, NUM_UR) "
                               "VALUES ('D01', 'Вне разделов', 'Q', 2)"));
    }
    // Runs after the last test, so every test shares one installed database.
    static void TearDownTestSuite() {
        delete inst;
        inst = nullptr;
    }
    // Each test gets its own read-only connection and an index built synchronously, which the
    // background tests compare against.
    void SetUp() override {
        db.open(path(), Connection::Mode::ReadOnly, key());
        index.build(db, Table);
    }

    static QString path() { return inst->databasePath(Table); }
    static QByteArray key() { return inst->settings().databasePassword(); }

    // Keeps the order of the positions the index returned, so lists compare directly with the SQL
    // result sorted by code.
    QStringList codesOf(const std::vector<int>& rows) const {
        QStringList out;
        for (int r : rows)
            out << index.code(r);
        return out;
    }
    // What the SQL the index replaces returns for the same search.
    QStringList sql(const QString& where, const QVariantList& values) {
        // Builds "SELECT K_O_D FROM OKVED WHERE <where> ORDER BY K_O_D" and binds the values to
        // the placeholders in order.
        Query q(&db);
        q.addLine(QStringLiteral("SELECT K_O_D FROM ") + Table + QStringLiteral(" WHERE ") + where +
                  QStringLiteral(" ORDER BY K_O_D"));
        for (const QVariant& v : values)
            q.addValue(v);
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.rows()->text(r, 0);
        return out;
    }

    static TestInstallation* inst;
    Connection db;
    NamesIndex index;
};
// Set in SetUpTestSuite and cleared in TearDownTestSuite; null outside the suite.
TestInstallation* NamesIndexTest::inst = nullptr;

} // namespace

// Because the SQL side binds the pattern with ESCAPE '\', "%" and "_" in the search text must
// match only themselves. For example, "_" finds only A021, whose name holds "код_цвет", and "код
// цвет" finds nothing. The quote-laden text finds nothing on either side because it is bound as a
// value.
TEST_F(NamesIndexTest, SearchesIgnoreCaseTakeTextLiterallyAndKeepCodeOrder) {
    struct Case {
        bool names;
        const char* text;
        QStringList codes;
    } cases[] = {
        {true, "лесное", {"A01"}},
        {true, "ХОЗЯЙСТВО", {"A01"}},
        {true, "лес", {"A01", "b01"}},
        {true, "ёлки", {"A02"}},
        {true, "ЁЛКИ", {"A02"}},
        {true, "Елки", {"A02"}}, // people type "е" for "ё"
        {true, "50%", {"A02"}},
        {true, "%", {"A02"}},
        {true, "_", {"A021"}},
        {true, "КОД_ЦВЕТ", {"A021"}},
        {true, "код цвет", {}},
        {true, "PINE \\ СОСНА", {"A021"}},
        {true, ", 50", {"A02"}},
        {true, "отрасль", {"A", "B", "b01"}},
        {true, "сосна", {"A021", "A0211"}},
        {true, "x' OR '1'='1", {}},
        {false, "a0", {"A01", "A02", "A021", "A0211"}},
        {false, "B0", {"b01"}},
        {false, "z", {"Z9"}},
        {false, "%", {}},
        {false, "_", {}},
        {false,
         "C29",
         {"C290", "C291", "C292", "C293", "C294", "C295", "C296", "C297", "C298", "C299"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // The flag chooses between name search and code search, and also picks the column for the
        // SQL check below.
        const std::vector<int> rows = c.names ? index.findInNames(text) : index.findInCodes(text);
        EXPECT_EQ(codesOf(rows), c.codes);
        const QString column = c.names ? QStringLiteral("INTERPRET") : QStringLiteral("K_O_D");
        // Both sides use the same folded pattern, so any difference comes from the index alone.
        EXPECT_EQ(codesOf(rows), sql(column + QStringLiteral(" LIKE ? ESCAPE '\\'"),
                                     {textfold::containsPattern(text)}));
    }
    // An empty text: every name, every code, in the classifier's order.
    EXPECT_EQ(codesOf(index.findInCodes(u"")), sql(QStringLiteral("1"), {}));
    // An empty name search matches exactly the rows whose INTERPRET is not null.
    EXPECT_EQ(codesOf(index.findInNames(u"")), sql(QStringLiteral("INTERPRET IS NOT NULL"), {}));
}

// children(code) keeps rows whose parent equals the code, ignoring case: "a" yields A01 and A02
// although their parents are stored as "A" and "a". "A0" yields nothing because parents are
// compared whole, not by prefix. An empty code means a top-level row, written in SQL as
// ifnull(REL_KOD,'') = ''. subtree(code, level) keeps codes that start with the code and have
// NUM_UR at least the level, so "A02" at level 4 leaves only A0211.
TEST_F(NamesIndexTest, SubtreeFilters) {
    using F = NamesIndex::Filter;
    struct Case {
        const char* text;
        F filter;
        QStringList codes;
        const char* where; // the SQL it replaces, after "INTERPRET LIKE ? and"
        QVariantList values;
    } cases[] = {
        {"", F::children(QStringLiteral("a")), {"A01", "A02"}, "REL_KOD = ?", {"a"}},
        {"ёлки", F::children(QStringLiteral("A")), {"A02"}, "REL_KOD = ?", {"A"}},
        {"лес", F::children(QStringLiteral("A")), {"A01"}, "REL_KOD = ?", {"A"}},
        {"", F::children(QStringLiteral("A0")), {}, "REL_KOD = ?", {"A0"}},
        {"", F::children(QStringLiteral("q")), {"D01"}, "REL_KOD = ?", {"q"}},
        {"", F::children(QStringLiteral("D01")), {}, "REL_KOD = ?", {"D01"}},
        {"отрасль", F::children(QString()), {"A", "B"}, "ifnull(REL_KOD, '') = ?", {""}},
        {"группа 29",
         F::children(QStringLiteral("z9")),
         {"C290", "C291", "C292", "C293", "C294", "C295", "C296", "C297", "C298", "C299"},
         "REL_KOD = ?",
         {"z9"}},
        {"сосна",
         F::subtree(QStringLiteral("a02"), 3),
         {"A021", "A0211"},
         "K_O_D LIKE ? ESCAPE '\\' and NUM_UR >= ?",
         {"a02%", 3}},
        {"сосна",
         F::subtree(QStringLiteral("A02"), 4),
         {"A0211"},
         "K_O_D LIKE ? ESCAPE '\\' and NUM_UR >= ?",
         {"A02%", 4}},
        {"",
         F::subtree(QStringLiteral("A"), 1),
         {"A", "A01", "A02", "A021", "A0211"},
         "K_O_D LIKE ? ESCAPE '\\' and NUM_UR >= ?",
         {"A%", 1}},
        {"отрасль",
         F::subtree(QStringLiteral("b"), 2),
         {"b01"},
         "K_O_D LIKE ? ESCAPE '\\' and NUM_UR >= ?",
         {"b%", 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.filter.code.toStdString());
        const QString text = QString::fromUtf8(c.text);
        const QStringList found = codesOf(index.findInNames(text, c.filter));
        EXPECT_EQ(found, c.codes);
        // The name pattern is bound first because every where clause begins with "INTERPRET LIKE
        // ?".
        QVariantList values{textfold::containsPattern(text)};
        values << c.values;
        EXPECT_EQ(found, sql(QStringLiteral("INTERPRET LIKE ? ESCAPE '\\' and ") +
                                 QString::fromUtf8(c.where),
                             values));
    }
}

// Word search matches whole words and their forms: "сосны" finds "Сосна" and "отрасли" finds
// "Отрасль". "лес" finds only b01, whose name has the word "ЛЕС".
TEST_F(NamesIndexTest, WordFormsTakeTheSameFilters) {
    using F = NamesIndex::Filter;
    struct Case {
        const char* text;
        F filter;
        QStringList codes;
    } cases[] = {
        {"сосны", F::everywhere(), {"A021", "A0211"}},
        {"сосны", F::subtree(QStringLiteral("A02"), 4), {"A0211"}},
        {"сосны", F::children(QStringLiteral("a021")), {"A0211"}},
        {"отрасли", F::everywhere(), {"A", "B", "b01"}},
        {"отрасли", F::section(QStringLiteral("A")), {"A"}},
        {"палки елки", F::everywhere(), {"A02"}},
        {"лес", F::everywhere(), {"b01"}}, // "Лесное" is another word
        {"pine", F::everywhere(), {"A021"}},
        {"цвет код", F::everywhere(), {"A021"}}, // "_" parts words as a blank does
        {"...", F::everywhere(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.filter.code.toStdString());
        WordQuery words(QString::fromUtf8(c.text));
        const QStringList found = codesOf(index.findWordsInNames(words, c.filter));
        EXPECT_EQ(found, c.codes);
        // Only unfiltered cases can be checked row by row: nameHasWords must be true exactly for
        // the rows found, across all rows of the index.
        if (c.filter.kind != F::Kind::Everywhere)
            continue;
        for (int r = 0; r < index.size(); ++r)
            EXPECT_EQ(index.nameHasWords(r, words), found.contains(index.code(r))) << r;
    }
}

TEST_F(NamesIndexTest, CodesAreFoundByTheirFoldedText) {
    // 309 is the 8 rows in the CSV text, plus 300 generated rows, plus D01.
    ASSERT_EQ(index.size(), 309);
    for (int r = 0; r < index.size(); ++r) {
        ASSERT_EQ(index.positionOf(index.code(r)), r);
        // Lookup ignores case in both directions; "B01" below also finds the stored "b01".
        ASSERT_EQ(index.positionOf(index.code(r).toLower()), r);
    }
    EXPECT_EQ(index.code(index.positionOf(u"B01")), QStringLiteral("b01"));
    EXPECT_EQ(index.positionOf(u"A03"), -1);
    EXPECT_EQ(index.positionOf(u""), -1);
    const int a02 = index.positionOf(u"a02");
    EXPECT_TRUE(index.nameContains(a02, u"палки, 50%"));
    EXPECT_FALSE(index.nameContains(a02, u"лесное"));
    // A position of -1 gives false rather than an error.
    EXPECT_FALSE(index.nameContains(-1, u""));
}

// start builds on another thread from the path, key and table; wait blocks until it ends. After
// that the codes, the search results and memoryBytes must all equal the synchronous build.
TEST_F(NamesIndexTest, BackgroundBuildEqualsTheSynchronousOne) {
    NamesIndex background;
    EXPECT_FALSE(background.isReady());
    background.start(path(), key(), Table);
    background.wait();
    ASSERT_TRUE(background.isReady());
    ASSERT_EQ(background.size(), index.size());
    for (int r = 0; r < index.size(); ++r)
        ASSERT_EQ(background.code(r), index.code(r));
    for (const char16_t* text : {u"лес", u"ё", u"%", u"c1", u""}) {
        EXPECT_EQ(background.findInNames(text), index.findInNames(text));
        EXPECT_EQ(background.findInCodes(text), index.findInCodes(text));
    }
    EXPECT_EQ(background.memoryBytes(), index.memoryBytes());

    // The searches wait for a build still running.
    NamesIndex running;
    running.start(path(), key(), Table);
    // No wait is called here, so findInNames itself must block until the build finishes.
    EXPECT_EQ(running.findInNames(u"сосна"), index.findInNames(u"сосна"));
}

// Each bad input makes wait throw DbError on every call, not only the first. Searches throw too,
// isReady stays false and size is 0.
TEST_F(NamesIndexTest, FailedBackgroundBuildIsThrownByWait) {
    struct Case {
        const char* what;
        QString path;
        QByteArray key;
        QString table;
    } cases[] = {
        {"wrong key", path(), QByteArray("not the password"), Table},
        {"missing file", path() + QStringLiteral(".none"), key(), Table},
        {"missing table", path(), key(), QStringLiteral("OKP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamesIndex background;
        background.start(c.path, c.key, c.table);
        EXPECT_THROW(background.wait(), DbError);
        EXPECT_FALSE(background.isReady());
        EXPECT_THROW(background.wait(), DbError); // every time
        EXPECT_THROW(background.findInNames(u"лес"), DbError);
        EXPECT_EQ(background.size(), 0);
    }
}

// Destroying an index whose build still runs stops and joins it.
TEST_F(NamesIndexTest, DestroyedWhileBuilding) {
    // Each index is destroyed right after start, while its build may still be running.
    for (int i = 0; i < 3; ++i) {
        NamesIndex background;
        background.start(path(), key(), Table);
    }
    NamesIndex restarted;
    // The second start replaces the failing build, and its results must match the synchronous
    // index.
    restarted.start(path(), QByteArray("wrong"), Table);
    restarted.start(path(), key(), Table);
    EXPECT_EQ(restarted.findInCodes(u"a02"), index.findInCodes(u"a02"));
}
