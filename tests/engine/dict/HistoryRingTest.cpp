/*
 * Drives a history of entry ids through HistCommand, which takes a number, a command and the ring
 * and answers with an id, a yes or no, or 0 for a refused move. The tests start from a ring that
 * was reset and then filled with ids 1, 2, 3 and so on, so each expected id follows from the step
 * counts. The order of calls matters, since a move starts where the last one ended.
 */
#include "engine/dict/HistoryRing.h"

#include <gtest/gtest.h>

namespace {

HistoryRing RingOf(std::uint32_t count)
{
    HistoryRing ring;
    HistCommand(0, kHistReset, ring);
    for (std::uint32_t id = 1; id <= count; ++id)
        HistCommand(id, kHistAdd, ring);
    return ring;
}

TEST(HistoryRing, BackAndForward)
{
    HistoryRing ring = RingOf(5);
    EXPECT_EQ(HistCommand(0, kHistCanGoForward, ring), 0);
    EXPECT_EQ(HistCommand(1, kHistGoBack, ring), 4);
    // A step count of 0 moves by one, here from 4 to 3.
    EXPECT_EQ(HistCommand(0, kHistGoBack, ring), 3);
    EXPECT_EQ(HistCommand(2, kHistCanGoForward, ring), 1);
    EXPECT_EQ(HistCommand(3, kHistCanGoForward, ring), 0); // never past the newest
    // A refused move must not go part of the way: the position stays at 3.
    EXPECT_EQ(HistCommand(3, kHistGoForward, ring), 0);
    EXPECT_EQ(ring.current, 3);
    EXPECT_EQ(HistCommand(2, kHistGoForward, ring), 5);
    EXPECT_EQ(HistCommand(1, kHistGoForward, ring), 0);
    EXPECT_EQ(HistCommand(4, kHistGoBack, ring), 1);
    EXPECT_EQ(HistCommand(1, kHistCanGoBack, ring), 0); // place 0 is empty
    EXPECT_EQ(HistCommand(99, 111, ring), 0);
}

TEST(HistoryRing, AddingAfterGoingBackDropsWhatWasAhead)
{
    HistoryRing ring = RingOf(4);
    // Two back from 4 reaches 2, so 40 follows 2 and both 3 and 4 are lost.
    HistCommand(2, kHistGoBack, ring);
    EXPECT_EQ(HistCommand(40, kHistAdd, ring), 40);
    EXPECT_EQ(HistCommand(0, kHistCanGoForward, ring), 0);
    EXPECT_EQ(HistCommand(4, kHistContains, ring), 0);
    EXPECT_EQ(HistCommand(2, kHistContains, ring), 1);
    EXPECT_EQ(HistCommand(1, kHistGoBack, ring), 2);
}

TEST(HistoryRing, WrapsAfterThirtyThreeAdditions)
{
    HistoryRing ring = RingOf(33);
    EXPECT_EQ(HistCommand(1, kHistContains, ring), 0); // overwritten
    EXPECT_EQ(HistCommand(2, kHistContains, ring), 1);
    // Ids 2 to 33 are left, 32 in all, so 31 steps back from 33 end at 2.
    for (int step = 1; step <= 31; ++step)
        ASSERT_EQ(HistCommand(1, kHistGoBack, ring), 33 - step) << step;
    EXPECT_EQ(HistCommand(1, kHistCanGoBack, ring), 0);
    EXPECT_EQ(HistCommand(31, kHistGoForward, ring), 33);
    EXPECT_EQ(HistCommand(32, kHistCanGoBack, ring), 0);
    EXPECT_EQ(HistCommand(31, kHistGoBack, ring), 2);
    // Reduced to the 32 places, this count would be 31 and would wrongly reach 33 from 2.
    EXPECT_EQ(HistCommand(0xFFFFFFFF, kHistGoForward, ring), 0);
}

TEST(HistoryRing, ResetLeavesNothingReachable)
{
    HistoryRing ring = RingOf(10);
    HistCommand(3, kHistGoBack, ring);
    HistCommand(0, kHistReset, ring);
    EXPECT_EQ(HistCommand(1, kHistCanGoBack, ring), 0);
    EXPECT_EQ(HistCommand(1, kHistGoBack, ring), 0);
    EXPECT_EQ(HistCommand(1, kHistGoForward, ring), 0);
    for (std::uint32_t id = 1; id <= 10; ++id)
        EXPECT_EQ(HistCommand(id, kHistContains, ring), 0) << id;
    EXPECT_EQ(HistCommand(0, kHistContains, ring), 0);
    HistCommand(77, kHistAdd, ring);
    EXPECT_EQ(HistCommand(1, kHistCanGoBack, ring), 0);
}

} // namespace
