/*
 * Checks how data files are opened, how their names become wide text and how a name is looked up
 * along a folder list. The tests that touch the disk write real files into a temporary folder of
 * their own, mostly from ValidHeader, and then damage one property at a time, so that the returned
 * handle and error number point to a single rule. The engine's error number is shared state that
 * outlives a call, so it is set to a known value where a leftover from an earlier call could hide
 * a mistake.
 */
#include "engine/files/DataFile.h"

#include "engine/files/DataFileFormat.h"
#include "engine/text/EngineText.h"
#include "platform/fs/FileApi.h"
#include "tests/support/TempDir.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ValidHeader(std::uint16_t type, std::uint16_t flags = 0x0100, std::uint32_t stamp = 0x1234)
{
    Bytes header(kDataFileHeaderSize, 0);
    for (std::size_t i = 0; i < 20; ++i)
        header[i] = static_cast<std::uint8_t>('a' + i); // a title in the checked body
    // Comes after the title is filled in, because the check bytes are computed over those bytes; a
    // title written later would make the header invalid.
    WriteDataFileHeader(header.data(), type, flags, stamp);
    return header;
}

TEST(DataFile, GoldenCheckBytes)
{
    // Expected values are literals here: if writer and reader changed their formula together, the
    // other tests would still agree with each other, and this one would fail.
    Bytes header(kDataFileHeaderSize, 0);
    WriteDataFileHeader(header.data(), kTypeDictionary, 0x0100, 0);
    EXPECT_EQ(header[kHeaderCheck1Field], 0x3D);
    // With stamp 0 and flags 0x0100 the second check is (0 + 7) * 256 = 1792, and 1792 % 113 = 97.
    EXPECT_EQ(header[kHeaderCheck2Field], 97);
    EXPECT_EQ(header[84], 'L');
    EXPECT_EQ(header[85], 'D');
    // The product wraps at 32 bits before the modulus.
    EXPECT_EQ(DataFileCheck2(0xFFFFFFFFu, 0xFFFF), ((0xFFFFFFFFu + 7u) * 0xFFFFu) % 113u);
}

// The type asked for is kept apart from the type stored in the bytes, so a case can make the two
// disagree.
struct OpenCase {
    const char* what;
    Bytes bytes;
    std::uint16_t asked;
    int error; // 0: opens
};

TEST(DataFile, OpenChecksInOrder)
{
    testsupport::TempDir dir;
    // Isolates the second check byte. Under stamp 0x1234, flags 0x0100 give 3, which stays stored,
    // while flags 0x0200 would need 6; the first check byte is recomputed so that it cannot be the
    // cause of the refusal.
    Bytes flagsChanged = ValidHeader(kTypeDictionary);
    StoreLe16(flagsChanged.data() + kHeaderFlagsField, 0x0200);
    flagsChanged[kHeaderCheck1Field] = DataFileCheck1(flagsChanged.data()); // body sum right
    Bytes badCheck1 = ValidHeader(kTypeDictionary);
    badCheck1[5] ^= 1;
    // Carries two faults at once, a type other than the one asked for and a bad check byte. The
    // error reported shows which is tested first.
    Bytes badCheckWrongType = ValidHeader(kTypeKeyboard);
    badCheckWrongType[5] ^= 1;
    Bytes withBody = ValidHeader(kTypeDictionary);
    withBody.resize(300, 0xAB);
    Bytes shortHeader = ValidHeader(kTypeDictionary);
    shortHeader.resize(255);

    // A short file and a wrong type share one error number, so the order of checks shows only
    // against kErrorBadCheck. The 0x00FF header went through the writer like the others, so it is
    // the flags value itself that is refused.
    const OpenCase cases[] = {
        {"exactly 256 valid bytes", ValidHeader(kTypeDictionary), kTypeDictionary, 0},
        {"header with data behind it", withBody, kTypeDictionary, 0},
        {"any type asked", ValidHeader(kTypeKeyboard), kTypeAny, 0},
        {"255 bytes", shortHeader, kTypeDictionary, kErrorShortOrWrongType},
        {"empty file", Bytes {}, kTypeDictionary, kErrorShortOrWrongType},
        {"wrong check byte 1", badCheck1, kTypeDictionary, kErrorBadCheck},
        {"flags changed, body sum right", flagsChanged, kTypeDictionary, kErrorBadCheck},
        {"other type asked", ValidHeader(kTypeKeyboard), kTypeDictionary, kErrorShortOrWrongType},
        {"checks run before the type", badCheckWrongType, kTypeDictionary, kErrorBadCheck},
        {"flags 0x00FF", ValidHeader(kTypeDictionary, 0x00FF), kTypeDictionary, kErrorBadCheck},
    };
    int index = 0;
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "file" + std::to_string(index++) + ".dat";
        ASSERT_TRUE(WriteWholeFile(dir.WideFile(name), c.bytes));
        // Clears the previous case's error, which could otherwise satisfy the comparison below,
        // and lets a successful opening prove that it leaves 0.
        EngineSetErrorNumber(0);
        std::uint8_t header[kDataFileHeaderSize] = {};
        HANDLE file = LdOpenFile(header, dir.File(name).c_str(), c.asked);
        if (c.error != 0) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(EngineErrorNumber(), c.error);
            continue;
        }
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(EngineErrorNumber(), 0);
        EXPECT_EQ(Bytes(header, header + kDataFileHeaderSize),
            Bytes(c.bytes.begin(), c.bytes.begin() + kDataFileHeaderSize));
        // Moving by 0 from the current place returns the position: after opening, the file stands
        // right behind the header, even when more data follows.
        EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), kDataFileHeaderSize);
        EXPECT_TRUE(CloseHandle(file));
    }
}

