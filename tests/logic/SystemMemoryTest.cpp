#include "core/SystemMemory.h"

#include <gtest/gtest.h>

using namespace zedo;

// Growing one element at a time frees blocks below the threshold and above it, and
// shrinking hands a large block back for a small one: each must go back the way it
// came, with its contents copied whole.
TEST(SystemMemoryTest, ContainersGrowAndShrinkAcrossTheThreshold) {
    SystemVector<std::uint32_t> numbers;
    SystemString text;
    for (std::uint32_t i = 0; i < 100000; ++i) {
        numbers.push_back(i * 3);
        text += char('a' + i % 26);
    }
    for (std::uint32_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], i * 3) << i;
    EXPECT_EQ(text.substr(26, 3), "abc");
    numbers.resize(10);
    numbers.shrink_to_fit();
    text.resize(5);
    text.shrink_to_fit();
    EXPECT_EQ(numbers.back(), 27u);
    EXPECT_EQ(text, "abcde");
    SystemVector<std::uint32_t>().swap(numbers);
    EXPECT_TRUE(numbers.empty());
}
