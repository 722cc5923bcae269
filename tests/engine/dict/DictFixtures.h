#pragma once
// Dictionaries for the set, access and formatting tests, written by the sample builder's own
// source readers into a temporary data folder, and the sample data built with the program.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/files/LdContainer.h"
#include "platform/base/Utf.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TempDir.h"
#include "tools/descwriter/DescriptionWriter.h"
#include "tools/entrywriter/EntryRecordWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/sampledict/SampleSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace dictfixtures {

// The sample dictionaries alone (the build tree's data/ may hold other sets too).
inline std::string SampleFolder()
{
    return testsupport::SampleTree::Of(PDK_SAMPLE_DATA_FOLDER).DataFolder();
}

// Points the engine's data folder list at one folder (with its trailing separator).
inline void UseDataFolder(const std::string& folder)
{
    EngineConfig& config = DictEngineConfig();
    std::memset(config.dataFolders, 0, sizeof config.dataFolders);
    ASSERT_LT(folder.size() + 2, sizeof config.dataFolders);
    std::memcpy(config.dataFolders, folder.c_str(), folder.size());
}

// Points the engine's user folder at one folder (with its trailing separator).
inline void UseUserFolder(const std::string& folder)
{
    EngineConfig& config = DictEngineConfig();
    std::memset(config.userFolder, 0, sizeof config.userFolder);
    ASSERT_LT(folder.size() + 1, sizeof config.userFolder);
    std::memcpy(config.userFolder, folder.c_str(), folder.size());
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
    WriteFile(dir.File(name + ".ddf"), WriteDescriptionFile(ParseSampleDescription(source)));
}

inline void CopySample(
    const testsupport::TempDir& dir, const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(
        SampleFolder() + from, dir.File(to), std::filesystem::copy_options::overwrite_existing);
}

// The sample data alone (the data folder of the build may also hold larger dictionaries),
// copied into the test's folder, which becomes the data folder.
inline void UseSampleData(const testsupport::TempDir& dir)
{
    for (const char* file : {"en-de-sample.lld", "en-de-sample.mbx", "en-de-sample.wbx",
             "de-en-sample.lld", "sample.ddf"})
        CopySample(dir, file, file);
    UseDataFolder(dir.Path() + "/");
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

// The first `count` words of a NUL-separated UTF-16 list.
inline std::vector<std::u16string> Words(const char16_t* list, int count)
{
    std::vector<std::u16string> words;
    for (const char16_t* word = list; count-- > 0; word += words.back().size() + 1)
        words.emplace_back(word);
    return words;
}

// A set "T" of one dictionary "xx-yy-test" (languages xx and yy) written from sources into the
// test's own data folder, with its description "test.ddf".
class TestSet : public testing::Test {
protected:
    void OpenTestSet(const std::string& entries, const std::string& description)
    {
        WriteDictionary(m_dir, "xx-yy-test", entries);
        WriteDescription(m_dir, "test", description);
        UseDataFolder(m_dir.Path() + "/");
        DictOpen("*test.ddf", nullptr);
        m_context.setIndex = DictOpenSet("T:xx:yy:*xx-yy-test:::", nullptr);
        ASSERT_EQ(m_context.setIndex, 0);
    }
    void TearDown() override { DictClose(); }

    // The id of the one entry of that headword.
    std::uint32_t Entry(const char* headword)
    {
        std::uint32_t items[kLdMaxItemsFound];
        EXPECT_EQ(LdFindEntry(headword, *DictGetSet(0)->Slot(0, 0)->data, 0, items, nullptr), 1);
        return EntryIdMake(0, 0, items[0]);
    }

    testsupport::TempDir m_dir;
    LookupContext m_context;
};

} // namespace dictfixtures
