#include "bench/SavedListsBench.h"

#include "bench/BareChild.h"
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
const QString& Word = ContextWord;
constexpr int MarkEvery = ContextMarkEvery;

// The list every operation starts from: the same codes, every tenth marked.
struct StartList {
    QStringList unmarked;
    QStringList marked;
};

StartList startList(const QStringList& allCodes, int size) {
    StartList start;
    const QStringList codes = spread(allCodes, size, QString()).codes();
    for (qsizetype i = 0; i < codes.size(); ++i)
        (i % MarkEvery == 0 ? start.marked : start.unmarked) << codes[i];
    return start;
}

// Fresh sets rather than copies, so that no step pays for detaching a shared index.
void restore(WorkingList& wl, const StartList& start) {
    wl.setCodeSets(CodeSet::fromCodes(start.unmarked), CodeSet::fromCodes(start.marked));
    wl.RebuildList();
    wl.RestoreMarks();
}

ContextSearch::Regions searchedRegions() {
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
                const BareResult r = bare.contextSearch(Word);
                bareFound = r.count;
                return r;
            });
    }

    in.wl.setCodeSets(CodeSet::fromCodes(start.unmarked + start.marked), CodeSet());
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
        restore(in.wl, start);
        TOperation operation;
        bool changed = false;
        scenario.run(
            QString::fromLatin1(name) + suffix,
            [&] {
                // The found codes always come in unmarked.
                operation.SetIncomingCodes(CodeSet::fromCodes(found));
                operation.SetIncomingMarked(CodeSet());
                changed = in.wl.Combine(operation, combine);
            },
            [&] {
                return QStringLiteral("%1 found on %2 + %3 marked: rows %4, marked %5%6")
                    .arg(found.size())
                    .arg(start.unmarked.size())
                    .arg(start.marked.size())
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
            const ListFile::Values values{
                Table, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                QStringLiteral("zedo-bench"), in.wl.UnmarkedCodes().literal(),
                in.wl.MarkedCodes().literal()};
            QString error;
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
            if (!contents.readable || !contents.baseMatches)
                return QStringLiteral("NOT READ: ") + error;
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

void measureSavedLists(const SavedListsInput& in, Scenario& scenario) {
    const int listSize = listSizeFor(scenario.size);
    const QString suffix = QStringLiteral("_%1").arg(listSize);
    const StartList start = startList(in.allCodes, listSize);
    const QStringList found = measureSearches(in, start, suffix, scenario);
    measureOperations(in, start, found, suffix, scenario);
    measureListFile(in, start, suffix, scenario);
}

} // namespace zedo::bench
