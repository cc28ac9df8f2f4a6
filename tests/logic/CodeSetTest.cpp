/*
 * Tests CodeSet, an ordered list of text codes that renders to and parses from a quoted,
 * comma-separated literal, and the TOperation list operations built on it. The first tests pin
 * down AddCode, RemoveCode, contains, append and parsing, ending with a large round trip through
 * the text. The operation tests share one table driver. It loads the incoming sets into a fresh
 * TOperation, applies one member to an unmarked and a marked list, and compares both texts and the
 * incoming sets afterwards. The last test builds sets derived from ResultSet rows, with and
 * without a flag vector.
 */
#include "worklist/CodeSet.h"
#include "core/ResultSet.h"
#include "worklist/ZanOperate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zedo;

namespace {

// Builds a set from a UTF-8 literal so the tables can stay plain C strings; the Cyrillic codes in
// later tables depend on this decoding.
CodeSet set(const char* literal) {
    return CodeSet::fromLiteral(QString::fromUtf8(literal));
}

// Returns the literal as std::string so EXPECT_EQ can compare it with table strings and print both
// sides on failure.
std::string text(const CodeSet& s) {
    return s.literal().toStdString();
}

// Zero-pads i to six decimal digits, e.g. 7 gives "000007", so every generated code has the same
// width and distinct values of i below a million give distinct codes.
QString code(int i) {
    return QStringLiteral("%1").arg(i, 6, 10, QChar(u'0'));
}

} // namespace

// AddCode appends only when no item equals the code exactly. "('1','2','1')" plus "1" stays
// unchanged even though it already holds a duplicate. "a" and "A" are different codes, and "1" is
// not found inside "10" or "11". The empty literal reads as an empty set.
TEST(CodeSet, AddCodeAppendsOnlyAbsentCodes) {
    struct Case {
        const char* before;
        const char* code;
        const char* after;
    };
    const Case cases[] = {
        {"", "X", "('X')"},
        {"('X')", "X", "('X')"},
        {"('X')", "Y", "('X','Y')"},
        {"('2','1')", "0", "('2','1','0')"},
        {"('a')", "A", "('a','A')"},
        {"('10','11')", "1", "('10','11','1')"},
        {"('1','2','1')", "1", "('1','2','1')"},
    };
    for (const Case& c : cases) {
        CodeSet s = set(c.before);
        s.AddCode(QString::fromUtf8(c.code));
        EXPECT_EQ(text(s), c.after) << c.before << " + " << c.code;
        // Whether or not the add appended anything, the code must be a member afterwards.
        EXPECT_TRUE(s.contains(QString::fromUtf8(c.code)));
    }
}

// RemoveCode reports whether it removed anything and drops a single item, the first whole-code
// match. In "('1','2','1')", removing "1" leaves "('2','1')", so contains still answers true.
// Removing the last item renders as "", not "()".
TEST(CodeSet, RemoveCodeTakesTheFirstOccurrenceOfTheWholeCode) {
    struct Case {
        const char* before;
        const char* code;
        bool removed;
        const char* after;
        bool stillThere;
    };
    const Case cases[] = {
        {"('X')", "X", true, "", false},
        {"('X','Y')", "X", true, "('Y')", false},
        {"('X','Y','Z')", "Z", true, "('X','Y')", false},
        {"('X','Y','Z')", "Y", true, "('X','Z')", false},
        {"('10','1')", "1", true, "('10')", false},
        {"('10','11')", "1", false, "('10','11')", false},
        {"('a')", "A", false, "('a')", false},
        {"", "X", false, "", false},
        {"('1','2','1')", "1", true, "('2','1')", true},
    };
    for (const Case& c : cases) {
        CodeSet s = set(c.before);
        const QString removed = QString::fromUtf8(c.code);
        EXPECT_EQ(s.RemoveCode(removed), c.removed) << c.before << " - " << c.code;
        EXPECT_EQ(text(s), c.after) << c.before << " - " << c.code;
        EXPECT_EQ(s.contains(removed), c.stillThere) << c.before << " - " << c.code;
    }
}

