/*
 * Checks the one-line text form of a dictionary set in both directions: parsing into the
 * fixed-size fields of SetSpec, and writing those fields back as a line. The line holds seven
 * fields split by colons: name, two languages, then a file list and an extra list for each of two
 * directions. In memory a list is a run of zero-terminated names closed by an empty name, which
 * Names turns into a vector for comparison. The list helpers are also called directly with 8-byte
 * buffers, where the limits can be counted by hand.
 */
#include "engine/dict/SetSpec.h"

#include "tests/engine/dict/NameLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::u16string Name(const SetSpec& spec)
{
    return spec.name;
}

TEST(SetSpec, ParsesFieldsAndLists)
{
    SetSpec spec;
    // The backslash keeps the first colon inside the name. The line ends in a colon, so the
    // seventh field is present but empty.
    ASSERT_TRUE(DictParseSetSpec(
        "English\\: German:en:de:*en-de-sample,*en-de-big:*en-de-old:*de-en-sample:", spec));
    EXPECT_EQ(Name(spec), u"English: German");
    EXPECT_STREQ(spec.lang1, "en");
    EXPECT_STREQ(spec.lang2, "de");
    EXPECT_EQ(Names(spec.directions[0].files),
        (std::vector<std::string> {"*en-de-sample", "*en-de-big"}));
    EXPECT_EQ(Names(spec.directions[0].extra), std::vector<std::string> {"*en-de-old"});
    EXPECT_EQ(Names(spec.directions[1].files), std::vector<std::string> {"*de-en-sample"});
    EXPECT_TRUE(Names(spec.directions[1].extra).empty());

    // The same spec is parsed into again, so lists left from the first line would show here;
    // fields absent from the line must come out empty.
    ASSERT_TRUE(DictParseSetSpec("Only:en:de", spec));
    for (const SetSpecDirection& direction : spec.directions) {
        EXPECT_EQ(direction.files[0], 0);
        EXPECT_EQ(direction.extra[0], 0);
    }
}

TEST(SetSpec, RejectsWhatDoesNotParse)
{
    const std::string longName(200, 'n');
    // The last two languages must both be present and non-empty, and "a:en:de:1:2:3:4:5" has eight
    // fields, one more than a set takes.
    const char* const kBad[] = {
        "",
        "name",
        "name:en",
        "name::de",
        "name:en:",
        "a:en:de:1:2:3:4:5",
        "name:averylonglanguagecode:de",
    };
    SetSpec spec;
    for (const char* text : kBad) {
        SCOPED_TRACE(text);
        // Filled with non-zero bytes, so a zero at the start of the name or language can only come
        // from the failed parse itself.
        std::memset(&spec, 0x55, sizeof spec);
        EXPECT_FALSE(DictParseSetSpec(text, spec));
        EXPECT_EQ(spec.name[0], 0);
        EXPECT_EQ(spec.lang1[0], 0);
    }
    EXPECT_FALSE(DictParseSetSpec(nullptr, spec));
    EXPECT_FALSE(DictParseSetSpec((longName + ":en:de").c_str(), spec));
}

struct RoundTrip {
    const char* what;
    std::u16string name;
    std::vector<std::string> files;
};

TEST(SetSpec, WriteThenParseGivesTheSameSet)
{
    const RoundTrip kCases[] = {
        {"plain", u"Sample", {"*en-de-sample"}},
        {"escaped separators", u"A: b, c", {"*en-de-a:b", "*en-de-c,d"}},
        {"name ends in a backslash", u"Back\\", {"*en-de-x\\\\"}},
        {"backslash before a separator", u"a\\:b\\,", {"*x\\\\:y"}},
        {"accented letters", u"W\u00F6rterbuch \u00E7a", {"*en-de-s"}},
        {"letters outside the code page", u"\u4E2D\u6587", {}},
    };
    for (const RoundTrip& c : kCases) {
        SCOPED_TRACE(c.what);
        SetSpec spec {};
        // The extra element copies the terminator as well.
        std::memcpy(spec.name, c.name.c_str(), (c.name.size() + 1) * sizeof(char16_t));
        std::strcpy(spec.lang1, "en");
        std::strcpy(spec.lang2, "de");
        // Each name is copied with its own zero and the next one starts right behind it. The empty
        // name that closes the list comes from the zeroed spec.
        char* at = spec.directions[0].files;
        for (const std::string& file : c.files) {
            std::memcpy(at, file.c_str(), file.size() + 1);
            at += file.size() + 1;
        }
        std::strcpy(spec.directions[1].extra, "*de-en-extra");

        char line[1024];
        ASSERT_TRUE(DictWriteSetSpec(spec, line, sizeof line));
        SetSpec back;
        ASSERT_TRUE(DictParseSetSpec(line, back)) << line;
        EXPECT_EQ(Name(back), c.name) << line;
        EXPECT_EQ(Names(back.directions[0].files), c.files) << line;
        EXPECT_EQ(Names(back.directions[1].extra), std::vector<std::string> {"*de-en-extra"});

        // Writing the parsed set again must give the same line, which also catches differences in
        // fields not compared above.
        char again[1024];
        ASSERT_TRUE(DictWriteSetSpec(back, again, sizeof again));
        EXPECT_STREQ(again, line);
    }
}

