#include "platform/fs/ListingScope.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/FileApi.h"
#include "tests/platform/fs/FsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Exists(const TempDir& folder, const std::string& name)
{
    return GetFileAttributesW(folder.WideFile(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates a new file; false when a file of that name exists in any case.
bool CreateNew(const TempDir& folder, const std::string& name)
{
    const HANDLE file = CreateFileW(folder.WideFile(name).c_str(), GENERIC_WRITE, 0, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// Inside a scope names still match ignoring case, after each kind of change the scope's thread
// makes: the scope's listing follows creations, renames, links, copies, deletions and folders.
TEST(FsListingScope, NamesMatchIgnoringCaseAfterEveryChangeOfItsThread)
{
    TempDir folder;
    fstest::WriteNativeFile(folder.File("Words.DAT"), "words");
    const FsListingScope scope;

    // Made before the scope; the first search of the folder lists it.
    EXPECT_FALSE(CreateNew(folder, "words.dat"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    // Made in the scope after the folder was listed.
    ASSERT_TRUE(CreateNew(folder, "Alpha.txt"));
    EXPECT_FALSE(CreateNew(folder, "ALPHA.TXT"));
    // Renamed: the old name is gone in every case, the new one found in any.
    ASSERT_TRUE(MoveFileExW(folder.WideFile("alpha.TXT").c_str(),
        folder.WideFile("Beta.txt").c_str(), 0));
    EXPECT_FALSE(Exists(folder, "ALPHA.txt"));
    EXPECT_TRUE(Exists(folder, "beta.TXT"));
    // Linked and copied.
    ASSERT_TRUE(CreateHardLinkW(
        folder.WideFile("Link.dat").c_str(), folder.WideFile("BETA.TXT").c_str(), nullptr));
    EXPECT_FALSE(CreateNew(folder, "LINK.DAT"));
    ASSERT_TRUE(CopyFileW(
        folder.WideFile("words.dat").c_str(), folder.WideFile("Copy.dat").c_str(), TRUE));
    EXPECT_FALSE(CopyFileW(
        folder.WideFile("words.dat").c_str(), folder.WideFile("COPY.DAT").c_str(), TRUE));
    // Deleted: a new file of the name in another case is a new file.
    ASSERT_TRUE(DeleteFileW(folder.WideFile("BETA.txt").c_str()));
    EXPECT_FALSE(Exists(folder, "beta.txt"));
    EXPECT_TRUE(CreateNew(folder, "BETA.txt"));
    // A folder removed and made again holds nothing of what its listing held.
    ASSERT_TRUE(CreateDirectoryW(folder.WideFile("Sub").c_str(), nullptr));
    ASSERT_TRUE(CreateNew(folder, "Sub/Old.txt"));
    EXPECT_TRUE(Exists(folder, "SUB/old.TXT"));
    ASSERT_TRUE(DeleteFileW(folder.WideFile("sub/OLD.txt").c_str()));
    ASSERT_TRUE(RemoveDirectoryW(folder.WideFile("SUB").c_str()));
    EXPECT_FALSE(Exists(folder, "sub"));
    ASSERT_TRUE(CreateDirectoryW(folder.WideFile("Sub").c_str(), nullptr));
    EXPECT_TRUE(CreateNew(folder, "SUB/OLD.TXT"));
    EXPECT_EQ(Names(folder.File("Sub")), std::vector<std::string> {"OLD.TXT"});

    EXPECT_EQ(Names(folder.Path()),
        (std::vector<std::string> {"BETA.txt", "Copy.dat", "Link.dat", "Sub", "Words.DAT"}));
    EXPECT_EQ(fstest::ReadNativeFile(folder.File("Copy.dat")), "words");
}

// The point of the scope: an operation on many new names searches each folder once, where each
// name would otherwise read the whole folder.
TEST(FsListingScope, ManyNewNamesReadTheFolderOnce)
{
    TempDir folder;
    const FsListingScope scope;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "File" + std::to_string(i);
        ASSERT_TRUE(CreateNew(folder, name + "-tmp.dat"));
        ASSERT_TRUE(MoveFileExW(folder.WideFile(name + "-tmp.dat").c_str(),
            folder.WideFile(name + ".dat").c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    EXPECT_EQ(scope.FolderReads(), 1);
    EXPECT_TRUE(Exists(folder, "FILE299.DAT"));
    EXPECT_FALSE(Exists(folder, "file299-TMP.dat"));
    EXPECT_EQ(Names(folder.Path()).size(), 300u);
}

// What others change meanwhile: exact names are always found; other cases of them once the
// scope is over. Scopes nest: an inner one takes the listings the outer one has read, the outer
// one keeps those an inner one read, and hears of the inner ones' changes.
TEST(FsListingScope, OthersChangesAndNestedScopes)
{
    TempDir folder;
    {
        const FsListingScope scope;
        EXPECT_FALSE(Exists(folder, "gamma.txt")); // the folder is listed, empty
        fstest::WriteNativeFile(folder.File("Gamma.txt"), "g");
        EXPECT_TRUE(Exists(folder, "Gamma.txt"));
        EXPECT_FALSE(Exists(folder, "GAMMA.TXT"));
    }
    EXPECT_TRUE(Exists(folder, "GAMMA.TXT"));

    const FsListingScope outer;
    EXPECT_TRUE(Exists(folder, "gamma.TXT"));
    {
        const FsListingScope inner;
        ASSERT_TRUE(DeleteFileW(folder.WideFile("GAMMA.txt").c_str()));
        ASSERT_TRUE(CreateNew(folder, "Delta.txt"));
        EXPECT_FALSE(Exists(folder, "Gamma.TXT"));
        EXPECT_TRUE(Exists(folder, "delta.TXT"));
        EXPECT_EQ(inner.FolderReads(), 0);
        // A folder the outer scope has not read is read by the inner one, for the outer one.
        ASSERT_TRUE(CreateDirectoryW(folder.WideFile("Sub").c_str(), nullptr));
        fstest::WriteNativeFile(folder.File("Sub/Epsilon.txt"), "e");
        EXPECT_TRUE(Exists(folder, "SUB/epsilon.txt"));
        EXPECT_EQ(inner.FolderReads(), 1);
    }
    {
        const FsListingScope next;
        EXPECT_TRUE(Exists(folder, "sub/Epsilon.TXT"));
        ASSERT_TRUE(CreateNew(folder, "Sub/Zeta.txt"));
        EXPECT_EQ(next.FolderReads(), 0);
    }
    EXPECT_FALSE(Exists(folder, "gamma.txt"));
    EXPECT_TRUE(Exists(folder, "DELTA.TXT"));
    EXPECT_TRUE(Exists(folder, "sub/EPSILON.TXT"));
    EXPECT_TRUE(Exists(folder, "SUB/zeta.TXT"));
    EXPECT_EQ(outer.FolderReads(), 1);
}

// A scope whose searches take its listings answers the file calls of its thread for a name its
// folder's listing lacks (an optional file probed for) without asking the system: a name another
// process makes meanwhile is not opened, even as written, until the scope ends. Names listed in
// any case, and the thread's own, open as before.
TEST(FsListingScope, ListedSearchesTakeAnUnlistedNameToBeMissing)
{
    TempDir folder;
    fstest::WriteNativeFile(folder.File("alpha.txt"), "a");
    const auto opens = [&folder](const std::string& name, DWORD* error = nullptr) {
        const HANDLE file = CreateFileW(folder.WideFile(name).c_str(), GENERIC_READ, 0, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (error)
            *error = GetLastError();
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        return true;
    };
    {
        const FsListingScope scope(FsListingScope::Searches::FromListings);
        DWORD error = 0;
        EXPECT_FALSE(opens("beta.txt", &error)); // lists the folder
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        fstest::WriteNativeFile(folder.File("beta.txt"), "b"); // as another process would
        EXPECT_FALSE(opens("beta.txt", &error));
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_TRUE(opens("alpha.txt"));
        EXPECT_TRUE(opens("ALPHA.TXT"));
        ASSERT_TRUE(CreateNew(folder, "Gamma.txt"));
        EXPECT_TRUE(opens("gamma.TXT"));
        EXPECT_EQ(scope.FolderReads(), 1);
    }
    {
        const FsListingScope plain;
        EXPECT_FALSE(Exists(folder, "delta.txt")); // lists the folder
        fstest::WriteNativeFile(folder.File("delta.txt"), "d");
        EXPECT_TRUE(opens("delta.txt"));
    }
    EXPECT_TRUE(opens("beta.txt"));
}

} // namespace