// A removed code that is added again goes after the current items rather than back to its old
// place. Once everything is removed, the set is empty and the next add starts a fresh one-item
// list.
TEST(CodeSet, RemovedCodeAddedAgainGoesToTheEnd) {
    CodeSet s = set("('1','2','3')");
    ASSERT_TRUE(s.RemoveCode("1"));
    s.AddCode("1");
    EXPECT_EQ(text(s), "('2','3','1')");
    ASSERT_TRUE(s.RemoveCode("2"));
    ASSERT_TRUE(s.RemoveCode("3"));
    ASSERT_TRUE(s.RemoveCode("1"));
    EXPECT_TRUE(s.isEmpty());
    s.AddCode("3");
    EXPECT_EQ(text(s), "('3')");
}

// contains matches whole codes exactly and case-sensitively. "1" does not match "10", "01" does
// not match "01.1", and the quoted form "'10'" is not a code. The Cyrillic pair checks that case
// matters beyond ASCII too.
TEST(CodeSet, MembershipIsExactAndCaseSensitive) {
    const CodeSet s = set("('10','11','Ab','01.1','Лес')");
    struct Case {
        const char* code;
        bool member;
    };
    const Case cases[] = {
        {"10", true},  {"1", false},    {"110", false}, {"Ab", true},
        {"ab", false}, {"01.1", true},  {"01", false},  {"01.11", false},
        {"", false},   {"'10'", false}, {"Лес", true},  {"лес", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.contains(QString::fromUtf8(c.code)), c.member) << c.code;
}

// fromLiteral keeps every item whose closing quote it reached and drops the rest. So "('1','2"
// yields only "1", while "('1','2'" yields both. "()", "''" and "('12" yield nothing. Texts that
// literal() can produce, duplicates included, come back unchanged.
TEST(CodeSet, ReadsWhatItWritesAndOnlyCompleteItemsOfACutText) {
    struct Case {
        const char* literal;
        std::vector<const char*> codes;
        bool complete; // written by literal(), so reading and writing give it back
    };
    const std::vector<Case> cases = {
        {"", {}, true},
        {"()", {}, false},
        {"''", {}, false},
        {"('", {}, false},
        {"('01')", {"01"}, true},
        {"('01','02')", {"01", "02"}, true},
        {"('a','a')", {"a", "a"}, true},
        {"('Лес','01.11.1')", {"Лес", "01.11.1"}, true},
        {"('1'", {"1"}, false},
        {"('1',", {"1"}, false},
        {"('1','2", {"1"}, false},
        {"('1','2'", {"1", "2"}, false},
        {"('12", {}, false},
    };
    for (const Case& c : cases) {
        const QString literal = QString::fromUtf8(c.literal);
        const CodeSet s = CodeSet::fromLiteral(literal);
        QStringList expected;
        for (const char* code : c.codes)
            expected.append(QString::fromUtf8(code));
        EXPECT_EQ(s.codes(), expected) << c.literal;
        EXPECT_EQ(s.size(), expected.size()) << c.literal;
        // A cut text reads as the well-formed text of its complete items.
        const QString written = c.complete ? literal : CodeSet::fromCodes(expected).literal();
        EXPECT_EQ(s.literal(), written) << c.literal;
    }
}

// Appending the set to itself doubles the list, and the result equals a set built from the same
// four codes. AddCode then finds "1" present and adds nothing. Each RemoveCode takes the first
// remaining match, so after removing "1", "2" and "1" only "('2')" is left.
TEST(CodeSet, DuplicatesFromAppendAreRenderedAndRemovedOneByOne) {
    CodeSet s = set("('1','2')");
    s.append(s);
    EXPECT_EQ(text(s), "('1','2','1','2')");
    EXPECT_EQ(s, CodeSet::fromCodes({"1", "2", "1", "2"}));
    s.AddCode("1");
    EXPECT_EQ(text(s), "('1','2','1','2')");

    EXPECT_TRUE(s.RemoveCode("1"));
    EXPECT_EQ(text(s), "('2','1','2')");
    EXPECT_TRUE(s.RemoveCode("2"));
    EXPECT_EQ(text(s), "('1','2')");
    EXPECT_TRUE(s.RemoveCode("1"));
    EXPECT_FALSE(s.contains("1"));
    EXPECT_FALSE(s.RemoveCode("1"));
    EXPECT_EQ(text(s), "('2')");
}

// Builds 100 fixed-width codes and appends the set to itself twice, giving four consecutive
// copies, 400 items in all.
TEST(CodeSet, DuplicatesKeepTheirOrderWhileRemovedItemsAreCompacted) {
    QStringList copy;
    for (int i = 0; i < 100; ++i)
        copy.append(code(i));
    CodeSet s = CodeSet::fromCodes(copy);
    s.append(s);
    s.append(s); // four copies one after another
    // Because each removal takes the first occurrence, round r strips exactly copy r. For example,
    // after round 1 the list is copies 2 to 4 in their original order.
    for (int round = 1; round <= 4; ++round) {
        // Removing in reverse order takes the first copy's items in each round.
        for (int i = 99; i >= 0; --i)
            ASSERT_TRUE(s.RemoveCode(code(i))) << round << " " << i;
        QStringList expected;
        for (int left = round; left < 4; ++left)
            expected += copy;
        EXPECT_EQ(s.codes(), expected) << round;
        // code(0) stays a member until round 4 removes its last occurrence.
        EXPECT_EQ(s.contains(code(0)), round < 4) << round;
    }
    EXPECT_EQ(text(s), "");
    // After all 400 removals the text is empty, and one add gives a single-item list.
    s.AddCode(code(7));
    EXPECT_EQ(s.codes(), QStringList{code(7)});
}

// Every third step removes the code added just before, so codes with i % 3 == 1 vanish right after
// being added. The multiples of three are then removed, and the i % 3 == 1 codes are re-added in
// descending order. For codes 0 to 5 this traces to 0,2,3,5, then 2,5, then 2,5,4,1.
TEST(CodeSet, LargeSetRoundTripsThroughItsTextAfterRemovesAndAdds) {
    const int n = 200000;
    CodeSet s;
    for (int i = 0; i < n; ++i) {
        s.AddCode(code(i));
        if (i % 3 == 2) {
            ASSERT_TRUE(s.RemoveCode(code(i - 1))) << i;
        }
    }
    for (int i = 0; i < n; i += 3)
        ASSERT_TRUE(s.RemoveCode(code(i))) << i;
    for (int i = n - 1; i >= 0; --i) {
        if (i % 3 == 1)
            s.AddCode(code(i));
    }

    // Survivors in their order, then the codes added again, in the order re-added.
    QStringList expected;
    for (int i = 2; i < n; i += 3)
        expected.append(code(i));
    for (int i = n - 1; i >= 0; --i) {
        if (i % 3 == 1)
            expected.append(code(i));
    }
    // The expected text is built independently by joining with "','" and wrapping the result in
    // "('" and "')".
    const QString literal =
        QStringLiteral("('") + expected.join(QStringLiteral("','")) + QStringLiteral("')");

    EXPECT_EQ(s.codes(), expected);
    EXPECT_EQ(s.literal(), literal);
    EXPECT_EQ(CodeSet::fromLiteral(literal).codes(), expected);
    // Parsing the rendered text must give back a set equal to s.
    EXPECT_EQ(CodeSet::fromLiteral(s.literal()), s);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(s.contains(code(i)), i % 3 != 0) << i;
    // code(0) was already removed, so a second removal fails and must not alter the text.
    EXPECT_FALSE(s.RemoveCode(code(0)));
    EXPECT_EQ(s.literal(), literal);
}

namespace {

using Op = bool (TOperation::*)(CodeSet&, CodeSet&);

// Describes one operation run: both lists before the call, the incoming codes and incoming marked
// codes, the expected return value and both lists after. what names the case in failure traces.
struct OpCase {
    const char* what;
    Op op;
    const char* unmarked;
    const char* marked;
    const char* incoming;
    const char* incomingMarked;
    bool result;
    const char* unmarkedAfter;
    const char* markedAfter;
};

// Uses a new TOperation for every case, so incoming sets never carry over from one case to the
// next.
void check(const std::vector<OpCase>& cases) {
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.what);
        TOperation op;
        op.SetIncomingCodes(set(c.incoming));
        op.SetIncomingMarked(set(c.incomingMarked));
        CodeSet unmarked = set(c.unmarked);
        CodeSet marked = set(c.marked);
        // Calls the chosen member through the pointer; the two lists are passed by reference and
        // checked for in-place changes.
        EXPECT_EQ((op.*c.op)(unmarked, marked), c.result);
        EXPECT_EQ(text(unmarked), c.unmarkedAfter);
        EXPECT_EQ(text(marked), c.markedAfter);
        // Cross and Exclude consume the incoming codes; the marked ones are never touched.
        const bool consumes = c.op == &TOperation::Cross || c.op == &TOperation::Exclude;
        // Replace and Add must leave the incoming codes exactly as they were loaded.
        EXPECT_EQ(text(op.IncomingCodes()), consumes ? "" : text(set(c.incoming)));
        EXPECT_EQ(text(op.IncomingMarked()), text(set(c.incomingMarked)));
    }
}

} // namespace

