/*
 * Tests ContextSearch, which builds and runs a statement finding codes whose chosen text regions
 * contain a search text, and FoundCodesModel, which lays found codes out in a grid. The suite
 * imports small OKVED, OKPD and EKPS fixtures into one installation. In each test, use() opens a
 * ListSession on one table and binds a ContextSearch to that session's query. prepare() leaves the
 * statement in the query for lines() to compare, and find() runs it and returns the codes.
 */
#include "search/ContextSearch.h"
#include "core/ClassifierInfo.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "search/FoundCodesModel.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/TestInstallation.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

using R = ContextSearch::Region;

// Sets the flag of each listed region; the others stay false from value-initialization.
ContextSearch::Regions regions(std::initializer_list<R> checked) {
    ContextSearch::Regions r{};
    for (R c : checked)
        r[c] = true;
    return r;
}

class ContextSearchTest : public ::testing::Test {
protected:
    // The installation is built once for the whole suite and deleted in TearDownTestSuite, since
    // the tests only read it.
    static void SetUpTestSuite() {
        inst = new TestInstallation();
        inst->install();
        for (const char* t : {"OKVED", "OKPD", "EKPS"}) {
            const QString table = QString::fromLatin1(t);
            inst->importClassifier(table, QStringLiteral("context/%1.csv").arg(table));
        }
    }
    static void TearDownTestSuite() {
        delete inst;
        inst = nullptr;
    }

    // Reopens the session and replaces the search, so a test may switch tables, as
    // EachClassifierSearchesItsOwnColumns does per case.
    void use(const QString& table) {
        session.open(*inst, table);
        search = std::make_unique<ContextSearch>(query, ClassifierIndexOf(table));
    }
    // By default it searches only the names, joins regions by union and does not limit the search
    // to listed codes.
    QStringList find(const QString& text, std::initializer_list<R> checked = {R::Group},
                     bool unionOfRegions = true, const CodeSet* among = nullptr) {
        return search->find(text, regions(checked), unionOfRegions, among);
    }
    // The statement's lines, the temporary table of an IN set shown as "?".
    QStringList lines() const {
        // Replacing the subquery over the temporary table with "?" lets the expected lines ignore
        // that table's name; splitting on newlines gives one entry per statement line.
        static const QRegularExpression codeTable(
            QStringLiteral("\\(SELECT K FROM temp\\.\\w+\\)"));
        return query.sql().replace(codeTable, QStringLiteral("?")).split(u'\n');
    }

    static TestInstallation* inst;
    FakePlatform fake;
    ListSession session;
    Query query{&session.db};
    std::unique_ptr<ContextSearch> search;
};
TestInstallation* ContextSearchTest::inst = nullptr;

} // namespace

// For every classifier the names region maps to INTERPRET and is shown. Every other region is
// shown exactly when it has a column, and that column must be one the import creates, compared
// with case.
TEST(ContextSearchRegions, EveryShownRegionSearchesAColumnTheImportCreates) {
    for (int i = 0; i < ClassifierCount; ++i) {
        EXPECT_EQ(ContextSearch::regionColumn(i, R::Group), QStringLiteral("INTERPRET"));
        EXPECT_TRUE(ContextSearch::regionItem(i, R::Group).shown);
        const QStringList created = classifierInfo(i).DescriptionColumns;
        for (int r = R::Description; r < R::RegionCount; ++r) {
            const QString column = ContextSearch::regionColumn(i, R(r));
            const auto item = ContextSearch::regionItem(i, R(r));
            EXPECT_EQ(item.shown, !column.isEmpty()) << i << " " << r;
            if (!column.isEmpty()) {
                // Spelled exactly as the table has it: a statement names it so.
                EXPECT_TRUE(created.contains(column, Qt::CaseSensitive))
                    << i << " " << column.toStdString();
            }
        }
    }
}

