// The word index's cells as the packer places them: every key is reached code by code and ends
// at its own terminal run, and below the upper levels the nodes of one key's path lie near each
// other, so that a lookup reads a few neighbouring blocks of the file, not a block a level.

#include "engine/files/LdFormat.h"
#include "tools/ldbuilder/TriePacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kTerminalOffset = 64;

using Codes = std::vector<std::uint8_t>;

// The cells a lookup of `key` reads, in order (the inner cell of each code, then the key's
// terminal run); empty when the walk stops before the key's end.
std::vector<std::uint32_t> PathCells(const std::vector<std::uint32_t>& cells, const Codes& key)
{
    std::vector<std::uint32_t> read;
    std::uint32_t base = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::uint32_t at = (i == 0 ? 0 : base) + key[i];
        if (at >= cells.size())
            return {};
        const std::uint32_t cell = cells[at];
        if (cell == 0 || (cell & kCellTerminal) != 0 || (cell & kCellCodeMask) != key[i])
            return {};
        read.push_back(at);
        base = (cell >> kCellBaseShift) & kCellBaseMask;
    }
    for (std::uint32_t i = 0;; ++i) {
        const std::uint32_t at = base + kTerminalOffset + i;
        if (at >= cells.size() || (cells[at] & kCellTerminal) == 0
            || (cells[at] & kCellCodeMask) != i)
            break;
        read.push_back(at);
    }
    return read;
}

// The item numbers of the terminal run at the end of a path.
std::vector<std::uint32_t> RunItems(
    const std::vector<std::uint32_t>& cells, const std::vector<std::uint32_t>& path, std::size_t keyLength)
{
    std::vector<std::uint32_t> items;
    for (std::size_t i = keyLength; i < path.size(); ++i)
        items.push_back((cells[path[i]] >> kCellItemShift) & kCellItemMask);
    return items;
}

// Keys over a few codes (long shared paths), of random lengths, each with one or two terminals.
std::vector<Codes> RandomKeys(std::uint32_t seed, int count, std::uint32_t codes, std::uint32_t longest)
{
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::vector<Codes> keys;
    for (int i = 0; i < count; ++i) {
        Codes key;
        for (std::uint32_t length = 1 + next(longest); length > 0; --length)
            key.push_back(static_cast<std::uint8_t>(1 + next(codes)));
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

struct KeySet {
    const char* what;
    std::vector<Codes> keys;
};

TEST(TriePacker, EveryKeyEndsAtItsOwnTerminalsAndItsDeepPathLiesTogether)
{
    const KeySet sets[] = {
        {"few codes, short keys", RandomKeys(3, 400, 4, 7)},
        {"few codes, long keys", RandomKeys(5, 2000, 6, 14)},
        {"many codes, long keys", RandomKeys(9, 3000, 63, 12)},
    };
    for (const KeySet& set : sets) {
        SCOPED_TRACE(set.what);
        TriePacker packer(kTerminalOffset);
        for (std::size_t n = 0; n < set.keys.size(); ++n) {
            std::vector<TrieTerminal> terminals {{static_cast<std::uint32_t>(n), 0}};
            if (n % 5 == 0)
                terminals.push_back({static_cast<std::uint32_t>(n + 100000), 1}); // a homograph
            ASSERT_TRUE(packer.AddKey(set.keys[n], terminals));
        }
        const auto packed = packer.Pack();
        ASSERT_TRUE(packed) << packed.error();
        const std::vector<std::uint32_t>& cells = *packed;
        std::size_t farApart = 0;
        std::size_t deepPaths = 0;
        for (std::size_t n = 0; n < set.keys.size(); ++n) {
            const Codes& key = set.keys[n];
            const std::vector<std::uint32_t> path = PathCells(cells, key);
            ASSERT_GT(path.size(), key.size()) << "key " << n;
            std::vector<std::uint32_t> expected {static_cast<std::uint32_t>(n)};
            if (n % 5 == 0)
                expected.push_back(static_cast<std::uint32_t>(n + 100000));
            ASSERT_EQ(RunItems(cells, path, key.size()), expected) << "key " << n;
            // Below the first three codes (read through places of their own), each step of the
            // walk lands within a few blocks of the one before it.
            if (key.size() < 6)
                continue;
            ++deepPaths;
            for (std::size_t i = 4; i < path.size(); ++i) {
                const std::uint32_t step = path[i] > path[i - 1] ? path[i] - path[i - 1]
                                                                 : path[i - 1] - path[i];
                if (step > 4 * kTerminalOffset) {
                    ++farApart;
                    break;
                }
            }
        }
        EXPECT_GT(deepPaths, 0u);
        EXPECT_LE(farApart * 50, deepPaths) << farApart << " of " << deepPaths;
    }
}

// A key that is a prefix of another keeps its own terminals; a prefix that is no key has none.
TEST(TriePacker, PrefixesOfKeysAreKeysOnlyWhenAdded)
{
    TriePacker packer(kTerminalOffset);
    const std::vector<Codes> keys {{1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 9, 9, 9}};
    for (std::size_t n = 0; n < keys.size(); ++n)
        ASSERT_TRUE(packer.AddKey(keys[n], {{static_cast<std::uint32_t>(n), 0}}));
    const auto packed = packer.Pack();
    ASSERT_TRUE(packed) << packed.error();
    for (std::size_t n = 0; n < keys.size(); ++n) {
        const std::vector<std::uint32_t> path = PathCells(*packed, keys[n]);
        EXPECT_EQ(RunItems(*packed, path, keys[n].size()), std::vector<std::uint32_t> {
            static_cast<std::uint32_t>(n)});
    }
    const Codes notAKey {1, 2, 3, 4};
    const std::vector<std::uint32_t> path = PathCells(*packed, notAKey);
    ASSERT_EQ(path.size(), notAKey.size());
    EXPECT_TRUE(RunItems(*packed, path, notAKey.size()).empty());
}

} // namespace
