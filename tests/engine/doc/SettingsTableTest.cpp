/*
 * Checks the settings table in memory and the layers that read it: folder values, option letters
 * kept as bit masks, and the document options built from them. The table is global, so each test
 * that needs one creates it first, which also drops what an earlier test stored. Values set
 * through DocConfigSet mark their row as changed, while ConfigRowSetValue and the folder functions
 * leave the mark alone. The options tests rely on that difference to prove that a save touches
 * only rows whose meaning changed.
 */
#include "engine/doc/SettingsTable.h"

#include "engine/doc/DocOptions.h"
#include "engine/doc/FolderSettings.h"
#include "engine/doc/OptionLetters.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Each row is flags, name and default value. The row with the empty name ends the list, so only
// the first three reach the table.
const std::vector<ConfigRow> kAppRows = {
    {0, "ActKeyb", ""},
    {0, "OptView", "TNSRMHFA"},
    {0, "WinSplit", ""},
    {0, "", "never read"},
    {0, "AfterEnd", ""},
};

void CreateAppTable()
{
    DocConfigCreate(31, kAppRows, u"/opt/pandrik/bin/Pandrik");
}

std::string Get(const char* name, int index = 0)
{
    const char* value = DocConfigGet(name, index);
    return value ? value : "<none>";
}

// The order is fixed: 64 "Dict" rows, 64 "Hist" rows, 12 engine rows from index 128 on, then the
// program's own 3, which makes 143.
TEST(SettingsTable, BuildsRowsInOrderWithDefaults)
{
    CreateAppTable();
    const std::span<ConfigRow> rows = DocConfigRows();
    ASSERT_EQ(rows.size(), 64u + 64u + 12u + 3u);
    EXPECT_EQ(rows[0].name, "Dict1");
    EXPECT_EQ(rows[63].name, "Dict64");
    EXPECT_EQ(rows[64].name, "Hist1");
    EXPECT_EQ(rows[128].name, "DirBin");
    EXPECT_EQ(rows.back().name, "WinSplit");
    for (const ConfigRow& row : rows)
        EXPECT_EQ(row.flags, 0) << row.name;
    EXPECT_EQ(Get("ActDict"), "0");
    EXPECT_EQ(Get("ActLang"), "en");
    EXPECT_EQ(Get("OptRels"), "STUMCO*");
    EXPECT_EQ(Get("OptView"), "TNSRMHFA");
    EXPECT_EQ(Get("AfterEnd"), "<none>");
    // The program path is cut after its last separator, which stays.
    EXPECT_EQ(DocConfigExeFolder(), "/opt/pandrik/bin/");
}

// With 15 in place of 31 the table has 10 engine rows instead of 12: "OptRels" and "OptTeac" are
// missing.
TEST(SettingsTable, GroupSetChoosesEngineRows)
{
    DocConfigCreate(15, {}, u"");
    EXPECT_EQ(Get("OptFind"), "BMF");
    EXPECT_EQ(Get("OptRels"), "<none>");
    EXPECT_EQ(Get("OptTeac"), "<none>");
    EXPECT_EQ(DocConfigExeFolder(), "");
    // The lookup server's form: fewer numbered rows.
    DocConfigCreate(32, 32, 15, {}, u"C:\\Program Files\\P\\Tessil.dll");
    EXPECT_EQ(DocConfigRows().size(), 32u + 32u + 10u);
    // Indexes count from 0 and keys from 1: index 31 is "Dict32", the last row here, and index 32
    // has none.
    EXPECT_EQ(Get("Dict", 31), "");
    EXPECT_EQ(Get("Dict", 32), "<none>");
    // The folder is kept as engine text, so each backslash of the path is doubled.
    EXPECT_EQ(DocConfigExeFolder(), "C:\\\\Program Files\\\\P\\\\");
}