// Intersection joins the region conditions with "and" and union joins them with "or". A code
// restriction wraps the conditions in parentheses and adds K_O_D IN the set. Each statement
// selects DISTINCT codes ordered by K_O_D.
TEST_F(ContextSearchTest, StatementsJoinTheRegionsAndLimitToTheListedCodes) {
    use(QStringLiteral("OKVED"));
    const QString like = QStringLiteral(" %1 LIKE ? ESCAPE '\\'");
    search->prepare(QStringLiteral("лес"), regions({R::Group, R::Excl}), false, nullptr);
    EXPECT_EQ(lines(),
              QStringList({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE", like.arg("INTERPRET"),
                           " and", like.arg("ISKL"), " ORDER BY K_O_D"}));
    search->prepare(QStringLiteral("лес"), regions({R::Group, R::Description, R::Excl}), true,
                    nullptr);
    EXPECT_EQ(lines(), QStringList({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE",
                                    like.arg("INTERPRET"), " or", like.arg("GROUP_NAME"), " or",
                                    like.arg("ISKL"), " ORDER BY K_O_D"}));
    const CodeSet among = CodeSet::fromCodes({"02", "16"});
    search->prepare(QStringLiteral("лес"), regions({R::Excl}), true, &among);
    EXPECT_EQ(lines(), QStringList({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE", " (",
                                    like.arg("ISKL"), ") and", " K_O_D IN ?", " ORDER BY K_O_D"}));
    // Regions this classifier has no column for fall back to the names.
    search->prepare(QStringLiteral("лес"), regions({R::Incl, R::Post}), true, nullptr);
    EXPECT_EQ(lines(), QStringList({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE",
                                    like.arg("INTERPRET"), " ORDER BY K_O_D"}));
}

// The cases show that the text is matched as one literal substring with case ignored. LIKE
// wildcards, the apostrophe and the backslash escape are all taken as data.
TEST_F(ContextSearchTest, TheTextIsOneLiteralSubstringWithoutRegardToCase) {
    use(QStringLiteral("OKVED"));
    struct Case {
        const char* text;
        QStringList found;
    } cases[] = {
        {"лес хв", {"02.1"}}, // not 02.2, which has "Лес" and "хв" apart
        {"ЛЕСОВОД", {"02"}},  {"лес", {"02", "02.1", "02.2", "A"}},
        {"50%", {"20.1"}},   // not a wildcard: "50 процентов" stays out
        {"и_э", {"20.3"}},   // nor is "_": "Краски эмаль" stays out
        {"д'Арт", {"20.5"}}, // an apostrophe is data
        {"1\\2", {"20.6"}},  // so is the escape character itself
        {"\"", {}},           {"хвойная", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.text)), c.found) << c.text;
}

// Under union a code found in two regions appears once; under intersection only codes found in
// every chosen region remain.
TEST_F(ContextSearchTest, RegionsCombineByUnionOrIntersectionEachCodeOnce) {
    use(QStringLiteral("OKVED"));
    // 16 has the text both in its name and in its exclusions.
    EXPECT_EQ(find(QStringLiteral("древесин"), {R::Group, R::Excl}, true),
              QStringList({"02", "02.3", "16"}));
    EXPECT_EQ(find(QStringLiteral("древесин"), {R::Group, R::Excl}, false), QStringList({"16"}));
    EXPECT_EQ(find(QStringLiteral("древесин"), {R::Description}), QStringList({"02.3"}));
    EXPECT_EQ(find(QStringLiteral("древесин"), {R::Group, R::Description, R::Excl}, true),
              QStringList({"02", "02.3", "16"}));
}

// With word forms, union passes all columns to a single words() call, so the words may spread over
// them. Intersection gives each column its own call joined by "and", so each column must hold
// every word.
TEST_F(ContextSearchTest, WordFormsReadTheRegionsAsOneTextUnderUnionAndEachUnderIntersection) {
    use(QStringLiteral("OKVED"));
    search->setWordForms(true);
    search->prepare(QStringLiteral("лес"), regions({R::Group, R::Excl}), true, nullptr);
    EXPECT_EQ(lines(), QStringList({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE",
                                    " words(?, INTERPRET, ISKL)", " ORDER BY K_O_D"}));
    search->prepare(QStringLiteral("лес"), regions({R::Group, R::Excl}), false, nullptr);
    EXPECT_EQ(lines(),
              QStringList({"SELECT DISTINCT K_O_D", " FROM OKVED", " WHERE", " words(?, INTERPRET)",
                           " and", " words(?, ISKL)", " ORDER BY K_O_D"}));
    struct Case {
        const char* text;
        std::initializer_list<R> checked;
        bool unionOfRegions;
        QStringList found;
    } cases[] = {
        // "заготовку древесины" in the exclusions of 02 and 16.
        {"древесина заготовка", {R::Excl}, true, {"02", "16"}},
        // The name of 02 has one word, its exclusions the other.
        {"лесоводство заготовка", {R::Group, R::Excl}, true, {"02"}},
        {"лесоводство заготовка", {R::Group, R::Excl}, false, {}},
        // Both columns of 16 hold "древесины"; 02.3 has no exclusions at all.
        {"древесина", {R::Group, R::Excl}, false, {"16"}},
        {"древесина", {R::Group, R::Excl}, true, {"02", "02.3", "16"}},
        {"хвойные леса", {R::Group}, true, {"02.1"}},
        {"хв", {R::Group}, true, {}}, // a word, not a part of one
        {"50", {R::Group}, true, {"20.1", "20.2"}},
        {"...", {R::Group}, true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(QString::fromUtf8(c.text), c.checked, c.unionOfRegions), c.found)
            << c.text << " " << c.unionOfRegions;
    }
    // Among the listed codes as the literal search is.
    session.show({"02", "02.2", "16"}, {"02.1"});
    session.work.CollectCodeSets();
    EXPECT_EQ(find(QStringLiteral("лес"), {R::Group}, true, &session.work.UnmarkedCodes()),
              QStringList());
    EXPECT_EQ(find(QStringLiteral("хвойный"), {R::Group}, true, &session.work.UnmarkedCodes()),
              QStringList({"02.2"}));
}

