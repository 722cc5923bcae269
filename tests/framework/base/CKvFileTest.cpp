/*
 * Checks a file wrapper that turns open flags into C stream modes and reads and writes lines in
 * narrow or wide form. The tests create real files in a temporary directory, write through one
 * path and verify through another, so the bytes on disk are compared and not just return values. A
 * path stays with the object after closing, which lets it be reopened or measured. Failing calls
 * answer with -1, null or false. The last test covers the free functions that tell files from
 * folders.
 */
#include "framework/base/CKvFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CKvFile, BuildsModeStrings)
{
    struct Case {
        UINT flags;
        const char* mode;
    };
    // Writing alone appends, and kFileCreate is what makes it truncate, unless kFileNoTruncate
    // turns it back to append. When reading, kFileCreate changes nothing. The flag value 3 maps to
    // an empty mode, and opening with it fails.
    const Case cases[] = {
        {kFileRead, "r"},
        {kFileRead | kFileCreate, "r"},
        {0x20, "r"},
        {kFileWrite | kFileCreate, "w"},
        {kFileWrite, "a"},
        {kFileWrite | kFileCreate | kFileNoTruncate, "a"},
        {kFileReadWrite | kFileCreate | kFileBinary, "w+b"},
        {kFileReadWrite, "r+"},
        {kFileRead | kFileBinary, "rb"},
        {3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(CKvFile::BuildModeString(c.flags), c.mode);
    }
    CKvFile file(u"/tmp/x");
    EXPECT_FALSE(file.Open(3));
}

TEST(CKvFile, ReadsNarrowLines)
{
    testsupport::TempDir dir;
    // Any run of '\r' and '\n' counts as one line end, so the blank line is skipped. With an
    // eight-byte buffer "fourth-is-long" is cut to the seven characters "fourth-", and the rest is
    // dropped, not returned as the next line.
    WriteBytes(dir.File("lines.txt"), "first\r\nsecond\n\nthird\rfourth-is-long\n\rfifth");
    CKvFile file(dir.WideFile("lines.txt").c_str());
    ASSERT_TRUE(file.Open(kFileRead));
    const std::vector<std::string> expected = {"first", "second", "third", "fourth-", "fifth"};
    for (const std::string& line : expected) {
        SCOPED_TRACE(line);
        char buffer[8];
        EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), static_cast<INT>(line.size()));
        EXPECT_EQ(std::string(buffer), line);
    }
    char buffer[8];
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), -1);
    file.Close();
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), -1);
}

TEST(CKvFile, ReadsAndWritesWideLines)
{
    testsupport::TempDir dir;
    const std::u16string path = dir.WideFile("sub/folder/wide.txt"); // folders are made
    {
        CKvFile file(path.c_str());
        ASSERT_TRUE(file.Open(kFileWrite | kFileCreate | kFileBinary));
        // Return values count bytes including the added '\n': four units plus one make 5 * 2 = 10,
        // the single letter gives 4, and the narrow line gives 2, for 16 in total.
        EXPECT_EQ(file.WriteLineWide(u"one\r"), 10);
        EXPECT_EQ(file.WriteLineWide(u"\u00e9"), 4);
        EXPECT_EQ(file.WriteLine("x"), 2);
        file.Close();
    }
    // The explicit length is needed because the wide text contains zero bytes. Each unit is stored
    // low byte first.
    EXPECT_EQ(ReadBytes(dir.File("sub/folder/wide.txt")),
        std::string("o\0n\0e\0\r\0\n\0\xe9\0\n\0x\n", 16));

    CKvFile file(path.c_str());
    ASSERT_TRUE(file.Open(kFileRead | kFileBinary));
    WCHAR buffer[16];
    // Reading counts units, not bytes, and leaves out the '\n'.
    EXPECT_EQ(file.ReadLineWide(buffer, 16), 4);
    EXPECT_EQ(std::u16string(buffer), u"one\r"); // the '\r' before '\n' stays
    EXPECT_EQ(file.ReadLineWide(buffer, 16), 1);
    EXPECT_EQ(std::u16string(buffer), u"\u00e9");
    EXPECT_EQ(std::u16string(file.GetExtension()), u"txt");

    const INT position = file.Tell();
    EXPECT_EQ(GetFileSize(&file), 16);
    EXPECT_EQ(file.Tell(), position);
    file.Close();
    // Also works on a closed file, and above, on an open one, it left the position unchanged.
    EXPECT_EQ(GetFileSize(&file), 16);
}

TEST(CKvFile, AppendsAtTheEndAndSeeks)
{
    testsupport::TempDir dir;
    WriteBytes(dir.File("a.bin"), "abc");
    CKvFile file;
    EXPECT_EQ(file.GetExtension(), nullptr);
    EXPECT_EQ(file.Read(nullptr, 0), 0);
    EXPECT_EQ(file.Seek(0, SEEK_SET), -1);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(GetFileSize(&file), -1);
    ASSERT_TRUE(file.OpenPath(dir.WideFile("a.bin").c_str(), kFileWrite | kFileBinary));
    // The position is still 0 after opening for append; the write nevertheless lands behind "abc".
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.Write("de", 2), 2);
    file.Close();
    EXPECT_EQ(ReadBytes(dir.File("a.bin")), "abcde");

    // Open reuses the path given to OpenPath. Without kFileCreate the mode is "r+b", which keeps
    // the contents.
    ASSERT_TRUE(file.Open(kFileReadWrite | kFileBinary));
    EXPECT_EQ(file.Seek(-2, SEEK_END), 0);
    char buffer[4] = {};
    // Two bytes before the end of "abcde" only "de" is left, so a request for four returns 2. The
    // zeroed buffer supplies the terminator.
    EXPECT_EQ(file.Read(buffer, 4), 2);
    EXPECT_EQ(std::string(buffer), "de");
    file.Close();

    CKvFile twoDots(u"/a/b.tar.gz");
    EXPECT_EQ(std::u16string(twoDots.GetExtension()), u"gz");
}

TEST(CKvFile, TellsFilesFromFolders)
{
    testsupport::TempDir dir;
    WriteBytes(dir.File("file.txt"), "x");
    struct Case {
        std::u16string path;
        bool file;
        bool folder;
    };
    // A trailing separator of either kind is ignored when looking for a folder.
    const Case cases[] = {
        {dir.WideFile("file.txt"), true, false},
        {dir.WidePath(), false, true},
        {dir.WidePath() + u"/", false, true},
        {dir.WidePath() + u"\\", false, true},
        {dir.WideFile("missing"), false, false},
        {u"/", false, true}, // a root keeps its only separator
        {u"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(FileExists(c.path.c_str()), c.file);
        EXPECT_EQ(DirectoryExists(c.path.c_str()), c.folder);
    }
    EXPECT_FALSE(FileExists(nullptr));
    EXPECT_FALSE(DirectoryExists(nullptr));
}

} // namespace
