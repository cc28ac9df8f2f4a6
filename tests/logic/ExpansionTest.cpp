/*
 * Tests expanding a working list below its current code. The rules ExpansionPrefix and SelectBelow
 * are checked without a database: for each classifier and level they choose either the code with
 * its direct children (REL_KOD) or a LIKE prefix. ExpandDown is then run on classifiers imported
 * from CSV through a ListSession, while FakePlatform records messages, errors, beeps and the
 * wait-cursor depth. The three commands are Marking with keep (add and mark everything below),
 * Unmarking with keep, and Marking without keep (replace the list with everything below). The
 * tests check codes, marks, the current record, undo, and that refusals and failed reads change
 * nothing.
 */
#include "worklist/Expansion.h"

#include "core/ClassifierDatabase.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "platform/DefaultSettings.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "worklist/WorkingList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace zedo;

// Readable failure messages; internal, so that other test files may have their own.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace classifier;

// The status text each long step shows while the list is built.
const QString Waiting = QStringLiteral("Формируется список. Ждите...");
// The message shown when nothing lies below the current code.
const QString NothingBelow = QStringLiteral("Ниже уровней нет");

// ---- The rules, without a database ------------------------------------------------

TEST(ExpansionRules, PrefixPerClassifierAndLevel) {
    // Pairs a classifier, code and level with the prefix that ExpansionPrefix is expected to
    // return.
    struct Case {
        int classifier;
        const char* code;
        int level;
        const char* prefix;
    };
    // ZEDO widens the prefix one digit per level until level 5 and 6 take the whole code. OKOF
    // keeps 1 character on level 1, "11 " on level 2, 7 characters ("11 4500") on level 3, and the
    // whole code from level 4. OKONX, ENAO, OKPD and classifier 0 give back the code unchanged.
    const Case cases[] = {
        {Zedo, "1 000000", 1, "1 "},
        {Zedo, "1 010000", 2, "1 01"},
        {Zedo, "1 011000", 3, "1 011"},
        {Zedo, "1 011100", 4, "1 0111"},
        {Zedo, "1 011110", 5, "1 011110"},
        {Zedo, "1 011111", 6, "1 011111"},
        {Okp, "01 0000", 1, "01 "},
        {Okp, "01 1000", 2, "01 1"},
        {Okp, "01 1100", 3, "01 11"},
        {Okof, "10 0000000", 1, "1"},
        {Okof, "11 0000000", 2, "11 "},
        {Okof, "11 4500000", 3, "11 4500"},
        {Okof, "11 4500010", 4, "11 4500010"},
        {Okof, "11 4500011", 5, "11 4500011"},
        {Okonx, "11000", 1, "11000"},
        {Enao, "100", 2, "100"},
        {Okpd, "01.1", 4, "01.1"},
        {0, "01.1", 2, "01.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpansionPrefix(c.classifier, QString::fromUtf8(c.code), c.level),
                  QString::fromUtf8(c.prefix))
            << c.classifier << " " << c.code << " level " << c.level;
    }
}

// Two query shapes. children selects rows whose REL_KOD is the code, or the code itself, and binds
// the code twice. prefix selects by LIKE with a backslash escape.
TEST(ExpansionRules, SelectionPerClassifierAndLevel) {
    const QStringList children{" WHERE REL_KOD = ?", " or K_O_D = ?", " ORDER BY K_O_D"};
    const QStringList prefix{" WHERE K_O_D LIKE ? ESCAPE '\\'", " ORDER BY K_O_D"};
    struct Case {
        int classifier;
        QString code;
        int level;
        QStringList lines;
        QVariantList values;
    };
    // Each case gives SelectBelow's expected clauses and bound values; ENAO section codes 1 and 10
    // at level 1 use a REL_KOD IN list with extra parents.
    const Case cases[] = {
        // The code and its children.
        {Okof, "11 4500010", 4, children, {"11 4500010", "11 4500010"}},
        {Okonx, "11000", 1, children, {"11000", "11000"}},
        {Okonx, "11100", 2, children, {"11100", "11100"}},
        {Zedo, "1 011110", 5, children, {"1 011110", "1 011110"}},
        {Enao, "100", 2, children, {"100", "100"}},
        {Enao, "10", 2, children, {"10", "10"}}, // the level decides before the code
        // By prefix, the code's own characters taken literally.
        {Okof, "11 4500000", 3, prefix, {"11 4500%"}},
        {Okof, "11 4500011", 5, prefix, {"11 4500011%"}},
        {Zedo, "1 011100", 4, prefix, {"1 0111%"}},
        {Okp, "01 0000", 1, prefix, {"01 %"}},
        {Okpd, "01", 3, prefix, {"01%"}},
        {Okpd, "01_1%", 4, prefix, {"01\\_1\\%%"}},
        // ENAO sections.
        {Enao,
         "1",
         1,
         {" WHERE REL_KOD IN (?,?,?)", " or K_O_D = ?", " ORDER BY K_O_D"},
         {"1", "100", "101", "1"}},
        {Enao,
         "10",
         1,
         {" WHERE REL_KOD IN (?,?)", " or K_O_D = ?", " ORDER BY K_O_D"},
         {"10", "1000", "10"}},
        {Enao, "2", 1, prefix, {"2%"}},
    };
    // Compares the clauses and the bound values separately, so a failure shows which of the two
    // differs.
    for (const Case& c : cases) {
        const ExpansionSelection s = SelectBelow(c.classifier, c.code, c.level);
        EXPECT_EQ(s.lines, c.lines) << c.classifier << " " << c.code.toStdString();
        EXPECT_EQ(s.values, c.values) << c.classifier << " " << c.code.toStdString();
    }
}

