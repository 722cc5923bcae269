#include "engine/dict/DictionarySet.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocSearch.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"
#include "tests/engine/doc/DocFixtures.h"
#include "tests/engine/search/FullTextFixtures.h"

#include <gtest/gtest.h>

namespace {

// The sample dictionaries carry full-text indexes built beside them.
TEST(FullTextSample, WordsOfExamplesAndTranslationsAreFound)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
    DictContext& context = options.context;
    const DictionarySet* set = DictGetSet(context.setIndex);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->slots[0].fullText, nullptr);
    context.direction = 0;
    context.searchFlags |= kSearchFullText;

    // "Kartenhaus" occurs only in an example of "house".
    std::vector<std::uint32_t> house;
    ASSERT_GT(SlotSearchOne(context, u"house", 0, 0, house), 0);
    EXPECT_EQ(FtxSearch(context, kFtxOptionBothDirections, u"Kartenhaus", u"", u""), 1);
    EXPECT_EQ(fulltextfixtures::HitEntries(context, 0),
        std::vector<std::uint32_t> {EntryIdDecode(house[0]).number});

    context.contextFlags |= kContextOperatorsAllowed;
    std::vector<std::uint32_t> ids;
    EXPECT_EQ(DictSearchWord(context, u"cards AND Kartenhaus", 0, ids), 1);
    EXPECT_EQ(context.hitCount, 1);

    context.searchFlags |= kSearchFullText;
    EXPECT_EQ(FtxFindRelations(context, house[0]), 2);
    EXPECT_GT(context.hitCount, 1); // "home" mentions "house"
    EXPECT_TRUE(DocCloseDictionaries(options));
}

} // namespace

namespace {

TEST(KeypadSample, AKeypadSpellingFindsTheSampleEntry)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
    DictContext& context = options.context;
    context.direction = 0;
    DictionarySet* set = DictGetSet(context.setIndex);
    ASSERT_NE(set, nullptr);
    // The sample morphology of the direction's source language.
    if (!set->morphology[0].file)
        set->morphology[0].Load((std::string(PDK_SAMPLE_MORPH_FOLDER) + "/").c_str(), "en");
    ASSERT_NE(set->morphology[0].file, nullptr);
    std::vector<std::uint32_t> house;
    ASSERT_GT(SlotSearchOne(context, u"house", 0, 0, house), 0);
    // h-o-u-s-e on the keys g, m, t, p, d.
    for (const std::uint32_t kind : {kKindKeypad, kKindKeypadSecond}) {
        std::vector<std::uint32_t> ids;
        DocSearchKinds(context, u"gmtpd", kind, ids, 128);
        EXPECT_NE(std::find(ids.begin(), ids.end(), house[0]), ids.end()) << kind;
    }
    EXPECT_TRUE(DocCloseDictionaries(options));
}

} // namespace
