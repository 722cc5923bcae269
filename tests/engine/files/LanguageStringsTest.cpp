/*
 * Builds language files in memory from a small sample, reads them back and checks the texts that
 * come out. A source goes through BuildLanguageFile to bytes, which are loaded directly or through
 * a file in a temporary directory into a LanguageStrings record that the text getters then query.
 * Loaders return 0 or -1, while the title readers and single-text getters return 1 or 0. The
 * damage tests alter a copy of the good bytes and expect a refusal that leaves the record empty,
 * or a load whose texts can still be asked for.
 */
#include "engine/files/LanguageStrings.h"

#include "tests/support/TempDir.h"
#include "tools/langfiles/LangFileWriter.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Entries in all four tables, with two-part texts and variants in the third.
LanguageFileSource SampleSource()
{
    // Tests depend on these exact entries, their counts and the byte layout they produce, so a
    // change here has to be carried into the expected values below.
    LanguageFileSource source;
    source.title = "Deutsch";
    source.tables[0] = {
        {0, 1, "Datei"},
        {0, 2, "Bearbeiten"},
        {5, 1, "Eins"},
        {5, 2, "Zwei"},
        {5, 3, "Drei"},
        {0, 3, "Gr\\:o\\@se"},
    };
    source.tables[1] = {{7, 0, "Sieben"}, {7, 1, "not this one"}, {0, 0, "Standard"}};
    // In a text, \x02 opens a variant, followed by its selector letter and an optional dot; \x05,
    // the next \x02 or the end of the text closes it. The literals are split before an f because a
    // hex escape takes every hex digit that follows, so \x02f would become one character.
    source.tables[2] = {
        {10, 0, "Haus|H\\:auser"},
        {11, 0, "ohne Teil"},
        {12, 0,
            "Baum  \x02m.Baum\x05\x02"
            "fBaumin\x05"},
        {13, 0, "\\:Ubel\x02xanders"},
        {14, 0,
            "Kind \x02n.Kinder\x02"
            "fKinderin"},
    };
    // The length 9 is passed because the text holds a zero, at which the constructor from a plain
    // literal would stop after "help".
    source.tables[3] = {{20, 0, std::string("help\0page", 9)}};
    return source;
}

LanguageStrings LoadSample()
{
    LanguageStrings record;
    // EXPECT_EQ rather than ASSERT_EQ: the fatal form returns without a value, which a function
    // returning a record cannot do.
    EXPECT_EQ(LoadLanguageBytes(record, BuildLanguageFile(SampleSource())), 0);
    return record;
}

std::u16string Text(const char16_t* text)
{
    // Stops at the first zero, so lists of several texts are compared with an explicit length
    // instead.
    return std::u16string(text);
}

TEST(LanguageStrings, LoadsAllFourTables)
{
    const LanguageStrings record = LoadSample();
    EXPECT_EQ(record.title, "Deutsch");
    EXPECT_EQ(record.tables[0].size(), 6u);
    EXPECT_EQ(record.tables[1].size(), 3u);
    EXPECT_EQ(record.tables[2].size(), 5u);
    ASSERT_EQ(record.tables[3].size(), 1u);
    EXPECT_EQ(record.tables[3][0].first, 20);
    // In the fourth table the second number comes back as the text's length, 9, although the
    // source gave 0. The text itself is followed by two zeros, hence 11 characters.
    EXPECT_EQ(record.tables[3][0].second, 9);
    EXPECT_EQ(record.tables[3][0].text, std::string("help\0page\0\0", 11));

    // Room for four characters and the closing zero: a cut title still counts as found.
    char16_t title[5];
    EXPECT_EQ(LanguageTitleFromBytes(title, BuildLanguageFile(SampleSource())), 1);
    EXPECT_EQ(Text(title), u"Deut");
}

TEST(LanguageStrings, LoadsFiles)
{
    testsupport::TempDir dir;
    LanguageFileSource source = SampleSource();
    source.tables[3].push_back({21, 0, std::string(5000, 'h')}); // a title far from the end
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("de.lng"), BuildLanguageFile(source)));
    LanguageStrings record;
    EXPECT_EQ(LoadLanguageFile(record, dir.File("de.lng").c_str()), 0);
    EXPECT_EQ(record.tables[3].size(), 2u);
    char16_t title[32];
    EXPECT_EQ(TextLanguageTitle(title, std::size(title), dir.File("de.lng").c_str()), 1);
    EXPECT_EQ(Text(title), u"Deutsch");

    // The record still holds the texts of the load above, so the empty table shows that a failed
    // load clears what was there.
    EXPECT_EQ(LoadLanguageFile(record, dir.File("missing.lng").c_str()), -1);
    EXPECT_TRUE(record.tables[0].empty());
    EXPECT_EQ(TextLanguageTitle(title, std::size(title), dir.File("missing.lng").c_str()), 0);
    EXPECT_EQ(title[0], 0);

    // Only the header is rewritten, so the file type is what makes the load fail.
    std::vector<std::uint8_t> wrongType = BuildLanguageFile(SampleSource());
    WriteDataFileHeader(wrongType.data(), kTypeKeyboard, 0x0100, 1);
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("wrong.lng"), wrongType));
    EXPECT_EQ(LoadLanguageFile(record, dir.File("wrong.lng").c_str()), -1);
    std::vector<std::uint8_t> huge = BuildLanguageFile(SampleSource());
    // Adding the 256-byte header to this size in 32 bits would wrap round to 0xF0, which looks as
    // if it fitted in the file.
    StoreLe32(huge.data() + kLanguageDataSizeField, 0xFFFFFFF0u);
    ASSERT_TRUE(WriteWholeFile(dir.WideFile("huge.lng"), huge));
    EXPECT_EQ(LoadLanguageFile(record, dir.File("huge.lng").c_str()), -1);
    EXPECT_EQ(TextLanguageTitle(title, std::size(title), dir.File("huge.lng").c_str()), 0);
}

