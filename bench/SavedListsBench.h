#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zedo {

class CodeSet;
class Connection;
class NamesIndex;
class Query;
class WorkingList;

namespace bench {

class CodePool;
class Scenario;

// An adjective of the generator's vocabulary: names and descriptions use it in about
// a tenth of the codes, so the context search finds tens of thousands on 500 000.
inline const QString ContextWord = QStringLiteral("мебельных");
// The list the context operations start from marks every ContextMarkEvery-th code.
constexpr int ContextMarkEvery = 10;

// The codes the context lines start from, `size` of them spread over the pool, every
// ContextMarkEvery-th marked.
void contextStartSets(const CodePool& allCodes, int size, CodeSet& unmarked, CodeSet& marked);

// What the saved-list scenarios work on: the open classifier with its working list,
// and the file and key for a second, bare connection to the same database.
struct SavedListsInput {
    Connection& db;
    WorkingList& wl;
    Query& list; // the working list's query
    const CodePool& allCodes;
    QString workFolder; // ends with "/"
    QString database;
    QByteArray password;
    NamesIndex* index; // the codes and words the context search reads
};

// The context search over the classifier and among the list, beside the bare engine
// running the same statement; the found codes applied to the list by each operation;
// a list file written and read back. Leaves the working list changed.
void measureSavedLists(const SavedListsInput& in, Scenario& scenario);

} // namespace bench

} // namespace zedo