// The key of a numbered row is the name with index + 1 behind it; "ActLang" is not numbered and
// ignores the index. A negative index or a key that gets too long gives an empty key: twelve
// characters are already too many, and "DirExt" with 1000000 would need thirteen.
TEST(SettingsTable, KeysOfNumberedRows)
{
    struct Case {
        const char* name;
        int index;
        const char* key;
    };
    const Case cases[] = {
        {"Dict", 0, "Dict1"},
        {"Dict", 63, "Dict64"},
        {"Hist", 9, "Hist10"},
        {"DirExt", 2, "DirExt3"},
        {"ActLang", 7, "ActLang"},
        {"Dict", -1, ""},
        {"TwelveBytes_", 0, ""},
        {"DirExt", 999999, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ConfigKeyName(c.name, c.index), c.key);
    }
    CreateAppTable();
    // "Dict65" is a well-formed key, but the table stops at 64.
    EXPECT_EQ(Get("Dict", 64), "<none>");
}

TEST(SettingsTable, SetMarksChangedAndCopiesAreBounded)
{
    CreateAppTable();
    DocConfigSet("Hist", 4, "word;other");
    DocConfigSetInt("WinSplit", -240);
    // A name without a row is ignored; no row is added for it.
    DocConfigSet("NoSuchRow", 0, "x");
    EXPECT_EQ(Get("Hist", 4), "word;other");
    EXPECT_EQ(Get("WinSplit"), "-240");
    EXPECT_EQ(DocConfigFindRow("Hist", 4)->flags, kConfigRowChanged);
    EXPECT_EQ(DocConfigFindRow("Hist", 3)->flags, 0);

    // Filled with letters beforehand, so the check below also proves that the terminator is
    // written: four characters of "word;other" and a zero fill the five places.
    std::array<char, 5> small {'z', 'z', 'z', 'z', 'z'};
    EXPECT_EQ(DocConfigGet("Hist", 4, small), small.data());
    EXPECT_EQ(std::string(small.data()), "word");
    std::array<char, 4> untouched {'q', 'q', 'q', 0};
    // A missing row gives null and leaves the caller's buffer as it was, so a default placed there
    // beforehand survives.
    EXPECT_EQ(DocConfigGet("Nothing", 0, untouched), nullptr);
    EXPECT_EQ(std::string(untouched.data()), "qqq");

    // Setting a row directly stores the value without the changed mark; loaded values rely on
    // this.
    ConfigRowSetValue(*DocConfigFindRow("ActFont", 0), "Arial");
    EXPECT_EQ(DocConfigFindRow("ActFont", 0)->flags, 0);
    DocConfigFree();
    EXPECT_EQ(Get("Hist", 4), "<none>");
    // Setting a value without a table must simply do nothing; the test passes by getting past this
    // call.
    DocConfigSet("Hist", 4, "no table");
}