// Replace sets the unmarked list to the incoming codes and the marked list to the incoming marked
// codes. It returns true even when both incoming sets are empty, which clears both lists.
TEST(Operation, ReplaceSetsBothListsToTheIncomingSets) {
    const Op replace = &TOperation::Replace;
    check({
        {"empty incoming empties both", replace, "('1','2')", "('3')", "", "", true, "", ""},
        {"incoming sets", replace, "('1')", "('2')", "('3','4')", "('1')", true, "('3','4')",
         "('1')"},
        {"into empty lists", replace, "", "", "('5')", "", true, "('5')", ""},
    });
}

// Add appends with no duplicate check, unlike AddCode: "('1','2')" plus "('2','3')" gives
// "('1','2','2','3')". Incoming marked codes go to the marked list in the same way.
TEST(Operation, AddAppendsInOrderKeepingDuplicates) {
    const Op add = &TOperation::Add;
    check({
        {"codes already present", add, "('1','2')", "('5')", "('2','3')", "('5')", true,
         "('1','2','2','3')", "('5','5')"},
        {"incoming marked lands in marked", add, "('1')", "", "", "('1')", true, "('1')", "('1')"},
        {"into empty lists", add, "", "", "('2','1')", "('3')", true, "('2','1')", "('3')"},
        {"nothing incoming", add, "('1')", "('2')", "", "", true, "('1')", "('2')"},
    });
}

