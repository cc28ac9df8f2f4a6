// The hierarchy tree beside the names panel, offscreen: opening branches, choosing
// nodes and taking the list back.
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "details/HierarchyTreeModel.h"
#include "details/NamesPanelModel.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QGroupBox>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace zedo;

class TreeWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")}});
        showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(!inside(form).GBTree()->isVisible());
        inside(form).MTreeView()->trigger();
        QVERIFY(inside(form).GBTree()->isVisible());
        QVERIFY(inside(form).MTreeView()->isChecked());
        QVERIFY(tree()->uniformRowHeights());
        // Shown after being hidden, the tree still gets room for its codes.
        QVERIFY(tree()->viewport()->width() > tree()->indentation() * 4);
    }
    void cleanup() { finishWindow(true); }

    // Opening a branch, by mouse or key, only shows it; a click or Enter chooses a
    // node. However the walk goes, one undo brings back the list from before it,
    // marks and count included, and the tree then points at no node.
    void choosingNodesIsUndoneAtOnce() {
        QCOMPARE(nodes({}), QStringList({"A", "C"}));
        QCOMPARE(inside(form).statusText(2), QString());
        QCOMPARE(codes(), QStringList({"A", "C"})); // building leaves the list alone
        QVERIFY(!inside(form).MUndo()->isEnabled());
        inside(form).work().list().setRecNo(2);
        inside(form).work().ToggleMark(false); // C
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));

        const QModelIndex a = node({}, "A");
        tree()->setCurrentIndex(a);
        QTest::keyClick(tree(), Qt::Key_Right);
        QVERIFY(tree()->isExpanded(a));
        QCOMPARE(tree()->currentIndex(), a);
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QVERIFY(!inside(form).MUndo()->isEnabled());

        // A click on a node without opening anything first: the list is kept for undo.
        click(node(a, "01"));
        QCOMPARE(codes(), QStringList{"01"});
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 0"));
        QCOMPARE(inside(form).work().MarkedCount, 0);
        QVERIFY(inside(form).MUndo()->isEnabled());

        const QModelIndex b01 = node(a, "01");
        tree()->expand(b01);
        QCOMPARE(tree()->currentIndex(), b01);
        QTest::keyClick(tree(), Qt::Key_Down);
        QCOMPARE(codes(), QStringList{"01"}); // moving only points
        QTest::keyClick(tree(), Qt::Key_Return);
        QCOMPARE(codes(), QStringList{"01.1"});

        // A click on a node three levels down makes it the list; the panels follow.
        const QModelIndex b011 = node(b01, "01.1");
        tree()->expand(b011);
        const QModelIndex deep = node(b011, "01.12");
        click(deep);
        QCOMPARE(tree()->currentIndex(), deep);
        QCOMPARE(codes(), QStringList{"01.12"});
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("01.12"));
        QCOMPARE(inside(form).statusText(0), QStringLiteral("Кодов: 1"));
        QCOMPARE(inside(form).NamesPanel()->line(0),
                 NamesPanelModel::codeLine(QStringLiteral("01.12")));

        // Closing a branch changes no list.
        tree()->collapse(b01);
        QCOMPARE(codes(), QStringList{"01.12"});

        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));
        QVERIFY(!inside(form).MUndo()->isEnabled());
        QVERIFY(!tree()->currentIndex().isValid());
        QVERIFY(tree()->selectionModel()->selectedIndexes().isEmpty());

        // The list undo brought back is kept again by the next walk.
        click(node(a, "01"));
        QCOMPARE(codes(), QStringList{"01"});
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(codes(), QStringList({"A", "C"}));
    }

    void hidingAndShowingRebuildsCollapsed() {
        const QModelIndex a = node({}, "A");
        tree()->expand(a);
        click(node(a, "01"));
        QCOMPARE(codes(), QStringList{"01"});
        inside(form).MTreeView()->trigger();
        QVERIFY(!inside(form).GBTree()->isVisible());
        QCOMPARE(tree()->model()->rowCount(), 0);
        inside(form).MTreeView()->trigger();
        const QModelIndex again = node({}, "A");
        QVERIFY(!tree()->isExpanded(again));
        QCOMPARE(tree()->model()->rowCount(again), 0); // read anew when opened
        QVERIFY(tree()->model()->hasChildren(again));
        QCOMPARE(codes(), QStringList{"01"}); // showing changes no list
    }

    // The model as the view sees it, every branch opened and checked.
    void modelKeepsItsContract() {
        QAbstractItemModelTester tester(inside(form).TreeModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(nodes(node(node({}, "C"), "16")), QStringList{"16.1"});
    }

private:
    QTreeView* tree() const { return inside(form).TreeView1(); }
    void click(const QModelIndex& index) {
        tree()->scrollTo(index);
        const QPoint centre = tree()->visualRect(index).center();
        QVERIFY(tree()->viewport()->rect().contains(centre));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, centre);
    }
    QStringList codes() const {
        QAbstractItemModel* m = inside(form).RxDBGrid1()->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    QStringList nodes(const QModelIndex& parent) const {
        QAbstractItemModel* m = tree()->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(parent); ++r)
            out << m->index(r, 0, parent).data().toString();
        return out;
    }
    QModelIndex node(const QModelIndex& parent, const QString& code) const {
        QAbstractItemModel* m = tree()->model();
        if (m->canFetchMore(parent))
            m->fetchMore(parent);
        for (int r = 0; r < m->rowCount(parent); ++r) {
            if (m->index(r, 0, parent).data().toString() == code)
                return m->index(r, 0, parent);
        }
        return {};
    }
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    TreeWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "TreeWindowTest.moc"
