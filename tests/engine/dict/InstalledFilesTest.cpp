/*
 * Checks how dictionary files are found by name alone: by mask in one folder, by language pair for
 * a set specification, and as installed descriptions and languages. Results come back in fixed
 * character arrays as zero-separated names ended by an empty name, often with a leading kind
 * character, and Names turns them into vectors for comparing. Other tests use arrays that are too
 * small on purpose, since a name that does not fit must be dropped whole and never run past the
 * end.
 */
#include "engine/dict/InstalledFiles.h"

#include "engine/text/Wildcard.h"
#include "tests/support/TempDir.h"

#include "tests/engine/dict/NameLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A folder of empty files: the scans read names only.
class DataFolder {
public:
    explicit DataFolder(const std::vector<std::string>& names)
    {
        // The temporary stream creates the file and closes it at once, which leaves it empty.
        for (const std::string& name : names)
            std::ofstream(m_dir.File(name));
    }
    std::string Folder() const { return m_dir.Path() + "/"; }
    // Folder lists end with an empty name: the added zero ends the one folder, and the terminator
    // from c_str() is the empty name after it.
    std::string List() const { return Folder() + std::string(1, '\0'); }

private:
    testsupport::TempDir m_dir;
};

TEST(InstalledFiles, ScanFolderMatchesTheMaskByteForByte)
{
    DataFolder data({"en-de-sample.lld", "en-de-big.lld", "EN-DE-caps.lld", "en-dex.lld",
        "de-en-sample.lld", "en-de-sample.ftx", "readme.txt"});
    char out[256];
    int count = 0;
    char* end = DictScanFolder(out, &count, data.Folder().c_str(), "en-de-*", ".lld", '*',
        out + sizeof out, kListNameCutAtDot);
    // "EN-DE-caps" differs in case, "en-dex" lacks the second hyphen and the ".ftx" file has
    // another ending, so two names are left.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Names(out), (std::vector<std::string> {"*en-de-big", "*en-de-sample"}));
    // The returned pointer stands on the zero that closes the list, not behind it.
    EXPECT_EQ(*end, 0);

    // A folder that cannot be read leaves an empty list and gives back the start of the buffer.
    EXPECT_EQ(
        DictScanFolder(out, &count, "/no/such/folder/", "*", ".lld", 0, out + sizeof out, 0), out);
    EXPECT_EQ(out[0], 0);
    // One path part of 300 characters is longer than the 255 that common file systems take; the
    // null count in the next call is allowed too.
    const std::string deep = data.Folder() + std::string(300, 'd') + "/";
    EXPECT_EQ(DictScanFolder(out, nullptr, deep.c_str(), "*", ".lld", 0, out + sizeof out, 0), out);
}

// The folder search takes a mask's plain head ("en-de-" of "en-de-*"): whatever the mask, the
// names found are those the mask takes byte for byte among all the folder's names.
TEST(InstalledFiles, ScanFolderFindsWhatTheMaskTakesWhateverItsHead)
{
    const std::vector<std::string> files = {"en-de-a.lld", "en-de-.lld", "en-deb.lld",
        "EN-de-x.lld", "en_de-1.lld", "en-de-a.b.lld", "xen-de-a.lld", "en-de-a.lldx",
        "en-de-a.LLD", "en-de-9.lld"};
    DataFolder data(files);
    for (const char* mask : {"en-de-*", "en-*", "*", "en?de-*", "en_de-*", "en-de-a*", "*-de-*",
             "en-de-a", "EN-de-*", "en-de-a.b*", "en-de-[ab]*", "e*-de-*"}) {
        SCOPED_TRACE(mask);
        std::vector<std::string> expected;
        for (const std::string& name : files) {
            // The expected names come from matching each file name directly, without the shortcut
            // through the mask's head. How brackets or "?" are read is thus left to MatchFileMask.
            if (MatchFileMask(name, std::string(mask) + ".lld"))
                expected.push_back(name);
        }
        char out[512];
        int count = 0;
        DictScanFolder(
            out, &count, data.Folder().c_str(), mask, ".lld", 0, out + sizeof out, 0);
        std::vector<std::string> found = Names(out);
        // Both lists are sorted because only the set of names counts here, not the order of the
        // scan.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        EXPECT_EQ(count, static_cast<int>(expected.size()));
    }
}

