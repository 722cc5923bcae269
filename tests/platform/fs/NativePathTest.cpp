/*
 * Checks how Windows-style paths become native ones: first the prefix is mapped through the drive
 * table, then dots and separators are normalised, then components are matched against the disk
 * ignoring case. The tests lay out real files in temporary folders, add a drive or share that
 * points there, and compare the result with a native path built by hand. ToNativePath reports
 * failure in its result, NativePath through the last error, and the status variant must agree with
 * both the path and a direct stat. Where nothing exists on disk, the name comes back as it was
 * given.
 */
#include "platform/fs/NativePath.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FsInternal.h"
#include "platform/fs/ListingScope.h"
#include "tests/platform/fs/FsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

TEST(FsNativePath, MapsDrivesSharesAndBothSeparators)
{
    TempDir data;
    TempDir share;
    ASSERT_TRUE(DriveTableAdd({u'D', data.Path(), DriveKind::Optical, u"DICT", u""}));
    ASSERT_TRUE(DriveTableAdd({u'N', share.Path(), DriveKind::Remote, u"", u"\\\\server\\Words"}));
    // A letter of 0 adds a share that is reached by its UNC name alone. Its folder "other" is
    // never created, as mapping needs no existing target, and its name is written with forward
    // slashes while the case below asks for it with backslashes.
    ASSERT_TRUE(
        DriveTableAdd({0, share.Path() + "/other", DriveKind::Remote, u"", u"//host/only"}));
    struct Case {
        const char* what;
        std::u16string path;
        std::string native;
    };
    // None of the files named under D: or the shares exist, so these cases show the mapping and
    // the normalising alone. For D:\a\.\b\..\c the single dot is dropped and the dot-dot takes b
    // away, which leaves a/c below the drive's folder.
    const Case cases[] = {
        {"default drive Z: is the native root", u"Z:\\usr\\lib", "/usr/lib"},
        {"drive root", u"Z:\\", "/"},
        {"drive letter in lower case, forward slashes", u"d:/a/b.txt", data.File("a/b.txt")},
        {"drive without separator", u"D:a", data.File("a")},
        {"mixed separators and doubled ones", u"D:\\a//b\\\\c", data.File("a/b/c")},
        {"dot components", u"D:\\a\\.\\b\\..\\c", data.File("a/c")},
        {"dot-dot never climbs above the drive", u"D:\\..\\..\\etc", data.File("etc")},
        {"UNC share", u"\\\\server\\Words\\en\\x.dic", share.File("en/x.dic")},
        {"UNC share ignores case, forward slashes", u"//SERVER/words/x", share.File("x")},
        {"UNC share root", u"\\\\server\\Words", share.Path()},
        {"share without a letter", u"\\\\host\\only\\f", share.File("other/f")},
        {"native absolute path", u"/tmp/x", "/tmp/x"},
        {"native path with backslashes", u"\\tmp\\x", "/tmp/x"},
        {"relative path stays relative", u"a\\b", "a/b"},
        {"relative path keeps leading dot-dot", u"..\\a", "../a"},
        {"trailing separator dropped", u"D:\\a\\", data.File("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto native = ToNativePath(c.path);
        ASSERT_TRUE(native) << native.error().message;
        EXPECT_EQ(*native, c.native);
    }
}

TEST(FsNativePath, UnmappedPrefixesFailClearly)
{
    struct Case {
        const char* what;
        std::u16string path;
        DWORD code;
        std::string message;
    };
    // The code tells the kind of prefix apart: a missing drive letter is a path not found, a
    // missing share a bad network path. The message names only the prefix, so \\nowhere\share\x is
    // reported without its x.
    const Case cases[] = {
        {"unmapped drive", u"Q:\\data\\x.dic", ERROR_PATH_NOT_FOUND,
            "drive Q: is not in the drive table"},
        {"unknown share", u"\\\\nowhere\\share\\x", ERROR_BAD_NETPATH,
            "share \\\\nowhere\\share is not in the drive table"},
        {"server without share", u"\\\\server", ERROR_BAD_NETPATH,
            "share \\\\server is not in the drive table"},
        {"empty path", u"", ERROR_PATH_NOT_FOUND, "the path is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto native = ToNativePath(c.path);
        ASSERT_FALSE(native);
        EXPECT_EQ(native.error().code, c.code);
        EXPECT_EQ(native.error().message, c.message);
        // Cleared first, so the code read below can only come from the NativePath call and not
        // from an earlier failure.
        SetLastError(0);
        EXPECT_FALSE(NativePath(c.path));
        EXPECT_EQ(GetLastError(), c.code);
    }
}

TEST(FsNativePath, FindsComponentsIgnoringCase)
{
    TempDir data;
    fstest::WriteNativeFile(data.File("Dict/EnDe/Words.LD"), "x");
    fstest::WriteNativeFile(data.File("Dict/readme.txt"), "x");
    ASSERT_TRUE(DriveTableAdd({u'D', data.Path(), DriveKind::Fixed, u"", u""}));
    struct Case {
        const char* what;
        std::u16string path;
        std::string native;
    };
    // Components are matched one after another from the left. D:\DICT\ende\words.ld finds Dict,
    // then EnDe in it, then Words.LD. Once a component is missing there is no folder left to
    // search, so in D:\dict\Gone\A.txt the first name takes its case from the disk while Gone and
    // A.txt stay as typed.
    const Case cases[] = {
        {"exact case", u"D:\\Dict\\EnDe\\Words.LD", data.File("Dict/EnDe/Words.LD")},
        {"every component in another case", u"D:\\DICT\\ende\\words.ld",
            data.File("Dict/EnDe/Words.LD")},
        {"missing file in a folder found by case", u"d:/dict/ENDE/New.txt",
            data.File("Dict/EnDe/New.txt")},
        {"missing folder keeps the rest as given", u"D:\\dict\\Gone\\A.txt",
            data.File("Dict/Gone/A.txt")},
        {"native path in another case", Utf8ToWide(data.File("DICT/README.TXT")),
            data.File("Dict/readme.txt")},
        {"native name in another case in its folder", Utf8ToWide(data.File("Dict/README.TXT")),
            data.File("Dict/readme.txt")},
        {"native missing name in its folder", Utf8ToWide(data.File("Dict/EnDe/Gone.txt")),
            data.File("Dict/EnDe/Gone.txt")},
        {"native missing folder", Utf8ToWide(data.File("Dict/Gone/A.txt")),
            data.File("Dict/Gone/A.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto native = ToNativePath(c.path);
        ASSERT_TRUE(native);
        EXPECT_EQ(*native, c.native);
    }
}

// The path found with its status gives the path ToNativePath gives, and the status a look at
// that path gives (stat, or lstat for a link that leads nowhere), whichever way it was found:
// without a listing scope, and inside one, before and after it has read the folders (its
// listings then spare the looks at names that are not there).
TEST(FsNativePath, StatusComesWithThePathAsALookAtItWouldTell)
{
    TempDir data;
    fstest::WriteNativeFile(data.File("Dict/EnDe/Words.LD"), "abc");
    // Both names are made absolute inside the temporary folder. symlink does not look at its
    // target, which is what lets the dangling link be made.
    const auto link = [&data](const char* target, const char* name) {
        return ::symlink(data.File(target).c_str(), data.File(name).c_str()) == 0;
    };
    ASSERT_TRUE(link("Dict/EnDe/Words.LD", "Dict/ToWords"));
    ASSERT_TRUE(link("Dict/Nowhere", "Dict/Dangling"));
    ASSERT_TRUE(DriveTableAdd({u'D', data.Path(), DriveKind::Fixed, u"", u""}));
    const std::u16string native = Utf8ToWide(data.File("Dict/EnDe/Words.LD"));
    const std::u16string cases[] = {
        u"D:\\Dict\\EnDe\\Words.LD", // as given, through the drive table
        native, // as given, native
        u"D:\\dict\\ENDE\\words.ld", // found in another case
        u"d:/DICT/ende/Missing.txt", // missing in a folder found by case
        Utf8ToWide(data.File("Dict/EnDe/Missing.txt")), // missing as given
        Utf8ToWide(data.File("Gone/Missing.txt")), // missing folder
        Utf8ToWide(data.File("Dict/EnDe/Words.LD/Below")), // a file taken for a folder
        Utf8ToWide(data.File("Dict")), // a folder
        u"D:\\Dict\\ToWords", // a link to a file
        u"D:\\dict\\dangling", // a link that leads nowhere, found by case
        Utf8ToWide(data.File("Dict/Dangling")), // the same as given
    };
    // Compares one path's combined lookup with two separate steps: ToNativePath, then a look at
    // the path it gives.
    const auto check = [](const std::u16string& path) {
        SCOPED_TRACE(WideToUtf8(path));
        struct stat status { };
        bool exists = true;
        const std::optional<std::string> found
            = fsinternal::NativePathStatus(path, status, exists);
        // Saved at once, because the calls that follow may overwrite errno.
        const int error = errno;
        const auto plain = ToNativePath(path);
        ASSERT_TRUE(found && plain);
        EXPECT_EQ(*found, *plain);
        struct stat expected { };
        // lstat runs only when stat fails. For a dangling link it succeeds and describes the link
        // itself; for a missing name it fails too, and errno is then the one it set.
        const bool there = ::stat(plain->c_str(), &expected) == 0
            || ::lstat(plain->c_str(), &expected) == 0;
        const int expectedError = errno;
        EXPECT_EQ(exists, there);
        if (there) {
            EXPECT_EQ(status.st_mode, expected.st_mode);
            // The inode number shows that the status belongs to the same file, which mode and size
            // alone could not.
            EXPECT_EQ(status.st_ino, expected.st_ino);
            EXPECT_EQ(status.st_size, expected.st_size);
        } else {
            // The reason must match too: a missing name gives ENOENT, while a path below the file
            // Words.LD gives ENOTDIR.
            EXPECT_EQ(error, expectedError);
        }
        // What the attribute call tells of a name not there: a missing file, or a missing
        // folder on its way.
        if (!there && expectedError == ENOENT) {
            // Only the last folder on the way decides: Dict/EnDe/Missing.txt has its parent and is
            // a missing file, Gone/Missing.txt has none and is a missing path.
            const bool folderThere = ::stat(NativeParentFolder(*plain).c_str(), &expected) == 0;
            EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(GetLastError(),
                DWORD(folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND));
        }
    };
    for (const std::u16string& path : cases)
        check(path);
    // Opened only after the first loop, so that loop runs without listings. The two passes below
    // then share this one scope, the second meeting what the first has read.
    const FsListingScope listings;
    for (const char* pass : {"the scope reads the folders", "the scope has read them"}) {
        SCOPED_TRACE(pass);
        for (const std::u16string& path : cases)
            check(path);
    }
    // Without this the passes could agree while never having used a listing.
    EXPECT_GT(listings.FolderReads(), 0);
}

TEST(FsNativePath, ExistingNativePathsComeBackWholeAndOthersNormalised)
{
    TempDir data;
    fstest::WriteNativeFile(data.File("a/b.txt"), "x");
    // The two escaped bytes are the UTF-8 form of one letter outside ASCII. The path goes through
    // UTF-16 and must come back as the same bytes.
    fstest::WriteNativeFile(data.File("a/W\xC3\xB6rter.txt"), "x");
    const std::string p = data.Path();
    struct Case {
        const char* what;
        std::string path;
        std::string native;
    };
    // Dot-dot is resolved in the text, before the disk is asked: gone/../a/b.txt becomes a/b.txt,
    // although the system itself would fail at the missing folder.
    const Case cases[] = {
        {"existing file as given", p + "/a/b.txt", p + "/a/b.txt"},
        {"existing folder as given", p + "/a", p + "/a"},
        {"backslashes", p + "\\a\\b.txt", p + "/a/b.txt"},
        {"backslash dot-dot", p + "\\a\\..\\a\\b.txt", p + "/a/b.txt"},
        {"not ASCII", p + "/a/W\xC3\xB6rter.txt", p + "/a/W\xC3\xB6rter.txt"},
        {"dot component", p + "/a/./b.txt", p + "/a/b.txt"},
        {"doubled separator", p + "/a//b.txt", p + "/a/b.txt"},
        {"dot-dot after a folder that does not exist", p + "/gone/../a/b.txt", p + "/a/b.txt"},
        {"trailing separator", p + "/a/", p + "/a"},
        {"trailing dot", p + "/a/.", p + "/a"},
        {"another case", p + "/A/B.TXT", p + "/a/b.txt"},
        {"missing file", p + "/a/new.txt", p + "/a/new.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto native = ToNativePath(Utf8ToWide(c.path));
        ASSERT_TRUE(native) << native.error().message;
        EXPECT_EQ(*native, c.native);
    }
}

TEST(FsNativePath, PrefersTheExactNameAndThenTheSmallestWhenSeveralDifferOnlyInCase)
{
    TempDir data;
    // Needs a file system that tells case apart, or the three writes would hit one file. The name
    // expected for B.TXT is not the first one created, so creation order cannot give the right
    // answer by chance.
    fstest::WriteNativeFile(data.File("b.TXT"), "1");
    fstest::WriteNativeFile(data.File("B.txt"), "2");
    fstest::WriteNativeFile(data.File("b.txt"), "3");
    EXPECT_EQ(NativePath(Utf8ToWide(data.File("b.txt"))), data.File("b.txt"));
    // No file is called B.TXT exactly, so the smallest of the three in byte order wins: a capital
    // B (0x42) sorts before a small b (0x62), which gives B.txt.
    EXPECT_EQ(NativePath(Utf8ToWide(data.File("B.TXT"))), data.File("B.txt"));
}

TEST(FsNativePath, SplitsOnEitherSeparator)
{
    EXPECT_EQ(PathFileName(u"C:\\a/b\\c.txt"), u"c.txt");
    // A path that ends in a separator has an empty file name, not the name of its last folder.
    EXPECT_EQ(PathFileName(u"a/b/"), u"");
    EXPECT_EQ(PathFileName(u"name"), u"name");
    // Separators stand at 1 and 3, and the later one counts whichever kind it is.
    EXPECT_EQ(FindLastPathSeparator(u"a\\b/c"), 3u);
    EXPECT_EQ(FindLastPathSeparator(u"abc"), std::u16string_view::npos);
}

} // namespace
