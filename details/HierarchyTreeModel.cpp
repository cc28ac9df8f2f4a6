/*
 * A lazily filled Qt item model of the classifier hierarchy. build reads the level-1 codes under a
 * root node; the children of any other node are read by REL_KOD only when the view calls
 * fetchMore. Children are held by value in their parent's vector, and each index carries a pointer
 * to its Node there, so a vector is filled once and changed again only inside a model reset. Each
 * read emits loadingStarted and loadingFinished, and a database error becomes readFailed with no
 * children rather than an exception.
 */
#include "details/HierarchyTreeModel.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"

#include <limits>

namespace zedo {

namespace {

// Whether a child has children of its own is one probe of the REL_KOD index per
// child, in the statement that reads the children; codes at the deepest level are
// not probed at all.
QString childrenStatement(const QString& table, const QString& where) {
    // The third column becomes mayHaveChildren. Example: with deepest level 4, a level-4 row gives
    // 0 without probing. Ordering by code keeps row numbers stable across reads.
    return QStringLiteral("SELECT p.K_O_D, p.INTERPRET, CASE WHEN p.NUM_UR >= ? THEN 0 "
                          "ELSE EXISTS (SELECT 1 FROM %1 AS c WHERE c.REL_KOD = p.K_O_D) END "
                          "FROM %1 AS p WHERE %2 ORDER BY p.K_O_D")
        .arg(table, where);
}

} // namespace

HierarchyTreeModel::HierarchyTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

HierarchyTreeModel::~HierarchyTreeModel() = default;

void HierarchyTreeModel::build(const Connection& db, int classifierIndex, int deepestLevel) {
    // The reset makes views drop every index that points into the old nodes before they are
    // replaced.
    beginResetModel();
    m_db = &db;
    // The table name comes from the fixed classifier table only.
    m_table = classifierInfo(classifierIndex).TableName;
    // A deepest level of 0 or less is treated as unknown: the limit becomes the largest int, so
    // every child is probed.
    m_deepestLevel = deepestLevel > 0 ? deepestLevel : std::numeric_limits<int>::max();
    m_root.children = readChildren(&m_root);
    m_root.fetched = true;
    m_root.mayHaveChildren = !m_root.children.empty();
    endResetModel();
}

void HierarchyTreeModel::clear() {
    beginResetModel();
    m_root.children.clear();
    m_root.fetched = false;
    m_root.mayHaveChildren = false;
    // Without a connection, readChildren returns nothing until build runs again.
    m_db = nullptr;
    endResetModel();
}

std::vector<HierarchyTreeModel::Node> HierarchyTreeModel::readChildren(Node* parent) {
    std::vector<Node> children;
    // A missing or closed connection gives no children and emits no signals.
    if (!m_db || !m_db->isOpen())
        return children;
    emit loadingStarted();
    try {
        const bool top = parent == &m_root;
        Statement select(*m_db, childrenStatement(m_table, top ? QStringLiteral("p.NUM_UR = 1")
                                                               : QStringLiteral("p.REL_KOD = ?")));
        // Bind order follows the placeholders: the deepest level first, then the parent code for
        // reads below the top.
        select.bindInt(m_deepestLevel);
        if (!top)
            select.bindText(parent->code);
        ++m_reads;
        while (select.step()) {
            Node& n = children.emplace_back();
            n.code = select.text(0);
            n.name = select.text(1);
            n.mayHaveChildren = select.integer(2) != 0;
            n.parent = parent;
            // The node's position in its parent's vector; parent() uses it to rebuild the parent's
            // index.
            n.row = int(children.size()) - 1;
        }
    } catch (const DbError& e) {
        // Rows read before the failure are dropped, so the node looks childless; loadingFinished
        // still fires, so listeners reset their status first.
        children.clear();
        emit loadingFinished();
        emit readFailed(e.message());
        return children;
    }
    emit loadingFinished();
    return children;
}

HierarchyTreeModel::Node* HierarchyTreeModel::node(const QModelIndex& index) const {
    // An invalid index stands for the root; const_cast is needed because index() hands out mutable
    // pointers into the children.
    return index.isValid() ? static_cast<Node*>(index.internalPointer())
                           : const_cast<Node*>(&m_root);
}

QString HierarchyTreeModel::code(const QModelIndex& index) const {
    return index.isValid() ? node(index)->code : QString();
}

QModelIndex HierarchyTreeModel::index(int row, int column, const QModelIndex& parent) const {
    Node* p = node(parent);
    if (column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, &p->children[std::size_t(row)]);
}

QModelIndex HierarchyTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    Node* p = node(child)->parent;
    // Top-level nodes hang under the root, which views know only as the invalid index.
    return p == &m_root ? QModelIndex() : createIndex(p->row, 0, p);
}

int HierarchyTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(node(parent)->children.size());
}

int HierarchyTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant HierarchyTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Node* n = node(index);
    if (role == Qt::DisplayRole)
        return n->code;
    if (role == NameRole)
        return n->name;
    return {};
}

Qt::ItemFlags HierarchyTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Lets the view skip asking about the children of a leaf.
    if (!node(index)->mayHaveChildren)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

bool HierarchyTreeModel::hasChildren(const QModelIndex& parent) const {
    const Node* n = node(parent);
    // Before a node is fetched, the probe's answer is used; afterwards, the children actually
    // read.
    return n->fetched ? !n->children.empty() : n->mayHaveChildren;
}

bool HierarchyTreeModel::canFetchMore(const QModelIndex& parent) const {
    if (!parent.isValid())
        return false;
    const Node* n = node(parent);
    // The root is filled by build, never through fetchMore.
    return !n->fetched && n->mayHaveChildren;
}

void HierarchyTreeModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    Node* n = node(parent);
    n->fetched = true; // also when the read fails: no retry on every repaint
    std::vector<Node> children = readChildren(n);
    // An empty read turns the node into a leaf; dataChanged makes the view redraw it without an
    // expand mark.
    if (children.empty()) {
        n->mayHaveChildren = false;
        emit dataChanged(parent, parent);
        return;
    }
    beginInsertRows(parent, 0, int(children.size()) - 1);
    n->children = std::move(children);
    endInsertRows();
}

} // namespace zedo