TEST(SetSpec, WriteFailsWholeWhenTheLineDoesNotFit)
{
    SetSpec spec;
    ASSERT_TRUE(DictParseSetSpec("Sample:en:de:*en-de-sample::*de-en-sample:", spec));
    char line[64];
    ASSERT_TRUE(DictWriteSetSpec(spec, line, sizeof line));
    const std::size_t length = std::strlen(line);
    // The x fill shows that a failed write leaves an empty string and not a cut line.
    std::memset(line, 'x', sizeof line);
    EXPECT_FALSE(DictWriteSetSpec(spec, line, length)); // no room for the terminator
    EXPECT_EQ(line[0], 0);
    EXPECT_TRUE(DictWriteSetSpec(spec, line, length + 1));
}

TEST(SetSpec, ListsAreBoundedByTheirDestination)
{
    // More names than a file list holds: the ones that do not fit are dropped, the list stays
    // terminated inside its field, and the neighbouring fields are untouched.
    std::string text = "Many:en:de:";
    for (int i = 0; i < 60; ++i)
        text += "*en-de-file" + std::to_string(i) + ",";
    // The 300-letter name is too long for the extra list, but only that name is skipped: the short
    // one behind it is still stored.
    text += ":" + std::string(300, 'e') + ",*short:";
    SetSpec spec;
    ASSERT_TRUE(DictParseSetSpec(text.c_str(), spec));
    const std::vector<std::string> files = Names(spec.directions[0].files);
    EXPECT_GT(files.size(), 20u);
    EXPECT_LT(files.size(), 60u);
    EXPECT_EQ(files.front(), "*en-de-file0");
    EXPECT_EQ(Names(spec.directions[0].extra), std::vector<std::string> {"*short"});
    EXPECT_EQ(spec.directions[0].userDictionary[0], 0);

    char small[8];
    // "abc" takes 4 bytes with its zero, "g" takes 2 and the closing zero 1, so 7 of 8 are used.
    // "de,f" would need 5 more after "abc" and is passed over.
    EXPECT_EQ(DictSplitList(small, sizeof small, "abc,de\\,f,g"), 2);
    EXPECT_EQ(Names(small), (std::vector<std::string> {"abc", "g"}));
    EXPECT_EQ(DictCopyNameList(small, "toolongname\0ab\0cd\0", sizeof small), 2);
    EXPECT_EQ(Names(small), (std::vector<std::string> {"ab", "cd"}));

    char joined[8];
    // The colon gains a backslash, so the text is 5 characters long and the result points at its
    // terminator.
    EXPECT_EQ(DictJoinList(joined, "a:\0b\0", joined + sizeof joined), joined + 5);
    EXPECT_STREQ(joined, "a\\:,b");
    // "abcd,efg" is 8 characters and needs a ninth byte for the terminator, so the join fails and
    // leaves an empty string.
    EXPECT_EQ(DictJoinList(joined, "abcd\0efg\0", joined + sizeof joined), nullptr);
    EXPECT_STREQ(joined, "");
}

TEST(SetSpec, UnbalancedEscapesStayText)
{
    // A lone backslash at the end of a file name is written as the escaped backslash (the same
    // character), so it cannot swallow the separator behind it.
    SetSpec spec {};
    std::strcpy(spec.lang1, "en");
    std::strcpy(spec.lang2, "de");
    std::strcpy(spec.directions[0].files, "x\\");
    char line[64];
    ASSERT_TRUE(DictWriteSetSpec(spec, line, sizeof line));
    EXPECT_STREQ(line, ":en:de:x\\\\:::");

    ASSERT_TRUE(DictParseSetSpec("a\\\\:en:de:\\", spec));
    EXPECT_EQ(Name(spec), u"a\\");
    EXPECT_EQ(Names(spec.directions[0].files), std::vector<std::string> {"\\"});
    // In a file list a pair of backslashes stays a pair, while the backslash before the comma is
    // removed and the comma joins the name. In the set name above, the pair became one character.
    ASSERT_TRUE(DictParseSetSpec("x\\y:en:de:f\\\\\\,g", spec));
    EXPECT_EQ(Names(spec.directions[0].files), std::vector<std::string> {"f\\\\,g"});
}

} // namespace
