#pragma once
// Dictionaries for the set, access and formatting tests, written by the sample builder's own
// source readers into a temporary data folder, and the sample data built with the program.

#include "engine/dict/DictionarySet.h"
#include "platform/base/Utf.h"
#include "tests/support/TempDir.h"
#include "tools/descwriter/DescriptionWriter.h"
#include "tools/entrywriter/EntryRecordWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/sampledict/SampleSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace dictfixtures {

inline std::string SampleFolder()
{
    return std::string(PDK_SAMPLE_DATA_FOLDER) + "/";
}

// Points the engine's data folder list at one folder (with its trailing separator).
inline void UseDataFolder(const std::string& folder)
{
    EngineConfig& config = DictEngineConfig();
    std::memset(config.dataFolders, 0, sizeof config.dataFolders);
    ASSERT_LT(folder.size() + 2, sizeof config.dataFolders);
    std::memcpy(config.dataFolders, folder.c_str(), folder.size());
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    ASSERT_TRUE(WriteWholeFile(Utf8ToWide(path), bytes)) << path;
}

// NAME.lld from a dictionary source.
inline void WriteDictionary(
    const testsupport::TempDir& dir, const std::string& name, const std::string& source)
{
    auto dictionary = ParseSampleDictionary(source);
    ASSERT_TRUE(dictionary) << dictionary.error();
    auto bytes = BuildEntryDictionary(dictionary->title, dictionary->entries, LdBuildOptions {});
    ASSERT_TRUE(bytes) << bytes.error();
    WriteFile(dir.File(name + ".lld"), *bytes);
}

// NAME.ddf from a description source.
inline void WriteDescription(
    const testsupport::TempDir& dir, const std::string& name, const std::string& source)
{
    auto description = ParseSampleDescription(source);
    ASSERT_TRUE(description) << description.error();
    WriteFile(dir.File(name + ".ddf"), WriteDescriptionFile(*description));
}

inline void CopySample(
    const testsupport::TempDir& dir, const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(
        SampleFolder() + from, dir.File(to), std::filesystem::copy_options::overwrite_existing);
}

// Mark-up with the code character shown as '|', codes 2 and 5 as '{' and '}'.
inline std::string Show(std::u16string_view text)
{
    std::string shown;
    for (char16_t ch : text) {
        if (ch == 0x7F)
            shown += '|';
        else if (ch == 2)
            shown += '{';
        else if (ch == 5)
            shown += '}';
        else if (ch < 0x80)
            shown += static_cast<char>(ch);
        else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "<%04X>", static_cast<unsigned>(ch));
            shown += escape;
        }
    }
    return shown;
}

} // namespace dictfixtures
