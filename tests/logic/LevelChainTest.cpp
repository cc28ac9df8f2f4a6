#include "browse/LevelChain.h"

#include <gtest/gtest.h>

#include <map>

using namespace zedo;

namespace {

const QStringList kNineLevels = {"Раздел",    "Подраздел", "Класс",  "Подкласс", "Группа",
                                 "Подгруппа", "Вид",       "Подвид", "Позиция"};

// A small classifier table that answers lookups the way the database does and records each
// one as "long CODE" or "short CODE".
class Tree {
public:
    Tree() {
        chain("Z", 9);
        chain("A", 9);
        add("A5b", 5, "A4");
        add("B1", 1, "");
        add("B2", 2, "B1");
        add("B3", 3, "B1"); // level 2 skipped on this branch
        add("M4", 4, "X");  // its parent is missing from the table
        add("C1", 1, "");
        add("C2", 2, "C1");
        add("C3", 3, "C2");
        add("C5a", 5, "C3"); // level 4 skipped on this branch
        add("C5b", 5, "C3");
        add("C4", 4, "C3");
        add("B4a", 4, "B3"); // under the skipped level 2
        add("B4b", 4, "B3");
    }

    ChainRecord at(const QString& code) const { return records_.at(code); }
    static QString nameOf(const QString& code) { return "name of " + code; }

    LevelChain::Lookup lookup() {
        return [this](const QString& code, bool longForm) {
            calls.append((longForm ? "long " : "short ") + code);
            const auto it = records_.find(code);
            if (it == records_.end())
                return ChainRecord{};
            ChainRecord record = it->second;
            if (!longForm) {
                record.parent.clear();
                record.level = 0;
            }
            return record;
        };
    }

    QStringList calls;

private:
    void add(const QString& code, int level, const QString& parent) {
        records_[code] = ChainRecord{true, code, nameOf(code), parent, level};
    }
    void chain(const QString& prefix, int depth) {
        for (int level = 1; level <= depth; ++level)
            add(prefix + QString::number(level), level,
                level == 1 ? QString() : prefix + QString::number(level - 1));
    }

    std::map<QString, ChainRecord> records_;
};

std::string describe(const LevelRow& row) {
    return QStringLiteral("[%1|%2|%3]").arg(row.levelName, row.code, row.name).toStdString();
}

std::vector<std::string> describe(const LevelChain& chain) {
    std::vector<std::string> out;
    for (const LevelRow& row : chain.rows())
        out.push_back(describe(row));
    return out;
}

// One token per row: "-" a row cleared with its level name, "" the level name alone,
// otherwise the code shown with its name under the level name.
std::vector<std::string> expected(const QStringList& names, const QStringList& tokens) {
    std::vector<std::string> out;
    for (int r = 0; r < tokens.size(); ++r) {
        if (tokens[r] == "-")
            out.push_back(describe(LevelRow{}));
        else if (tokens[r].isEmpty())
            out.push_back(describe(LevelRow{names[r], {}, {}}));
        else
            out.push_back(describe(LevelRow{names[r], tokens[r], Tree::nameOf(tokens[r])}));
    }
    return out;
}

} // namespace