TEST(DataFile, OpenFailuresBeforeReading)
{
    testsupport::TempDir dir;
    std::uint8_t header[kDataFileHeaderSize];
    // A nonzero marker, so that leaving the number alone can be told from clearing it.
    EngineSetErrorNumber(77);
    EXPECT_EQ(LdOpenFile(header, nullptr, kTypeDictionary), INVALID_HANDLE_VALUE);
    EXPECT_EQ(EngineErrorNumber(), 77); // a null name leaves the error number alone

    EXPECT_EQ(
        LdOpenFile(header, dir.File("missing.ld").c_str(), kTypeDictionary), INVALID_HANDLE_VALUE);
    EXPECT_EQ(EngineErrorNumber(), kErrorCannotOpen);

    // A name over the engine's limit is refused, not cut to another file's name.
    const std::string longName = dir.File(std::string(300, 'n'));
    // A valid decoy stands at the path that cutting the long name to 255 characters would give:
    // with a folder path of 40, one separator and 214 letters. An opener that cut names would
    // succeed here. The folder path must be shorter than 254, as the subtraction is unsigned.
    ASSERT_TRUE(WriteWholeFile(
        dir.WideFile(std::string(255 - dir.Path().size() - 1, 'n')), ValidHeader(kTypeDictionary)));
    // The missing file above left kErrorCannotOpen behind, which would make the check after this
    // call pass by itself.
    EngineSetErrorNumber(0);
    EXPECT_EQ(LdOpenFile(header, longName.c_str(), kTypeDictionary), INVALID_HANDLE_VALUE);
    EXPECT_EQ(EngineErrorNumber(), kErrorCannotOpen);
}

TEST(DataFile, NamesAreEngineText)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("caf\xC3\xA9.ld"), ValidHeader(kTypeDictionary)));
    std::uint8_t header[kDataFileHeaderSize];
    // The same file by its engine name: an escaped accent and a plain letter stand for the one
    // accented character on disk.
    const std::string name = dir.File("caf\\'e.ld");
    HANDLE file = LdOpenFile(header, name.c_str(), kTypeDictionary);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);

    std::uint8_t records[3 * 100];
    // Opening left the position at 256, the end of this file, so without going back no record
    // could be read.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    EXPECT_EQ(LdReadRecords(file, records, 3, 100), 2u); // 256 bytes: two whole records
    EXPECT_EQ(LdReadRecords(file, records, 1, 0), 0u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(LdReadRecords(file, records, 1, 10), 0u); // a closed handle
}

// An opening that reads more than the header in the same read gets the file's first bytes, as
// many as the file has up to its buffer, and judges the header as LdOpenFile does.
TEST(DataFile, OpenWithHeadReadsOnPastTheHeader)
{
    testsupport::TempDir dir;
    Bytes bytes = ValidHeader(kTypeDictionary);
    // Makes the file 556 bytes long. The pattern repeats only after 256 steps, so bytes copied
    // from a wrong offset show up.
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 13));
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("head.ld"), bytes));
    const std::string name = dir.File("head.ld");
    struct Case {
        std::size_t buffer;
        std::size_t read; // 0: the opening fails
    };
    const Case cases[] = {{kDataFileHeaderSize, kDataFileHeaderSize},
        {kDataFileHeaderSize + 100, kDataFileHeaderSize + 100}, {bytes.size(), bytes.size()},
        {1024, bytes.size()}, {kDataFileHeaderSize - 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffer);
        Bytes head(c.buffer, 0xEE);
        // Starts at a wrong count, so a failed opening must store 0 itself.
        std::size_t read = 99;
        HANDLE file = LdOpenFileWithHead(head, read, name.c_str(), kTypeDictionary);
        EXPECT_EQ(read, c.read);
        if (c.read == 0) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            continue;
        }
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(
            std::equal(head.begin(), head.begin() + static_cast<long>(read), bytes.begin()));
        EXPECT_TRUE(CloseHandle(file));
    }
    Bytes head(1024);
    std::size_t read = 99;
    // The bytes are there and the header is sound, but the type differs: the count must still come
    // back as 0.
    EXPECT_EQ(LdOpenFileWithHead(head, read, name.c_str(), kTypeMorphology), INVALID_HANDLE_VALUE);
    EXPECT_EQ(EngineErrorNumber(), kErrorShortOrWrongType);
    EXPECT_EQ(read, 0u);
}