TEST(FolderSettings, SeparatorsAndLists)
{
    CreateAppTable();
    std::array<char, 256> out {};
    // A closing slash counts as a separator, so nothing is added. Where one is missing, as after
    // "lang" below, a doubled backslash is added, even to a path written with slashes.
    EXPECT_STREQ(DocConfigGetDir("DirBin", out), "/opt/pandrik/bin/");
    EXPECT_STREQ(DocGetBinSubdir(out, "lang"), "/opt/pandrik/bin/lang\\\\");
    EXPECT_STREQ(DocGetBinSubdir(out, ""), "/opt/pandrik/bin/");
    // An empty folder stays empty, since a separator alone would name the root. Only a name
    // without a row gives null.
    EXPECT_STREQ(DocConfigGetDir("DirUsr", out), "");
    EXPECT_EQ(DocConfigGetDir("DirNone", out), nullptr);

    struct Case {
        const char* stored;
        const char* folder;
    };
    // Every entry between semicolons gets its own closing separator if it lacks one; an empty
    // entry stays empty.
    const Case cases[] = {
        {"C:\\\\a", "C:\\\\a\\\\"},
        {"C:\\\\a\\\\", "C:\\\\a\\\\"},
        {"C:\\\\snd;D:\\\\more\\\\", "C:\\\\snd\\\\;D:\\\\more\\\\"},
        {"/media/x;;/y", "/media/x\\\\;;/y\\\\"},
        {"elevenchars", "elevenchars\\\\"},
        {"twelve_chars", "twelve_chars\\\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        DocConfigSetDirWbx(c.stored);
        EXPECT_STREQ(DocConfigGetDir("DirWbx", out), c.folder);
        EXPECT_EQ(Get("DirWbx"), c.stored); // the copy leaves the value alone
        // Without a buffer the separators are written into the row itself. The copying form has to
        // be checked first, while the row still holds the stored text.
        EXPECT_STREQ(DocConfigGetDir("DirWbx"), c.folder);
        EXPECT_EQ(Get("DirWbx"), c.folder); // in place
        EXPECT_EQ(DocConfigFindRow("DirWbx", 0)->flags, 0);
    }
    // A folder that does not fit is no folder: a cut path could name another one.
    DocConfigSet("DirUsr", 0, "/home/someone/with/a/long/path");
    std::array<char, 12> tiny {};
    EXPECT_STREQ(DocConfigGetDir("DirUsr", tiny), "");
}

// The list goes in separated by semicolons and comes out as names that each end with a zero,
// closed by an empty name. Empty entries vanish, and an extra name that is already listed is not
// added again: "a;b" with b and c gives a, b, c.
TEST(FolderSettings, DirListMerge)
{
    struct Case {
        const char* list;
        std::vector<std::string> extra;
        std::vector<std::string> merged;
    };
    const Case cases[] = {
        {"a\\\\;b\\\\", {}, {"a\\\\", "b\\\\"}},
        {";a;;b;", {}, {"a", "b"}},
        {"a;b", {"b", "c"}, {"a", "b", "c"}},
        {"", {"x"}, {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::array<char, 256> list {};
        // The array starts as zeros and its last place is left out of the copy, so the text is
        // terminated.
        std::string(c.list).copy(list.data(), list.size() - 1);
        std::string extra;
        for (const std::string& name : c.extra)
            extra += name + '\0';
        // The extra names use the same form as the result. The added zero is the empty name that
        // ends them, and the whole list when there are none.
        extra += '\0';
        DirListMerge(list, extra.c_str());
        std::vector<std::string> merged;
        for (const char* name = list.data(); *name; name += std::string(name).size() + 1)
            merged.emplace_back(name);
        EXPECT_EQ(merged, c.merged);
    }
    // A full list (here not even terminated) keeps the names that fit and ends with an empty one.
    std::array<char, 8> full {};
    std::string("abc;def").copy(full.data(), full.size());
    // Of the 8 places "abc" takes 4 with its zero. "def" would take the other 4 and leave none for
    // the closing empty name, so it is dropped; "gh" takes 3 and the last place closes the list.
    DirListMerge(full, "gh\0");
    EXPECT_STREQ(full.data(), "abc");
    EXPECT_STREQ(full.data() + 4, "gh");
    EXPECT_EQ(full[7], 0);
}

// A letter's place in its alphabet is its bit. Reading skips characters that are not in the
// alphabet, and case counts: "e+ zQ" yields only the plus sign, 0x1000. Writing puts the letters
// in alphabet order and drops bits without a letter, so 0xFFFF comes back as 0x11FF.
TEST(OptionLetters, ReadAndWriteMasks)
{
    CreateAppTable();
    struct Read {
        const char* name;
        const char* alphabet;
        const char* stored;
        std::uint32_t mask;
    };
    const Read reads[] = {
        {"OptFind", kAlphabetFind, "BF", 0x9},
        {"OptFull", kAlphabetFull, "E+", 0x1001},
        {"OptFull", kAlphabetFull, "e+ zQ\x80", 0x1000},
        {"OptFull", kAlphabetFull, "   ", 0},
        {"OptTeac", kAlphabetTeac, "A", 4},
        {"OptRels", kAlphabetRels, "STUMCO*", 0x103F},
        {"NoRow", kAlphabetFind, "", 0},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.stored);
        DocConfigSet(r.name, 0, r.stored);
        EXPECT_EQ(OptGetFlags(r.name, r.alphabet), r.mask);
    }
    struct Write {
        const char* name;
        const char* alphabet;
        std::uint32_t mask;
        const char* letters;
        std::uint32_t readBack;
    };
    const Write writes[] = {
        {"OptFull", kAlphabetFull, 0x1FF, "ETXDCSYNU", 0x1FF},
        {"OptFull", kAlphabetFull, 0xFFFF, "ETXDCSYNU+", 0x11FF},
        {"OptFind", kAlphabetFind, 0x40 | 0x9, "BF", 0x9},
        {"OptTeac", kAlphabetTeac, 0xFFFFFFFF, "RCA", 0x7},
        {"OptRels", kAlphabetRels, 0, "", 0},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.letters);
        OptSetFlags(w.name, w.alphabet, w.mask);
        EXPECT_EQ(Get(w.name), w.letters);
        EXPECT_EQ(OptGetFlags(w.name, w.alphabet), w.readBack);
    }
}

TEST(DocOptions, LoadAndSave)
{
    CreateAppTable();
    DocOptions options;
    OptLoadSettings(options);
    // The default "BMF" is 0x1 + 0x2 + 0x8 = 0xB.
    EXPECT_EQ(options.findMask, 0xBu);
    EXPECT_EQ(options.fullMask, 0x11FFu);
    EXPECT_EQ(options.searchKinds, 19u);
    EXPECT_EQ(options.relationPattern, "s+a-t+u+|f+e+m+p+g*o+|c+");
    EXPECT_EQ(options.teacherMask, 4u);
    EXPECT_EQ(options.setCount, 0);
    EXPECT_EQ(options.activeSet, 0);
    EXPECT_EQ(options.searchFlags, 0x13Bu);

    for (int index = 0; index < 3; ++index)
        DocConfigSet("Dict", index, "Set:en:de");
    // Sets count from 0: with three of them "2" is the last valid value and "3" already falls back
    // to 0.
    struct Active {
        const char* stored;
        int active;
    };
    // Only a whole decimal number names a set; a number followed by anything else is as bad as
    // no number at all.
    for (const Active& a : {Active {"2", 2}, Active {"3", 0}, Active {"-1", 0}, Active {"x", 0},
             Active {"1abc", 0}, Active {"2 ", 0}, Active {" 1", 0}, Active {"1.5", 0},
             Active {"", 0}, Active {"99999999999", 0}}) {
        SCOPED_TRACE(a.stored);
        DocConfigSet("ActDict", 0, a.stored);
        OptLoadSettings(options);
        EXPECT_EQ(options.setCount, 3);
        EXPECT_EQ(options.activeSet, a.active);
    }
    // A full table counts every row; it does not keep an older count.
    for (int index = 0; index < 64; ++index)
        DocConfigSet("Dict", index, "Set:en:de");
    DocConfigSet("ActDict", 0, "63");
    options.setCount = 0;
    OptLoadSettings(options);
    EXPECT_EQ(options.setCount, 64);
    EXPECT_EQ(options.activeSet, 63);

    // The masks go back to letters: 0x5 is B (0x1) and P (0x4), and 0x50 is C (0x10) and N (0x40).
    options.findMask = 0x5;
    options.fullMask = 0x1001;
    options.relationsMask = 0x50;
    options.teacherMask = 3;
    options.activeSet = 7;
    OptSaveSettings(options);
    EXPECT_EQ(Get("OptFind"), "BP");
    EXPECT_EQ(Get("OptFull"), "E+");
    EXPECT_EQ(Get("OptRels"), "CN");
    EXPECT_EQ(Get("OptTeac"), "RC");
    EXPECT_EQ(Get("ActDict"), "7");
}

// A save compares what a row means, not how it is spelled. A row whose text reads as the current
// mask or set keeps that text, even if a fresh write would spell it differently.
TEST(DocOptions, SaveWritesOnlyWhatChanged)
{
    // Rows given as they would come from the registry: read, not marked changed.
    const auto stored = [](const char* name, const char* value) {
        // DocConfigSet would mark the row as changed and spoil the checks below.
        ConfigRowSetValue(*DocConfigFindRow(name, 0), value);
    };
    const auto changed = [](const char* name) {
        return (DocConfigFindRow(name, 0)->flags & kConfigRowChanged) != 0;
    };
    const char* const kOptionRows[] = {"OptFind", "OptFull", "OptRels", "OptTeac", "ActDict"};

    CreateAppTable();
    for (int index = 0; index < 3; ++index)
        ConfigRowSetValue(*DocConfigFindRow("Dict", index), "Set:en:de");
    // Letters out of order, lower case and letters of no meaning read as a mask all the same;
    // "ActDict" beyond the sets reads as the first set.
    stored("OptFind", "FbB");
    stored("OptFull", "+UNYSCDXTE");
    stored("OptTeac", "AZ");
    stored("ActDict", "5");
    DocOptions options;
    OptLoadSettings(options);
    ASSERT_EQ(options.activeSet, 0);
    // "FbB" reads as 0x9, which would be written as "BF"; the mask is the same, so the text must
    // stay.
    OptSaveSettings(options);
    for (const char* name : kOptionRows) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(changed(name));
    }
    EXPECT_EQ(Get("OptFind"), "FbB");
    EXPECT_EQ(Get("OptFull"), "+UNYSCDXTE");
    EXPECT_EQ(Get("OptRels"), "STUMCO*");
    EXPECT_EQ(Get("OptTeac"), "AZ");
    EXPECT_EQ(Get("ActDict"), "5");

    // Bits that have no letter cannot be stored: a mask that differs only in them is unchanged.
    options.fullMask |= 0xE00;
    OptSaveSettings(options);
    EXPECT_FALSE(changed("OptFull"));

    // What did change is written, and only that.
    options.findMask = 0x1;
    options.activeSet = 2;
    OptSaveSettings(options);
    EXPECT_TRUE(changed("OptFind"));
    EXPECT_TRUE(changed("ActDict"));
    EXPECT_FALSE(changed("OptFull"));
    EXPECT_FALSE(changed("OptRels"));
    EXPECT_FALSE(changed("OptTeac"));
    EXPECT_EQ(Get("OptFind"), "B");
    EXPECT_EQ(Get("ActDict"), "2");

    // A bad stored value reads as the first set: with the first set active nothing changed.
    stored("ActDict", "1abc");
    // The save above marked this row, so the mark is cleared by hand; otherwise the check below
    // would see the old one.
    DocConfigFindRow("ActDict", 0)->flags = 0;
    options.activeSet = 0;
    OptSaveSettings(options);
    EXPECT_FALSE(changed("ActDict"));
    EXPECT_EQ(Get("ActDict"), "1abc");

    // "AZ" reads as 4, because Z has no bit, so asking for 4 changes nothing. Asking for 5 adds R
    // and rewrites the row as "RA".
    EXPECT_FALSE(OptSetFlagsWhenChanged("OptTeac", kAlphabetTeac, 4));
    EXPECT_TRUE(OptSetFlagsWhenChanged("OptTeac", kAlphabetTeac, 5));
    EXPECT_EQ(Get("OptTeac"), "RA");
    DocConfigFree();
}