// Cross keeps each code found both in a list and in the incoming codes, once, in incoming order.
// With "('1','2')", "('3','4')" and incoming "('4','1')", "1" stays unmarked, "4" stays marked,
// and "2" and "3" are dropped. The incoming marked set plays no part.
TEST(Operation, CrossKeepsCommonCodesOnceInIncomingOrder) {
    const Op cross = &TOperation::Cross;
    check({
        {"incoming order", cross, "('1','2','3')", "", "('3','9','1')", "", true, "('3','1')", ""},
        {"kept marked code stays marked", cross, "('1','2')", "('3','4')", "('4','1')", "", true,
         "('1')", "('4')"},
        {"only marked survive", cross, "('1')", "('2')", "('2')", "", true, "", "('2')"},
        {"empty unmarked stays empty", cross, "", "('5','6')", "('6','5')", "", true, "",
         "('6','5')"},
        {"incoming duplicates", cross, "('1','2')", "", "('2','2','1','2')", "", true, "('2','1')",
         ""},
        {"duplicates on both sides", cross, "('1','2','1')", "", "('1','1','2')", "", true,
         "('1','2')", ""},
        {"whole codes only", cross, "('10','11')", "", "('1','11')", "", true, "('11')", ""},
        {"incoming marked not read", cross, "('1','2')", "('3')", "('2','3')", "('1')", true,
         "('2')", "('3')"},
    });
}