// The wide name is what the engine's character reader makes of the name, character by
// character, whether a character is plain ASCII, an escape or a byte of the code page.
TEST(DataFile, WideNamesFollowTheCharacterReader)
{
    const char* const names[]
        = {"en-de-freedict1.lld", "C:\\data\\en-de.lld", "caf\\'e.ld", "a\\\\b", "x\\u00e9y",
            "\\p0Az", "dir/\\", "\x7F~ !", "caf\xE9.ld", "\x80\xFF", "", "trailing\\"};
    for (const char* name : names) {
        std::u16string expected;
        // Decodes that yield 0 add no character, and the wide name must leave them out as well.
        // The names include some that end in a lone backslash, an escape cut off by the end.
        for (const char* p = name; *p;) {
            char16_t ch = 0;
            p = TextDecodeChar(p, ch);
            if (ch != 0)
                expected += ch;
        }
        char16_t wide[kDataFileNameChars + 1];
        ASSERT_TRUE(DataFileWideName(name, wide)) << name;
        EXPECT_EQ(std::u16string(wide), expected) << name;
    }
    // The limit is inclusive: a name of exactly kDataFileNameChars fits with its terminator, and
    // one more character is refused rather than cut.
    const std::string longest(kDataFileNameChars, 'n');
    char16_t wide[kDataFileNameChars + 1];
    EXPECT_TRUE(DataFileWideName(longest.c_str(), wide));
    EXPECT_FALSE(DataFileWideName((longest + "n").c_str(), wide));
}

TEST(DataFile, DataFilePathAlongFolders)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(dir.WideFile("a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dir.WideFile("b").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("b/en.dat"), ValidHeader(kTypeDictionary)));
    // A folder by the file's name is no file: the search goes on past it.
    ASSERT_TRUE(CreateDirectoryW(dir.WideFile("a/en.dat").c_str(), nullptr));
    // Folder settings end in an escaped backslash.
    const std::string folderA = dir.File("a") + "\\\\";
    const std::string folderB = dir.File("b") + "\\\\";
    // The list is a run of zero-terminated folders closed by one more zero. The zeros are pushed
    // singly because appending a C string would stop at them.
    std::string folders = folderA;
    folders.push_back(0);
    folders += folderB;
    folders.push_back(0);
    folders.push_back(0);
    const std::string absolute = dir.File("b/en");

    // With no flags the first folder's path is returned as found although a folder stands there,
    // since nothing is tested. A failed search leaves the first folder's path in the buffer. With
    // the suffix left off, the search must still have looked for "en.dat", as no "b/en" exists.
    const struct {
        const char* what;
        const char* folders;
        const char* name;
        unsigned flags;
        int result;
        std::string path;
    } cases[] = {
        {"first folder kept untested", folders.c_str(), "en", 0, 1, folderA + "en.dat"},
        {"first folder tested", folders.c_str(), "en", kPathTestFirstFolder, 0, folderA + "en.dat"},
        {"every folder tried", folders.c_str(), "en", kPathTryEveryFolder, 1, folderB + "en.dat"},
        {"found in another case", folders.c_str(), "EN", kPathTryEveryFolder, 1,
            folderB + "EN.dat"},
        {"suffix left off", folders.c_str(), "en", kPathTryEveryFolder | kPathWithoutSuffix, 1,
            folderB + "en"},
        {"not in any folder", folders.c_str(), "fr", kPathTryEveryFolder, 0, folderA + "fr.dat"},
        {"empty folder list", "\0", "en", kPathTryEveryFolder, 0, ""},
        {"no folder list", nullptr, absolute.c_str(), kPathTestFirstFolder, 1, absolute + ".dat"},
        {"name with a path", folders.c_str(), absolute.c_str(), kPathTryEveryFolder, 1,
            absolute + ".dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char out[512];
        // Filled with a visible character so that the terminator has to come from the call.
        std::fill(std::begin(out), std::end(out), '#');
        EXPECT_EQ(
            DataFilePath(c.folders, out, out + sizeof(out), c.name, ".dat", c.flags), c.result);
        EXPECT_EQ(std::string(out), c.path);
    }
    // Eight bytes cannot hold the folder and "en.dat". Flags 0 would otherwise give 1 untested, so
    // this shows that a path that does not fit gives 0 and an empty string, not a cut path.
    char small[8];
    EXPECT_EQ(DataFilePath(folders.c_str(), small, small + sizeof(small), "en", ".dat", 0), 0);
    EXPECT_STREQ(small, "");
}

} // namespace
