/*
 * Turns short plain texts into dictionary items, builds a dictionary file and its index from them,
 * and opens the pair as one set. OpenSet drives the work: it writes both dictionaries through
 * WriteDictionary, points the engine at the folder and only then opens the set, whose spec holds
 * names without a path. The caller keeps the folder while the set is in use and closes the set
 * itself. HitEntries turns the hits of a later search into plain entry numbers.
 */
#pragma once
// A small English-German pair of dictionaries with their full-text indexes, written by the
// builders into a temporary folder and opened as one set, with hits placed so that each query
// operator has something to decide.

#include "engine/dict/DictionarySet.h"
#include "engine/search/DictContext.h"
#include "tests/engine/search/SearchFixtures.h"
#include "tests/support/TempDir.h"
#include "tools/ftxwriter/FtxWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fulltextfixtures {

// The plain texts of one entry; an empty description or list adds nothing to the item built from
// it.
struct EntryText {
    std::string headword;
    std::string translation;
    std::string description;
    std::vector<std::string> notes;
    std::vector<std::string> examples;
};

inline EntryDictionaryItem Entry(const EntryText& text)
{
    EntryDictionaryItem item;
    item.headword = text.headword;
    item.entry.parts.emplace_back().texts[0] = text.headword;
    EntrySourceGroup& group = item.entry.groups.emplace_back();
    group.senses[1].emplace().fields[0] = text.translation;
    if (!text.description.empty())
        group.senses[0].emplace().fields[1] = text.description;
    if (!text.notes.empty()) {
        // Sense 0 is reused when the description has already made it, because a second emplace
        // would replace it and lose that text.
        auto& first = group.senses[0] ? *group.senses[0] : group.senses[0].emplace();
        first.subLists[0].emplace().texts = text.notes;
    }
    if (!text.examples.empty()) {
        auto& first = group.senses[0] ? *group.senses[0] : group.senses[0].emplace();
        first.subLists[3].emplace().texts = text.examples;
    }
    return item;
}

// Entry numbers of the English dictionary.
inline constexpr std::uint32_t kBank = 1, kCat = 2, kHouse = 3, kHouseCapital = 4, kRedTape = 5,
                               kRun = 6;

inline std::vector<EntryDictionaryItem> EnglishEntries()
{
    // An entry's number is its place in this list counted from 1, so the constants above depend on
    // the order.
    return {
        Entry({"bank", "Bank", "an old fashioned money building", {}, {}}),
        Entry({"cat", "Katze", "", {"a small black animal"}, {"the cat sat on the mat."}}),
        Entry({"house", "Haus", "a building for people", {"old-fashioned word"}, {}}),
        Entry({"House", "Unterhaus", "", {"a&b"}, {}}),
        Entry({"red tape", "Buerokratie", "", {"black and red words"}, {}}),
        Entry({"run", "laufen", "to move fast", {"a building run"}, {}}),
    };
}

inline std::vector<EntryDictionaryItem> GermanEntries()
{
    return {
        Entry({"haus", "house; home", "", {}, {}}),
        Entry({"katze", "cat", "", {}, {}}),
        Entry({"laufen", "run", "", {}, {}}),
    };
}

// The ASSERT macros leave the function with a plain return, so it has to stay void.
inline void WriteDictionary(const testsupport::TempDir& folder, const std::string& name,
    const std::vector<EntryDictionaryItem>& entries, const std::vector<EntryDictionaryItem>* other,
    std::optional<FtxWidths> widths = std::nullopt)
{
    EntrySource title;
    title.parts.emplace_back().texts[0] = "title";
    auto dictionary = BuildEntryDictionary(title, entries, LdBuildOptions {});
    ASSERT_TRUE(dictionary.has_value()) << dictionary.error();
    ASSERT_TRUE(WriteWholeFile(folder.WideFile(name + ".lld"), *dictionary));
    const FtxDictionaryWords own = FtxCollectWords(entries);
    std::optional<FtxDictionaryWords> theirs;
    // The other dictionary's words go into this index too, which lets a search here report hits of
    // the other direction.
    if (other)
        theirs = FtxCollectWords(*other);
    auto index = FtxBuildIndex(own, theirs ? &*theirs : nullptr, widths);
    ASSERT_TRUE(index.has_value()) << index.error();
    ASSERT_TRUE(WriteWholeFile(folder.WideFile(name + ".ftx"), index->bytes));
}

// The names are those OpenSet writes. Swapping en and de in one gives the other, which is how
// FtxCounterpartSlot pairs two dictionaries.
inline constexpr char kSetSpec[] = "Test:en:de:*en-de-test::*de-en-test:";

// Writes both dictionaries and opens them with full text on.
inline void OpenSet(const testsupport::TempDir& folder, DictContext& context,
    std::optional<FtxWidths> widths = std::nullopt)
{
    const auto english = EnglishEntries();
    const auto german = GermanEntries();
    WriteDictionary(folder, "en-de-test", english, &german, widths);
    WriteDictionary(folder, "de-en-test", german, &english, widths);
    searchfixtures::UseDataFolder(folder);
    context.setIndex = DictOpenSet(kSetSpec, nullptr);
    ASSERT_GE(context.setIndex, 0);
    context.searchFlags = kSearchFullText;
}

// The entry numbers of the context's hits in one direction, each once, in order.
inline std::vector<std::uint32_t> HitEntries(const DictContext& context, int direction = 0)
{
    std::vector<std::uint32_t> entries;
    for (std::size_t i = 0; context.hits && context.hits[i].entry; ++i) {
        const EntryIdParts parts = EntryIdDecode(context.hits[i].entry);
        // Compares only with the last number kept, so it relies on the hits of an entry standing
        // together: 1, 1, 3 gives 1, 3, but 1, 3, 1 would give all three.
        if (parts.direction == direction && (entries.empty() || entries.back() != parts.number))
            entries.push_back(parts.number);
    }
    return entries;
}

} // namespace fulltextfixtures
