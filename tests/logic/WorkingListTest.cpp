#include "worklist/WorkingList.h"
#include "core/ClassifierDatabase.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "details/NamesPanelModel.h"
#include "platform/DefaultSettings.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/OkvedSuite.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zedo;

namespace {

class WorkingListTest : public OkvedSuite {
protected:
    QStringList codes() const { return session.codes(); }
    QStringList marked() const { return session.marked(); }
    // Marks always equal MarkedCodes restricted to the list, and the count matches.
    void expectMarksFollowSet() {
        QStringList fromSet;
        for (const QString& c : codes()) {
            if (work.MarkedCodes().contains(c))
                fromSet << c;
        }
        EXPECT_EQ(marked(), fromSet);
        EXPECT_EQ(work.MarkedCount, marked().size());
        EXPECT_EQ(view.status[1], QStringLiteral("Выделено: %1").arg(work.MarkedCount));
    }
    void at(const QString& code) { ASSERT_TRUE(session.locate(code)) << code.toStdString(); }

    Connection& db = session.db;
    Query& list = session.list;
    RecordingView& view = session.view;
    WorkingList& work = session.work;
};

} // namespace

TEST_F(WorkingListTest, LevelStepsKeepMarksFromOtherBranches) {
    EXPECT_EQ(codes(), QStringList({"A", "C"}));
    at(QStringLiteral("C"));
    work.ToggleMark(false);
    at(QStringLiteral("A"));
    work.GoNextLevel();
    EXPECT_EQ(codes(), QStringList({"01", "02", "C"}));
    EXPECT_EQ(work.currentCode(), QStringLiteral("01")); // the first child
    EXPECT_EQ(marked(), QStringList({"C"}));
    EXPECT_EQ(view.calls, QStringList({"chain", "names"}));
    EXPECT_TRUE(work.NavigationReady);

    work.GoNextLevel(); // 01 -> 01.1
    at(QStringLiteral("01.1"));
    work.ToggleMark(false);
    work.GoNextLevel(); // 01.1 -> 01.11, 01.12 and the marks
    EXPECT_EQ(codes(), QStringList({"01.1", "01.11", "01.12", "C"}));
    EXPECT_EQ(work.currentCode(), QStringLiteral("01.11"));
    expectMarksFollowSet();
    // Collected again at each step, in list order.
    EXPECT_EQ(work.MarkedCodes().literal(), QStringLiteral("('01.1','C')"));

    work.GoPriorLevel(); // back to the children of 01, on 01.1
    EXPECT_EQ(codes(), QStringList({"01.1", "C"}));
    EXPECT_EQ(work.currentCode(), QStringLiteral("01.1"));
    work.GoPriorLevel(); // the children of A
    EXPECT_EQ(codes(), QStringList({"01", "01.1", "02", "C"}));
    EXPECT_EQ(work.currentCode(), QStringLiteral("01"));
    at(QStringLiteral("02"));
    work.GoPriorLevel(); // a level-2 code goes up to the top level
    EXPECT_EQ(codes(), QStringList({"01.1", "A", "C"}));
    EXPECT_EQ(work.currentCode(), QStringLiteral("A"));
    expectMarksFollowSet();
    EXPECT_TRUE(work.UnmarkedCodes().isEmpty());
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(WorkingListTest, NoLevelBelowOrAboveIsToldWithABeep) {
    at(QStringLiteral("C"));
    work.GoPriorLevel();
    at(QStringLiteral("A"));
    work.GoNextLevel();
    at(QStringLiteral("02"));
    work.GoNextLevel(); // 02 has children 02.1 (level 3) and 02.20 (level 4, level 3 skipped)
    EXPECT_EQ(codes(), QStringList({"02.1", "02.20"}));
    at(QStringLiteral("02.20"));
    work.GoNextLevel(); // the deepest level
    at(QStringLiteral("02.1"));
    work.GoNextLevel(); // no children
    EXPECT_EQ(fake.messages,
              QStringList({"Выше уровней нет", "Ниже уровней нет", "Ниже уровней нет"}));
    EXPECT_EQ(fake.beeps, 3);
    EXPECT_EQ(codes(), QStringList({"02.1", "02.20"}));
    // A step while another runs does nothing.
    work.NavigationReady = false;
    work.GoPriorLevel();
    EXPECT_EQ(codes(), QStringList({"02.1", "02.20"}));
}

TEST_F(WorkingListTest, MarksRangesAllAndInvert) {
    work.setCodeSets(CodeSet::fromCodes({"01", "01.1", "01.11", "01.12", "02", "02.1", "16"}),
                     work.MarkedCodes());
    work.RebuildList();
    ASSERT_EQ(codes().size(), 7);
    // Shift+right click on row 3, then on row 6: rows 3..6 flip once (row 4 was marked).
    list.setRecNo(4);
    work.ToggleMark(false);
    for (const auto& [first, second] : {std::pair{3, 6}, std::pair{6, 3}}) {
        work.UnmarkAll();
        list.setRecNo(4);
        work.ToggleMark(false);
        list.setRecNo(first);
        work.MarkRange();
        list.setRecNo(second);
        work.MarkRange();
        EXPECT_EQ(marked(), QStringList({"01.11", "02", "02.1"})) << first;
        EXPECT_EQ(work.RangeAnchor, -1);
        EXPECT_EQ(list.recNo(), 6); // the lower end
        expectMarksFollowSet();
    }
    // Twice on the same row: as it was, range closed.
    list.setRecNo(1);
    work.MarkRange();
    work.MarkRange();
    EXPECT_FALSE(work.isMarked(0));
    EXPECT_EQ(work.RangeAnchor, -1);

    work.InvertMarks();
    EXPECT_EQ(marked(), QStringList({"01", "01.1", "01.12", "16"}));
    EXPECT_EQ(view.status[1], QStringLiteral("Выделено: 4"));
    work.MarkAll();
    EXPECT_EQ(work.MarkedCount, 7);
    work.CellClick();
    expectMarksFollowSet();
    EXPECT_EQ(marked().size(), 7);
    work.UnmarkAll();
    EXPECT_EQ(view.status[1], QStringLiteral("Выделено: 0"));
    EXPECT_TRUE(work.MarkedCodes().isEmpty());

    // Insert on the last row flips it and stays there.
    list.last();
    view.calls.clear();
    work.ToggleMark(true);
    EXPECT_TRUE(work.isMarked(6));
    EXPECT_EQ(list.recNo(), 7);
    EXPECT_EQ(view.calls, QStringList{"current"});
}

TEST_F(WorkingListTest, CollectedSetsAndRebuild) {
    work.CollectCodeSets();
    EXPECT_EQ(work.MarkedCodes().literal(), QString()); // never "()"
    EXPECT_EQ(work.UnmarkedCodes().literal(), QStringLiteral("('A','C')"));
    EXPECT_TRUE(view.undoEnabled);
    // Only marked codes: ordered by code, not by the set.
    work.setCodeSets({}, work.MarkedCodes());
    work.setCodeSets(work.UnmarkedCodes(), CodeSet::fromCodes({"16.10", "01", "a"}));
    work.RebuildList();
    work.RestoreMarks();
    // The database compares codes without regard to case; the marks are exact.
    EXPECT_EQ(codes(), QStringList({"01", "16.10", "A"}));
    EXPECT_EQ(work.MarkedCount, 2);
    // Both empty: the top level.
    work.setCodeSets(work.UnmarkedCodes(), {});
    work.RebuildList();
    EXPECT_EQ(codes(), QStringList({"A", "C"}));
}

TEST_F(WorkingListTest, TopLevelDropsMarksAndUndoBringsThemBack) {
    at(QStringLiteral("A"));
    work.GoNextLevel();
    at(QStringLiteral("02"));
    work.ToggleMark(false);
    work.CollectCodeSets();
    const QStringList before = codes();
    work.MGTopClick();
    EXPECT_EQ(codes(), QStringList({"A", "C"}));
    EXPECT_EQ(work.MarkedCount, 0);
    EXPECT_TRUE(work.undoAvailable());
    EXPECT_TRUE(work.hasUndoSnapshot());
    work.MUndoClick();
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(marked(), QStringList({"02"}));
    EXPECT_FALSE(work.undoAvailable());
    EXPECT_FALSE(view.undoEnabled);
    EXPECT_FALSE(work.hasUndoSnapshot());
    EXPECT_EQ(view.status[2], QString());
    // Without a snapshot undo rebuilds from the copies of the sets.
    work.MUndoClick();
    EXPECT_EQ(codes(), QStringList({"01", "02"}));
    EXPECT_EQ(marked(), QStringList({"02"}));
}

TEST_F(WorkingListTest, UndoOptionOffStillServesTheFailurePath) {
    work.UndoEnabled = false;
    at(QStringLiteral("A"));
    work.GoNextLevel();
    EXPECT_FALSE(work.hasUndoSnapshot()); // level steps save nothing
    work.CollectCodeSets();
    EXPECT_FALSE(view.undoEnabled);
    work.SaveUndo();
    EXPECT_TRUE(work.hasUndoSnapshot());
    EXPECT_FALSE(work.undoAvailable());
}

namespace {
// Refuses every statement that reads a set of codes.
int refuseCodeSets(void*, int action, const char* a, const char*, const char*, const char*) {
    if (action == SQLITE_READ && a && QByteArray(a).startsWith("zedo_codes_"))
        return SQLITE_DENY;
    return SQLITE_OK;
}
} // namespace

// A list too large for the engine (here: a value longer than the connection allows)
// is told with the message of each step, its cause logged, and undone.
TEST_F(WorkingListTest, TooLargeAListIsToldAndUndone) {
    at(QStringLiteral("A"));
    work.GoNextLevel();
    at(QStringLiteral("02"));
    work.ToggleMark(false);
    const QStringList before = codes();
    work.CollectCodeSets();
    work.SaveUndo();
    // Rows held are not read again, so the steps below read afresh to meet the limit.
    work.forgetHeldRows();
    // Longer than a code, shorter than a row.
    const int length = sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, 20);
    CodeSet unmarked = work.UnmarkedCodes();
    unmarked.RemoveCode(QStringLiteral("01"));
    work.setCodeSets(unmarked, work.MarkedCodes());
    work.RebuildList();
    EXPECT_EQ(fake.errors, QStringList{"Операции с таким большим списком невозможны..."});
    EXPECT_EQ(codes(), before);
    expectMarksFollowSet();
    EXPECT_EQ(marked(), QStringList{"02"});
    EXPECT_FALSE(takeErrorLog().isEmpty());

    // A level step with marks is refused the same way, with its own message.
    at(QStringLiteral("02"));
    work.GoNextLevel();
    EXPECT_EQ(fake.errors.last(),
              QStringLiteral("Операции с таким большим числом отмеченных кодов невозможны..."));
    EXPECT_EQ(codes(), before);
    EXPECT_TRUE(work.NavigationReady);
    EXPECT_FALSE(takeErrorLog().isEmpty());
    sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, length);
}