// ---- Expanding a working list ----------------------------------------------------------

// A working list on one classifier, with its own work folder.
class ExpansionTest : public ::testing::Test {
protected:
    // Installs once for the whole suite and imports every classifier the tests use, each from
    // expansion/<table>.csv, with OKVED taken from the shared OKVED.csv.
    static void SetUpTestSuite() {
        inst = new TestInstallation();
        inst->install();
        for (const int index : {Zedo, Okp, Okonx, Okof, Enao, Okpd}) {
            const QString table = classifierInfo(index).TableName;
            inst->importClassifier(table,
                                   QStringLiteral("expansion/") + table + QStringLiteral(".csv"));
        }
        inst->importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    }
    static void TearDownTestSuite() { delete inst; }

    // A fresh working list on the classifier, at its top level.
    void open(int index) {
        // Kept so that expand() passes ExpandDown the same classifier the list was opened on.
        classifier = index;
        // A new ListSession each time, so loops that call open() per case never see an earlier
        // case's list or marks.
        s = std::make_unique<ListSession>();
        s->open(*inst, classifierInfo(index).TableName);
    }
    void show(const QStringList& unmarked, const QStringList& marked) { s->show(unmarked, marked); }
    void at(const QString& code) { ASSERT_TRUE(s->locate(code)) << code.toStdString(); }
    // Clears the recorded view calls and status history first, so the checks see only what this
    // one command did.
    void expand(ExpandDirection direction, bool keep) {
        s->view.calls.clear();
        s->view.statusShown.clear();
        ExpandDown(s->work, classifier, direction, keep);
    }

    QStringList codes() const { return s->codes(); }
    QStringList marked() const { return s->marked(); }
    bool undoWritten() const { return s->work.hasUndoSnapshot(); }
    // The long step last told the user it runs, cleared the text and the wait cursor,
    // and refreshed the names panel.
    void expectFinishedWithRefresh() {
        // The last status shown must be the waiting text: it was shown while the command ran and
        // then cleared.
        EXPECT_TRUE(s->view.statusShown.endsWith(Waiting))
            << s->view.statusShown.join(u'|').toStdString();
        EXPECT_EQ(s->view.status[2], QString());
        // Zero means every wait cursor the command set was taken off again.
        EXPECT_EQ(fake.waitDepth, 0);
        EXPECT_TRUE(s->view.calls.contains(QStringLiteral("names")));
        // The marked count and the "selected" status text must agree with the marks actually in
        // the list.
        EXPECT_EQ(s->work.MarkedCount, marked().size());
        EXPECT_EQ(s->view.status[1], QStringLiteral("Выделено: %1").arg(s->work.MarkedCount));
    }

    // Shared by every test in the suite; created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static TestInstallation* inst;
    FakePlatform fake;
    std::unique_ptr<ListSession> s;
    int classifier = 0;
};
TestInstallation* ExpansionTest::inst = nullptr;

} // namespace