// Each case starts from a grid still showing the deepest code of another branch, so every
// row must be rewritten or cleared.
TEST(LevelChain, AnotherBranchReadsEachAncestorOnce) {
    struct Case {
        QString code;
        QStringList rows;
        QStringList calls;
    };
    const Case cases[] = {
        {"B1", {"B1", "-", "-", "-", "-", "-", "-", "-", "-"}, {}},
        {"B3", {"B1", "-", "B3", "-", "-", "-", "-", "-", "-"}, {"long B1"}},
        {"B2", {"B1", "B2", "-", "-", "-", "-", "-", "-", "-"}, {"short B1"}},
        {"A9",
         {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"},
         {"long A8", "long A7", "long A6", "long A5", "long A4", "long A3", "long A2", "short A1"}},
        {"M4", {"", "-", "-", "M4", "-", "-", "-", "-", "-"}, {"long X"}},
        {"C5a",
         {"C1", "C2", "C3", "-", "C5a", "-", "-", "-", "-"},
         {"long C3", "long C2", "short C1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        Tree tree;
        LevelChain chain(kNineLevels);
        chain.ShowLevelChain(tree.at("Z9"), tree.lookup());
        tree.calls.clear();

        chain.ShowLevelChain(tree.at(c.code), tree.lookup());

        EXPECT_EQ(describe(chain), expected(kNineLevels, c.rows));
        EXPECT_EQ(tree.calls, c.calls);
        EXPECT_EQ(chain.CurrentLevelRow(), tree.at(c.code).level - 1);
    }
}

TEST(LevelChain, ChainAlreadyShownIsNotReadAgain) {
    struct Case {
        QString from;
        QString to;
        QStringList rows;
    };
    const Case cases[] = {
        // Next code of the same parent.
        {"A5", "A5b", {"A1", "A2", "A3", "A4", "A5b", "-", "-", "-", "-"}},
        // Down from a code to its child: the parent is in the row above.
        {"A6", "A7", {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "-", "-"}},
        // Level 5 under level 3: the parent is two rows up. The skipped level stays
        // cleared with its caption, as when the chain was read.
        {"C5a", "C5b", {"C1", "C2", "C3", "-", "C5b", "-", "-", "-", "-"}},
        // From a level-4 code to a level-5 code of the same level-3 parent: level 4 is
        // skipped on this code's branch, whatever row 4 showed before.
        {"C4", "C5a", {"C1", "C2", "C3", "-", "C5a", "-", "-", "-", "-"}},
        // Next code below a skipped level higher up: that level stays cleared.
        {"B4a", "B4b", {"B1", "-", "B3", "B4b", "-", "-", "-", "-", "-"}},
        // Down into a branch that skips a level: the child keeps its parent's chain.
        {"B3", "B4a", {"B1", "-", "B3", "B4a", "-", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + " -> " + c.to).toStdString());
        Tree tree;
        LevelChain chain(kNineLevels);
        chain.ShowLevelChain(tree.at(c.from), tree.lookup());
        tree.calls.clear();

        chain.ShowLevelChain(tree.at(c.to), tree.lookup());

        EXPECT_EQ(tree.calls, QStringList());
        EXPECT_EQ(describe(chain), expected(kNineLevels, c.rows));
    }
}

TEST(LevelChain, LevelOutOfRangeOnlyRestoresLevelNames) {
    const QStringList names = kNineLevels.mid(0, 4);
    for (const int level : {0, -1, 5}) {
        SCOPED_TRACE(level);
        Tree tree;
        LevelChain chain(names);
        chain.ShowLevelChain(tree.at("B1"), tree.lookup());
        ASSERT_EQ(describe(chain), expected(names, {"B1", "-", "-", "-"}));

        chain.ShowLevelChain(ChainRecord{true, "Q", "q", "B1", level}, tree.lookup());

        EXPECT_EQ(describe(chain), expected(names, {"B1", "", "", ""}));
        EXPECT_EQ(chain.CurrentLevelRow(), 0);
        EXPECT_EQ(tree.calls, QStringList());
    }
}

TEST(LevelChain, ClearedGridReadsTheChainAgain) {
    Tree tree;
    LevelChain chain(kNineLevels);
    chain.ShowLevelChain(tree.at("A5"), tree.lookup());

    chain.clear();
    EXPECT_EQ(describe(chain), expected(kNineLevels, QStringList(9, "-")));
    EXPECT_EQ(chain.CurrentLevelRow(), -1);

    tree.calls.clear();
    chain.ShowLevelChain(tree.at("A5b"), tree.lookup());
    EXPECT_EQ(tree.calls, QStringList({"long A4", "long A3", "long A2", "short A1"}));
    EXPECT_EQ(describe(chain),
              expected(kNineLevels, {"A1", "A2", "A3", "A4", "A5b", "-", "-", "-", "-"}));
}
