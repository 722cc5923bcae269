/*
 * Tests file searches: which names a wildcard takes, in what order results come, which error a
 * failed search gives, and how a listing scope answers searches from names it has already read.
 * The matcher is first tested alone on pairs of pattern and name. After that real folders are
 * searched through a helper that runs a search from first call to close. The main tables run both
 * without a scope and inside one, and the answers must be the same; the count of folder reads
 * shows that the scope really saved work.
 */
#include "platform/fs/FileApi.h"

#include "platform/base/Utf.h"
#include "platform/fs/Drives.h"
#include "platform/fs/FsInternal.h"
#include "platform/fs/ListingScope.h"
#include "tests/platform/fs/FsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::TempDir;

// Every name a search returns, in order; the last error of the first call when nothing is found.
std::vector<std::string> List(const std::u16string& pattern, DWORD* error = nullptr)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        // Left untouched when the search finds something, so a caller has to set a starting value.
        if (error)
            *error = GetLastError();
        return names;
    }
    // The first call has already filled in a result, so that name is stored before the next one is
    // asked for.
    do {
        names.push_back(WideToUtf8(data.cFileName));
    } while (FindNextFileW(search, &data));
    // Makes sure the loop ended because the names ran out and not through another failure. It is
    // read before FindClose, which could replace the value.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return names;
}

using Names = std::vector<std::string>;

TEST(FsFind, WildcardsMatchPlainCharactersAtBothEndsAndInBetween)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool matches;
    };
    // Some rows show rules that are easy to break. In "x*.txt" the star must reach past the first
    // ".txt" of "x.txt.txt". A question mark may stand for nothing just before a dot, so
    // "data?.txt" takes "data.txt", but "a?c" does not take "ac". "*." takes names without a dot.
    const Case kCases[] = {
        {u"*.lld", u"en-de-freedict1.lld", true},
        {u"*.lld", u"en-de-freedict1.ftx", false},
        {u"*.LLD", u"a.lld", true},
        {u"*.lld", u".lld", true},
        {u"*.lld", u"lld", false},
        {u"*.lld", u"a.b.lld", true},
        {u"x*.txt", u"x.txt.txt", true},
        {u"*x", u"a.x", true},
        {u"*.t*", u"a.t.u", true},
        {u"*.t?", u"a.t.u", false},
        {u"a*", u"A", true},
        {u"a*", u"ba", false},
        {u"ab*", u"a", false},
        {u"ab", u"AB", true},
        {u"ab", u"abc", false},
        {u"abc", u"ab", false},
        {u"a?c", u"abc", true},
        {u"a?c", u"ac", false},
        {u"x*y*z", u"xyz", true},
        {u"x*y*z", u"xAyBz", true},
        {u"x*y*z", u"xaz", false},
        {u"*.*", u"readme", true},
        {u"*.", u"readme", true},
        {u"*.", u"a.txt", false},
        {u"data?.txt", u"data.txt", true},
        {u"data?.txt", u"data1.txt", true},
        {u"data?.txt", u"data12.txt", false},
        {u"*", u"anything", true},
        {u"*d", u"d", true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(fsinternal::MatchesWildcard(c.pattern, c.name), c.matches)
            << WideToUtf8(c.pattern) << " " << WideToUtf8(c.name);
}

TEST(FsFind, MatchesWindowsWildcardsInSortedOrder)
{
    TempDir dir;
    // Created in no useful order and in mixed case, so a sorted result cannot come from the order
    // of creation.
    for (const char* name : {"zeta.txt", "Alpha.TXT", "beta.txt.bak", "readme", "a.txt", "ab.txt",
             "abc.txt", "en-de-1.dic", "en-de-2.DIC", "de-en-1.dic"})
        fstest::WriteNativeFile(dir.File(name), "x");
    std::filesystem::create_directory(dir.File("Sub"));
    ASSERT_TRUE(DriveTableAdd({u'D', dir.Path(), DriveKind::Fixed, u"", u""}));
    struct Case {
        const char* what;
        std::u16string pattern;
        Names names;
    };
    // The order ignores case: "Alpha.TXT" follows "abc.txt" and "Sub" stands before "zeta.txt",
    // where a comparison by bytes would put the capitals first. The two dot entries lead.
    const Names all = {".", "..", "a.txt", "ab.txt", "abc.txt", "Alpha.TXT", "beta.txt.bak",
        "de-en-1.dic", "en-de-1.dic", "en-de-2.DIC", "readme", "Sub", "zeta.txt"};
    const Case cases[] = {
        {"star matches every name", u"D:\\*", all},
        {"star dot star also matches names without a dot", u"D:\\*.*", all},
        {"extension ignores case and takes only the last extension", u"D:\\*.txt",
            {"a.txt", "ab.txt", "abc.txt", "Alpha.TXT", "zeta.txt"}},
        {"question mark is one character, or none before the dot", u"D:\\a?.txt",
            {"a.txt", "ab.txt"}},
        {"two question marks", u"D:\\a??.txt", {"a.txt", "ab.txt", "abc.txt"}},
        {"star dot: names without an extension", u"D:\\*.", {".", "..", "readme", "Sub"}},
        {"name dot star also matches the bare name", u"D:\\readme.*", {"readme"}},
        {"mask and suffix", u"D:\\en-de-*.dic", {"en-de-1.dic", "en-de-2.DIC"}},
        {"exact name in another case finds the stored name", u"D:\\SUB", {"Sub"}},
        {"forward slashes and a native folder", Utf8ToWide(dir.Path()) + u"/*.bak",
            {"beta.txt.bak"}},
    };
    const auto check = [&cases] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(List(c.pattern), c.names);
        }
    };
    check();
    // The same answers from the names of a listing scope whose searches take them.
    const FsListingScope scope(FsListingScope::Searches::FromListings);
    // The first pass makes the scope read the folder, the second has to live on what it kept.
    for (const char* pass : {"the scope lists the folder", "the scope has listed it"}) {
        SCOPED_TRACE(pass);
        check();
    }
    // Twenty searches, ten in each pass, share a single read. The last case names the folder by
    // its native path and the others by drive D, so both spellings must lead to the same listing.
    EXPECT_EQ(scope.FolderReads(), 1);
}