TEST(InstalledFiles, AppendNameShapesAndBounds)
{
    struct Case {
        const char* name;
        unsigned flags;
        const char* expected;
    };
    // The language part of "kvmf_EN-x.pdk" is the text between "_" and "-"; cutting at a dot takes
    // the first one, so "Name.Two.lld" gives "name".
    const Case kCases[] = {
        {"kvmf_EN-x.pdk", kListNameLanguagePart, "*EN"},
        {"kvmf_EN-x.pdk", kListNameLanguagePart | kListNameLowerCase, "*en"},
        {"en-de-sample.lld", kListNameCutAtDot, "*en-de-sample"},
        {"Name.Two.lld", kListNameCutAtDot | kListNameLowerCase, "*name"},
        {"plain", 0, "*plain"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        char out[32];
        char* at = out;
        ASSERT_TRUE(DictListAppendName(at, out + sizeof out, c.name, '*', c.flags));
        EXPECT_STREQ(out, c.expected);
        // The position moves past the name's zero, so the next name can be written there.
        EXPECT_EQ(at, out + std::strlen(c.expected) + 1);
    }
    // "abc" with kind, zero and two spare bytes needs seven.
    char out[7];
    char* at = out;
    EXPECT_TRUE(DictListAppendName(at, out + 7, "abc", '*', 0));
    at = out;
    // One byte short, the name is refused whole and the position stays where it was.
    EXPECT_FALSE(DictListAppendName(at, out + 6, "abc", '*', 0));
    EXPECT_EQ(at, out);
}

TEST(InstalledFiles, DirectionFilesKeepOrderDropMissingAndAddFound)
{
    DataFolder data(
        {"en-de-sample.lld", "en-de-big.lld", "en-de-new.lld", "de-en-sample.lld", "fr-de-x.lld"});
    SetSpec spec;
    // After the languages come the files and extra files of the first direction, then those of the
    // second; commas separate names within a field.
    ASSERT_TRUE(DictParseSetSpec(
        "S:en:de:*en-de-sample,*en-de-gone,%mine:*en-de-big,*en-de-lost:*de-en-sample:", spec));
    const std::string folders = data.List();
    EXPECT_EQ(DictFindSetFiles(spec, folders.c_str(), kFindThisDirection), 4);
    // "en-de-gone" has no file and is dropped, while "%mine" stays without one. "en-de-new" is
    // found in the folder and goes last; "en-de-big" is not added again, as the extra list has it.
    EXPECT_EQ(Names(spec.directions[0].files),
        (std::vector<std::string> {"*en-de-sample", "%mine", "*en-de-new"}));
    EXPECT_EQ(Names(spec.directions[0].extra), std::vector<std::string> {"*en-de-big"});
    EXPECT_STREQ(spec.directions[0].userDictionary, "ende-usr");
    EXPECT_STREQ(spec.directions[1].userRelations, "deen-rel");
    EXPECT_EQ(Names(spec.directions[1].files), std::vector<std::string> {"*de-en-sample"});

    ASSERT_TRUE(DictParseSetSpec("Mono:de:de", spec));
    DictFindSetFiles(spec, folders.c_str(), kFindThisDirection);
    // With one language the name holds it once, "de-usr" and not "dede-usr", and the second
    // direction gets no user dictionary.
    EXPECT_STREQ(spec.directions[0].userDictionary, "de-usr");
    EXPECT_EQ(spec.directions[1].userDictionary[0], 0);
}

TEST(InstalledFiles, FoldersThatDoNotFitTheListsDropNames)
{
    // With kind character and zero, the 80 names take 10 * 27 + 70 * 28 = 2230 bytes, more than
    // the list holds.
    std::vector<std::string> many;
    for (int i = 0; i < 80; ++i)
        many.push_back("en-de-dictionary-number-" + std::to_string(i) + ".lld");
    many.push_back("xx.lld"); // matches no pair mask
    DataFolder data(many);
    SetSpec spec;
    ASSERT_TRUE(DictParseSetSpec("S:en:de", spec));
    DictFindSetFiles(spec, data.List().c_str(), kFindThisDirection | kFindReverseDirection);
    const std::vector<std::string> files = Names(spec.directions[0].files);
    EXPECT_GT(files.size(), 5u);
    EXPECT_LT(files.size(), 80u);
    const char* last = spec.directions[0].files;
    // Walks to the closing empty name, which must itself lie inside the array.
    while (*last)
        last += std::strlen(last) + 1;
    EXPECT_LT(last, spec.directions[0].files + kSetSpecFilesSize);

    // Each name takes at least 26 bytes with its zero, so 64 bytes have room for two at most.
    char pairs[64];
    EXPECT_GT(DictFindPairFiles("en", "de", data.List().c_str(), pairs, sizeof pairs), 0);
    EXPECT_LE(Names(pairs).size(), 3u);
}

TEST(InstalledFiles, InstalledDescriptionsAndLanguages)
{
    DataFolder data({"sample.ddf", "big.ddf", "en-de-sample.lld", "de-en-sample.lld", "fr-en-x.lld",
        "itit-usr.udx"});
    DataFolder user({"mine.udf", "other.ddf", "plpl-usr.udx", "enen-usr.udx"});
    char installed[kInstalledListSize];
    // The user folder adds only its ".udf" file, marked "+"; its "other.ddf" is not listed.
    EXPECT_EQ(DictScanInstalled(data.List().c_str(), user.Folder().c_str(), installed), 3);
    EXPECT_EQ(
        Names(installed), (std::vector<std::string> {"*big.ddf", "*sample.ddf", "+mine.udf"}));
    EXPECT_EQ(DictScanInstalled(data.List().c_str(), data.Folder().c_str(), installed), 2);

    char languages[64];
    // Languages come from the pairs in ".lld" names and from user dictionaries in both folders;
    // "en" turns up several times but is listed once.
    EXPECT_EQ(DictListInstalledLanguages(
                  data.List().c_str(), user.Folder().c_str(), languages, sizeof languages),
        5);
    EXPECT_EQ(Names(languages), (std::vector<std::string> {"de", "en", "fr", "it", "pl"}));
    // "de", "en" and the closing zero would fill the 7 bytes exactly, yet only one name is taken,
    // so some room is kept free. The user folder may be null.
    EXPECT_EQ(DictListInstalledLanguages(data.List().c_str(), nullptr, languages, 7), 1);
}

} // namespace
