#include "browse/LevelChain.h"

#include "core/ClassifierInfo.h"
#include "core/Query.h"

#include <utility>

namespace zedo {

namespace {

constexpr int kMaxLevels = 9;

// A row that cannot be found reads as a row without data, whatever the lookup left in it.
ChainRecord read(const LevelChain::Lookup& lookup, const QString& code, bool longForm) {
    ChainRecord record = lookup(code, longForm);
    if (!record.found)
        return {};
    return record;
}

} // namespace

LevelChain::LevelChain(QStringList levelNames) : levelNames_(std::move(levelNames)) {
    if (levelNames_.size() > kMaxLevels)
        levelNames_.resize(kMaxLevels);
    rows_.resize(levelNames_.size());
    skipped_.resize(levelNames_.size());
    SetLevelNames();
}

void LevelChain::ShowLevelChain(const ChainRecord& current, const Lookup& lookup) {
    // A previous refresh may have cleared the captions of levels it did not reach.
    SetLevelNames();

    const int level = current.level;
    if (level < 1 || level > int(rows_.size()))
        return;

    currentLevelRow_ = level - 1;
    for (int row = level; row < int(rows_.size()); ++row) {
        clearRow(row);
        skipped_[row] = false;
    }
    setRow(level - 1, current);

    if (level < 2)
        return;
    if (!ancestorsShown(current)) {
        readAncestors(current, lookup);
        return;
    }
    // The kept chain's skipped levels stay empty, their captions too, as when it was read.
    if (level == 5 && current.parent != rows_[3].code)
        skipRow(3);
    for (int row = 0; row < level - 1; ++row) {
        if (skipped_[row])
            clearRow(row);
    }
}

// The rows above still hold the chain of the previous refresh; when it ends in the current
// parent it is this code's chain too, and moving along one parent's codes reads nothing.
bool LevelChain::ancestorsShown(const ChainRecord& current) const {
    // An empty cell holds no code, so it cannot vouch for the chain above it.
    if (current.parent.isEmpty())
        return false;
    const int level = current.level;
    if (current.parent == rows_[level - 2].code)
        return true;
    // A level-5 code may hang straight from level 3 when its branch has no level 4.
    return level == 5 && current.parent == rows_[2].code;
}

// Walks up from the parent, one read per ancestor. The top one is read in the short form:
// its parent and level are not needed.
void LevelChain::readAncestors(const ChainRecord& current, const Lookup& lookup) {
    const int level = current.level;
    ChainRecord ancestor = read(lookup, current.parent, level != 2);
    for (int k = level - 1; k >= 2; --k) {
        if (ancestor.level == k) {
            setRow(k - 1, ancestor);
            ancestor = read(lookup, ancestor.parent, k > 2);
        } else {
            // The tree skips level k on this branch: the ancestor belongs higher up.
            skipRow(k - 1);
        }
    }
    setRow(0, ancestor);
}

void LevelChain::SetLevelNames() {
    for (int row = 0; row < int(rows_.size()); ++row)
        rows_[row].levelName = levelNames_[row];
}

const std::vector<LevelRow>& LevelChain::rows() const {
    return rows_;
}

int LevelChain::CurrentLevelRow() const {
    return currentLevelRow_;
}

void LevelChain::clear() {
    for (int row = 0; row < int(rows_.size()); ++row) {
        clearRow(row);
        skipped_[row] = false;
    }
    currentLevelRow_ = -1;
}

void LevelChain::clearRow(int row) {
    rows_[row] = LevelRow{};
}

void LevelChain::skipRow(int row) {
    clearRow(row);
    skipped_[row] = true;
}

void LevelChain::setRow(int row, const ChainRecord& record) {
    skipped_[row] = false;
    rows_[row].code = record.code;
    rows_[row].name = record.name;
}

LevelChain::Lookup LevelChain::lookupIn(Query& query, int classifierIndex) {
    const QString table = classifierInfo(classifierIndex).TableName;
    return [&query, table](const QString& code, bool longForm) {
        query.close();
        query.clear();
        query.addLine((longForm ? QStringLiteral("SELECT K_O_D,INTERPRET,REL_KOD,NUM_UR FROM ")
                                : QStringLiteral("SELECT K_O_D,INTERPRET FROM ")) +
                      table + QStringLiteral(" WHERE K_O_D = ?"));
        query.addValue(code);
        query.open();
        ChainRecord r;
        if (!query.isEmpty()) {
            r.found = true;
            r.code = query.fieldText(0);
            r.name = query.fieldText(1);
            if (longForm) {
                r.parent = query.fieldText(2);
                r.level = int(query.fieldInt(3));
            }
        }
        query.close();
        return r;
    };
}

} // namespace zedo
