/*
 * Feeds damaged index files and random query strings to the searches, which have to get through
 * both without crashing. The first test builds a good set, keeps the bytes of one index, and then
 * in each round writes a spoiled copy, opens the set again and runs a fixed series of searches on
 * it. The second leaves the files whole and varies the query. Both seeds are fixed, so a failing
 * round can be repeated.
 */
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"
#include "platform/base/Utf.h"
#include "tests/engine/search/FullTextFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

using namespace fulltextfixtures;

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunEverySearch(DictContext& context)
{
    for (const char16_t* query : {u"building", u"black NEAR words", u"(money building)@desc",
             u"old-fashioned", u"house", u"the cat sat", u"Katze | laufen"}) {
        FtxSearch(context, kFtxOptionBothDirections, query, u"", u"");
        // The list ends at the first hit whose entry is zero, and that end has to come before
        // hitCapacity even on a damaged index.
        for (std::size_t i = 0; context.hits && context.hits[i].entry; ++i)
            ASSERT_LT(i, context.hitCapacity);
    }
    // Numbers 0, 7 and 8 lie outside the six entries of the English dictionary, which count from
    // 1.
    for (std::uint32_t entry = 0; entry < 9; ++entry)
        FtxFindRelations(context, EntryIdMake(0, 0, entry));
    std::vector<std::uint32_t> ids;
    DictSearchWord(context, u"hidden building", 0, ids);
}

TEST(FullTextDamage, DamagedAndCutIndexesNeverCrashTheSearches)
{
    testsupport::TempDir folder;
    DictContext context;
    OpenSet(folder, context);
    DictCloseSet(context.setIndex);
    const std::string path = folder.Path() + "/en-de-test.ftx";
    const std::vector<std::uint8_t> original = ReadFile(path);
    // Header damage below picks offsets 0 to 255, which have to exist in the file.
    ASSERT_GT(original.size(), 256u);
    std::mt19937 random(1234);
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::uint8_t> damaged = original;
        if (round % 5 == 4) {
            // Keeps 0 to size - 1 bytes, so a cut always removes something and can leave an empty
            // file.
            damaged.resize(random() % damaged.size());
        } else {
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < flips; ++i) {
                // Half of the damage goes into the header (widths, counts, offsets).
                const std::size_t at = (random() % 2) ? random() % 256 : random() % damaged.size();
                // The mask is 1 to 255 and never 0, so each flip changes its byte.
                damaged[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
            }
        }
        ASSERT_TRUE(WriteWholeFile(folder.WideFile("en-de-test.ftx"), damaged));
        context = DictContext {};
        context.setIndex = DictOpenSet(kSetSpec, nullptr);
        // Failing to open is an accepted outcome, and there is then no set to search or close.
        if (context.setIndex < 0)
            continue;
        context.searchFlags = kSearchFullText;
        context.contextFlags = kContextOperatorsAllowed;
        RunEverySearch(context);
        DictCloseSet(context.setIndex);
    }
}

TEST(FullTextDamage, RandomQueriesNeverCrashTheSearches)
{
    testsupport::TempDir folder;
    DictContext context;
    OpenSet(folder, context);
    context.contextFlags = kContextOperatorsAllowed;
    const char* const pieces[] = {"+", "-", "&", "|", "@", "(", ")", " ", " ", " ", "AND", "OR",
        "NEAR", "N2", "N9x", "AT", "der", "die", "das", "\\", "\\:", ":12", "^3", "tran", "note",
        "cat", "building", "black", "words", "a", "x", "_", "*", "\t"};
    std::mt19937 random(99);
    std::vector<std::uint32_t> ids;
    for (int round = 0; round < 20000; ++round) {
        std::string query;
        const std::size_t length = random() % 300;
        while (query.size() < length)
            query += pieces[random() % std::size(pieces)];
        // The last piece may overshoot the length, so this cut can split a word or operator in the
        // middle.
        query.resize(length);
        const std::u16string wide(query.begin(), query.end());
        FtxSearch(context, random() % 2, wide, u"", u"");
        ASSERT_NE(context.hits, nullptr);
        DictSearchWord(context, wide, 0, ids);
    }
    DictCloseSet(context.setIndex);
}

} // namespace