// Adds 02 1000, 02 1110 and 02 2000 below class 02 0000 and marks the whole class. 01 1000 outside
// the class stays unmarked.
TEST_F(ExpansionTest, ShowAndMarkBelowOkpClassAddsAndMarksItsCodes) {
    open(Okp);
    show({"01 0000", "01 1000", "02 0000", "02 1100", "03 0000"}, {"01 0000"});
    at(QStringLiteral("02 0000"));
    expand(ExpandDirection::Marking, true);

    EXPECT_EQ(codes(), QStringList({"01 0000", "01 1000", "02 0000", "02 1000", "02 1100",
                                    "02 1110", "02 2000", "03 0000"}));
    // The unmarked 02 1100 is marked now; marks outside the class are kept.
    EXPECT_EQ(marked(),
              QStringList({"01 0000", "02 0000", "02 1000", "02 1100", "02 1110", "02 2000"}));
    // Marking a code also takes it out of the unmarked set, not only out of the list's unmarked
    // rows.
    EXPECT_FALSE(s->work.UnmarkedCodes().contains(QStringLiteral("02 1100")));
    EXPECT_EQ(s->work.currentCode(), QStringLiteral("02 0000"));
    // The cursor stays on 02 0000, which is the third row of the sorted list.
    EXPECT_EQ(s->list.recNo(), 3);
    EXPECT_TRUE(undoWritten());
    EXPECT_TRUE(fake.allTexts().isEmpty());
    EXPECT_EQ(fake.beeps, 0);
    expectFinishedWithRefresh();
}

// Unmarking below 01 0000 keeps every row and unmarks only marked rows in the class; 02 0000
// outside it keeps its mark.
TEST_F(ExpansionTest, UnmarkBelowUnmarksOnlyCodesOfTheList) {
    open(Okp);
    // Below 01 0000: two marked, one unmarked, the rest not in the list.
    show({"01 0000", "01 2000", "04 0000"}, {"01 1000", "01 1110", "02 0000"});
    at(QStringLiteral("01 0000"));
    const QStringList before = codes();
    expand(ExpandDirection::Unmarking, true);

    EXPECT_EQ(codes(), before);
    EXPECT_EQ(marked(), QStringList({"02 0000"}));
    EXPECT_FALSE(s->work.MarkedCodes().contains(QStringLiteral("01 1000")));
    // 01 1110 moves into the unmarked set, while 01 1200 below the code but not in the list is not
    // added to it.
    EXPECT_TRUE(s->work.UnmarkedCodes().contains(QStringLiteral("01 1110")));
    EXPECT_FALSE(s->work.UnmarkedCodes().contains(QStringLiteral("01 1200")));
    EXPECT_EQ(s->work.currentCode(), QStringLiteral("01 0000"));
    EXPECT_TRUE(fake.allTexts().isEmpty());
    expectFinishedWithRefresh();
}

// Without keep, the list becomes 11 0000000 plus everything below it; other codes go, every mark
// is dropped, and the cursor goes to the first row.
TEST_F(ExpansionTest, ListAllBelowOkofSubsectionReplacesTheList) {
    open(Okof);
    show({"10 0000000", "20 0000000"}, {"11 0000000", "21 0000000"});
    at(QStringLiteral("11 0000000"));
    expand(ExpandDirection::Marking, false);

    EXPECT_EQ(codes(),
              QStringList({"11 0000000", "11 4500000", "11 4500010", "11 4500011", "11 4500012",
                           "11 4500020", "11 4500021", "11 4510000", "11 4510010"}));
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_TRUE(s->work.MarkedCodes().isEmpty());
    // Both code sets are emptied as well, not only the marks in the rows.
    EXPECT_TRUE(s->work.UnmarkedCodes().isEmpty());
    EXPECT_EQ(s->list.recNo(), 1);
    expectFinishedWithRefresh();
}

