// The working list as a selection of rows held once: lists merged in memory must
// equal what the database's own statement gives, whatever was held before.
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/TestInstallation.h"
#include "worklist/ClassifierRows.h"
#include "worklist/Snapshot.h"
#include "worklist/WorkingList.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <string>

using namespace zedo;

namespace {

// Denies every read, so that a step that still needs the database fails.
int refuseReads(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_READ ? SQLITE_DENY : SQLITE_OK;
}

class HeldRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        inst = new TestInstallation();
        inst->install();
        // Latin and Cyrillic codes in both cases, digits and signs: the order of
        // the codes is the database's NOCASE order, which the merge must follow.
        inst->importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED_mixed_codes.csv"));
    }
    static void TearDownTestSuite() { delete inst; }
    void SetUp() override { session.open(*inst, QStringLiteral("OKVED")); }

    // What the database gives for these codes, in its order.
    QStringList databaseOrder(const QString& where) {
        Query q(&db);
        q.addLine(QStringLiteral("SELECT K_O_D FROM OKVED ") + where +
                  QStringLiteral(" ORDER BY K_O_D"));
        q.open();
        return listCodes(q);
    }
    QStringList allCodes() { return databaseOrder(QString()); }
    void showSets(const QStringList& unmarked, const QStringList& marked) {
        work.setCodeSets(CodeSet::fromCodes(unmarked), CodeSet::fromCodes(marked));
        work.RebuildList();
        work.RestoreMarks();
    }

    static TestInstallation* inst;
    FakePlatform fake;
    ListSession session;
    Connection& db = session.db;
    WorkingList& work = session.work;
};
TestInstallation* HeldRowsTest::inst = nullptr;

} // namespace

TEST_F(HeldRowsTest, MergedListsFollowTheDatabaseOrder) {
    QStringList all = allCodes();
    ASSERT_EQ(all.size(), 17);
    QStringList shuffled = all;
    for (qsizetype i = shuffled.size() - 1; i > 0; --i)
        shuffled.swapItemsAt(i, QRandomGenerator::global()->bounded(int(i + 1)));

    // Nothing held but the top level, everything held, and every split between
    // rows held and rows fetched in the middle of the merge.
    for (int held = 0; held <= all.size(); held += 4) {
        SCOPED_TRACE(held);
        work.forgetHeldRows();
        showSets(shuffled.mid(0, held), {});
        showSets(shuffled, {});
        EXPECT_EQ(session.codes(), all);
    }
    // Codes spelt in another case name the same rows, as the database compares them.
    showSets({QStringLiteral("B1"), QStringLiteral("а2"), QStringLiteral("ЁЖ")}, {});
    EXPECT_EQ(session.codes(), QStringList({"b1", "а2", "Ёж"}));
    // Codes the classifier does not have are left out, as the statement leaves them.
    showSets({QStringLiteral("нет"), QStringLiteral("Z")}, {});
    EXPECT_EQ(session.codes(), QStringList{"Z"});
}

TEST_F(HeldRowsTest, MarksSurviveAFetchAndLevelStepsMergeHeldMarks) {
    showSets({QStringLiteral("Z"), QStringLiteral("Я")}, {QStringLiteral("A1")});
    // A rebuild that reads new codes keeps the marks on the codes held before.
    work.CollectCodeSets();
    CodeSet unmarked = work.UnmarkedCodes();
    unmarked.AddCode(QStringLiteral("1"));
    unmarked.AddCode(QStringLiteral("b1"));
    work.setCodeSets(unmarked, work.MarkedCodes());
    work.RebuildList();
    work.RestoreMarks();
    EXPECT_EQ(session.codes(),
              databaseOrder(QStringLiteral("WHERE K_O_D IN ('Z','Я','A1','1','b1')")));
    EXPECT_EQ(session.marked(), QStringList{"A1"});

    // Stepping into A1 with 1 marked: the children read, the marks merged by code.
    ASSERT_TRUE(session.locate(QStringLiteral("1")));
    work.ToggleMark(false);
    ASSERT_TRUE(session.locate(QStringLiteral("A1")));
    work.NavigationReady = true;
    work.GoNextLevel();
    EXPECT_EQ(session.codes(),
              databaseOrder(QStringLiteral("WHERE REL_KOD = 'A1' OR K_O_D IN ('A1','1')")));
    EXPECT_EQ(session.marked(), QStringList({"1", "A1"}));
}

