/*
 * Tests the builders that make data files in memory for other tests. A typed file is taken apart
 * field by field, and language files are loaded through the engine's own reader, first whole and
 * then with each kind of damage.
 */
#include "tests/support/DataFixtures.h"

#include "engine/files/DataFileFormat.h"
#include "engine/files/LanguageStrings.h"

#include <gtest/gtest.h>

namespace {

// The body follows the fixed-size header directly, so three bytes of body make the file three
// longer and end it with 3. The check bytes are worked out again from the finished file; the
// second depends on the stamp and the flags alone.
TEST(DataFixtures, ATypedDataFileCarriesItsTypeAndVersionUnderValidCheckBytes)
{
    const std::uint8_t body[] = {1, 2, 3};
    const std::vector<std::uint8_t> file
        = testsupport::TypedDataFile(DataFileType('L', 'D'), 0x05020011, body);
    ASSERT_EQ(file.size(), kDataFileHeaderSize + 3);
    EXPECT_EQ(LoadLe16(file.data() + kHeaderTypeField), kTypeDictionary);
    // Stored low byte first: 0x05020011 lies in the file as 11 00 02 05.
    EXPECT_EQ(LoadLe32(file.data() + 92), 0x05020011u);
    EXPECT_EQ(file[kHeaderCheck1Field], DataFileCheck1(file.data()));
    EXPECT_EQ(file[kHeaderCheck2Field],
        DataFileCheck2(
            LoadLe32(file.data() + kHeaderStampField), LoadLe16(file.data() + kHeaderFlagsField)));
    EXPECT_NE(LoadLe16(file.data() + kHeaderFlagsField) & kHeaderFlagsRequiredMask, 0);
    EXPECT_EQ(file.back(), 3);
}

// The loader answers 0 for success and -1 for refusal, while the text lookup answers 1 when found
// and 0 when not. Each record is freed, refused ones too.
TEST(DataFixtures, ALanguageFileReadsBackAndEachDamageIsRefused)
{
    const LanguageFileSource source = testsupport::StringsSource(
        "Deutsch", {{63001, "Wort nicht gefunden"}, {63002, "Zweiter Text"}, {63007, "Letzter"}});
    LanguageStrings record;
    ASSERT_EQ(LoadLanguageBytes(record, testsupport::LanguageFile(source)), 0);
    char16_t text[64];
    ASSERT_EQ(TextLngGetText(text, record, 63002), 1);
    EXPECT_EQ(std::u16string(text), u"Zweiter Text");
    ASSERT_EQ(TextLngGetText(text, record, 63007), 1);
    EXPECT_EQ(std::u16string(text), u"Letzter");
    TextLngFree(record);

    // A header that lies about the body or the counts is refused as a whole.
    for (const auto damage :
        {testsupport::LanguageDamage::BodyPastFile, testsupport::LanguageDamage::CountsPastBody}) {
        const std::vector<std::uint8_t> file = testsupport::LanguageFile(source, damage);
        // The header still passes its check: only the data block is damaged.
        EXPECT_EQ(file[kHeaderCheck1Field], DataFileCheck1(file.data()));
        LanguageStrings damaged;
        EXPECT_EQ(LoadLanguageBytes(damaged, file), -1) << int(damage);
        // The source does hold 63001, so 0 here shows that a refused file leaves no texts behind.
        EXPECT_EQ(TextLngGetText(text, damaged, 63001), 0);
        TextLngFree(damaged);
    }
    // A text cut at the end of the body is read as far as it goes.
    const std::vector<std::uint8_t> cut
        = testsupport::LanguageFile(source, testsupport::LanguageDamage::TruncatedText);
    EXPECT_EQ(cut.size(), testsupport::LanguageFile(source).size() - 3);
    LanguageStrings truncated;
    // Refusing the cut file is accepted as well. If a text does come back, it must be a shorter
    // beginning of "Letzter", such as "Letz".
    if (LoadLanguageBytes(truncated, cut) == 0 && TextLngGetText(text, truncated, 63007) == 1) {
        const std::u16string last(text);
        EXPECT_LT(last.size(), 7u);
        EXPECT_EQ(std::u16string(u"Letzter").substr(0, last.size()), last);
    }
    TextLngFree(truncated);
}

} // namespace