// Which codes each classifier counts as lying below a code, as the list of them all.
TEST_F(ExpansionTest, ListAllTakesWhatTheClassifierCountsAsBelow) {
    struct Case {
        int classifier;
        QString code;
        QStringList below; // the code first
    };
    const Case cases[] = {
        // OKONX: the direct children, whatever their codes.
        {Okonx, "11000", {"11000", "11100", "11200", "13100"}},
        {Okonx, "90000", {"90000", "91100", "91200"}},
        // ENAO sections 1 and 10 by parents; codes of the other section share the prefix.
        {Enao, "1", {"1", "100", "10000", "10001", "101", "10100"}},
        {Enao, "10", {"10", "1000", "100000", "1001"}},
        {Enao, "2", {"2", "200", "20000", "201"}},
        {Enao, "100", {"100", "10000", "10001"}},
        // ZEDO: by prefix up to level 4, children on level 5.
        {Zedo,
         "1 000000",
         {"1 000000", "1 010000", "1 011000", "1 011100", "1 011110", "1 011111", "1 011112",
          "1 011120", "1 012000", "1 020000", "1 021000"}},
        {Zedo, "1 011100", {"1 011100", "1 011110", "1 011111", "1 011112", "1 011120"}},
        {Zedo, "1 011110", {"1 011110", "1 011111", "1 011112"}},
        // OKOF: by prefix of 1, 3 and 7 characters, children on level 4.
        {Okof,
         "10 0000000",
         {"10 0000000", "11 0000000", "11 4500000", "11 4500010", "11 4500011", "11 4500012",
          "11 4500020", "11 4500021", "11 4510000", "11 4510010", "12 0000000", "12 4520000",
          "12 4520010"}},
        {Okof,
         "11 4500000",
         {"11 4500000", "11 4500010", "11 4500011", "11 4500012", "11 4500020", "11 4500021"}},
        {Okof, "11 4500010", {"11 4500010", "11 4500011", "11 4500012"}},
        // OKP: the first level + 2 characters.
        {Okp, "01 1000", {"01 1000", "01 1100", "01 1110", "01 1120", "01 1200", "01 1210"}},
        // OKPD: the whole code, from level 3.
        {Okpd,
         "01.1",
         {"01.1", "01.11", "01.11.1", "01.11.11", "01.11.11.110", "01.11.11.111", "01.12"}},
        {Okpd, "10", {"10", "10.1"}},
        // OKVED: a section letter heads classes whose codes begin otherwise (in code
        // order, so the letter comes last).
        {Okved, "A", {"01", "01.1", "01.11", "01.12", "02", "02.1", "02.20", "A"}},
        {Okved, "C", {"16", "16.1", "16.10", "C"}},
        {Okved, "01.1", {"01.1", "01.11", "01.12"}},
    };
    // Reopens per case, so every case starts from a fresh list on its own classifier.
    for (const Case& c : cases) {
        SCOPED_TRACE(classifierInfo(c.classifier).TableName.toStdString() + " " +
                     c.code.toStdString());
        open(c.classifier);
        show({c.code}, {c.code});
        expand(ExpandDirection::Marking, false);
        EXPECT_EQ(codes(), c.below);
        EXPECT_TRUE(marked().isEmpty());
        EXPECT_EQ(s->list.recNo(), 1);
    }
    EXPECT_TRUE(fake.allTexts().isEmpty());
}

