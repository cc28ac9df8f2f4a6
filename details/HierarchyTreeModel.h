#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <vector>

namespace zedo {

class Connection;

// The hierarchy of the open classifier as a tree of codes. Only the first level is
// read when the tree is built; the children of a node are read, in one statement,
// the first time the view asks for them (canFetchMore / fetchMore), together with
// whether each of them has children of its own. A classifier of hundreds of
// thousands of codes thus costs the rows the user has opened, never the whole table.
class HierarchyTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The name of a node's code, for its tool tip; the node shows the code alone.
    static constexpr int NameRole = Qt::ToolTipRole;

    explicit HierarchyTreeModel(QObject* parent = nullptr);
    ~HierarchyTreeModel() override;

    // Reads the first level of the classifier `classifierIndex` from `db`, which must
    // outlive the model's use. Nodes at `deepestLevel` never get children. On a read
    // error the tree stays empty and readFailed is emitted.
    void build(const Connection& db, int classifierIndex, int deepestLevel);
    // Removes every node; nothing is read until the next build.
    void clear();

    QString code(const QModelIndex& index) const;
    // Statements run since the model was created: what a test and the benchmark count.
    int reads() const { return m_reads; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Around every read, for the window's progress text.
    void loadingStarted();
    void loadingFinished();
    // The database refused a read; the node concerned shows no children.
    void readFailed(const QString& message);

private:
    struct Node {
        QString code;
        QString name;
        Node* parent = nullptr;
        int row = 0;
        bool mayHaveChildren = false;
        bool fetched = false;
        std::vector<Node> children; // filled once, so addresses stay put
    };

    Node* node(const QModelIndex& index) const;
    // The children of `parent` (the first level for the root), or an empty list and
    // readFailed when the database refuses.
    std::vector<Node> readChildren(Node* parent);

    const Connection* m_db = nullptr;
    QString m_table;
    int m_deepestLevel = 0;
    Node m_root;
    int m_reads = 0;
};

} // namespace zedo