// Any other refusal is no list too large: the list comes back by undo and the error
// goes on to the command boundary, which tells and logs it.
TEST_F(WorkingListTest, OtherRefusalsAreUndoneAndPassedOn) {
    at(QStringLiteral("A"));
    work.GoNextLevel();
    at(QStringLiteral("02"));
    work.ToggleMark(false);
    const QStringList before = codes();
    work.CollectCodeSets();
    work.SaveUndo();
    work.forgetHeldRows();
    sqlite3_set_authorizer(db.handle(), refuseCodeSets, nullptr);
    CodeSet unmarked = work.UnmarkedCodes();
    unmarked.RemoveCode(QStringLiteral("01"));
    work.setCodeSets(unmarked, work.MarkedCodes());
    EXPECT_THROW(work.RebuildList(), DbError);
    EXPECT_EQ(codes(), before);
    expectMarksFollowSet();

    at(QStringLiteral("02"));
    EXPECT_THROW(work.GoNextLevel(), DbError);
    EXPECT_EQ(codes(), before);
    EXPECT_TRUE(work.NavigationReady);
    // An undo whose rebuild is refused in turn starts no second undo (the step's
    // undo used the snapshot, so this one rebuilds): the error goes on.
    ASSERT_FALSE(work.hasUndoSnapshot());
    EXPECT_THROW(work.MUndoClick(), DbError);
    EXPECT_TRUE(fake.errors.isEmpty());
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
}

