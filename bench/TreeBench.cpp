/*
 * Times building the hierarchy tree model's first level and then opening the widest branch in it.
 * pathTo() walks from the widest code up through REL_KOD to the first level. child() finds each
 * code of that path among its parent's rows, and measureTree() opens every branch above the widest
 * one untimed with fetchMore(), so the timed tree_expand fetches the widest branch alone. The
 * notes count statements through model.reads(); for the expansion, the count taken just before it
 * is subtracted.
 */
#include "bench/TreeBench.h"

#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/Statement.h"
#include "details/HierarchyTreeModel.h"

#include <QStringList>

namespace zedo::bench {

namespace {

constexpr int Classifier = classifier::Okved;
const QString Table = classifierInfo(Classifier).TableName;

// The codes from the first level down to `code`, itself included.
QStringList pathTo(const Connection& db, const QString& code) {
    // The path starts with the code itself and grows at the front, so its first element is the
    // first level. A code C whose parent is B, where B's parent is A and A has an empty REL_KOD,
    // gives [A, B, C].
    QStringList path{code};
    Statement up(db, QStringLiteral("SELECT REL_KOD FROM %1 WHERE K_O_D = ?").arg(Table));
    for (;;) {
        // Resetting lets one prepared statement be rebound for each step up.
        up.reset();
        up.bindText(path.first());
        // No row, a NULL parent or an empty parent ends the walk at the first level.
        if (!up.step() || up.isNull(0) || up.text(0).isEmpty())
            return path;
        path.prepend(up.text(0));
    }
}

// A linear scan over the parent's rows; an invalid parent index means the top level.
QModelIndex child(HierarchyTreeModel& model, const QModelIndex& parent, const QString& code) {
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex i = model.index(r, 0, parent);
        if (model.code(i) == code)
            return i;
    }
    // A code missing from the tree ends the whole run through the Failure caught in main.
    throw Failure{code + QStringLiteral(": not in the tree")};
}

} // namespace

void measureTree(const TreeInput& in, Scenario& scenario) {
    HierarchyTreeModel model;
    scenario.run(
        QStringLiteral("tree_open"), [&] { model.build(in.db, Classifier, in.deepestLevel); },
        [&] {
            // Counted inside the note, so walking the first level is not part of tree_open's time.
            int expandable = 0;
            for (int r = 0; r < model.rowCount(); ++r)
                expandable += model.hasChildren(model.index(r, 0)) ? 1 : 0;
            return QStringLiteral("%1 first-level nodes, %2 expandable, %3 statements")
                .arg(model.rowCount())
                .arg(expandable)
                .arg(model.reads());
        });

    const QStringList path = pathTo(in.db, in.widest);
    QModelIndex branch;
    // The branch starts as an invalid index, so the first lookup searches the top level.
    for (const QString& code : path) {
        branch = child(model, branch, code);
        // The widest code itself is skipped, so its children are still unfetched when tree_expand
        // times them.
        if (code != in.widest)
            model.fetchMore(branch);
    }
    // Subtracted in the note so that only the statements of the timed expansion are reported.
    const int before = model.reads();
    scenario.run(
        QStringLiteral("tree_expand"), [&] { model.fetchMore(branch); },
        [&] {
            int expandable = 0;
            for (int r = 0; r < model.rowCount(branch); ++r)
                expandable += model.hasChildren(model.index(r, 0, branch)) ? 1 : 0;
            return QStringLiteral("%1 (level %2): %3 children, %4 expandable, %5 statements")
                .arg(in.widest)
                .arg(path.size())
                .arg(model.rowCount(branch))
                .arg(expandable)
                .arg(model.reads() - before);
        });
}

} // namespace zedo::bench
