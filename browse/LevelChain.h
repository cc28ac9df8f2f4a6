#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zedo {

class Query;

struct LevelRow {
    QString levelName;
    QString code;
    QString name;
};

// One row of the classifier table as the lookups read it.
struct ChainRecord {
    bool found = false;
    QString code;
    QString name;
    QString parent;
    int level = 0;
};

// The hierarchy panel's level grid: for the current code of the working list, one row per
// level of the classifier (row r = level r + 1) with the level's name, the code of the
// ancestor at that level and its name.
class LevelChain {
public:
    // levelNames: the classifier's level captions, level 1 first (1 to 9 entries).
    explicit LevelChain(QStringList levelNames);

    // Reads one row by code. longForm: code, name, parent and level are read; short form:
    // only code and name (parent empty, level 0). A code not found gives found = false
    // (and level 0, empty texts).
    using Lookup = std::function<ChainRecord(const QString& code, bool longForm)>;
    // The lookup that reads the table of the classifier (an index of classifiers())
    // through `query`.
    static Lookup lookupIn(Query& query, int classifierIndex);

    // Refreshes the rows for the current row of the working list.
    void ShowLevelChain(const ChainRecord& current, const Lookup& lookup);
    void SetLevelNames(); // writes every level name back into column 0
    const std::vector<LevelRow>& rows() const;
    int CurrentLevelRow() const; // the current code's own row after a refresh (-1: none yet)
    void clear();                // all cells empty (no list)

private:
    bool ancestorsShown(const ChainRecord& current) const;
    void readAncestors(const ChainRecord& current, const Lookup& lookup);
    void clearRow(int row);
    // Clears a level the current branch has not, and remembers it for a kept chain.
    void skipRow(int row);
    void setRow(int row, const ChainRecord& record);

    QStringList levelNames_;
    std::vector<LevelRow> rows_;
    std::vector<bool> skipped_; // levels the shown chain skips
    int currentLevelRow_ = -1;
};

} // namespace zedo
