/*
 * Tests the Windows family checks, charset names, packed file versions and the letter tables of
 * code pages. The version tests build small ELF files with notes, write them to a temporary folder
 * and read them back, whole and damaged. The table test checks the layout by arithmetic on the
 * section length. The family checks depend on the version last set, so their order matters.
 */
#include "framework/system/SystemInfo.h"

#include "platform/base/Utf.h"
#include "platform/sysinfo/Version.h"
#include "tests/support/TempDir.h"
#include "tools/elfbuilder/ElfNoteBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TEST(SystemInfo, FamilyVersionsAndCharsetNames)
{
    // These three hold for the version in force when the test begins; it is changed only
    // afterwards.
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_TRUE(IsWindowsXP());
    EXPECT_FALSE(IsWindows2000());
    SystemVersionSet(VER_PLATFORM_WIN32_NT, 5, 0);
    EXPECT_TRUE(IsWindows2000());
    SystemVersionSet(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    EXPECT_FALSE(IsWindowsNT());
    EXPECT_FALSE(IsWindowsXP());

    struct Case {
        INT id;
        const char16_t* name;
    };
    const Case cases[] = {{0, u"ANSI"}, {77, u"Mac"}, {128, u"Shift JIS"}, {136, u"Chinese Big5"},
        {163, u"Vietnamese"}, {238, u"East Europe"}, {255, u"OEM"}, {3, u"unknown charset"},
        {-1, u"unknown charset"}};
    // Numbers without a charset, including a negative one, get the fallback name.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        EXPECT_EQ(std::u16string(GetCharsetName(test.id)), test.name);
    }
}

TEST(SystemInfo, VersionsOfOurProgramAndOfAFileWithoutOne)
{
    WCHAR version[32];
    GetOwnVersionString(version, 32);
    EXPECT_EQ(WideToUtf8(version), PDK_PROJECT_VERSION);
    WCHAR small[4];
    GetOwnVersionString(small, 4);
    // Unlike a folder path, a version that does not fit is cut: three characters and the
    // terminator fill the buffer.
    EXPECT_EQ(WideToUtf8(small).size(), 3u);
    EXPECT_EQ(GetFileVersionPacked(u"/bin/true"), 0u);
    EXPECT_EQ(GetFileVersionPacked(u"/no/such/file"), 0u);
    // The helper program is compared with this test program itself, so no number has to be kept up
    // to date here.
    EXPECT_EQ(GetFileVersionPacked(Utf8ToWide(PDK_REGSVR_PROGRAM).c_str()),
        GetFileVersionPacked(
            Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe").string()).c_str()));
}

TEST(SystemInfo, LargeVersionPartsNeverSpillAndDamagedFilesHaveNone)
{
    TempDir dir;
    WriteBytes(
        dir.File("v.bin"), elfbuilder::BuildElfWithNotes({elfbuilder::VersionNote(1, 2, 300, 4)}));
    // Each part takes one byte: 1, 2, 300 and 4 give 01, 02, 2C and 04. 300 is 0x12C, and its
    // upper bits must not run into the 2.
    EXPECT_EQ(GetFileVersionPacked(dir.WideFile("v.bin").c_str()), 0x01022C04u)
        << "build 300 keeps to its own byte";
    WriteBytes(dir.File("other.bin"),
        elfbuilder::BuildElfWithNotes({{"GNU", 3, std::vector<std::uint8_t>(20, 1)}}));
    EXPECT_EQ(GetFileVersionPacked(dir.WideFile("other.bin").c_str()), 0u);

    // The version note comes second, so the reader has to step over a foreign note to find it.
    const std::vector<std::uint8_t> good = elfbuilder::BuildElfWithNotes(
        {{"GNU", 3, {1, 2, 3, 4}}, elfbuilder::VersionNote(7, 0, 0, 1)});
    WriteBytes(dir.File("d.bin"), good);
    EXPECT_EQ(GetFileVersionPacked(dir.WideFile("d.bin").c_str()), 0x07000001u);
    std::uint32_t seed = 99;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> damaged = good;
        seed = seed * 1103515245u + 12345u;
        // Even rounds cut the file, possibly down to nothing, which is why the loop below checks
        // for an empty vector before taking the modulo.
        if (round % 2 == 0)
            damaged.resize((seed >> 8) % damaged.size());
        for (int hit = 0; hit < 3 && !damaged.empty(); ++hit) {
            seed = seed * 1103515245u + 12345u;
            damaged[(seed >> 8) % damaged.size()] = static_cast<std::uint8_t>(seed >> 20);
        }
        WriteBytes(dir.File("d.bin"), damaged);
        // The result is not compared, as a damaged file may still hold a readable version.
        GetFileVersionPacked(dir.WideFile("d.bin").c_str()); // must not read outside the file
    }
}

TEST(SystemInfo, NationalTablesHaveThreeEqualSections)
{
    struct Case {
        INT id;
        std::size_t length;
    };
    const Case cases[] = {{77, 112}, {43, 123}, {25, 100}, {0, 104}, {16, 111}, {99, 111}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        const std::string table = GetCodePageLetters(test.id);
        // A table is three sections of equal length, each closed by '|'. For 77 that is 3 * (112 +
        // 1) = 339 characters.
        ASSERT_EQ(table.size(), 3 * (test.length + 1));
        for (std::size_t section = 0; section < 3; ++section)
            EXPECT_EQ(table[section * (test.length + 1) + test.length], '|');
        const std::string characters = table.substr(0, test.length);
        EXPECT_TRUE(std::all_of(characters.begin(), characters.end(),
            [](char c) { return static_cast<unsigned char>(c) > 127; }));
        // Takes in the second and third sections with their separators; '|' is itself a printable
        // character and passes the check.
        const std::string codes = table.substr(test.length + 1);
        EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](char c) {
            return static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127;
        }));
    }
    const std::string central = GetCodePageLetters(77);
    EXPECT_EQ(central.substr(0, 4), "\xC1\xC2\xC4\xC7");
    // The second section starts at 113 and the third at 226, so equal offsets describe the same
    // letter: the fourth has 'C' and ','.
    EXPECT_EQ(central.substr(113, 4), "AAAC");
    EXPECT_EQ(central.substr(226, 4), "'^:,");
    EXPECT_EQ(GetCodePageLetters(16), GetCodePageLetters(1252));
}

} // namespace