TEST(FsFind, ReportsMissingNamesAndFolders)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("only.txt"), "x");
    struct Case {
        const char* what;
        std::u16string pattern;
        DWORD error;
    };
    // The folder part decides the error: if it is missing, is a file or lies on an unmapped drive,
    // the answer is ERROR_PATH_NOT_FOUND. If the folder is there and no name fits, it is
    // ERROR_FILE_NOT_FOUND.
    const Case cases[] = {
        {"no name matches", dir.WideFile("*.dic"), ERROR_FILE_NOT_FOUND},
        {"no such name", dir.WideFile("other.txt"), ERROR_FILE_NOT_FOUND},
        {"no such folder", dir.WideFile("none/*"), ERROR_PATH_NOT_FOUND},
        {"a file is not a folder", dir.WideFile("only.txt/*"), ERROR_PATH_NOT_FOUND},
        {"nothing after the separator", dir.WideFile(""), ERROR_FILE_NOT_FOUND},
        {"unmapped drive", u"Q:\\*.*", ERROR_PATH_NOT_FOUND},
    };
    const auto check = [&cases] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Starts at 0, which no case expects, so a search that wrongly finds something also
            // fails the error check.
            DWORD error = 0;
            EXPECT_TRUE(List(c.pattern, &error).empty());
            EXPECT_EQ(error, c.error);
        }
    };
    check();
    const FsListingScope scope(FsListingScope::Searches::FromListings);
    check();
}

// In a scope whose searches take its listings, a search sees what the scope's thread changed
// and not what others made meanwhile; an inner scope searches so too, a plain scope reads the
// folder.
TEST(FsFind, SearchesInAListingScopeSeeTheThreadsChanges)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("one.dic"), "x");
    const std::u16string pattern = dir.WideFile("*.dic");
    {
        const FsListingScope scope(FsListingScope::Searches::FromListings);
        // This first search makes the scope read the folder; the later ones are answered from that
        // listing.
        EXPECT_EQ(List(pattern), Names({"one.dic"}));
        const HANDLE made = CreateFileW(dir.WideFile("Two.DIC").c_str(), GENERIC_WRITE, 0,
            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        CloseHandle(made);
        fstest::WriteNativeFile(dir.File("three.dic"), "x"); // as another process would
        {
            const FsListingScope inner;
            EXPECT_EQ(List(pattern), Names({"one.dic", "Two.DIC"}));
            // Deleting under another case must still take "one.dic" out of the listing, which
            // holds the stored name.
            ASSERT_TRUE(DeleteFileW(dir.WideFile("ONE.dic").c_str()));
            EXPECT_EQ(List(pattern), Names({"Two.DIC"}));
        }
        // The end of the inner scope must not lose the change made inside it.
        EXPECT_EQ(List(pattern), Names({"Two.DIC"}));
        EXPECT_EQ(scope.FolderReads(), 1);
    }
    // The outer scope has ended, so the folder is read afresh and three.dic appears for the first
    // time. It precedes Two.DIC because the order ignores case.
    const FsListingScope reading;
    EXPECT_EQ(List(pattern), Names({"three.dic", "Two.DIC"}));
}

TEST(FsFind, ReportsAttributesAndSizes)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("five.bin"), "12345");
    std::filesystem::create_directory(dir.File("folder"));
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(dir.WideFile("five.bin").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_TRUE(FindClose(search));
    search = FindFirstFileW(dir.WideFile("FOLDER").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // The result carries the name as stored on disk, not as spelled in the pattern.
    EXPECT_EQ(std::u16string(data.cFileName), u"folder");
    EXPECT_TRUE(FindClose(search));
    // The first close must make the handle invalid, so that a second one is refused with an error.
    EXPECT_FALSE(FindClose(search)) << "closed twice";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
