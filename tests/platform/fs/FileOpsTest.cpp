/*
 * Checks the file operations that carry Windows names (move, copy, delete, folders, attributes,
 * path queries) against a native file system. A test makes its own temporary folder, builds files
 * there through native helpers, calls the function under test with a wide, drive-letter or code
 * page path, and then looks at the result natively again. Failures are judged by GetLastError,
 * which has to be read right after the failing call, before another call can replace the value.
 * Several tests run a table of cases, some independent and some building on the rows before them.
 */
#include "platform/fs/FileApi.h"

#include "platform/base/Utf.h"
#include "platform/fs/Drives.h"
#include "tests/platform/fs/FsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

// Runs each case from a fresh start: the temporary holds "new", the target is absent or holds
// "old", so the text found in the target afterwards tells which file won.
TEST(FsFileOps, MoveReplacesAtomicallyOnlyWhenAsked)
{
    TempDir dir;
    const std::u16string temporary = dir.WideFile("user.dic.tmp");
    const std::u16string target = dir.WideFile("user.dic");
    struct Case {
        const char* what;
        bool targetExists;
        DWORD flags;
        // Also decides whether the temporary must be gone afterwards.
        bool moves;
        // Compared only when the move is refused; the 0 in the moving rows is not checked.
        DWORD error;
        std::string targetAfter;
    };
    const Case cases[] = {
        {"replace an existing file", true, MOVEFILE_REPLACE_EXISTING, true, 0, "new"},
        {"rename to a new name", false, 0, true, 0, "new"},
        {"an existing target stays without replace", true, 0, false, ERROR_ALREADY_EXISTS, "old"},
        {"write-through also flushes the folder", true,
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, true, 0, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left behind. A missing file is no error for remove, so the
        // first round passes here too.
        std::filesystem::remove(dir.File("user.dic"));
        fstest::WriteNativeFile(dir.File("user.dic.tmp"), "new");
        if (c.targetExists)
            fstest::WriteNativeFile(dir.File("user.dic"), "old");
        EXPECT_EQ(MoveFileExW(temporary.c_str(), target.c_str(), c.flags) != FALSE, c.moves);
        if (!c.moves) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(fstest::ReadNativeFile(dir.File("user.dic")), c.targetAfter);
        // A move that succeeds uses up its source, while a refused one must leave the source in
        // place.
        EXPECT_EQ(std::filesystem::exists(dir.File("user.dic.tmp")), !c.moves);
    }
    // The last case left a target behind and no replace flag is given, yet the missing source is
    // the error that must be reported, not the existing target.
    EXPECT_FALSE(MoveFileExW(dir.WideFile("none").c_str(), target.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FsFileOps, MoveCanChangeOnlyTheCase)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("name.txt"), "x");
    // Looked up without regard to case, the new name finds the source itself. That match must not
    // count as an existing target, or the rename would be refused.
    ASSERT_TRUE(MoveFileW(dir.WideFile("name.txt").c_str(), dir.WideFile("NAME.txt").c_str()));
    // These two checks ask the native file system, so they tell the names apart only where it
    // distinguishes case.
    EXPECT_TRUE(std::filesystem::exists(dir.File("NAME.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("name.txt")));
}

TEST(FsFileOps, CopyKeepsOrReplacesTheTarget)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("src.txt"), "source");
    fstest::WriteNativeFile(dir.File("dst.txt"), "target");
    const std::u16string source = dir.WideFile("src.txt");
    EXPECT_FALSE(CopyFileW(source.c_str(), dir.WideFile("dst.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("dst.txt")), "target");
    EXPECT_TRUE(CopyFileW(source.c_str(), dir.WideFile("dst.txt").c_str(), FALSE));
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("dst.txt")), "source");
    // SRC.TXT is the source in another case. Opening it as a target for writing would empty the
    // file before it was read, which is why the content is checked next.
    EXPECT_FALSE(CopyFileW(source.c_str(), dir.WideFile("SRC.TXT").c_str(), FALSE))
        << "a file copied onto itself";
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("src.txt")), "source");
    EXPECT_FALSE(CopyFileW(dir.WideFile("none").c_str(), dir.WideFile("x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The two entries are src.txt and dst.txt; the failed copy to "x" must not leave a file
    // either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2)
        << "no temporary file left behind";
}

TEST(FsFileOps, FoldersFilesAndAttributes)
{
    TempDir dir;
    ASSERT_TRUE(DriveTableAdd({u'D', dir.Path(), DriveKind::Fixed, u"", u""}));
    struct Step {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture the temporary folder and
        // reach it through drive D instead.
        BOOL (*call)();
        bool succeeds;
        DWORD error;
    };
    // The order matters: the first step makes D:\Data, the next ones rely on it being there, and
    // the last removes it under another case.
    const Step steps[] = {
        {"create a folder", [] { return CreateDirectoryW(u"D:\\Data", nullptr); }, true, 0},
        {"create it again", [] { return CreateDirectoryW(u"d:\\DATA", nullptr); }, false,
            ERROR_ALREADY_EXISTS},
        {"create below a missing folder", [] { return CreateDirectoryW(u"D:\\a\\b", nullptr); },
            false, ERROR_PATH_NOT_FOUND},
        {"delete a folder as a file", [] { return DeleteFileW(u"D:\\Data"); }, false,
            ERROR_ACCESS_DENIED},
        {"delete a missing file", [] { return DeleteFileW(u"D:\\Data\\x"); }, false,
            ERROR_FILE_NOT_FOUND},
        {"remove a missing folder", [] { return RemoveDirectoryW(u"D:\\none"); }, false,
            ERROR_FILE_NOT_FOUND},
        {"remove a folder in another case", [] { return RemoveDirectoryW(u"D:\\data"); }, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.call() != FALSE, step.succeeds);
        if (!step.succeeds) {
            EXPECT_EQ(GetLastError(), step.error);
        }
    }

    // The folder "full" comes into being together with the file, which makes it a folder that is
    // not empty.
    fstest::WriteNativeFile(dir.File("full/f.txt"), "x");
    EXPECT_FALSE(RemoveDirectoryW(u"D:\\full"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(GetFileAttributesW(u"D:\\FULL"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"D:\\full\\F.TXT"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(u"D:\\full\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Read-only blocks the delete until the attribute is set back to normal. Once the file is gone
    // the folder is empty and can be removed, unlike in the attempt above.
    ASSERT_TRUE(SetFileAttributesW(u"D:\\full\\f.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(u"D:\\full\\f.txt"), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(DeleteFileW(u"D:\\full\\f.txt")) << "read-only files are protected";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesW(u"D:\\full\\f.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"D:\\full\\f.txt"));
    EXPECT_TRUE(RemoveDirectoryW(u"D:\\full"));

    WIN32_FILE_ATTRIBUTE_DATA data {};
    fstest::WriteNativeFile(dir.File("six.bin"), "123456");
    ASSERT_TRUE(GetFileAttributesExW(u"D:\\six.bin", GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 6u);
    EXPECT_TRUE(FlushFolder(u"D:\\"));
}

TEST(FsFileOps, ProcessPaths)
{
    WCHAR buffer[4096];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 4096);
    ASSERT_GT(length, 0u);
    // The program's own path comes back in native form, with a leading slash and no drive letter.
    EXPECT_EQ(buffer[0], u'/');
    EXPECT_NE(std::u16string(buffer).find(u"platform_tests"), std::u16string::npos);
    WCHAR small[4];
    // A buffer that is too small is filled and terminated, and its size is returned. Four units
    // hold three characters and the terminator, hence the comparison with the first three
    // characters of the full path.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(small), std::u16string(buffer, 3));

    ULARGE_INTEGER freeBytes {};
    ULARGE_INTEGER totalBytes {};
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"Z:\\", &freeBytes, &totalBytes, nullptr));
    EXPECT_GT(totalBytes.QuadPart, 0u);
    EXPECT_LE(freeBytes.QuadPart, totalBytes.QuadPart);

    // Asked with no room, the function returns the size including the terminator; with enough room
    // it returns the length without it. For "/tmp/" that would be 6, then 5, with the closing
    // slash at index 4.
    const DWORD needed = GetTempPathW(0, nullptr);
    ASSERT_GT(needed, 1u);
    ASSERT_EQ(GetTempPathW(4096, buffer), needed - 1);
    EXPECT_EQ(buffer[needed - 2], u'/');

    struct FullCase {
        const char16_t* path;
        std::u16string full;
        std::u16string filePart;
    };
    // Drive and share paths come out with backslashes and a capital drive letter, native paths
    // with forward slashes. Dot segments are folded: in C:\a\..\b\c.txt the ".." takes away "a".
    const FullCase cases[] = {
        {u"C:\\a\\..\\b\\c.txt", u"C:\\b\\c.txt", u"c.txt"},
        {u"c:/a/./b/", u"C:\\a\\b\\", u""},
        {u"\\\\srv\\share\\x\\..\\y", u"\\\\srv\\share\\y", u"y"},
        {u"/usr\\lib/../bin", u"/usr/bin", u"bin"},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        // A path that ends in a separator has no file part. The check below accepts a null pointer
        // and an empty string alike for it.
        LPWSTR filePart = nullptr;
        const DWORD size = GetFullPathNameW(c.path, 4096, buffer, &filePart);
        EXPECT_EQ(std::u16string(buffer, size), c.full);
        EXPECT_EQ(filePart ? std::u16string(filePart) : std::u16string(), c.filePart);
    }
}

TEST(FsFileOps, CurrentDirectoryResolvesRelativePaths)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("rel.txt"), "x");
    ASSERT_TRUE(SetCurrentDirectoryW(dir.WidePath().c_str()));
    EXPECT_EQ(GetFileAttributesW(u"REL.TXT"), FILE_ATTRIBUTE_NORMAL);
    WCHAR buffer[4096];
    const DWORD length = GetFullPathNameW(u"sub\\x.txt", 4096, buffer, nullptr);
    const std::u16string current(buffer, length);
    // The expected ending is ten characters long. Only this tail is compared, so the check does
    // not depend on where the temporary folder lies.
    EXPECT_EQ(current.substr(current.size() - 10), u"/sub/x.txt");
    EXPECT_FALSE(SetCurrentDirectoryW(dir.WideFile("none").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FsFileOps, NarrowTwinsTakeAnsiCodePagePaths)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("caf\xC3\xA9.txt"), "x"); // "café.txt" in UTF-8
    // Here é is the single byte E9, while the file on disk has the two bytes C3 A9. The file can
    // be found only if the path is converted from the code page.
    const std::string ansiPath = dir.Path() + "/caf\xE9.txt"; // the same name in code page 1252
    char buffer[4096];
    const DWORD length = GetShortPathNameA(ansiPath.c_str(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length), ansiPath);
    // With room for 3 bytes the call returns the size it needs, terminator included, whereas the
    // successful call above returned the bare length.
    EXPECT_EQ(GetShortPathNameA(ansiPath.c_str(), buffer, 3), ansiPath.size() + 1);
    ULARGE_INTEGER total {};
    EXPECT_TRUE(GetDiskFreeSpaceExA(dir.Path().c_str(), nullptr, &total, nullptr));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_TRUE(DeleteFileA(ansiPath.c_str()));
    // Looks for the UTF-8 name, to show that the narrow delete reached this very file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("caf\xC3\xA9.txt")));
    EXPECT_FALSE(DeleteFileA(ansiPath.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
