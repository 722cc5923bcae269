#include "platform/base/Random.h"

#include "platform/base/Platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Draw(int count)
{
    std::vector<int> numbers;
    for (int index = 0; index < count; ++index)
        numbers.push_back(NextRandom());
    return numbers;
}

TEST(Random, FifteenBitSequenceFromItsSeed)
{
    // The classic generator's first numbers for seed 1.
    const std::vector<int> seedOne {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    SeedRandom(1);
    EXPECT_EQ(Draw(8), seedOne);

    SeedRandom(12345);
    const std::vector<int> first = Draw(1000);
    SeedRandom(12345);
    EXPECT_EQ(Draw(1000), first);
    int highest = 0;
    for (const int number : first) {
        ASSERT_GE(number, 0);
        ASSERT_LE(number, kRandomMax);
        highest = std::max(highest, number);
    }
    // The whole 15-bit range is used, not a sliver of it.
    EXPECT_GT(highest, kRandomMax / 2);

    Draw(3);
    PlatformResetForTests();
    EXPECT_EQ(Draw(8), seedOne);
}

} // namespace