TEST(LanguageStrings, FindsTexts)
{
    const LanguageStrings record = LoadSample();
    char16_t out[1024];
    struct Case {
        const char* what;
        int (*get)(std::span<char16_t>, const LanguageStrings&, int);
        int number;
        int found;
        const char16_t* text;
    };
    const Case cases[] = {
        {"main text", TextLngGetText, 2, 1, u"Bearbeiten"},
        {"main text with escapes", TextLngGetText, 3, 1, u"Gr\u00F6\u00DFe"},
        {"main text of another group is not group 0", TextLngGetText, 4, 0, u""},
        {"extra text", TextLngGetExtraText, 7, 1, u"Sieben"},
        {"extra text falls back to number 0", TextLngGetExtraText, 99, 1, u"Standard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is shared by all cases, so the empty text expected for a missing number also
        // shows that the previous case's text is cleared.
        EXPECT_EQ(c.get(std::span<char16_t>(out), record, c.number), c.found);
        EXPECT_EQ(Text(out), c.text);
    }

    EXPECT_EQ(TextLngGetTextPart(out, record, 10, 1), 1);
    EXPECT_EQ(Text(out), u"Haus");
    EXPECT_EQ(TextLngGetTextPart(out, record, 10, 2), 1);
    EXPECT_EQ(Text(out), u"H\u00E4user");
    EXPECT_EQ(TextLngGetTextPart(out, record, 11, 1), 1);
    EXPECT_EQ(Text(out), u"ohne Teil");
    // Entry 11 has no bar: part 1 is the whole text and part 2 is empty, yet found. Only a missing
    // number gives 0.
    EXPECT_EQ(TextLngGetTextPart(out, record, 11, 2), 1);
    EXPECT_EQ(Text(out), u"");
    EXPECT_EQ(TextLngGetTextPart(out, record, 99, 1), 0);

    char16_t group[1024];
    EXPECT_EQ(TextLngGetGroupTexts(group, record, 5), 3);
    // Three texts of four letters, each with its zero, take 15 characters; the zero that closes
    // the list is the 16th.
    EXPECT_EQ(std::u16string(group, 16), std::u16string(u"Eins\0Zwei\0Drei\0\0", 16));
    EXPECT_EQ(TextLngGetGroupTexts(group, record, 9), 0);
    EXPECT_EQ(group[0], 0);
    char16_t small[11]; // room for two texts and the closing zero
    EXPECT_EQ(TextLngGetGroupTexts(small, record, 5), 2);
    EXPECT_EQ(std::u16string(small, 11), std::u16string(u"Eins\0Zwei\0\0", 11));
}

TEST(LanguageStrings, LongTextsAreCut)
{
    LanguageFileSource source;
    source.title = "x";
    source.tables[0] = {{0, 1, std::string(3000, 'a')}};
    LanguageStrings record;
    ASSERT_EQ(LoadLanguageBytes(record, BuildLanguageFile(source)), 0);
    // The buffer is far larger than the result, so the cut at 1023 characters and a zero comes
    // from the getter's own limit.
    std::vector<char16_t> out(4096, u'#');
    EXPECT_EQ(TextLngGetText(out, record, 1), 1);
    EXPECT_EQ(std::u16string(out.data()).size(), 1023u);
}

TEST(LanguageStrings, ChoosesVariants)
{
    const LanguageStrings record = LoadSample();
    struct Case {
        const char* what;
        int number;
        char selector;
        unsigned flags;
        const char* text;
    };
    // Variants come back with their escapes undecoded, unlike main texts: for entry 13 the flag
    // 0x100 passes over "\:" and makes only the U small. Selector n on entry 12 matches neither m
    // nor f, so "Baum" is taken from before the first \x02, without its two blanks.
    const Case cases[] = {
        {"selector m", 12, 'm', 0, "Baum"},
        {"selector f", 12, 'f', 0, "Baumin"},
        {"no match: the text before the variants without trailing blanks", 12, 'n', 0, "Baum"},
        {"selector 0", 12, 0, 0, "Baum"},
        {"small first letter", 12, 'f', 0x100, "baumin"},
        {"small first letter after an escape", 13, 0, 0x100, "\\:ubel"},
        {"variant without a dot", 13, 'x', 0, "anders"},
        {"variant ended by the next variant", 14, 'n', 0, "Kinder"},
        {"last variant ended by the end", 14, 'f', 0, "Kinderin"},
        {"plain text", 11, 'm', 0, "ohne Teil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char out[64];
        EXPECT_EQ(TextLngGetVariant(out, record, c.number, c.selector, c.flags), 1);
        EXPECT_EQ(std::string(out), c.text);
    }
    char out[4] = "###";
    EXPECT_EQ(TextLngGetVariant(out, record, 99, 'm', 0), 0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(TextLngGetVariant(out, record, 12, 'f', 0), 1);
    EXPECT_EQ(std::string(out), "Bau"); // cut at the buffer
}

TEST(LanguageStrings, RejectsDamagedFiles)
{
    const std::vector<std::uint8_t> good = BuildLanguageFile(SampleSource());
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Each case breaks one field. In the first, the third byte of the size adds 65536; table 4's
    // count goes from 1 to 2, one entry more than the data holds. The 13 bytes counted back from
    // the end depend on the sample's last entry and change with its text.
    const Damage damages[] = {
        {"data size past the end of the file", kLanguageDataSizeField + 2, 0x01},
        {"table 1 count past the data", kLanguageCountFields[0] + 1, 0x40},
        {"table 3 count past the data", kLanguageCountFields[2], 0xFF},
        {"table 4 count past the data", kLanguageCountFields[3], 2},
        {"table 4 length past the data", good.size() - 13, 0xFF},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<std::uint8_t> bytes = good;
        bytes[d.at] = d.value;
        // Starts from a filled record, so the checks below show that the refused load emptied it.
        LanguageStrings record = LoadSample();
        EXPECT_EQ(LoadLanguageBytes(record, bytes), -1);
        EXPECT_TRUE(record.title.empty());
        EXPECT_TRUE(record.tables[0].empty());
    }
    for (std::size_t size = 0; size < good.size(); ++size) {
        LanguageStrings record;
        EXPECT_EQ(LoadLanguageBytes(record, std::span(good).first(size)), -1) << "cut to " << size;
        char16_t title[8];
        // The result is not checked, since a cut file may or may not still hold the title; the
        // call only has to stay within the bytes given.
        LanguageTitleFromBytes(title, std::span(good).first(size));
    }
    // Every data size short of the whole block loses entries the counts promise.
    const std::uint32_t dataSize = static_cast<std::uint32_t>(good.size() - 256);
    for (std::uint32_t size = 0; size < dataSize; ++size) {
        std::vector<std::uint8_t> bytes = good;
        // Stores the size low byte first: 300 (0x12C) becomes 2C 01 00 00. The file keeps its full
        // length, so the refusal has to come from reading the entries, not from comparing sizes
        // with the file's end.
        for (int i = 0; i < 4; ++i)
            bytes[kLanguageDataSizeField + static_cast<std::size_t>(i)]
                = static_cast<std::uint8_t>(size >> (8 * i));
        LanguageStrings record;
        EXPECT_EQ(LoadLanguageBytes(record, bytes), -1) << "data size " << size;
    }
}

// Every byte of the counts and the data block set to each extreme: the file is read safely or
// rejected, and what is read answers every question within its buffers.
TEST(LanguageStrings, ReadsEveryDamagedByteSafely)
{
    const std::vector<std::uint8_t> good = BuildLanguageFile(SampleSource());
    for (std::size_t at = kLanguageCountFields[0]; at < good.size(); ++at) {
        // After the two bytes of table 4's count, jumps to the end of the header, so the header
        // bytes between are left unchanged.
        if (at == kLanguageCountFields[3] + 2)
            at = kDataFileHeaderSize;
        // Besides the extremes, 0x02 is the byte that opens a variant, so variants also appear
        // where the sample has none.
        for (const std::uint8_t value : {0x00, 0x02, 0x80, 0xFF}) {
            SCOPED_TRACE(std::to_string(at) + " = " + std::to_string(value));
            std::vector<std::uint8_t> bytes = good;
            bytes[at] = value;
            char16_t title[16];
            LanguageTitleFromBytes(title, bytes);
            LanguageStrings record;
            if (LoadLanguageBytes(record, bytes) != 0) {
                EXPECT_TRUE(record.tables[0].empty());
                continue;
            }
            char16_t text[64];
            char narrow[16];
            // The numbers reach group 5, the fallback entry 0 and entries of the third table.
            // Results are not compared, since the changed byte may have altered any text or
            // number.
            for (const int number : {0, 1, 5, 10, 12, 13, 14}) {
                TextLngGetText(text, record, number);
                TextLngGetGroupTexts(text, record, number);
                TextLngGetExtraText(text, record, number);
                TextLngGetTextPart(text, record, number, 2);
                TextLngGetVariant(narrow, record, number, 'f', kVariantLowerFirst);
            }
        }
    }
}

} // namespace
