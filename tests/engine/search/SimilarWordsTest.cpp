#include "engine/search/SimilarWords.h"
#include "engine/morph/MorphContext.h"
#include "tests/engine/morph/MorphFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Category 1 value tags: v0 yields class 0, rare class 3, cap2 class 2 for a capitalised class;
// "five" is a category-5 value 1 (class 1 when preferred, else 3).
constexpr const char* kToySource = R"(alphabet 0
options 0
letters "é"
tag n 0x1
tag c5 0x5
tag v0 0x40000001
tag rare 0x40000004
tag cap2 0x40000100
class plain 0x0
class excl 0x200000
class pref 0x100000
class capf 0x100
rule w
string "" n v0
rule wpl
string "s" n v0
rule rw
string "" n rare
rule capw
string "" n cap2
rule five
string "" c5 v0
endings one 1
ending "" : w
endings many 1
ending "" : w | wpl
endings rareone 1
ending "" : rw
endings capone 1
ending "" : capw
endings fiveone 1
ending "" : five
stem "cat" plain many
stem "act" plain one
stem "cut" plain one
stem "cute" plain one
stem "café" plain one
stem "cot" excl one
stem "cab" pref one
stem "dog" pref fiveone
stem "dig" plain fiveone
stem "bob" capf capone
stem "hat" plain one
stem "mat" plain one
stem "pat" plain one
stem "rat" plain one
stem "sat" plain one
stem "fat" plain one
stem "vat" plain one
stem "bag" plain one
stem "bad" plain one
stem "ban" plain one
stem "bar" plain one
stem "bit" plain rareone
stem "but" plain rareone
)";

using Suggestions = std::vector<std::pair<std::string, int>>;
using ScoreMap = std::map<std::string, int>;

void Collect(const char* text, std::uint32_t score, void* value)
{
    static_cast<Suggestions*>(value)->emplace_back(text, static_cast<int>(score));
}

struct SimilarWordsTest : ::testing::Test {
    morphfixtures::LoadedMorphology lexicon {morphfixtures::Build(kToySource)};
    MorphContext context;
    Suggestions found;

    SimilarWordsTest()
    {
        context.morphology = &lexicon.file;
        context.output = &Collect;
        context.outputValue = &found;
    }

    Suggestions Suggest(const std::string& word)
    {
        found.clear();
        const int reported = SuggestSimilarWords(context, word.c_str(), true);
        EXPECT_EQ(reported, static_cast<int>(found.size()));
        return found;
    }
};

TEST_F(SimilarWordsTest, SuggestionsAndScoresOnAToyLexicon)
{
    const struct {
        const char* typed;
        ScoreMap expected; // every suggestion with its score
    } cases[] = {
        // A letter typed without its accent: the accented form, weight 0.
        {"cafe", {{"caf\\'e", 6}}},
        // Deleting either "c" gives "cat"; the later, cheaper edit wins.
        {"ccat", {{"cat", 10}}},
        // Two words run together.
        {"catcut", {{"cat cut", 12}}},
        // "cot" is excluded from suggestions.
        {"cpt", {{"cat", 12}, {"cut", 12}}},
        // Preferred words lose the penalty; a category-5 value 1 counts 1 then, else 3.
        {"cxb", {{"cab", 6}}},
        {"dxg", {{"dog", 9}, {"dig", 21}}},
        // A swap; the typed word's capitals carry over.
        {"cta", {{"cat", 8}}},
        {"CTA", {{"CAT", 8}}},
        {"Cafe", {{"Caf\\'e", 6}}},
        // Flag bit 8 with a category-2 value 1: class 2, and one more for the flag.
        {"Bobb", {{"Bob", 17}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Suggestions got = Suggest(c.typed);
        EXPECT_EQ(ScoreMap(got.begin(), got.end()), c.expected);
        EXPECT_EQ(got.size(), c.expected.size()); // each text once
        for (std::size_t i = 1; i < got.size(); ++i)
            EXPECT_LE(got[i - 1].second, got[i].second);
    }
}

TEST_F(SimilarWordsTest, BeyondTheTenthOnlyScoresUpToTwentyAreKept)
{
    const Suggestions got = Suggest("bat");
    ScoreMap scores(got.begin(), got.end());
    // Eight first-letter replacements (13) and four later ones (12); "bit" and "but" score 21.
    EXPECT_EQ(got.size(), 12u);
    EXPECT_EQ(scores.count("bit") + scores.count("but"), 0u);
    EXPECT_EQ(scores["cat"], 13);
    EXPECT_EQ(scores["bag"], 12);
    for (const auto& [text, score] : got)
        EXPECT_LE(score, 20) << text;
}

TEST_F(SimilarWordsTest, RefusedWordsYieldNothing)
{
    context.searchMode = kMorphSearchNormal;
    EXPECT_TRUE(Suggest(std::string(61, 'a')).empty());
    EXPECT_TRUE(Suggest("").empty());
    EXPECT_EQ(SuggestSimilarWords(context, nullptr, true), 0);
    EXPECT_EQ(SuggestSimilarWords(context, "cta", false), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(context.searchMode, kMorphSearchNormal);
    MorphContext none;
    EXPECT_EQ(SuggestSimilarWords(none, "cta", true), 0);
}

// Random words of 0-80 bytes with whole and cut escapes, dots and spaces never crash.
TEST_F(SimilarWordsTest, RandomWordsAreHandled)
{
    std::mt19937 random(1146);
    const std::string pieces[] = {"a", "c", "t", "e", "\\'e", "\\'", "\\", ".", " ", "Z", "y"};
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<std::size_t> length(0, 80);
    for (int round = 0; round < 300; ++round) {
        std::string word;
        for (std::size_t target = length(random); word.size() < target;)
            word += pieces[piece(random)];
        SCOPED_TRACE(word);
        const Suggestions got = Suggest(word);
        EXPECT_LE(got.size(), kSimilarCandidatesMax);
        if (word.size() > kSimilarWordMaxBytes) {
            EXPECT_TRUE(got.empty());
        }
    }
}

TEST(SimilarWordsList, SameTextKeepsTheLowerScoreAndTheListStopsAtItsBound)
{
    std::vector<SimilarCandidate> list;
    SimilarCandidate candidate;
    candidate.text[0] = 'a';
    candidate.score = 9;
    EXPECT_TRUE(SimAddCandidate(list, candidate));
    candidate.score = 4;
    EXPECT_TRUE(SimAddCandidate(list, candidate));
    candidate.score = 7;
    EXPECT_TRUE(SimAddCandidate(list, candidate));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].score, 4);
    for (std::size_t i = 1; i < kSimilarCandidatesMax; ++i) {
        candidate.text[1] = static_cast<char>('a' + i);
        EXPECT_EQ(SimAddCandidate(list, candidate), i + 1 < kSimilarCandidatesMax);
    }
    EXPECT_EQ(list.size(), kSimilarCandidatesMax);
}

} // namespace