TEST_F(WorkingListTest, ExitSnapshotRoundTripAndDamagedFile) {
    at(QStringLiteral("A"));
    work.GoNextLevel();
    at(QStringLiteral("02"));
    work.ToggleMark(false);
    const QStringList before = codes();
    work.SaveExitSnapshot();
    EXPECT_EQ(work.MarkedCodes().literal(), QStringLiteral("('02')"));

    work.OpenTopLevel();
    ASSERT_TRUE(work.RestoreExitSnapshot());
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(marked(), QStringList{"02"});
    EXPECT_EQ(list.recNo(), 1);

    QFile f(work.exitPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a snapshot");
    f.close();
    work.OpenTopLevel();
    EXPECT_FALSE(work.RestoreExitSnapshot());
    EXPECT_TRUE(takeErrorLog().contains(QDir::toNativeSeparators(work.exitPath())));
    EXPECT_EQ(codes(), QStringList({"A", "C"}));
}

TEST_F(WorkingListTest, DeletingCodesAndTheirRefusals) {
    work.setCodeSets(CodeSet::fromCodes({"01", "01.1", "01.11", "02", "16"}), work.MarkedCodes());
    work.RebuildList();
    at(QStringLiteral("01.1"));
    work.ToggleMark(false);
    const QStringList all = codes();

    // Another code: the one that followed becomes current.
    at(QStringLiteral("01.11"));
    work.DeleteCurrentCode();
    EXPECT_EQ(codes(), QStringList({"01", "01.1", "02", "16"}));
    EXPECT_EQ(work.currentCode(), QStringLiteral("02"));
    EXPECT_EQ(view.calls.mid(view.calls.size() - 1), QStringList{"chain"});
    work.MUndoClick();
    EXPECT_EQ(codes(), all);
    EXPECT_EQ(marked(), QStringList{"01.1"});
    EXPECT_FALSE(work.hasUndoSnapshot());

    // The last code: the new last one becomes current.
    list.last();
    work.DeleteCurrentCode();
    EXPECT_EQ(work.currentCode(), QStringLiteral("02"));
    // A marked code: the count drops and the set forgets it.
    at(QStringLiteral("01.1"));
    work.DeleteCurrentCode();
    EXPECT_EQ(work.MarkedCount, 0);
    EXPECT_FALSE(work.MarkedCodes().contains(QStringLiteral("01.1")));
    EXPECT_EQ(codes(), QStringList({"01", "01.11", "02"}));
    // A deleted code stays away through further deletions...
    at(QStringLiteral("01"));
    work.ToggleMark(false);
    work.DeleteUnmarkedCodes();
    EXPECT_EQ(codes(), QStringList{"01"});
    EXPECT_EQ(marked(), QStringList{"01"});
    // ...and a list is never emptied.
    work.DeleteCurrentCode();
    work.DeleteMarkedCodes();
    work.DeleteUnmarkedCodes();
    EXPECT_EQ(fake.messages,
              QStringList({"Все коды из списка удалить нельзя", "Все коды из списка удалить нельзя",
                           "Нет кодов для удаления"}));
    EXPECT_EQ(codes(), QStringList{"01"});
    // Level navigation rebuilds the level, deleted codes included.
    work.GoNextLevel();
    work.GoPriorLevel();
    EXPECT_EQ(codes(), QStringList({"01", "02"}));
}

TEST_F(WorkingListTest, DeletingMarkedAndUnmarkedCodes) {
    work.setCodeSets(CodeSet::fromCodes({"01", "02", "16"}), work.MarkedCodes());
    work.RebuildList();
    work.DeleteMarkedCodes();
    EXPECT_EQ(fake.messages.last(), QStringLiteral("Нет кодов для удаления"));
    work.DeleteUnmarkedCodes();
    EXPECT_EQ(fake.messages.last(), QStringLiteral("Все коды из списка удалить нельзя"));
    work.MarkAll();
    work.DeleteMarkedCodes();
    EXPECT_EQ(fake.messages.last(), QStringLiteral("Все коды из списка удалить нельзя"));
    work.DeleteUnmarkedCodes();
    EXPECT_EQ(fake.messages.last(), QStringLiteral("Нет кодов для удаления"));
    EXPECT_EQ(fake.messages.size(), 4);

    work.UnmarkAll();
    at(QStringLiteral("02"));
    work.ToggleMark(false);
    work.DeleteMarkedCodes();
    EXPECT_EQ(codes(), QStringList({"01", "16"}));
    EXPECT_EQ(view.status[1], QStringLiteral("Выделено: 0"));
    EXPECT_EQ(list.recNo(), 1);
    work.MUndoClick();
    EXPECT_EQ(codes(), QStringList({"01", "02", "16"}));
    EXPECT_EQ(marked(), QStringList{"02"});
    work.DeleteUnmarkedCodes();
    EXPECT_EQ(codes(), QStringList{"02"});
    EXPECT_EQ(marked(), QStringList{"02"});
}

TEST(NamesPanel, LinesAndQuickCount) {
    auto rows = std::make_shared<ResultSet>(QStringList{"K_O_D", "INTERPRET"});
    for (const char* c : {"01", "02", "03"}) {
        rows->appendValue(QString::fromLatin1(c));
        rows->appendValue(QStringLiteral("Наименование ") + QString::fromLatin1(c));
        rows->endRow();
    }
    NamesPanelModel m;
    m.fillAll(rows);
    EXPECT_EQ(m.rowCount(), 6);
    EXPECT_EQ(m.text(), QStringLiteral("  •  01\n   Наименование 01\n  •  02\n   Наименование 02\n"
                                       "  •  03\n   Наименование 03\n"));
    EXPECT_TRUE(m.data(m.index(2), NamesPanelModel::CodeLineRole).toBool());
    EXPECT_FALSE(m.data(m.index(3), NamesPanelModel::CodeLineRole).toBool());
    EXPECT_EQ(m.lineOfCode(QStringLiteral("03")), 4);
    EXPECT_EQ(m.lineOfCode(QStringLiteral("0")), -1);
    m.fillFrom(rows, 1, 5);
    EXPECT_EQ(m.rowCount(), 4);
    m.removeCodes({"02"});
    EXPECT_EQ(m.text(), QStringLiteral("  •  03\n   Наименование 03\n"));
}

// A classifier page that cannot be read is told as what it is, not as a statement
// too large for the engine, and the list comes back by undo.
TEST(WorkingListDamage, AnUnreadablePageIsToldAsSuchAndUndone) {
    TestInstallation inst;
    inst.install();
    inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    ASSERT_TRUE(inst.damageParentIndex(QStringLiteral("OKVED")));
    const CurrentFolder current(inst.root());
    FakePlatform fake;
    ListSession s;
    s.open(inst, QStringLiteral("OKVED"));
    s.show({QStringLiteral("01"), QStringLiteral("02")}, {});
    ASSERT_TRUE(s.locate(QStringLiteral("02")));
    const QStringList before = s.codes();

    s.work.GoPriorLevel(); // the level of A is read through the damaged index
    ASSERT_EQ(fake.errors.size(), 1);
    EXPECT_TRUE(fake.errors[0].startsWith(QStringLiteral("Ошибка чтения классификатора:\n")))
        << fake.errors[0].toStdString();
    EXPECT_EQ(s.codes(), before);
    EXPECT_FALSE(s.work.readFailed());
    EXPECT_TRUE(s.work.NavigationReady);
    EXPECT_FALSE(inst.takeErrorLog().isEmpty());
}