// Setting the find masks reports whether either of them changed. The low four bits of searchFlags
// follow the find mask while the rest stay: 0x13B with mask 0x1 becomes 0x131.
TEST(DocOptions, FindMasksAndPatterns)
{
    DocOptions options;
    options.findMask = 0xB;
    options.fullMask = 0x11FF;
    options.searchFlags = 0x13B;
    EXPECT_FALSE(OptSetFindMasks(options, 0xB, 0x11FF));
    EXPECT_TRUE(OptSetFindMasks(options, 0x1, 0x0105));
    EXPECT_EQ(options.searchFlags, 0x131u);
    EXPECT_EQ(options.fullTextBits, 0x1u | 0x1000000u | 0x10u);
    // The find mask is the same as before, so the true result comes from the full mask alone. With
    // all its thirteen low bits set, no fullTextBits remain.
    EXPECT_TRUE(OptSetFindMasks(options, 0x1, 0x1FFF));
    EXPECT_EQ(options.fullTextBits, 0u);

    struct Pattern {
        std::uint32_t mask;
        const char* pattern;
    };
    // A relation group after the first brings its own leading bar, even when nothing stands before
    // it, and a group without letters adds nothing: 0x50 gives "|c+|n+". Bit 0x1000 adds nothing
    // to the pattern by itself.
    const Pattern patterns[] = {
        {0x103F, "s+a-t+u+|f+e+m+p+g*o+|c+"},
        {0x50, "|c+|n+"},
        {0x28, "|f+e+m+p+g*o+"},
        {0x20, "|o+"},
        {0x1000, ""},
    };
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.pattern);
        EXPECT_EQ(DocRelationPattern(p.mask), p.pattern);
    }
}

} // namespace
