#include "engine/search/Keypad.h"
#include "engine/morph/MorphContext.h"
#include "tests/engine/morph/MorphFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The sample's English rules and endings with a few stems of our own.
std::vector<std::uint8_t> ToyLexicon(const std::string& stems)
{
    std::string source = morphfixtures::SampleSource("kvmf_en.morph");
    source = source.substr(0, source.find("\nstem ") + 1) + stems;
    return morphfixtures::Build(source);
}

void Collect(const char* text, std::uint32_t, void* value)
{
    static_cast<std::multiset<std::string>*>(value)->insert(text);
}

TEST(KeypadSearch, KeyLettersExpandToTheWordsTheMorphologyAccepts)
{
    morphfixtures::LoadedMorphology lexicon(
        ToyLexicon("stem \"beg\" plain noun-s\nstem \"cdi\" plain noun-irr-sg\n"
                   "stem \"cat\" plain noun-s\n"));
    MorphContext context;
    context.morphology = &lexicon.file;
    context.searchMode = kMorphSearchSimilar;
    std::multiset<std::string> found;
    context.output = &Collect;
    context.outputValue = &found;
    // 3 × 3 × 3 combinations, each generated once.
    EXPECT_EQ(KeypadSearch(context, "adg", kKeypadGroups), 27);
    EXPECT_EQ(found, (std::multiset<std::string> {"beg", "cdi"}));
    EXPECT_EQ(context.searchMode, kMorphSearchSimilar);

    // Without groups the key word stands for itself alone.
    found.clear();
    EXPECT_EQ(KeypadSearch(context, "beg", 0), 1);
    EXPECT_EQ(found, (std::multiset<std::string> {"beg"}));
}

TEST(KeypadSearch, LongKeyWordsStopAtTheBudget)
{
    morphfixtures::LoadedMorphology lexicon(ToyLexicon("stem \"beg\" plain noun-s\n"));
    MorphContext context;
    context.morphology = &lexicon.file;
    EXPECT_EQ(
        KeypadSearch(context, std::string(40, 'p').c_str(), kKeypadGroups), kKeypadExpansionsMax);
    EXPECT_EQ(KeypadSearch(context, std::string(41, 'a').c_str(), kKeypadGroups), 0);
    EXPECT_EQ(KeypadSearch(context, "", kKeypadGroups), 0);
    MorphContext none;
    EXPECT_EQ(KeypadSearch(none, "adg", kKeypadGroups), 0);
}

} // namespace