TEST_F(HeldRowsTest, UndoNeedsNoDatabaseAndUndoAfterUndoRebuildsFromTheSets) {
    showSets({QStringLiteral("Z"), QStringLiteral("A2"), QStringLiteral("9")},
             {QStringLiteral("A1")});
    const QStringList first = session.codes();
    work.CollectCodeSets();
    work.SaveUndo();
    ASSERT_TRUE(session.locate(QStringLiteral("Z")));
    work.DeleteCurrentCode(); // takes its own snapshot of `first`
    const QStringList second = session.codes();
    EXPECT_EQ(second, QStringList({"9", "A1", "A2"}));

    // Undo puts back the list version it kept: no statement is needed.
    sqlite3_set_authorizer(db.handle(), refuseReads, nullptr);
    work.MUndoClick();
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    EXPECT_EQ(session.codes(), first);
    EXPECT_EQ(session.marked(), QStringList{"A1"});
    EXPECT_FALSE(work.hasUndoSnapshot());
    EXPECT_TRUE(fake.errors.isEmpty());

    // A second undo has no version left and rebuilds from the sets undo keeps.
    work.MUndoClick();
    EXPECT_EQ(session.codes(), first);
    EXPECT_EQ(session.marked(), QStringList{"A1"});

    // Each version stays what it was: a later change does not reach a kept one.
    work.CollectCodeSets();
    work.SaveUndo();
    work.DeleteMarkedCodes();
    EXPECT_EQ(session.codes(), QStringList({"9", "A2", "Z"}));
    work.MUndoClick();
    EXPECT_EQ(session.codes(), first);
}

