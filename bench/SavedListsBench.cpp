/*
 * Times saved-list work on a list the size of the list scenarios. First comes the context search,
 * over the whole classifier and then among the list's unmarked codes, each beside the bare
 * engine's LIKE scan. Next, the four combine operations apply the found codes, each from the same
 * starting list. Last, the list file is written and read back. contextStartSets defines that
 * starting list: evenly spread codes with every ContextMarkEvery-th one marked. StartList keeps
 * only the pool and the size, and `restore` draws the sets again before each step.
 */
#include "bench/SavedListsBench.h"

#include "bench/BareChild.h"
#include "bench/CodePool.h"
#include "bench/Scenario.h"
#include "catalogue/ListFile.h"
#include "core/ClassifierInfo.h"
#include "core/Query.h"
#include "search/ContextSearch.h"
#include "worklist/CodeSet.h"
#include "worklist/WorkingList.h"
#include "worklist/ZanOperate.h"

#include <QDate>
#include <QFile>

namespace zedo::bench {

namespace {

constexpr int Classifier = classifier::Okved;
const QString Table = classifierInfo(Classifier).TableName;
// Every line searches this one word.
const QString& Word = ContextWord;

// The list every operation starts from: the same codes, every tenth marked. Only its
// size is kept: its sets are drawn from the pool afresh for each step, so that they
// never count in a line's peak beside the list made of them.
struct StartList {
    const CodePool& pool;
    int size;
    int unmarked = 0;
    int marked = 0;
};

StartList startList(const CodePool& allCodes, int size) {
    // The pool and size are set here. The counts come from a pair of sets that is dropped on
    // return.
    StartList start{allCodes, size};
    CodeSet unmarked, marked;
    contextStartSets(allCodes, size, unmarked, marked);
    start.unmarked = unmarked.size();
    start.marked = marked.size();
    return start;
}

void restore(WorkingList& wl, const StartList& start) {
    CodeSet unmarked, marked;
    contextStartSets(start.pool, start.size, unmarked, marked);
    // The sets are moved in, so the working list holds the only copies.
    wl.setCodeSets(std::move(unmarked), std::move(marked));
    wl.RebuildList();
    wl.RestoreMarks();
}

ContextSearch::Regions searchedRegions() {
    // Value-initialised to all false, so only the three regions set below are searched.
    ContextSearch::Regions regions{};
    regions[ContextSearch::Group] = true;
    regions[ContextSearch::Description] = true;
    regions[ContextSearch::Excl] = true;
    return regions;
}

QString foundNote(const QStringList& found) {
    return QStringLiteral("\"%1\": found %2 codes").arg(Word).arg(found.size());
}

// The search over the whole classifier and the bare engine's; returns the found codes.
QStringList measureSearches(const SavedListsInput& in, const StartList& start,
                            const QString& suffix, Scenario& scenario) {
    // The search runs on its own query on the same connection, leaving the working list's query
    // untouched.
    Query scratch(&in.db);
    ContextSearch search(scratch, Classifier);
    search.setNamesIndex(in.index);
    const auto regions = searchedRegions();
    QStringList found;
    {
        const BareChild bare(in.database, in.password);
        qint64 bareFound = 0;
        // Stock LIKE compares Cyrillic case-sensitively and calls no function of ours,
        // so it is the least a scan of the table can cost on this file.
        scenario.run(
            QStringLiteral("context_search_union") + suffix,
            [&] { found = search.find(Word, regions, true, nullptr); },
            [&] {
                return foundNote(found) +
                       QStringLiteral("; bare: %1 (stock LIKE, case-sensitive)").arg(bareFound);
            },
            [&] {
                // The bare count is kept for the note, while the result itself goes back to the
                // scenario.
                const BareResult r = bare.contextSearch(Word);
                bareFound = r.count;
                return r;
            });
    }

    {
        CodeSet all, marked;
        contextStartSets(start.pool, start.size, all, marked);
        // The marked codes are folded into the unmarked set and the list is rebuilt with no marks.
        // This puts every code of the starting list into the unmarked codes the second search runs
        // among.
        all.append(marked);
        in.wl.setCodeSets(std::move(all), CodeSet());
    }
    in.wl.RebuildList();
    in.wl.RestoreMarks();
    QStringList foundAmong;
    const BareChild bare(in.database, in.password);
    scenario.run(
        QStringLiteral("context_search_among") + suffix,
        [&] { foundAmong = search.find(Word, regions, true, &in.wl.UnmarkedCodes()); },
        [&] {
            return foundNote(foundAmong) +
                   QStringLiteral(" among %1 unmarked; bare: the union's stock LIKE over all codes")
                       .arg(in.wl.UnmarkedCodes().size());
        },
        [&] { return bare.contextSearch(Word); });
    return found;
}

// Each operation as the dialog applies the found codes, from the same starting list.
void measureOperations(const SavedListsInput& in, const StartList& start, const QStringList& found,
                       const QString& suffix, Scenario& scenario) {
    const std::pair<const char*, TOperation::Combine> operations[] = {
        {"context_replace", &TOperation::Replace},
        {"context_add", &TOperation::Add},
        {"context_cross", &TOperation::Cross},
        {"context_exclude", &TOperation::Exclude},
    };
    for (const auto& [name, combine] : operations) {
        // Each operation starts from a freshly restored list, so none of them sees the previous
        // one's result.
        restore(in.wl, start);
        TOperation operation;
        bool changed = false;
        scenario.run(
            QString::fromLatin1(name) + suffix,
            [&] {
                // The found codes always come in unmarked.
                operation.SetIncomingCodes(CodeSet::fromCodes(found));
                operation.SetIncomingMarked(CodeSet());
                // The note treats a false return as an empty result that left the list unchanged.
                changed = in.wl.Combine(operation, combine);
            },
            [&] {
                return QStringLiteral("%1 found on %2 + %3 marked: rows %4, marked %5%6")
                    .arg(found.size())
                    .arg(start.unmarked)
                    .arg(start.marked)
                    .arg(in.list.recordCount())
                    .arg(in.wl.MarkedCount)
                    .arg(changed ? QString() : QStringLiteral(", EMPTY RESULT, list unchanged"));
            });
    }
}

void measureListFile(const SavedListsInput& in, const StartList& start, const QString& suffix,
                     Scenario& scenario) {
    restore(in.wl, start);
    const QString path = in.workFolder + QStringLiteral("bench.lst");
    QFile::remove(path);
    scenario.run(
        QStringLiteral("list_file_write") + suffix,
        [&] {
            // Fields in order: the table, today's date as dd.MM.yyyy, the program name, and the
            // unmarked and marked code literals.
            const ListFile::Values values{
                Table, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                QStringLiteral("zedo-bench"), in.wl.UnmarkedCodes().literal(),
                in.wl.MarkedCodes().literal()};
            QString error;
            // A failed write throws a Failure carrying the path and the error text.
            if (!ListFile::write(path, values, &error))
                throw Failure{path + QStringLiteral(": ") + error};
        },
        [&] {
            return QStringLiteral("%1 MB, %2 unmarked + %3 marked")
                .arg(fileMb(path), 0, 'f', 2)
                .arg(in.wl.UnmarkedCodes().size())
                .arg(in.wl.MarkedCodes().size());
        });
    ListFile::Contents contents;
    QString error;
    scenario.run(
        QStringLiteral("list_file_read") + suffix,
        [&] { contents = ListFile::read(path, Table, &error); },
        [&] {
            // A file that does not read, or that belongs to another classifier, gives a NOT READ
            // line with the error.
            if (!contents.readable || !contents.baseMatches)
                return QStringLiteral("NOT READ: ") + error;
            // The sets read back are compared with the list's sets, which the write did not
            // change.
            const bool same = contents.Unselect == in.wl.UnmarkedCodes() &&
                              contents.Select == in.wl.MarkedCodes();
            return QStringLiteral("%1 MB, read %2 unmarked + %3 marked, %4")
                .arg(fileMb(path), 0, 'f', 2)
                .arg(contents.Unselect.size())
                .arg(contents.Select.size())
                .arg(same ? QStringLiteral("equal to the list") : QStringLiteral("DIFFERENT"));
        });
}

} // namespace

void contextStartSets(const CodePool& allCodes, int size, CodeSet& unmarked, CodeSet& marked) {
    int i = 0;
    // `i` counts the codes in the order forEachUtf8 gives them. Codes 0, N, 2N and so on are
    // marked, where N is ContextMarkEvery, so the first code is always marked.
    allCodes.spread(size, QString()).forEachUtf8([&](std::string_view code) {
        (i++ % ContextMarkEvery == 0 ? marked : unmarked).addUtf8(code);
    });
}

void measureSavedLists(const SavedListsInput& in, Scenario& scenario) {
    const int listSize = listSizeFor(scenario.size);
    const QString suffix = QStringLiteral("_%1").arg(listSize);
    const StartList start = startList(in.allCodes, listSize);
    // The searches run first because their found codes feed the operations. They leave the list
    // rebuilt with no marks, and each later step restores the starting list anyway.
    const QStringList found = measureSearches(in, start, suffix, scenario);
    measureOperations(in, start, found, suffix, scenario);
    measureListFile(in, start, suffix, scenario);
}

} // namespace zedo::bench
