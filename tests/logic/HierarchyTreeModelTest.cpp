// The hierarchy tree reads a branch only when it is opened, and choosing a node
// makes its code the working list, which undo brings back.
#include "details/HierarchyTreeModel.h"
#include "core/ClassifierInfo.h"
#include "details/TreeCodeList.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/OkvedSuite.h"
#include "support/TestInstallation.h"

#include <gtest/gtest.h>

using namespace zedo;

namespace {

class HierarchyTreeModelTest : public OkvedSuite {
protected:
    void SetUp() override {
        OkvedSuite::SetUp();
        QObject::connect(&model, &HierarchyTreeModel::loadingStarted, [this] { ++started; });
        QObject::connect(&model, &HierarchyTreeModel::loadingFinished, [this] { ++finished; });
        QObject::connect(&model, &HierarchyTreeModel::readFailed,
                         [this](const QString& m) { failures << m; });
    }
    void build() {
        model.build(session.db, session.state.ClassifierIndex, session.work.DeepestLevel);
    }

    QStringList children(const QModelIndex& parent) const {
        QStringList codes;
        for (int r = 0; r < model.rowCount(parent); ++r)
            codes << model.code(model.index(r, 0, parent));
        return codes;
    }
    // The child of `parent` with this code, its branch read first.
    QModelIndex open(const QModelIndex& parent, const QString& code) {
        if (model.canFetchMore(parent))
            model.fetchMore(parent);
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex i = model.index(r, 0, parent);
            if (model.code(i) == code)
                return i;
        }
        ADD_FAILURE() << code.toStdString() << " is not a child";
        return {};
    }

    HierarchyTreeModel model;
    int started = 0;
    int finished = 0;
    QStringList failures;
};

} // namespace

TEST_F(HierarchyTreeModelTest, BuildReadsTheFirstLevelOnly) {
    build();
    EXPECT_EQ(children({}), QStringList({"A", "C"}));
    EXPECT_EQ(model.reads(), 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    const QModelIndex a = model.index(0, 0);
    // The node shows its code; its name is the tool tip.
    EXPECT_EQ(a.data().toString(), QStringLiteral("A"));
    EXPECT_TRUE(a.data(HierarchyTreeModel::NameRole).toString().startsWith("СЕЛЬСКОЕ, ЛЕСНОЕ"));
    // Expandable, yet nothing of the branch is read until the view asks for it.
    EXPECT_TRUE(model.hasChildren(a));
    EXPECT_EQ(model.rowCount(a), 0);
    EXPECT_TRUE(model.canFetchMore(a));
    EXPECT_EQ(model.reads(), 1);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasChildren());
}

TEST_F(HierarchyTreeModelTest, FetchMoreReadsOneBranchOnce) {
    build();
    const QModelIndex a = model.index(0, 0);
    model.fetchMore(a);
    EXPECT_EQ(children(a), QStringList({"01", "02"}));
    EXPECT_EQ(model.reads(), 2);
    EXPECT_FALSE(model.canFetchMore(a));
    model.fetchMore(a); // opened again: nothing is read
    EXPECT_EQ(model.reads(), 2);
    EXPECT_EQ(finished, started);

    // Parent and row of a node found again from its index, three levels down.
    const QModelIndex deep = open(open(open(a, "01"), "01.1"), "01.12");
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(deep.row(), 1);
    EXPECT_EQ(model.code(deep.parent()), QStringLiteral("01.1"));
    EXPECT_EQ(model.code(deep.parent().parent().parent()), QStringLiteral("A"));
    EXPECT_FALSE(deep.parent().parent().parent().parent().isValid());
    EXPECT_EQ(model.reads(), 4);
}

// A leaf above the deepest level and a code at the deepest level both show no
// expand button and offer nothing to read.
TEST_F(HierarchyTreeModelTest, LeavesHaveNoChildren) {
    build();
    const QModelIndex a = model.index(0, 0);
    const QModelIndex branch = open(a, "02");
    model.fetchMore(branch);
    EXPECT_EQ(children(branch), QStringList({"02.1", "02.20"}));
    for (const QModelIndex& leaf : {model.index(0, 0, branch), model.index(1, 0, branch)}) {
        SCOPED_TRACE(model.code(leaf).toStdString());
        EXPECT_FALSE(model.hasChildren(leaf));
        EXPECT_FALSE(model.canFetchMore(leaf));
        EXPECT_TRUE(model.flags(leaf) & Qt::ItemNeverHasChildren);
    }
    const int reads = model.reads();
    model.fetchMore(model.index(0, 0, branch));
    EXPECT_EQ(model.reads(), reads);
}