// When nothing lies below, the user gets the message once with one beep, and the list and marks
// stay as they were. Codes on the deepest level are refused before the undo snapshot is written;
// codes merely without children are found only after it.
TEST_F(ExpansionTest, NothingBelowIsToldWithABeepAndChangesNothing) {
    struct Case {
        int classifier;
        QString code;
        ExpandDirection direction;
        bool keep;
        bool undoWritten; // false: refused before the snapshot
    };
    const Case cases[] = {
        {Okp, "01 1110", ExpandDirection::Marking, true, false}, // the deepest level
        {Okof, "11 4500011", ExpandDirection::Marking, false, false},
        {Okp, "03 0000", ExpandDirection::Marking, true, true}, // no children
        {Okp, "03 0000", ExpandDirection::Unmarking, true, true},
        {Okonx, "14000", ExpandDirection::Marking, false, true},
        {Enao, "1100", ExpandDirection::Unmarking, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        open(c.classifier);
        // The fake platform is shared across cases, so its message list and beep count are reset
        // each time.
        fake.messages.clear();
        fake.beeps = 0;
        show({c.code}, {c.code});
        const QStringList before = codes();
        expand(c.direction, c.keep);
        EXPECT_EQ(fake.messages, QStringList{NothingBelow});
        EXPECT_EQ(fake.beeps, 1);
        EXPECT_EQ(undoWritten(), c.undoWritten);
        EXPECT_EQ(codes(), before);
        EXPECT_EQ(marked(), QStringList{c.code});
        EXPECT_EQ(s->view.status[2], QString());
        EXPECT_EQ(fake.waitDepth, 0);
    }
    EXPECT_TRUE(fake.errors.isEmpty());
}

// OKPD letter codes above level 3 get an error for both keep and list-all: 2 codes times 2
// commands gives 4 errors, with no beep and no undo.
TEST_F(ExpansionTest, OkpdAboveLevelThreeIsRefused) {
    open(Okpd);
    show({"A", "C", "CA", "01"}, {"01"});
    for (const char* code : {"A", "CA"}) {
        at(QString::fromLatin1(code));
        expand(ExpandDirection::Marking, true);
        expand(ExpandDirection::Marking, false);
    }
    EXPECT_EQ(fake.errors,
              QStringList(4, QStringLiteral("Построение списка возможно только с 3 уровня")));
    EXPECT_EQ(fake.beeps, 0);
    EXPECT_FALSE(undoWritten());
    EXPECT_EQ(codes(), QStringList({"01", "A", "C", "CA"}));
    EXPECT_EQ(marked(), QStringList({"01"}));
}

TEST_F(ExpansionTest, UndoAfterEachCommandRestoresListAndMarks) {
    open(Zedo);
    // Marks made by hand, as the user does.
    s->work.setCodeSets(CodeSet::fromCodes({"1 000000", "1 010000", "1 011000", "2 000000"}),
                        s->work.MarkedCodes());
    s->work.RebuildList();
    for (const char* code : {"1 010000", "2 000000"}) {
        at(QString::fromUtf8(code));
        s->work.ToggleMark(false);
    }
    const QStringList before = codes();
    const QStringList marksBefore = marked();
    const std::pair<ExpandDirection, bool> commands[] = {{ExpandDirection::Marking, true},
                                                         {ExpandDirection::Unmarking, true},
                                                         {ExpandDirection::Marking, false}};
    // Each command must actually change the list or marks, so the undo that follows is really
    // tested.
    for (const auto& [direction, keep] : commands) {
        // Keep commands are traced by direction, and the list-all command by -1.
        SCOPED_TRACE(keep ? int(direction) : -1);
        at(QStringLiteral("1 000000"));
        expand(direction, keep);
        ASSERT_NE(std::make_pair(codes(), marked()), std::make_pair(before, marksBefore));
        ASSERT_TRUE(s->work.undoAvailable());
        s->work.MUndoClick();
        EXPECT_EQ(codes(), before);
        EXPECT_EQ(marked(), marksBefore);
        EXPECT_EQ(s->work.MarkedCount, marksBefore.size());
    }
    EXPECT_TRUE(fake.allTexts().isEmpty());
}

// A read that fails, here through a damaged index of the classifier, changes
// nothing: the list, its marks, both sets and undo stay as they were, and the error
// goes on to the command boundary.
TEST(ExpansionFailure, AFailedReadLeavesTheListAsItWas) {
    // Uses its own installation instead of the suite's, because it damages the OKVED parent index.
    TestInstallation inst;
    inst.install();
    inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    ASSERT_TRUE(inst.damageParentIndex(QStringLiteral("OKVED")));
    const CurrentFolder current(inst.root());
    FakePlatform fake;
    ListSession s;
    s.open(inst, QStringLiteral("OKVED"));
    // 99 is not in the classifier: a collection of the list would drop it.
    s.show({"A", "C", "99"}, {"01"});
    ASSERT_TRUE(s.locate(QStringLiteral("C")));
    // Toggles the mark on C, so both code sets hold non-trivial content to compare.
    s.work.ToggleMark(false);
    ASSERT_TRUE(s.locate(QStringLiteral("A")));
    const QStringList codes = s.codes();
    const QStringList marked = s.marked();
    const QString unmarkedSet = s.work.UnmarkedCodes().literal();
    const QString markedSet = s.work.MarkedCodes().literal();

    const std::pair<ExpandDirection, bool> commands[] = {{ExpandDirection::Marking, true},
                                                         {ExpandDirection::Unmarking, true},
                                                         {ExpandDirection::Marking, false}};
    for (const auto& [direction, keep] : commands) {
        SCOPED_TRACE(keep ? int(direction) : -1);
        // Each command must let the DbError through, with the list, both sets, undo, the current
        // code and the status left untouched.
        EXPECT_THROW(ExpandDown(s.work, Okved, direction, keep), DbError);
        EXPECT_EQ(s.codes(), codes);
        EXPECT_EQ(s.marked(), marked);
        EXPECT_EQ(s.work.UnmarkedCodes().literal(), unmarkedSet);
        EXPECT_EQ(s.work.MarkedCodes().literal(), markedSet);
        EXPECT_FALSE(s.work.hasUndoSnapshot());
        EXPECT_FALSE(s.work.undoAvailable());
        EXPECT_EQ(s.work.currentCode(), QStringLiteral("A"));
        EXPECT_EQ(s.view.status[2], QString());
        EXPECT_EQ(fake.waitDepth, 0);
    }
    EXPECT_TRUE(fake.allTexts().isEmpty());
    // Nothing was caught on the way: the boundary logs it.
    EXPECT_EQ(inst.takeErrorLog(), QString());
}
