// The names panel's lines: how many codes quick mode shows and what a copy takes.
#include "details/NamesPanelModel.h"
#include "core/ResultSet.h"

#include <gtest/gtest.h>

using namespace zedo;

namespace {

std::shared_ptr<ResultSet> codes(std::initializer_list<const char*> list) {
    auto rows = std::make_shared<ResultSet>(QStringList{"K_O_D", "INTERPRET"});
    for (const char* c : list) {
        rows->appendValue(QString::fromLatin1(c));
        rows->appendValue(QStringLiteral("Раздел ") + QString::fromLatin1(c));
        rows->endRow();
    }
    return rows;
}

std::shared_ptr<ResultSet> threeCodes() {
    return codes({"A", "B", "C"});
}

} // namespace

// Lines are 16 pixels high unless a long name wraps; only whole codes count.
TEST(NamesPanelModel, CodesThatFitCountWrappedHeights) {
    struct Case {
        int available;
        std::vector<int> heights;
        int codes;
    };
    const Case cases[] = {
        {160, {16, 16, 16, 16, 16, 16}, 3}, // room to spare
        {64, {16, 16, 16, 16, 16, 16}, 2},  // exactly two codes
        {63, {16, 16, 16, 16, 16, 16}, 1},  // the second one would be cut
        {100, {16, 16, 16, 64, 16, 16}, 1}, // the second name wraps into four lines
        {112, {16, 16, 16, 64, 16, 16}, 2}, // ... and fits whole here
        {40, {16, 80}, 1},                  // a name taller than the panel keeps its code
        {0, {}, 0},                         // an empty list
        {10, {16, 16, 16, 16}, 1},          // a tiny panel still shows the current code
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesPanelModel::codesThatFit(c.available, c.heights), c.codes)
            << c.available << " pixels, " << c.heights.size() << " lines";
}

TEST(NamesPanelModel, KeepFirstAndCopiedLines) {
    NamesPanelModel m;
    m.fillAll(threeCodes());
    // Ranges come in any order and may overlap; each line is copied once, in panel order.
    EXPECT_EQ(m.lines({{4, 5}, {0, 1}}),
              QStringLiteral("  •  A\n   Раздел A\n  •  C\n   Раздел C\n"));
    EXPECT_EQ(m.lines({{1, 3}, {2, 4}}),
              QStringLiteral("   Раздел A\n  •  B\n   Раздел B\n  •  C\n"));
    EXPECT_EQ(m.lines({{5, 9}}), QStringLiteral("   Раздел C\n")); // past the end: cut
    EXPECT_EQ(m.lines({}), QString());
    m.keepFirst(5); // more than there are: nothing changes
    EXPECT_EQ(m.codeCount(), 3);
    m.keepFirst(1);
    EXPECT_EQ(m.text(), QStringLiteral("  •  A\n   Раздел A\n"));
    m.keepFirst(0);
    EXPECT_EQ(m.rowCount(), 0);
}

// Codes removed from the middle of a fill split it: each row keeps its own line, and
// rows the panel no longer shows, or never showed, have none.
TEST(NamesPanelModel, RowsAndCodesFindTheirLinesAfterRemovals) {
    NamesPanelModel m;
    m.fillFrom(codes({"A", "B", "C", "D", "E", "F", "G"}), 1, 5); // B to F
    m.removeCodes({"C", "E", "X"});
    EXPECT_EQ(m.text(), QStringLiteral("  •  B\n   Раздел B\n  •  D\n   Раздел D\n"
                                       "  •  F\n   Раздел F\n"));
    struct Case {
        int row;
        const char* code;
        int line;
    };
    const Case cases[] = {
        {0, "A", -1}, // before the fill
        {1, "B", 0},  {2, "C", -1}, {3, "D", 2},
        {4, "E", -1}, {5, "F", 4},  {6, "G", -1}, // after it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.lineOfRow(c.row), c.line) << "row " << c.row;
        EXPECT_EQ(m.lineOfCode(QString::fromLatin1(c.code)), c.line) << c.code;
    }
    m.removeCodes({"B"});
    EXPECT_EQ(m.lineOfRow(3), 0);
    EXPECT_EQ(m.line(2), QStringLiteral("  •  F"));
    m.keepFirst(1);
    EXPECT_EQ(m.lineOfRow(5), -1);
    EXPECT_EQ(m.lineOfCode(QStringLiteral("F")), -1);
    EXPECT_EQ(m.text(), QStringLiteral("  •  D\n   Раздел D\n"));
    m.removeCodes({"D"});
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.lineOfRow(3), -1);
}
