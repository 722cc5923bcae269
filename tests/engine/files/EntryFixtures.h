#pragma once
// Entries and dictionaries for the entry-record tests, written by the entry writer in tools/.

#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "tests/support/TempDir.h"
#include "tools/entrywriter/EntryRecordWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace entryfixtures {

inline constexpr char kKeyA[] = "Qz7#mK!p";
inline constexpr char kKeyB[] = "second-key";

inline EntrySourcePart HeadPart(std::string headword)
{
    EntrySourcePart part;
    part.texts[0] = std::move(headword);
    return part;
}

inline EntrySource SimpleEntry(std::string headword)
{
    EntrySource entry;
    entry.parts.push_back(HeadPart(std::move(headword)));
    return entry;
}

inline LdBuildOptions DictionaryOptions()
{
    LdBuildOptions options;
    options.keyStringA = kKeyA;
    options.keyStringB = kKeyB;
    options.headwordCap = 4; // 64 bytes
    options.secondCap = 8;
    return options;
}

// Builds the dictionary into the folder and opens it (direct table and offsets in memory).
inline bool OpenDictionary(const testsupport::TempDir& dir, const std::string& fileName,
    const EntrySource& title, const std::vector<EntryDictionaryItem>& entries,
    const LdBuildOptions& options, LdContainer& container)
{
    auto bytes = BuildEntryDictionary(title, entries, options);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error());
    if (!bytes || !WriteWholeFile(dir.WideFile(fileName), *bytes))
        return false;
    return LdOpen(
               container, dir.File(fileName).c_str(), kLdOpenDirectTable | kLdOpenOffsetsInMemory)
        == 0;
}

} // namespace entryfixtures
