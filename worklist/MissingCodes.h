#pragma once

#include <QString>
#include <QStringList>

namespace zedo {

class CodeSet;
class Connection;

// The codes of a set that a classifier table does not have: a list saved for
// another edition or another classifier would otherwise lose them without a word
// when it is applied.
class MissingCodes {
public:
    // The set's codes absent from `table` (letter case ignored, as codes compare),
    // each once, in the set's order. Throws DbError.
    static QStringList of(Connection& db, const QString& table, const CodeSet& codes);
    // The first few codes in quotes, and how many more there are, for a message.
    static QString sample(const QStringList& missing);
};

} // namespace zedo
