#include "engine/dict/DictionarySet.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocSearch.h"
#include "engine/search/WordSearch.h"
#include "tests/engine/doc/DocFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A misspelt sample lemma finds its entry through the document layer, in both directions, and a
// word of the morphology finds the words one letter away.
TEST(SimilarWordsSample, AMisspeltWordFindsTheSampleEntry)
{
    DocOptions options;
    docfixtures::CreateSampleSettings(options);
    ASSERT_TRUE(DocOpenDictionaries(options, nullptr, nullptr));
    DictContext& context = options.context;
    DictionarySet* set = DictGetSet(context.setIndex);
    ASSERT_NE(set, nullptr);
    const struct {
        int direction;
        const char* language;
        const char16_t* word;
        const char16_t* typed;
    } cases[] = {
        {0, "en", u"house", u"huose"},
        // A word found itself still has its neighbours in spelling: one letter replaced anywhere.
        {0, "en", u"mouse", u"house"},
        {0, "en", u"horse", u"house"},
        {1, "de", u"Haus", u"Hasu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        context.direction = c.direction;
        if (!set->morphology[c.direction].file)
            set->morphology[c.direction].Load(
                (std::string(PDK_SAMPLE_MORPH_FOLDER) + "/").c_str(), c.language);
        ASSERT_NE(set->morphology[c.direction].file, nullptr);
        std::vector<std::uint32_t> entry;
        ASSERT_GT(SlotSearchOne(context, c.word, c.direction, 0, entry), 0);
        std::vector<std::uint32_t> ids;
        DocSearchKinds(context, c.typed, kKindSimilar, ids, 128);
        EXPECT_NE(std::find(ids.begin(), ids.end(), entry[0]), ids.end());
    }
    EXPECT_TRUE(DocCloseDictionaries(options));
}

} // namespace
