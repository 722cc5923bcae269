#include "engine/dict/DictionarySet.h"
#include "engine/dict/TemplateExpansion.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/HitDisplay.h"
#include "engine/files/FtxFormat.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"
#include "tests/engine/doc/DocFixtures.h"
#include "tests/engine/search/FullTextFixtures.h"
#include "tools/ftxwriter/FtxWriter.h"
#include "tools/sampledict/SampleSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// The sample set opened by the document.
class SampleDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        docfixtures::CreateSampleSettings(m_options);
        ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, nullptr));
    }
    void TearDown() override { EXPECT_TRUE(DocCloseDictionaries(m_options)); }

    DocOptions m_options;
};

// With full text on, in the first direction.
class FullTextSample : public SampleDocument {
protected:
    void SetUp() override
    {
        SampleDocument::SetUp();
        m_options.context.searchFlags |= kSearchFullText;
        m_options.context.direction = 0;
    }
};

using KeypadSample = SampleDocument;

// The sample dictionaries carry full-text indexes built beside them.
TEST_F(FullTextSample, WordsOfExamplesAndTranslationsAreFound)
{
    DictContext& context = m_options.context;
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

    // The entry shown marks the word the query hit, in its example pair, and nothing else.
    std::vector<char16_t> markup(8192);
    ASSERT_GT(EntrFormatById(context, house[0], markup), 0u);
    const std::u16string shown(markup.data());
    const std::u16string mark = std::u16string(1, kMarkupCode) + u"c!";
    EXPECT_NE(shown.find(mark + u"Kartenhaus"), std::u16string::npos);
    EXPECT_EQ(shown.find(mark), shown.rfind(mark));

    context.contextFlags |= kContextOperatorsAllowed;
    std::vector<std::uint32_t> ids;
    EXPECT_EQ(DictSearchWord(context, u"cards AND Kartenhaus", 0, ids), 1);
    EXPECT_EQ(context.hitCount, 1);

    context.searchFlags |= kSearchFullText;
    EXPECT_EQ(FtxFindRelations(context, house[0]), 2);
    EXPECT_GT(context.hitCount, 1); // "home" mentions "house"
}

// "river" occurs in an example of "bank": that entry is its related entry, shown with the
// sub-item of the example marked; "house" is mentioned in the examples of the other direction
// only.
TEST_F(FullTextSample, RelatedEntriesAreTheEntriesWhoseExamplesMentionTheWord)
{
    DictContext& context = m_options.context;
    context.searchFlags |= kSearchFullText;
    context.direction = 0;
    std::vector<std::uint32_t> river;
    std::vector<std::uint32_t> bank;
    ASSERT_GT(SlotSearchOne(context, u"river", 0, 0, river), 0);
    ASSERT_GT(SlotSearchOne(context, u"bank", 0, 0, bank), 0);
    ASSERT_EQ(FtxFindRelations(context, river[0]), 2);
    const EntryIdParts parts = EntryIdDecode(river[0]);
    const auto examples
        = FtxCollectHits(context.hits, parts.direction, parts.slot, kFtxPartExample2, river[0], 16);
    ASSERT_EQ(examples.size(), 1u);
    EXPECT_NE(std::find(bank.begin(), bank.end(), examples[0]->entry), bank.end());
    const FtxHit* first = FtxFindSlotHits(context.hits, parts.direction, parts.slot);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EntryIdDecode(first->entry).slot, parts.slot);
    EXPECT_EQ(FtxFindSlotHits(context.hits, parts.direction, parts.slot + 5), nullptr);

    std::vector<char16_t> markup(8192);
    const std::size_t length = EntrFormatRelations(context, markup, river[0], false);
    const std::u16string shown(markup.data(), length);
    // The marked sub-item is the one with the example.
    const std::u16string open = std::u16string(1, kMarkupCode) + u"C#";
    const std::u16string close = std::u16string(1, kMarkupCode) + u"C.";
    const std::size_t marked = shown.find(open);
    ASSERT_NE(marked, std::u16string::npos);
    const std::u16string subItem = shown.substr(marked, shown.find(close, marked) - marked);
    EXPECT_NE(subItem.find(u"Flussufer"), std::u16string::npos);
    EXPECT_EQ(shown.find(u"rIv@"), std::u16string::npos); // the river entry itself is not shown
    EXPECT_EQ(context.currentEntry, 0u); // showing relations leaves the current entry

    std::vector<std::uint32_t> house;
    ASSERT_GT(SlotSearchOne(context, u"house", 0, 0, house), 0);
    ASSERT_EQ(FtxFindRelations(context, house[0]), 2);
    EXPECT_EQ(EntrFormatRelations(context, markup, house[0], false), 0u);
    EXPECT_GT(EntrFormatRelations(context, markup, house[0], true), 0u);
}

// The builder and the queries cut the shipped sample text into the same words: every word the
// index holds for an entry, typed as a query, finds that entry.
TEST_F(FullTextSample, EveryIndexedWordFindsItsEntry)
{
    DictContext& context = m_options.context;
    context.searchFlags |= kSearchFullText;
    const char* const sources[] = {"en-de-sample.dict", "de-en-sample.dict"};
    for (int direction = 0; direction < 2; ++direction) {
        SCOPED_TRACE(sources[direction]);
        std::ifstream in(std::string(PANDRIK_SAMPLE_DIR) + "/" + sources[direction]);
        std::ostringstream text;
        text << in.rdbuf();
        const auto dictionary = ParseSampleDictionary(text.str());
        ASSERT_TRUE(dictionary.has_value()) << dictionary.error();
        const FtxDictionaryWords words = FtxCollectWords(dictionary->entries);
        ASSERT_GT(words.words.size(), 200u);
        context.direction = static_cast<std::uint8_t>(direction);
        int slotDirection = 0;
        int slot = 0;
        const std::string name = std::string(sources[direction], 12);
        ASSERT_TRUE(
            DictFindSlotByName(*DictGetSet(context.setIndex), name.c_str(), slotDirection, slot));
        for (const auto& [key, word] : words.words) {
            SCOPED_TRACE(word.text);
            std::array<char16_t, 256> query {};
            TextToWide(word.text.c_str(), query.data(), query.data() + query.size() - 1, 0);
            FtxSearch(context, 0, query.data(), u"", u"");
            std::vector<std::uint32_t> found; // of the sample alone
            for (std::size_t i = 0; context.hits[i].entry; ++i) {
                const EntryIdParts parts = EntryIdDecode(context.hits[i].entry);
                if (parts.direction == direction && parts.slot == slot)
                    found.push_back(parts.number);
            }
            for (const FtxPosting& posting : word.postings) {
                EXPECT_NE(std::find(found.begin(), found.end(), posting.entry), found.end())
                    << "entry " << posting.entry;
            }
        }
    }
}

TEST_F(KeypadSample, AKeypadSpellingFindsTheSampleEntry)
{
    DictContext& context = m_options.context;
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
}

} // namespace