// A refused read must not escape into the view's layout: the tree stays empty and
// the failure is reported.
TEST_F(HierarchyTreeModelTest, ARefusedReadIsReportedNotThrown) {
    // A classifier whose table this database does not hold.
    model.build(session.db, ClassifierIndexOf(QStringLiteral("TNVD")), 0);
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(started, finished);
}

TEST_F(HierarchyTreeModelTest, ChosenCodeBecomesTheListAndUndoBringsItBack) {
    WorkingList& work = session.work;
    for (const bool undoOn : {true, false}) {
        SCOPED_TRACE(undoOn ? "undo on" : "undo off");
        TreeCodeList tree;
        work.UndoEnabled = undoOn;
        work.OpenTopLevel();
        work.setUndoAvailable(false);
        session.view.calls.clear();
        tree.choose(work, QStringLiteral("01.11"));
        EXPECT_EQ(session.codes(), QStringList({"01.11"}));
        EXPECT_EQ(session.view.calls, QStringList({"chain", "names"}));
        EXPECT_EQ(session.view.undoEnabled, undoOn);
        EXPECT_EQ(work.MarkedCount, 0);
        if (undoOn) {
            work.MUndoClick();
            EXPECT_EQ(session.codes(), QStringList({"A", "C"}));
        }
    }
}

// A walk through the tree is one step back: to the list from before the tree's first
// choice, marks included, however many nodes were chosen since. The list undo brings
// back starts a walk of its own.
TEST_F(HierarchyTreeModelTest, UndoAfterAWalkBringsBackTheListFromBeforeIt) {
    WorkingList& work = session.work;
    work.UndoEnabled = true;
    session.show({"A", "01.1", "02"}, {"01", "01.11"});
    const QStringList before = session.codes();
    ASSERT_EQ(before.size(), 5);
    ASSERT_EQ(session.marked().size(), 2);
    work.setUndoAvailable(false);
    TreeCodeList tree;
    for (const char* code : {"01", "A", "01.12", "01.12"}) {
        tree.choose(work, code);
        EXPECT_EQ(session.codes(), QStringList{code});
        EXPECT_TRUE(tree.madeCurrentList(work));
        EXPECT_TRUE(work.undoAvailable());
    }
    work.MUndoClick();
    EXPECT_EQ(session.codes(), before);
    EXPECT_EQ(work.MarkedCount, 2);
    EXPECT_EQ(session.marked().size(), 2);
    EXPECT_FALSE(tree.madeCurrentList(work));

    tree.choose(work, QStringLiteral("C"));
    tree.choose(work, QStringLiteral("A"));
    work.MUndoClick();
    EXPECT_EQ(session.codes(), before);
    EXPECT_EQ(work.MarkedCount, 2);
    EXPECT_EQ(session.marked().size(), 2);
}

// The chosen code comes without marks, and the count says so: saving registers it,
// and deleting the marked codes finds none.
TEST_F(HierarchyTreeModelTest, TheMarkedCountFollowsTheMarksOfTheChosenCode) {
    WorkingList& work = session.work;
    session.show({"A"}, {"01", "01.11"});
    ASSERT_EQ(work.MarkedCount, 2);
    TreeCodeList tree;
    tree.choose(work, QStringLiteral("01"));
    EXPECT_TRUE(session.marked().isEmpty());
    EXPECT_EQ(work.MarkedCount, 0);
    EXPECT_EQ(session.view.status[1], QStringLiteral("Выделено: 0"));
    work.DeleteMarkedCodes();
    EXPECT_EQ(fake.messages, QStringList{QStringLiteral("Нет кодов для удаления")});
    EXPECT_EQ(session.codes(), QStringList{"01"});
}
