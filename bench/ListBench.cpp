#include "bench/ListBench.h"

#include "bench/BareChild.h"
#include "bench/CodePool.h"
#include "bench/ExitBench.h"
#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "worklist/CodeSet.h"
#include "worklist/Snapshot.h"
#include "worklist/WorkingList.h"
#include "worklist/ZanOperate.h"

#include <QFile>
#include <QSet>
#include <random>

namespace zedo::bench {

namespace {

constexpr int Classifier = classifier::Okved;
const QString CodeField = QStringLiteral("K_O_D");
// The lists of a day's work, each of a tenth of the classifier.
constexpr int DayLists = 100;
constexpr int DayListShare = 10;
// A saved list marks every MarkEvery-th of its codes.
constexpr int MarkEvery = 10;

QString listNote(const Query& list, const WorkingList& wl) {
    return QStringLiteral("rows %1, marked %2").arg(list.recordCount()).arg(wl.MarkedCount);
}

// As a user has it after walking branches: marks from all over the classifier in
// the list, and the cursor on the code to step into.
void prepareStepDown(const ListInput& in, int marks) {
    CodeSet parent;
    parent.AddCode(in.parent);
    in.wl.setCodeSets(std::move(parent), in.allCodes.spread(marks, in.parent));
    in.wl.RebuildList();
    in.wl.RestoreMarks();
    if (!in.list.locate(CodeField, in.parent, false))
        throw Failure{in.parent + QStringLiteral(": not in the list")};
    in.wl.NavigationReady = true;
}

// Why the exit snapshot did not come back, as the file alone tells.
QString loadError(const WorkingList& wl) {
    try {
        Snapshot::load(wl.exitPath());
    } catch (const DbError& e) {
        return e.message();
    }
    return QStringLiteral("the file reads, its columns or the list refused it");
}

// The codes of the list rows that carry no mark.
QStringList unmarkedRows(const ListInput& in) {
    QStringList codes;
    const auto rows = in.list.rows();
    const int c = rows->columnIndex(CodeField);
    for (int r = 0; r < rows->rowCount(); ++r) {
        if (!in.wl.isMarked(r))
            codes << rows->text(r, c);
    }
    return codes;
}

// Deleting the marked half of the list, beside the bare rebuild from the codes that
// stay, and the undo that brings them back.
void measureDelete(const ListInput& in, const QString& suffix, Scenario& scenario) {
    const QStringList kept = unmarkedRows(in);
    const int before = in.list.recordCount();
    const BareChild bare(in.database, in.password);
    qint64 bareRows = 0;
    scenario.run(
        QStringLiteral("delete_marked") + suffix, [&] { in.wl.DeleteMarkedCodes(); },
        [&] {
            return QStringLiteral("rows %1 (expected %2) of %3, marked %4; bare rows %5")
                .arg(in.list.recordCount())
                .arg(kept.size())
                .arg(before)
                .arg(in.wl.MarkedCount)
                .arg(bareRows);
        },
        [&] {
            const BareResult r = bare.rebuild(kept);
            bareRows = r.count;
            return r;
        });
    scenario.run(
        QStringLiteral("undo_delete_marked") + suffix, [&] { in.wl.MUndoClick(); },
        [&] { return listNote(in.list, in.wl) + QStringLiteral(" (expected %1)").arg(before); });
}

// Codes drawn at random from the whole classifier, as a saved list brings them.
void drawList(const CodePool& all, int size, std::mt19937& random, CodeSet& unmarked,
              CodeSet& marked) {
    std::uniform_int_distribution<int> any(0, all.size() - 1);
    for (int i = 0; i < size; ++i) {
        const std::string_view code = all.utf8(any(random));
        if (!unmarked.containsUtf8(code) && !marked.containsUtf8(code))
            (i % MarkEvery == 0 ? marked : unmarked).addUtf8(code);
    }
}

} // namespace

void measureStepDowns(const ListInput& in, int fewMarks, Scenario& scenario) {
    const int listSize = listSizeFor(scenario.size);
    const QSet<QString> childSet(in.children.begin(), in.children.end());
    int rowsBefore = 0;
    for (const int marks : {0, fewMarks, listSize}) {
        prepareStepDown(in, marks);
        rowsBefore = in.list.recordCount();
        int expected = int(in.children.size());
        in.wl.MarkedCodes().forEach(
            [&](const QString& c) { expected += childSet.contains(c) ? 0 : 1; });
        const QStringList marked = in.wl.MarkedCodes().codes();
        const BareChild bare(in.database, in.password);
        qint64 bareRows = 0;
        scenario.run(
            QStringLiteral("step_down_%1").arg(marks), [&] { in.wl.GoNextLevel(); },
            [&] {
                return QStringLiteral("rows %1 (expected %2), marked %3; bare rows %4")
                    .arg(in.list.recordCount())
                    .arg(expected)
                    .arg(in.wl.MarkedCount)
                    .arg(bareRows);
            },
            [&] {
                const BareResult r = bare.levelStep(in.parent, marked);
                bareRows = r.count;
                return r;
            });
    }
    scenario.run(
        QStringLiteral("undo_step_down_%1").arg(listSize), [&] { in.wl.MUndoClick(); },
        [&] {
            return listNote(in.list, in.wl) + QStringLiteral(" (expected %1)").arg(rowsBefore);
        });
}

void measureListSteps(const ListInput& in, Scenario& scenario) {
    const int listSize = listSizeFor(scenario.size);
    WorkingList& wl = in.wl;
    wl.setCodeSets(in.allCodes.spread(listSize, QString()), CodeSet());
    wl.RebuildList();
    wl.RestoreMarks();
    const QString suffix = QStringLiteral("_%1").arg(listSize);
    auto marked = [&] {
        return QStringLiteral("rows %1, marked %2 (MarkedCodes %3, UnmarkedCodes %4)")
            .arg(in.list.recordCount())
            .arg(wl.MarkedCount)
            .arg(wl.MarkedCodes().size())
            .arg(wl.UnmarkedCodes().size());
    };

    scenario.run(
        QStringLiteral("mark_all") + suffix, [&] { wl.MarkAll(); }, marked);

    // Every other code marked: inversion then has work both ways.
    CodeSet half;
    {
        const auto rows = in.list.rows();
        const int c = rows->columnIndex(CodeField);
        for (int r = 0; r < rows->rowCount(); r += 2)
            half.AddCode(rows->text(r, c));
    }
    wl.setCodeSets(wl.UnmarkedCodes(), half);
    wl.RestoreMarks();
    scenario.run(
        QStringLiteral("invert") + suffix, [&] { wl.InvertMarks(); }, marked);
    scenario.run(
        QStringLiteral("restore_marks") + suffix, [&] { wl.RestoreMarks(); }, marked);
    scenario.run(
        QStringLiteral("collect_code_sets") + suffix, [&] { wl.CollectCodeSets(); }, marked);
    {
        // The bare statement takes both sets in one IN: the least a rebuild can read.
        const QStringList codes = wl.MarkedCodes().codes() + wl.UnmarkedCodes().codes();
        const BareChild bare(in.database, in.password);
        qint64 bareRows = 0;
        // A rebuild leaves the marks to RestoreMarks, so only the rows and sets tell here.
        scenario.run(
            QStringLiteral("rebuild_list") + suffix, [&] { wl.RebuildList(); },
            [&] {
                return QStringLiteral("rows %1 from MarkedCodes %2 and UnmarkedCodes %3; "
                                      "bare rows %4")
                    .arg(in.list.recordCount())
                    .arg(wl.MarkedCodes().size())
                    .arg(wl.UnmarkedCodes().size())
                    .arg(bareRows);
            },
            [&] {
                const BareResult r = bare.rebuild(codes);
                bareRows = r.count;
                return r;
            });
    }

    wl.RestoreMarks();
    QFile::remove(wl.exitPath());
    scenario.run(
        QStringLiteral("exit_snapshot_write") + suffix, [&] { wl.SaveExitSnapshot(); },
        [&] { return QStringLiteral("Exit.db %1 MB").arg(fileMb(wl.exitPath()), 0, 'f', 1); });
    in.list.close();
    in.list.clear();
    // As at a start: rows still held from the steps above would be taken as they are.
    wl.forgetHeldRows();
    bool restored = false;
    scenario.run(
        QStringLiteral("exit_snapshot_load") + suffix, [&] { restored = wl.RestoreExitSnapshot(); },
        [&] { return restored ? marked() : QStringLiteral("NOT RESTORED: ") + loadError(wl); });
    if (!restored) {
        // The line says so; the next steps still need the list.
        wl.RebuildList();
        wl.RestoreMarks();
    }
    if (in.settings)
        measureExitSave(in, *in.settings, scenario);
    measureDelete(in, suffix, scenario);
}

void measureDayOfLists(const ListInput& in, Scenario& scenario) {
    const int size = scenario.size / DayListShare;
    std::mt19937 random(1);
    TOperation operation;
    int loaded = 0;
    scenario.run(
        QStringLiteral("day_of_lists_%1x%2").arg(DayLists).arg(size),
        [&] {
            for (loaded = 0; loaded < DayLists; ++loaded) {
                CodeSet unmarked;
                CodeSet marked;
                drawList(in.allCodes, size, random, unmarked, marked);
                operation.SetIncomingCodes(unmarked);
                operation.SetIncomingMarked(marked);
                in.wl.CollectCodeSets();
                in.wl.Combine(operation, &TOperation::Replace);
            }
        },
        [&] {
            return QStringLiteral("%1 lists loaded, each drawn at random: the last %2; "
                                  "held %3 rows, %4 MB")
                .arg(loaded)
                .arg(listNote(in.list, in.wl))
                .arg(in.wl.heldRowCount())
                .arg(double(in.wl.heldRowsMemory()) / (1024.0 * 1024.0), 0, 'f', 1);
        });
}

} // namespace zedo::bench
