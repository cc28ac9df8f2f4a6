#pragma once

#include <QStringList>

namespace zedo {

class Query;

// How much the open classifier can put on the screen at most: its longest codes
// and its number of codes. The windows size their columns and counters from it
// once, instead of re-measuring every list they show.
struct ClassifierExtent {
    QStringList LongestCodes; // the longest codes by characters, longest first
    int CodeCount = 0;
};

// Reads the extent of the classifier (an index of classifiers()). The caller picks
// the widest of LongestCodes by its font: the most characters need not be the most
// pixels, so a few candidates are read.
ClassifierExtent ReadClassifierExtent(Query& query, int classifierIndex, int candidates = 32);

} // namespace zedo