// Exclude removes one item per incoming occurrence, from either list, always the first match, and
// keeps the remaining order. So "('1','2','1')" minus "('1','1')" gives "('2')". An absent code,
// or "1" against "10", removes nothing.
TEST(Operation, ExcludeRemovesEachIncomingOccurrenceKeepingTheListOrder) {
    const Op exclude = &TOperation::Exclude;
    check({
        {"list order", exclude, "('1','2','3','4')", "", "('4','2')", "", true, "('1','3')", ""},
        {"marked too", exclude, "('1','2')", "('3','4')", "('3','9')", "", true, "('1','2')",
         "('4')"},
        {"first occurrence", exclude, "('1','2','1')", "", "('1')", "", true, "('2','1')", ""},
        {"once per incoming occurrence", exclude, "('1','2','1')", "", "('1','1')", "", true,
         "('2')", ""},
        {"absent and partial codes", exclude, "('10')", "('2')", "('1','3')", "", true, "('10')",
         "('2')"},
        {"unmarked emptied, marked left", exclude, "('1')", "('2')", "('1')", "", true, "",
         "('2')"},
    });
}

// When Cross or Exclude would leave both lists empty, they return false and leave both lists as
// they were. The shared check still expects the incoming codes to be consumed in these cases.
TEST(Operation, CrossAndExcludeThatWouldLeaveNothingChangeNothing) {
    const Op cross = &TOperation::Cross;
    const Op exclude = &TOperation::Exclude;
    check({
        {"no common code", cross, "('1','2')", "('3')", "('4')", "", false, "('1','2')", "('3')"},
        {"nothing incoming", cross, "('1')", "('2')", "", "", false, "('1')", "('2')"},
        {"empty lists", cross, "", "", "('1')", "", false, "", ""},
        {"every code excluded", exclude, "('1','2')", "('3')", "('3','2','1')", "", false,
         "('1','2')", "('3')"},
        {"every duplicate excluded", exclude, "('1','1')", "", "('1','1')", "", false, "('1','1')",
         ""},
    });
}

// Builds a four-row, one-column result set and derives two sets from it. With flags {1,0,1,0}, the
// set reads "01" and "Б". With no flags, it reads every row in order. In each case the last
// argument equals the resulting size, and a value of 0 yields an empty set.
TEST(CodeSetTest, ADerivedSetActsAsTheSetOfItsRows) {
    auto rows = std::make_shared<ResultSet>(QStringList{QStringLiteral("K_O_D")});
    for (const char* code : {"01", "02", "Б", "04"}) {
        rows->appendValue(QString::fromUtf8(code));
        rows->endRow();
    }
    auto flags =
        std::make_shared<std::vector<unsigned char>>(std::vector<unsigned char>{1, 0, 1, 0});
    const CodeSet marked = CodeSet::derived({rows, flags, 1, 0}, 2);
    const CodeSet all = CodeSet::derived({rows, nullptr, 0, 0}, 4);
    // The flags are read when the set is built, so they must be a copy of their own.
    CodeSet copy = marked;
    EXPECT_EQ(marked.size(), 2);
    EXPECT_EQ(marked.literal(), QStringLiteral("('01','Б')"));
    EXPECT_TRUE(marked.contains(QStringLiteral("Б")));
    EXPECT_FALSE(marked.contains(QStringLiteral("02")));
    EXPECT_EQ(all.codes(), QStringList({"01", "02", "Б", "04"}));
    // A copy changes on its own once built.
    copy.RemoveCode(QStringLiteral("01"));
    copy.AddCode(QStringLiteral("05"));
    // The copy's removal and add apply only to the copy, giving "Б" then "05".
    EXPECT_EQ(copy.codes(), QStringList({"Б", "05"}));
    // The set the copy came from still holds its original two codes.
    EXPECT_EQ(marked.codes(), QStringList({"01", "Б"}));
    EXPECT_EQ(CodeSet::derived({rows, flags, 1, 0}, 0).size(), 0);
}