// A region the classifier lacks falls back to the names, as OKPD's Description and EKPS's Post
// show.
TEST_F(ContextSearchTest, EachClassifierSearchesItsOwnColumns) {
    struct Case {
        const char* table;
        R region;
        const char* text;
        QStringList found;
    } cases[] = {
        {"OKPD", R::Incl, "включает", {"01", "01.2"}},
        {"OKPD", R::Excl, "не включает", {"01", "01.1"}},
        {"OKPD", R::Description, "зерно", {"01.1"}}, // no such column: the names
        {"EKPS", R::Group, "оружие", {"10", "1005"}},
        {"EKPS", R::Description, "пистолет", {"10"}},
        {"EKPS", R::Excl, "боеприпас", {"10"}},
        {"EKPS", R::Incl, "мвд", {"1005"}},
        {"EKPS", R::Post, "калибр", {"1005"}}, // no such column: the names
    };
    for (const Case& c : cases) {
        use(QString::fromLatin1(c.table));
        EXPECT_EQ(find(QString::fromUtf8(c.text), {c.region}), c.found) << c.table << " " << c.text;
    }
}

TEST_F(ContextSearchTest, AmongTheListOnlyUnmarkedListedCodesAreFound) {
    use(QStringLiteral("OKVED"));
    session.show({"02", "02.2", "16"}, {"02.1"});
    session.work.CollectCodeSets();
    const CodeSet& unmarked = session.work.UnmarkedCodes();
    // 02.1 matches but is marked; A matches but is not listed.
    EXPECT_EQ(find(QStringLiteral("лес"), {R::Group}, true, &unmarked),
              QStringList({"02", "02.2"}));
    EXPECT_EQ(find(QStringLiteral("древесин"), {R::Group, R::Excl}, false, &unmarked),
              QStringList({"16"}));

    // An empty set asks the database nothing: this query has no connection at all.
    Query unconnected;
    ContextSearch offline(unconnected, ClassifierIndexOf(QStringLiteral("OKVED")));
    const CodeSet none;
    // An empty set returns nothing without asking the database, while a non-empty one needs the
    // connection and throws DbError without it.
    EXPECT_TRUE(offline.find(QStringLiteral("лес"), regions({R::Group}), true, &none).isEmpty());
    EXPECT_THROW(offline.find(QStringLiteral("лес"), regions({R::Group}), true, &unmarked),
                 DbError);
}

// Codes fill five columns row by row, so seven codes take two rows, with 5 at (0,4) and 7 at
// (1,1). Ten codes still take two rows, and clear empties the model.
TEST(FoundCodesModel, LaysTheCodesOutRowByRowInFiveColumns) {
    FoundCodesModel model;
    EXPECT_EQ(model.rowCount(), 0);
    QStringList codes;
    for (int i = 1; i <= 7; ++i)
        codes << QString::number(i);
    model.setCodes(codes);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("7"));
    // The cells after the last code are empty and cannot be chosen.
    EXPECT_FALSE(model.index(1, 2).data().isValid());
    EXPECT_EQ(model.flags(model.index(1, 2)), Qt::NoItemFlags);
    codes << "8"
          << "9"
          << "10";
    model.setCodes(codes);
    EXPECT_EQ(model.rowCount(), 2);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}
