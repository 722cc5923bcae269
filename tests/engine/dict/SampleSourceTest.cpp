/*
 * Parses short dictionary sources held in strings and checks both outcomes. A failed parse must
 * carry an error text that opens with the number of the bad line, and a good one must give entries
 * sorted by headword whose groups keep their source order. Each test asserts whether the parse
 * succeeded before it reads the error or the entries.
 */
#include "tools/sampledict/SampleSource.h"

#include <gtest/gtest.h>

namespace {

TEST(SampleSource, ErrorsNameTheLine)
{
    struct Case {
        const char* source;
        const char* error;
    };
    const Case kCases[] = {
        {"pron x\n", "line 1: a field before the first entry"},
        {"# comment\nentry a\nbogus x\n", "line 3: unknown field \"bogus\" of a heading part"},
        {"entry a\nsense\nwhat y\n", "line 3: unknown field \"what\" of a sub-item"},
        {"entry a\nsound x1\n", "line 2: not a number"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        auto dictionary = ParseSampleDictionary(c.source);
        ASSERT_FALSE(dictionary);
        EXPECT_EQ(dictionary.error(), c.error);
    }
}

TEST(SampleSource, EntriesInIndexOrderHomographsInSourceOrder)
{
    auto dictionary = ParseSampleDictionary("entry b\nlabl 1\n\nentry A\n\nentry b\nlabl 2\n"
                                            "group G\nsense\ntrans x\nsense\ntrans y\n"
                                            "phrase p\ntrans z\nsense\ntrans w\n");
    ASSERT_TRUE(dictionary) << dictionary.error();
    ASSERT_EQ(dictionary->entries.size(), 3u);
    EXPECT_EQ(dictionary->entries[0].headword, "A");
    EXPECT_EQ(dictionary->entries[1].entry.parts[0].texts[1], "1");
    const EntrySource& second = dictionary->entries[2].entry;
    EXPECT_EQ(second.parts[0].texts[1], "2");
    // G, two senses, the phrase and a last sense make five groups; the numbering runs on across
    // the phrase, so the last sense is 3.
    ASSERT_EQ(second.groups.size(), 5u);
    EXPECT_EQ(second.groups[0].subPart->texts[0], "==G");
    // The senses of a run are numbered; the phrase is not a sense.
    EXPECT_EQ(second.groups[1].subPart->texts[1], "1");
    EXPECT_EQ(second.groups[2].subPart->texts[1], "2");
    EXPECT_EQ(second.groups[3].subPart->texts[0], "#p");
    EXPECT_EQ(second.groups[4].subPart->texts[1], "3");
    EXPECT_EQ(SampleValue("{B1}"),
        "\x02"
        "B1\x05");
}

} // namespace
