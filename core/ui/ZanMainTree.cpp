// The hierarchy tree of the classifier: the first level is read when the tree is
// shown, each branch when it is first opened. Choosing a node (a click or Enter)
// makes its code the working list.
#include "core/ui/ZanMain.h"

#include "core/DbError.h"
#include "details/HierarchyTreeModel.h"
#include "details/TreeCodeList.h"
#include "platform/UnhandledErrors.h"
#include "platform/ui/CommandBoundary.h"

#include <QAction>
#include <QFontMetrics>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace zedo {

void TZanForm::MTreeViewClick() {
    if (MTreeView->isChecked()) {
        // Whatever the hidden tree still reports must not touch the list.
        TreeBuilding = true;
        MTreeView->setChecked(false);
        GBTree->hide(); // the splitter hides its handle with it
        if (TreeModel)
            TreeModel->clear();
        return;
    }
    BuildTree();
    MTreeView->setChecked(true);
    GBTree->show();
    fitTreeWidth();
}

void TZanForm::fitTreeWidth() {
    // A splitter gives a child shown after being hidden no room of its own: the tree
    // takes what the longest code needs at the deepest indentation.
    QList<int> sizes = RxSplitterTree->sizes();
    if (sizes.size() < 2)
        return;
    const QFontMetrics fm(TreeView1->font());
    int code = fm.averageCharWidth() * 8;
    for (const QString& c : m_extent.LongestCodes)
        code = std::max(code, fm.horizontalAdvance(c));
    const int wanted = TreeView1->indentation() * std::max(1, m_work->DeepestLevel) + code +
                       fm.averageCharWidth() * 2 +
                       TreeView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                       4 * TreeView1->frameWidth();
    if (sizes[0] >= wanted)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = wanted;
    sizes[1] = std::max(total - wanted, 0);
    RxSplitterTree->setSizes(sizes);
}

void TZanForm::createTreeModel() {
    TreeModel = new HierarchyTreeModel(this);
    TreeView1->setModel(TreeModel);
    // One row height for all: a branch of tens of thousands of codes is laid out
    // and scrolled without measuring each row.
    TreeView1->setUniformRowHeights(true);
    connect(TreeModel, &HierarchyTreeModel::loadingStarted, this,
            [this] { setStatusText(2, QStringLiteral("Построение дерева")); });
    connect(TreeModel, &HierarchyTreeModel::loadingFinished, this, [this] {
        setStatusText(2, QString());
        ProgressBar1->setValue(0);
    });
    // A read refused inside the view's own layout cannot throw through Qt.
    connect(TreeModel, &HierarchyTreeModel::readFailed, this, [](const QString& message) {
        UnhandledErrors::report(message);
        tellDatabaseError(DbError(message));
    });
    connect(TreeView1, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { runCommand([&] { TreeView1Expanded(index); }); });
    connect(TreeView1, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { runCommand([&] { TreeView1Collapsed(index); }); });
    // Moving through the tree, by keys or by opening branches, only points at a node;
    // a click or Enter chooses it. Otherwise every arrow key would replace the list.
    connect(TreeView1, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { runCommand([&] { TreeView1Change(index); }); });
    connect(TreeView1, &QTreeView::activated, this,
            [this](const QModelIndex& index) { runCommand([&] { TreeView1Change(index); }); });
}

void TZanForm::BuildTree() {
    TreeBuilding = true;
    if (!TreeModel)
        createTreeModel();
    TreeModel->build(m_session.ADOConnection1, m_session.ClassifierIndex, m_work->DeepestLevel);
    ProgressBar1->setValue(0);
    TreeBuilding = false;
}

void TZanForm::TreeView1Expanded(const QModelIndex& index) {
    // The view reads the branch itself as it lays it out, yet not when the layout
    // is still pending. The node stays the current one and the list stays as it is.
    if (TreeModel->canFetchMore(index))
        TreeModel->fetchMore(index);
}

void TZanForm::TreeView1Collapsed(const QModelIndex& index) {
    // A current node hidden in the closed branch would leave the keys nowhere to
    // start from: the branch itself becomes current, the list stays as it is.
    for (QModelIndex i = TreeView1->currentIndex().parent(); i.isValid(); i = i.parent()) {
        if (i == index) {
            TreeView1->setCurrentIndex(index);
            return;
        }
    }
}

void TZanForm::TreeView1Change(const QModelIndex& index) {
    if (TreeBuilding || !index.isValid())
        return;
    m_treeList.choose(*m_work, TreeModel->code(index));
}

void TZanForm::forgetTreeChoice() {
    // The list is no longer the node's: the tree stops pointing at it.
    if (!TreeModel)
        return;
    TreeView1->selectionModel()->clearSelection();
    TreeView1->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

} // namespace zedo
