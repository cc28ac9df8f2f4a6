/*
 * Exercises Query as a static cursor over rows built in memory, so no database is needed. The
 * tests cover moving and clamping at both ends, reading fields by name (in any letter case) or by
 * index, locating by partial key, bookmarks and clones that share one row set, and holding back
 * signals while controls are disabled. Each test fills its rows with rows(), which gives the four
 * columns K_O_D, INTERPRET, REL_KOD and NUM_UR.
 */
#include "core/Query.h"
#include "core/DbError.h"

#include <gtest/gtest.h>

using namespace zedo;

namespace {

// Builds one row per code. The name is a fixed prefix plus the code, the parent is NULL, and the
// level is the number of dots plus one, so "01.11" gets level 2.
std::shared_ptr<ResultSet> rows(const QStringList& codes) {
    auto r = std::make_shared<ResultSet>(QStringList{"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR"});
    for (const QString& c : codes) {
        r->appendValue(c);
        r->appendValue(QStringLiteral("Наименование ") + c);
        r->appendValue(QString()); // NULL parent
        r->appendValue(QString::number(c.count(u'.') + 1));
        r->endRow();
    }
    return r;
}

} // namespace

TEST(Query, WalksLikeAStaticCursor) {
    Query q;
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.recNo(), 0);
    // Setting rows puts the cursor on the first record, so recNo goes from 0 on the empty query to
    // 1.
    q.setRows(rows({"01", "01.1", "01.11", "02"}));
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    q.next();
    q.next();
    // Two next() calls from record 1 land on record 3, "01.11"; the lower-case name still finds
    // K_O_D.
    EXPECT_EQ(q.fieldText(QStringLiteral("k_o_d")), QStringLiteral("01.11"));
    EXPECT_EQ(q.fieldText(1), QStringLiteral("Наименование 01.11"));
    EXPECT_EQ(q.fieldInt(QStringLiteral("NUM_UR")), 2);
    // A NULL value reads as a null QString.
    EXPECT_EQ(q.fieldText(QStringLiteral("REL_KOD")), QString());
    q.next();
    EXPECT_FALSE(q.eof());
    q.next(); // past the last record: eof, still on the last one
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 4);
    // Moving far before the start stops at record 1 and sets bof instead of failing.
    q.moveBy(-10);
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    q.setRecNo(3);
    EXPECT_EQ(q.fieldText(0), QStringLiteral("01.11"));
    q.last();
    EXPECT_EQ(q.fieldText(0), QStringLiteral("02"));
    // An unknown field name, or an index past the four columns, throws DbError.
    EXPECT_THROW(q.fieldText(QStringLiteral("NOPE")), DbError);
    EXPECT_THROW(q.fieldText(9), DbError);
}

TEST(Query, LocateWithPartialKeyStopsAtTheCodeOrItsFirstExtension) {
    Query q;
    q.setRows(rows({"01", "01.1", "01.11", "01.2", "02"}));
    struct Case {
        const char* value;
        bool partial;
        bool found;
        const char* at;
    };
    // The cases run in order on one cursor, so a failed locate is checked against the record the
    // case before it reached: the exact "01." and then "03" both stay on "02".
    const Case cases[] = {
        {"01.1", true, true, "01.1"}, // present: the code itself
        {"01.", true, true, "01.1"},  // absent: the first code that begins with it
        {"02", false, true, "02"},    {"01.", false, false, "02"}, // not found: stays put
        {"03", true, false, "02"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(q.locate(QStringLiteral("K_O_D"), QString::fromUtf8(c.value), c.partial), c.found)
            << c.value;
        EXPECT_EQ(q.fieldText(0), QString::fromUtf8(c.at)) << c.value;
    }
}

TEST(Query, BookmarksAndClonesShareRows) {
    Query a, b;
    a.setRows(rows({"1", "2", "3"}));
    a.setRecNo(2);
    const Query::Bookmark mark = a.bookmark();
    a.last();
    a.gotoBookmark(mark);
    EXPECT_EQ(a.fieldText(0), QStringLiteral("2"));
    b.cloneFrom(a);
    EXPECT_EQ(b.recordCount(), 3);
    EXPECT_EQ(b.recNo(), 1); // a clone starts at its first record
    // The clone reports the same rows() as its source, not rows of its own.
    EXPECT_EQ(b.rows(), a.rows());
}

TEST(Query, DisabledControlsHearOfMovesOnceWhenEnabled) {
    Query q;
    int rowsSignals = 0, moves = 0;
    QObject::connect(&q, &Query::rowsChanged, [&] { ++rowsSignals; });
    QObject::connect(&q, &Query::currentChanged, [&] { ++moves; });
    q.setRows(rows({"1", "2", "3"}));
    EXPECT_EQ(rowsSignals, 1);
    // The counters are reset after setRows, so only moves made while disabled are counted.
    moves = 0;
    q.disableControls();
    for (q.first(); !q.eof(); q.next()) {
    }
    q.setRows(rows({"4"}));
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(rowsSignals, 1);
    // Enabling sends one rowsChanged and one currentChanged, however many moves and row
    // replacements happened while disabled.
    q.enableControls();
    EXPECT_EQ(rowsSignals, 2);
    EXPECT_EQ(moves, 1);
}