TEST_F(HeldRowsTest, ARestoredListIsHeldUnlessTheClassifierChangedSince) {
    showSets({QStringLiteral("Z"), QStringLiteral("A2")}, {QStringLiteral("A1")});
    work.SaveExitSnapshot();
    auto touch = [](const QString& path, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QDateTime now = QDateTime::currentDateTime();
    for (const bool classifierNewer : {false, true}) {
        SCOPED_TRACE(classifierNewer);
        touch(work.exitPath(), now);
        touch(inst->databasePath(QStringLiteral("OKVED")), now.addSecs(classifierNewer ? 60 : -60));
        work.forgetHeldRows();
        ASSERT_TRUE(work.RestoreExitSnapshot());
        EXPECT_EQ(session.codes(), QStringList({"A1", "A2", "Z"}));
        EXPECT_EQ(session.marked(), QStringList{"A1"});

        // Held rows need no statement; rows of a changed classifier are read again.
        sqlite3_set_authorizer(db.handle(), refuseReads, nullptr);
        work.CollectCodeSets();
        CodeSet unmarked = work.UnmarkedCodes();
        unmarked.RemoveCode(QStringLiteral("Z"));
        work.setCodeSets(unmarked, work.MarkedCodes());
        // A refused read is no list too large: it goes on to the command boundary.
        if (classifierNewer)
            EXPECT_THROW(work.RebuildList(), DbError);
        else
            EXPECT_NO_THROW(work.RebuildList());
        sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    }
}

namespace {

// The values of a row: nullopt is NULL.
std::vector<std::optional<std::string>> valuesOf(const ResultSet& rows, int r) {
    std::vector<std::optional<std::string>> values;
    for (int c = 0; c < rows.columnCount(); ++c) {
        int length = 0;
        const char* p = rows.data(r, c, &length);
        values.push_back(rows.isNull(r, c) ? std::nullopt
                                           : std::optional(std::string(p, std::size_t(length))));
    }
    return values;
}

} // namespace

TEST_F(HeldRowsTest, ARestoredListHasTheSnapshotsValuesWithNullApartFromEmptyText) {
    showSets({QStringLiteral("Z"), QStringLiteral("A2"), QStringLiteral("Б1"), QStringLiteral("9")},
             {QStringLiteral("A1")});
    // The list's rows with other values where the classifier has them: NULL, empty
    // text, and one longer than a chunk of the file, so that rows lie on both sides
    // of a chunk's end.
    const auto shown = session.list.rows();
    const std::string longText(5 << 20, 'x');
    ResultSet saved(shown->columns());
    for (int r = 0; r < shown->rowCount(); ++r) {
        const auto values = valuesOf(*shown, r);
        for (int c = 0; c < shown->columnCount(); ++c) {
            std::optional<std::string> value = values[std::size_t(c)];
            if (c > 0 && r % 3 == 0)
                value = std::nullopt;
            else if (c > 0 && r % 3 == 1)
                value = "";
            else if (c == 1)
                value = longText;
            saved.appendValue(value ? value->data() : nullptr, value ? int(value->size()) : 0,
                              !value);
        }
        saved.endRow();
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const bool classifierNewer : {false, true}) {
        SCOPED_TRACE(classifierNewer);
        Snapshot::save(saved, work.exitPath());
        QFile exit(work.exitPath());
        ASSERT_TRUE(exit.open(QIODevice::ReadWrite));
        ASSERT_TRUE(exit.setFileTime(now.addSecs(classifierNewer ? -60 : 60),
                                     QFileDevice::FileModificationTime));
        work.forgetHeldRows();
        ASSERT_TRUE(work.RestoreExitSnapshot());
        const auto restored = session.list.rows();
        ASSERT_EQ(restored->rowCount(), saved.rowCount());
        for (int r = 0; r < saved.rowCount(); ++r)
            EXPECT_EQ(valuesOf(*restored, r), valuesOf(saved, r)) << "row " << r;
        EXPECT_EQ(session.marked(), QStringList{"A1"});
    }
}

TEST_F(HeldRowsTest, CompactionKeepsEveryRowAListItsUndoOrAnotherHolderShows) {
    // Compacted however little is held, once far more is held than used.
    work.setHeldRowsFloor(0);
    auto names = [](const std::shared_ptr<const ResultSet>& rows) {
        QStringList texts;
        const int code = rows->column(QStringLiteral("K_O_D"));
        const int name = rows->column(QStringLiteral("INTERPRET"));
        for (int r = 0; r < rows->rowCount(); ++r)
            texts << rows->text(r, code) + u' ' + rows->text(r, name);
        return texts;
    };
    work.forgetHeldRows();
    showSets(allCodes(), {});
    const auto whole = work.list().rows();
    const QStringList wholeNames = names(whole);
    ASSERT_EQ(wholeNames.size(), 17);
    work.CollectCodeSets();
    work.SaveUndo();

    // While undo keeps the whole list, nothing is given up.
    showSets({QStringLiteral("Z"), QStringLiteral("A2")}, {QStringLiteral("A1")});
    EXPECT_EQ(work.list().rows()->store(), whole->store());
    const QStringList first = session.codes();
    const QStringList firstNames = names(work.list().rows());
    // That list, its marks collected and kept for undo, then a list of another code:
    // the rows held are now many times those the list and undo use.
    work.CollectCodeSets();
    work.SaveUndo();
    work.setCodeSets(CodeSet::fromCodes({QStringLiteral("Я")}), CodeSet());
    work.RebuildList();
    work.RestoreMarks();
    EXPECT_EQ(session.codes(), QStringList{"Я"});
    EXPECT_NE(work.list().rows()->store(), whole->store()) << "no compaction happened";

    // Undo brings back the list with its rows and marks, without the database.
    sqlite3_set_authorizer(db.handle(), refuseReads, nullptr);
    work.MUndoClick();
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    EXPECT_EQ(session.codes(), first);
    EXPECT_EQ(names(work.list().rows()), firstNames);
    EXPECT_EQ(session.marked(), QStringList{"A1"});
    // A selection held elsewhere keeps the rows it had.
    EXPECT_EQ(names(whole), wholeNames);

    // Rows given up are read again, merged in the database's order.
    showSets(allCodes(), {QStringLiteral("A1")});
    EXPECT_EQ(session.codes(), allCodes());
    EXPECT_EQ(names(work.list().rows()), wholeNames);
    EXPECT_EQ(session.marked(), QStringList{"A1"});
    EXPECT_TRUE(fake.errors.isEmpty());
}
