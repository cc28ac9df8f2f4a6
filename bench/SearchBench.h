#pragma once

#include <QByteArray>
#include <QString>

namespace zedo {

class NamesIndex;

class Query;
class WorkingList;

namespace bench {

class Scenario;

// What the quick-search scenarios work on: the working list, the scratch query the
// searches fill, and the file and key for the bare engine on the same database.
struct SearchInput {
    NamesIndex& index; // started in the background when the classifier opened
    WorkingList& wl;
    Query& list;  // the working list's query
    Query& probe; // the search results
    QString database;
    QByteArray password;
};

// The quick searches of a code fragment and of a text in the names over the list:
// the first hit beside the bare engine, F3 through the list, F3 past it.
void measureQuickSearches(const SearchInput& in, Scenario& scenario);

} // namespace bench

} // namespace zedo
