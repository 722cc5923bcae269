#pragma once
// A dictionary set for the search and document tests: a data folder of small dictionaries
// written by the builder, opened as one English-German set.

#include "engine/dict/DictionarySet.h"
#include "engine/search/DictContext.h"
#include "tests/support/TempDir.h"
#include "tools/entrywriter/EntryRecordWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace searchfixtures {

// A dictionary whose entries 1.. are the headwords (each an entry record with that head
// field), given in index order.
inline std::vector<std::uint8_t> Dictionary(const std::vector<std::string>& headwords)
{
    const auto entryOf = [](const std::string& headword) {
        EntrySource entry;
        entry.parts.emplace_back();
        entry.parts[0].texts[0] = headword;
        return entry;
    };
    std::vector<EntryDictionaryItem> entries;
    for (const std::string& headword : headwords)
        entries.push_back({headword, entryOf(headword)});
    auto built = BuildEntryDictionary(entryOf("title"), entries, LdBuildOptions {});
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
    return built ? *built : std::vector<std::uint8_t> {};
}

// The folder as the engine's folder list: engine text ending in a separator, then an empty name.
inline void UseDataFolder(const testsupport::TempDir& folder)
{
    const std::string list = folder.Path() + "/";
    EngineConfig& config = DictEngineConfig();
    std::memset(config.dataFolders, 0, sizeof config.dataFolders);
    std::memcpy(
        config.dataFolders, list.c_str(), std::min(list.size(), sizeof config.dataFolders - 2));
}

inline void WriteDictionary(const testsupport::TempDir& folder, const std::string& name,
    const std::vector<std::string>& headwords)
{
    EXPECT_TRUE(WriteWholeFile(folder.WideFile(name), Dictionary(headwords))) << name;
}

// Slots of direction 0: en-de-main (0), en-de-idioms (1), en-de-extra (2); direction 1:
// de-en-main (0). en-de-main has a full-text word index holding "hidden"; en-de-extra's third
// headword is kLongHeadword.
inline constexpr char kLongHeadword[]
    = "zebra crossing marked with broad white stripes across the road, where people on foot "
      "have the right of way over every vehicle, and where drivers must stop when someone "
      "waits at the kerb to cross";

inline void WriteSampleSet(const testsupport::TempDir& folder)
{
    WriteDictionary(folder, "en-de-main.lld", {"bank", "go", "house", "red", "run"});
    WriteDictionary(folder, "en-de-main.ftx", {"hidden", "house"});
    WriteDictionary(folder, "en-de-idioms.lld", {"go on", "house", "red tape"});
    WriteDictionary(folder, "en-de-extra.lld", {"aardvark", "zebra", kLongHeadword});
    WriteDictionary(folder, "de-en-main.lld", {"bank", "haus", "rot"});
}

inline constexpr char kSampleSpec[]
    = "Sample:en:de:*en-de-main,*en-de-idioms,*en-de-extra::*de-en-main:";

// Opens the sample set into the context (search flags: both directions).
inline void OpenSampleSet(const testsupport::TempDir& folder, DictContext& context)
{
    WriteSampleSet(folder);
    UseDataFolder(folder);
    context.setIndex = DictOpenSet(kSampleSpec, nullptr);
    ASSERT_GE(context.setIndex, 0);
    context.searchFlags = kSearchBothDirections;
}

} // namespace searchfixtures
