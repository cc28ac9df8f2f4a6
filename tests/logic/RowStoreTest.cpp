#include "core/RowStore.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zedo;

namespace {

struct Value {
    std::string text;
    bool null = false;
};

// A value of `length` bytes that differs from its neighbours, so that a cell
// pointing one value off, or one block off, reads other bytes.
std::string filler(std::size_t length, int seed) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = char('a' + (std::size_t(seed) * 7 + i) % 26);
    return text;
}

} // namespace

// Cells address their values by offset: values must come back whole across small
// blocks, large blocks, blocks of their own larger than a block, and empty and NULL
// values between them, wherever a block ends.
TEST(RowStoreTest, EveryValueComesBackAcrossBlocksOfEverySize) {
    std::vector<Value> values;
    int seed = 0;
    auto add = [&](std::size_t length, bool null = false) {
        values.push_back({filler(length, ++seed), null});
    };
    add(0);
    add(0, true);
    add(2 << 20); // larger than a small block
    for (int i = 0; i < 12000; ++i) {
        add(std::size_t(i % 1500) + 1); // fills small blocks, then large ones
        if (i % 997 == 0)
            add(0, i % 2 == 0);
    }
    add(20 << 20); // a block of its own over several spans
    add(0);
    add(3);
    add(9 << 20, true);
    for (int i = 0; i < 3000; ++i)
        add(std::size_t(i % 4000) + 1);

    constexpr int Columns = 3;
    RowStore store({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    for (std::size_t i = 0; i < values.size(); ++i) {
        store.appendValue(values[i].text.data(), int(values[i].text.size()), values[i].null);
        if (i % Columns == Columns - 1) {
            ASSERT_EQ(store.endRow(), int(i / Columns));
        }
    }
    for (std::size_t i = 0; i + Columns <= values.size(); ++i) {
        const int row = int(i / Columns), col = int(i % Columns);
        int length = -1;
        const char* data = store.data(row, col, &length);
        ASSERT_NE(data, nullptr) << i;
        ASSERT_EQ(std::string(data, std::size_t(length)), values[i].text) << i;
        ASSERT_EQ(store.isNull(row, col), values[i].null) << i;
    }
}

TEST(RowStoreTest, AStoreOfEmptyValuesHasNoBlocks) {
    RowStore store({QStringLiteral("A")});
    store.appendValue("", 0, true);
    store.endRow();
    store.appendValue("x", 0, false);
    store.endRow();
    int length = -1;
    EXPECT_NE(store.data(1, 0, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(store.isNull(0, 0));
    EXPECT_FALSE(store.isNull(1, 0));
    // Cells of 8 bytes: a chunk of them, and not a byte of text.
    EXPECT_LE(store.memoryUse(), std::size_t(8) << 16);
}
