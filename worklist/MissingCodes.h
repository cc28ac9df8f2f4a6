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
    static QStringList of(Connection& db, const QString& table, const QStringList& codes);
    // The first few codes in quotes, and how many more there are, for a message.
    static QString sample(const QStringList& missing);
    // Every code, one a line: the details of a message, to be copied whole.
    static QString details(const QStringList& missing);
    // How many different codes the set holds (a code may be in it twice).
    static int distinctCount(const CodeSet& codes);
    // Takes every occurrence of the codes out of the set.
    static void removeFrom(CodeSet& codes, const QStringList& missing);
    // What the user is told when `list` ("списка Отрасли.lst") names codes the
    // classifier lacks: how many of its `total` codes, the first few, and that the
    // rest was loaded or, every code missing, that the list was not.
    static QString message(const QString& list, const QString& classifier,
                           const QStringList& missing, int total);
};

} // namespace zedo
